// The progress dialog: its window and parent, the percentage shown for
// each step, the skipping of unchanged steps, and cancelling.
#include "dialogs/ProgressDialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "resources/CommandIds.h"
#include "dialogs/GaugeWindow.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

// Creates real progress dialogs over a hidden-state-free parent window and checks what they show,
// how they pump messages and how they report cancelling. The fixture registers the gauge class and
// creates the parent first, because the dialog contains a gauge control and disables its parent
// while it lives. Tests then drive the dialog with setCaption, which starts a stage, and step,
// which reports progress within it. Results are read both from the dialog object and from the one
// shared gauge, since the two can differ. Messages posted to the parent reveal whether a call
// looked at the queue.
constexpr UINT kProbe = WM_USER + 77;

// The parent of the dialogs; it also counts the probe messages that reach
// it, which tells whether a call pumped the queue.
class ParentWindow : public Window {
public:
    explicit ParentWindow(HINSTANCE module = GetModuleHandleA(nullptr)) : Window(module) {}
    ~ParentWindow() {
        // Destroyed here, while the object is still a ParentWindow, so messages sent during
        // destruction can still reach the override below.
        if (hwnd) DestroyWindow(hwnd);
    }
    // Counts the probe alone, so paint or activation traffic cannot be mistaken for a pumped
    // probe.
    int handleMessage(UINT message) override {
        if (message != kProbe) return 1;
        ++probes;
        return 0;
    }
    int probes = 0;
};

class ProgressDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so registering the class again in the same process must also
        // return 1.
        ASSERT_EQ(GaugeWindow::registerClass(GetModuleHandleA(nullptr)), 1);
        ASSERT_NE(guitest::createTestWindow(&parent), nullptr);
        guitest::pumpMessages();
    }
    // Reads the gauge itself, not the dialog's record of the last step: after a backward step the
    // gauge stays at 51 while lastPercentage() is 37.
    unsigned gaugeShows() const { return GaugeWindow::theGauge().percentage(); }

    ParentWindow parent;
};

TEST_F(ProgressDialogTest, DialogLivesWithTheObjectAndDisablesTheParent) {
    HWND window = nullptr;
    {
        ProgressDialog progress(&parent, 3);
        window = progress.windowHandle();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(IsWindowEnabled(parent.windowHandle()));
        EXPECT_EQ(currentDialog(), &progress);
        char caption[32] = {};
        GetWindowTextA(window, caption, sizeof caption);
        EXPECT_STREQ(caption, "Please Wait...");
        EXPECT_EQ(progress.stageCount, 3);
        // 100 / 3 in whole numbers; the three stages cover 99, with 1 left over.
        EXPECT_EQ(progress.stageWidth, 33);
        // No stage has begun until the first setCaption.
        EXPECT_EQ(progress.stageIndex, -1);
        progress.setCaption("Reading left side");
        GetDlgItemTextA(window, kProgressCaption, caption, sizeof caption);
        EXPECT_STREQ(caption, "Reading left side");
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(parent.windowHandle()));
    EXPECT_EQ(currentDialog(), nullptr);
}

// The number of captions picks the stage: with 3 stages, 2 captions put the step in the second
// one, which begins at 33.
struct StepCase {
    const char* description;
    int32_t stages;
    int captions;   // setCaption calls before the step
    int32_t total;
    int32_t done;
    int32_t shown;  // percentage on the gauge afterwards
};

TEST_F(ProgressDialogTest, StepShowsTheOverallPercentage) {
    // For 199 of 200, the whole percentage is 99 and the extra 1 makes 100. In the last case both
    // counts fit in int32_t, but 1000000000 * 100 would not, so a plain multiplication before the
    // division would overflow.
    const StepCase cases[] = {
        {"one stage, nothing done yet shows at least 1 percent, plus 1", 1, 1, 200, 0, 2},
        {"one stage, 199 of 200", 1, 1, 200, 199, 100},
        {"one stage, all done", 1, 1, 200, 200, 100},
        {"three stages, half of the second", 3, 2, 10, 5, 51},
        {"three stages, start of the third", 3, 3, 10, 0, 67},
        {"no total counts as complete", 1, 1, 0, 0, 100},
        {"more done than total is limited", 1, 1, 100, 250, 100},
        {"large counts do not overflow", 1, 1, 2000000000, 1000000000, 52},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.description);
        // A new dialog for each case, because the stage and the last percentage carry over between
        // calls on the same object.
        ProgressDialog progress(&parent, c.stages);
        for (int i = 0; i < c.captions; ++i) progress.setCaption("stage");
        EXPECT_EQ(progress.step(c.total, c.done), 0);
        EXPECT_EQ(progress.lastPercentage(), c.shown);
        EXPECT_EQ(static_cast<int32_t>(gaugeShows()), c.shown);
    }
}

TEST_F(ProgressDialogTest, GaugeMovesOnlyForwardExceptToAStageStartingAtZero) {
    ProgressDialog progress(&parent, 3);
    // Sent straight to the gauge, behind the dialog's back, so that the fall to 0 at the first
    // caption is visible.
    SendMessageA(GetDlgItem(progress.windowHandle(), kProgressGauge), GaugeWindow::kSetPercentage, 90, 0);
    progress.setCaption("first");
    EXPECT_EQ(gaugeShows(), 0u) << "the first stage starts at 0";
    EXPECT_EQ(progress.step(10, 9), 0);
    EXPECT_EQ(gaugeShows(), 31u);
    progress.setCaption("second");
    EXPECT_EQ(gaugeShows(), 33u);
    EXPECT_EQ(progress.step(10, 5), 0);
    EXPECT_EQ(gaugeShows(), 51u);
    EXPECT_EQ(progress.step(10, 1), 0);
    EXPECT_EQ(gaugeShows(), 51u) << "a lower percentage is not shown";
    EXPECT_EQ(progress.lastPercentage(), 37);
    // Three stages announced, one more added after the first: the rest of
    // the gauge is shared again and the next caption does not move it back.
    progress.addStages(1);
    progress.setCaption("third");
    EXPECT_GE(gaugeShows(), 51u);
}

TEST_F(ProgressDialogTest, UnchangedPercentageLooksAtMessagesEvery51stCall) {
    ProgressDialog progress(&parent, 1);
    progress.setCaption("working");
    std::vector<int> pumpedAt;
    for (int call = 1; call <= 120; ++call) {
        const int before = parent.probes;
        // One probe is queued per call, and those from skipped calls wait until a later call
        // pumps; hence the test asks whether the count changed, not by how much.
        PostMessageA(parent.windowHandle(), kProbe, 0, 0);
        EXPECT_EQ(progress.step(1000, 500), 0);
        if (parent.probes != before) pumpedAt.push_back(call);
    }
    // Call 1 changes the percentage and looks; calls 2 to 51 are skipped, 52 looks, and 52 + 51
    // gives 103.
    EXPECT_EQ(pumpedAt, (std::vector<int>{1, 52, 103}));
    // Calls 104 to 120 left 17 probes queued. Without draining them, the exact before + 1 below
    // would fail.
    guitest::pumpMessages();
    // A changed percentage looks at once.
    const int before = parent.probes;
    PostMessageA(parent.windowHandle(), kProbe, 0, 0);
    EXPECT_EQ(progress.step(1000, 600), 0);
    EXPECT_EQ(parent.probes, before + 1);
}

TEST_F(ProgressDialogTest, CancelButtonIsSeenByTheNextStepAndStays) {
    ProgressDialog progress(&parent, 1);
    progress.setCaption("working");
    EXPECT_EQ(progress.step(100, 10), 0);
    HWND cancel = GetDlgItem(progress.windowHandle(), IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    // SendMessage returns after the click has been handled, so the flag is set without any
    // pumping.
    SendMessageA(cancel, BM_CLICK, 0, 0);
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(progress.step(100, 10), 0) << "a skipped step does not look";
    EXPECT_NE(progress.step(100, 20), 0);
    EXPECT_NE(progress.pollCancel(), 0);
    EXPECT_NE(progress.step(100, 90), 0) << "the flag is never cleared";
}

TEST_F(ProgressDialogTest, QueuedCancelIsDispatchedByPolling) {
    ProgressDialog progress(&parent, 1);
    PostMessageA(progress.windowHandle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Reading the flag does not dispatch the queued command; pollCancel does.
    EXPECT_FALSE(progress.isCancelled());
    EXPECT_NE(progress.pollCancel(), 0);
}

TEST_F(ProgressDialogTest, OnlyTheCancelIdCancels) {
    ProgressDialog progress(&parent, 1);
    EXPECT_EQ(progress.onCancelCommand(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(progress.onCancelCommand(kProgressCaption, 0), 0);
    EXPECT_FALSE(progress.isCancelled());
    EXPECT_EQ(progress.onCancelCommand(IDCANCEL, BN_CLICKED), 1);
    EXPECT_TRUE(progress.isCancelled());
}

TEST_F(ProgressDialogTest, QuitMessageCancelsAndIsKeptForTheMessageLoop) {
    ProgressDialog progress(&parent, 1);
    PostQuitMessage(3);
    EXPECT_NE(progress.pollCancel(), 0);
    MSG msg{};
    // Finding exit code 3 shows the quit message survived the poll. PM_REMOVE also keeps it from
    // reaching later tests on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ProgressDialogTest, FailedCreationLeavesAUsableMonitor) {
    // A module without the dialog resource.
    ParentWindow foreign(GetModuleHandleA("kernel32.dll"));
    ASSERT_NE(guitest::createTestWindow(&foreign), nullptr);
    {
        ProgressDialog progress(&foreign, 2);
        EXPECT_EQ(progress.windowHandle(), nullptr);
        EXPECT_FALSE(IsWindowEnabled(foreign.windowHandle()));
        progress.setCaption("nowhere");
        // Without a window, work carries on: zero means not cancelled.
        EXPECT_EQ(progress.step(10, 5), 0);
        EXPECT_EQ(progress.pollCancel(), 0);
    }
    EXPECT_TRUE(IsWindowEnabled(foreign.windowHandle()));
}

}  // namespace
