// GUI tests of the merge window under Wine: conflicts stepped through and
// taken from the left, the right and both sides in either order, pasted and
// cleared rows of the result, undo and redo of all of it through the keys,
// and saving with the backup, the questions before it and on closing.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "resources/CommandIds.h"
#include "tests/window/WindowTestSupport.h"
#include "window/MergeWindow.h"

namespace {

using testsupport::TempDir;
using wintest::Prompts;

// Two conflicts (lines 2 and 10) and a change of the left side alone (line 6).
const char kBase[] = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\n";
const char kLeft[] = "one\nTWO-L\nthree\nfour\nfive\nSIX\nseven\neight\nnine\nTEN-L\neleven\n";
const char kRight[] = "one\nTWO-R\nTWO-R2\nthree\nfour\nfive\nsix\nseven\neight\nnine\nTEN-R\neleven\n";
// Present in out.txt before the window opens and unlike any merge result, so a test can tell an
// untouched output from a written one and recognise this text in the backup.
const char kOldOutput[] = "one\n<<<<<<< git's own merge\n";

// Gives each test its own directory, settings and request, but leaves opening the window to the
// test, which may change the request first.
class MergeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        record = std::make_unique<Settings>();
        // The ini path lies in the temporary directory, and the fixed placement below gives a
        // client area large enough for the rows whose pixels and clicks the tests use.
        record->iniFile.assign(dir.file("talve.ini").c_str());
        record->xLeft = 0;
        record->yTop = 0;
        record->cxWidth = 900;
        record->cyHeight = 500;
        // The returned pointer is kept so that TearDown can put the earlier settings back; the
        // record itself stays owned by the fixture.
        previous = setSettings(record.get());
        ASSERT_TRUE(MergeWindow::registerClass(GetModuleHandleA(nullptr)));
        Prompts::reset();
        ASSERT_TRUE(TempDir::writeFile(dir.file("base.txt"), kBase));
        ASSERT_TRUE(TempDir::writeFile(dir.file("left.txt"), kLeft));
        ASSERT_TRUE(TempDir::writeFile(dir.file("right.txt"), kRight));
        ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), kOldOutput));
        request.base = dir.file("base.txt");
        request.left = dir.file("left.txt");
        request.right = dir.file("right.txt");
        request.output = dir.file("out.txt");
        // The labels end up in the conflict markers: "<<<<<<< ours" and ">>>>>>> theirs" in
        // kUnresolved come from here.
        request.leftLabel = "ours";
        request.rightLabel = "theirs";
    }

    // The order matters: the window handle goes first, while the MergeWindow object that handles
    // its messages still exists, then the object, then what is left in the queue. The settings are
    // swapped back last, before the fixture frees its record. The handle is null when a test has
    // closed the window or opening failed.
    void TearDown() override {
        setModifiers(false, false);
        if (window && window->windowHandle() != nullptr) DestroyWindow(window->windowHandle());
        window.reset();
        pump();
        Prompts::reset();
        setSettings(previous);
    }

    // May be called again within a test: the new object replaces the old one, so a reference
    // returned earlier dangles from then on. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    MergeWindow& open() {
        window = std::make_unique<MergeWindow>(GetModuleHandleA(nullptr));
        // Questions and beeps go to the recorder, so no real box waits for a user, and a test can
        // queue the answers and count the calls.
        window->prompts.messageBox = Prompts::box;
        window->prompts.beep = Prompts::beep;
        // Tests go on after their window is destroyed, and the closing test opens three in a row.
        window->setQuitOnDestroy(false);
        EXPECT_TRUE(window->open(request, SW_SHOW)) << window->document.errorText();
        pump();
        return *window;
    }

    // PeekMessage does not wait, so this returns once the queue is empty, where a GetMessage loop
    // would block.
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Starts from the current state so that other keys keep theirs. The high bit (0x80) means
    // "down". The table belongs to the calling thread and outlasts a test, which is why key() and
    // TearDown clear both modifiers again.
    static void setModifiers(bool shift, bool ctrl) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
    }
    // A key as the program's message loop hands it on: through the merge
    // window's accelerator table first.
    void key(int vk, bool shift = false, bool ctrl = false) const {
        // Must come before the translation, which reads Ctrl and Shift from the thread's key state
        // and not from the message.
        setModifiers(shift, ctrl);
        static const HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), kMergeAccelerators);
        MSG msg{};
        msg.hwnd = window->windowHandle();
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(vk);
        msg.lParam = 1;
        // A key found in the table is sent to the window as a command before the call returns, and
        // its WM_KEYDOWN is then left out; any other key arrives as a plain WM_KEYDOWN. Nothing is
        // posted, so a test can check the effect on the next line without pumping.
        if (table == nullptr || !TranslateAcceleratorA(msg.hwnd, table, &msg))
            SendMessageA(window->windowHandle(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        SendMessageA(window->windowHandle(), WM_KEYUP, static_cast<WPARAM>(vk), 1);
        setModifiers(false, false);
    }
    // Panes count from the left: 0 is the left side, 1 the merged result (or the base), 2 the
    // right side. The row is one of the document, so topRow is taken off: with topRow 2, row 5 is
    // the fourth row on screen. It has to be in view. Shift travels in the message's flags, not in
    // the key state, and extends the mark from the click before.
    void click(int pane, int row, bool shift = false) const {
        const int x = window->paneLeft(pane) + 20;
        const int y = window->rowsTop + (row - window->topRow) * window->rowHeight + window->rowHeight / 2;
        SendMessageA(window->windowHandle(), WM_LBUTTONDOWN, shift ? MK_LBUTTON | MK_SHIFT : MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window->windowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    std::string merged() const { return window->document.mergedText(); }

    // The background of a row's cell in a pane, read from a painting of the
    // whole window (a pixel at the right end of the cell, past any text).
    COLORREF cellColour(int pane, int row) const {
        wintest::Canvas canvas(window->clientWidth, window->clientHeight);
        // Paints the present state into the canvas on request, so the colour does not depend on a
        // pending WM_PAINT or on what covers the window.
        SendMessageA(window->windowHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        const int x = window->paneLeft(pane) + window->paneWidth() - 3;
        const int y = window->rowsTop + (row - window->topRow) * window->rowHeight + window->rowHeight / 2;
        return canvas.pixel(x, y);
    }
    // Counts from 0, and -1 starts the search before the first block. Settled conflicts still
    // count: the take test asks for conflict 0 after settling it and expects the same one. The
    // test files have two, so which is 0 or 1. Ask again after an edit, since a change in an
    // earlier conflict's length can move the later rows.
    int conflictRow(int which) const {
        int block = -1;
        for (int i = 0; i <= which; ++i) block = window->document.nextConflict(block);
        return window->document.blocks()[static_cast<size_t>(block)].rowStart;
    }

    TempDir dir;
    std::unique_ptr<Settings> record;
    Settings* previous = nullptr;
    std::unique_ptr<MergeWindow> window;
    MergeRequest request;
};

// The result as first opened: the left side's lone change (SIX) is already in, while both
// conflicts stand between markers, taking six lines and five.
const std::string kUnresolved =
    "one\n<<<<<<< ours\nTWO-L\n=======\nTWO-R\nTWO-R2\n>>>>>>> theirs\nthree\nfour\nfive\nSIX\nseven\neight\nnine\n"
    "<<<<<<< ours\nTEN-L\n=======\nTEN-R\n>>>>>>> theirs\neleven\n";

// One route for keys: every key of the merge window's table is a command of
// its menu (but those that move the view), and the key each menu item shows
// is the table's key for it.
TEST_F(MergeWindowTest, TheMenuAndTheKeyTableNameTheSameCommands) {
    MergeWindow& w = open();
    const HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), kMergeAccelerators);
    ASSERT_NE(table, nullptr);
    // With no buffer the call returns the number of entries, which sizes the vector for the second
    // call.
    std::vector<ACCEL> keys(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
    ASSERT_FALSE(keys.empty());
    CopyAcceleratorTableA(table, keys.data(), static_cast<int>(keys.size()));
    HMENU menu = GetMenu(w.windowHandle());
    ASSERT_NE(menu, nullptr);
    for (const ACCEL& k : keys) {
        // Moving the view has no menu item, in either window.
        if (k.cmd == kCmdTop || k.cmd == kCmdBottom || k.cmd == kCmdStartOfLine) continue;
        SCOPED_TRACE("key " + std::to_string(k.key) + " command " + std::to_string(k.cmd));
        // GetMenuState answers -1 for an id that is nowhere in the menu or its submenus.
        EXPECT_NE(GetMenuState(menu, k.cmd, MF_BYCOMMAND), static_cast<UINT>(-1)) << "not on the menu";
    }
    // Key names that are words. Other captions end in a single capital letter, whose character
    // code is also its virtual-key code.
    const std::map<std::string, WORD> named = {{"Tab", VK_TAB}, {"Del", VK_DELETE}, {"F6", VK_F6}};
    int shown = 0;
    for (int top = 0; top < GetMenuItemCount(menu); ++top) {
        HMENU popup = GetSubMenu(menu, top);
        // GetSubMenu gives null for a top item that opens no popup, hence the test in the loop
        // condition.
        for (int i = 0; popup != nullptr && i < GetMenuItemCount(popup); ++i) {
            char caption[128] = {};
            GetMenuStringA(popup, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
            const std::string text = caption;
            const size_t tab = text.find('\t');
            // Separators and items that show no key have no tab in their text.
            if (tab == std::string::npos) continue;
            const UINT id = GetMenuItemID(popup, i);
            // "Ctrl+Shift+B" as modifiers and a key.
            BYTE flags = FVIRTKEY;
            std::string rest = text.substr(tab + 1);
            // "Ctrl+Shift+B" loses "Ctrl+", then "Shift+", leaving "B" with both bits set. The
            // prefixes are tried once, in this order, so a caption written "Shift+Ctrl+B" would
            // leave "Ctrl+B" and be looked up as the key C.
            for (const auto& [prefix, bit] : {std::pair<std::string, BYTE>{"Ctrl+", FCONTROL}, {"Shift+", FSHIFT},
                                               {"Alt+", FALT}}) {
                if (rest.compare(0, prefix.size(), prefix) == 0) {
                    flags |= bit;
                    rest.erase(0, prefix.size());
                }
            }
            const auto found = named.find(rest);
            const WORD vk = found != named.end() ? found->second : static_cast<WORD>(rest[0]);
            SCOPED_TRACE(text);
            bool inTable = false;
            // The modifiers must match exactly; an entry with an extra Shift does not count as the
            // caption's key.
            for (const ACCEL& k : keys) inTable |= k.key == vk && k.fVirt == flags && k.cmd == id;
            EXPECT_TRUE(inTable);
            ++shown;
        }
    }
    // Keeps the loop from passing on nothing: if the captions lost their tabs, every item would be
    // skipped and no check would run.
    EXPECT_GE(shown, 14);
}

// Keys of the main window's table that the merge window has no command for
// reach it as nothing: F7 (Hide Matching there) changes nothing here, and
// Delete is Clear of the marked merged rows, as the menu says.
TEST_F(MergeWindowTest, OnlyTheMergeWindowsOwnKeysAct) {
    MergeWindow& w = open();
    const std::string before = merged();
    char title[256] = {};
    GetWindowTextA(w.windowHandle(), title, sizeof title);
    key(VK_F7);
    key(VK_F8);
    key('F', false, true);
    EXPECT_EQ(merged(), before);
    char after[256] = {};
    GetWindowTextA(w.windowHandle(), after, sizeof after);
    EXPECT_STREQ(after, title);
    EXPECT_TRUE(Prompts::boxes().empty());
    // Row 0 of the merged pane is "one", a line outside any conflict that occurs once in the text,
    // so its absence shows that Delete acted on this row.
    click(1, 0);
    key(VK_DELETE);
    EXPECT_NE(merged(), before) << "Delete cleared the marked row";
    EXPECT_EQ(merged().find("one\n"), std::string::npos);
}

TEST_F(MergeWindowTest, OpensOnTheFirstConflictInItsColour) {
    MergeWindow& w = open();
    EXPECT_EQ(merged(), kUnresolved);
    EXPECT_EQ(w.current, w.document.nextConflict(-1));
    EXPECT_EQ(cellColour(0, conflictRow(0)), MergeWindow::kCurrentConflictBack);
    EXPECT_EQ(cellColour(2, conflictRow(1)), MergeWindow::kConflictBack);
    EXPECT_EQ(cellColour(0, 0), record->NormBackground);
    // Line 6 changed on the left only: left and merged in the difference colours, right not.
    const int sixRow = conflictRow(0) + w.document.blocks()[static_cast<size_t>(w.current)].rowCount + 3;
    EXPECT_EQ(cellColour(0, sixRow), record->DiffBackground);
    EXPECT_EQ(cellColour(1, sixRow), record->DiffBackground);
    EXPECT_EQ(cellColour(2, sixRow), record->NormBackground);
}

// Stepping does not wrap round: at either end the current conflict stays and the window beeps. The
// beep counts are running totals for the test, hence 1 and then 2.
TEST_F(MergeWindowTest, NextAndPreviousConflictKeys) {
    MergeWindow& w = open();
    const int first = w.document.nextConflict(-1);
    const int second = w.document.nextConflict(first);
    key(VK_TAB);
    EXPECT_EQ(w.current, second);
    EXPECT_EQ(cellColour(0, conflictRow(1)), MergeWindow::kCurrentConflictBack);
    EXPECT_EQ(cellColour(1, conflictRow(1)), MergeWindow::kMarkBack) << "the stepped-to result is marked";
    EXPECT_EQ(cellColour(0, conflictRow(0)), MergeWindow::kConflictBack);
    key(VK_TAB);
    EXPECT_EQ(w.current, second) << "no conflict after the last";
    EXPECT_EQ(Prompts::beeps().size(), 1u);
    key(VK_TAB, true);
    EXPECT_EQ(w.current, first);
    key(VK_TAB, true);
    EXPECT_EQ(w.current, first);
    EXPECT_EQ(Prompts::beeps().size(), 2u);
}

// One way of settling the first conflict. Ctrl is held in all of them, so only Shift is listed.
struct TakeCase {
    const char* description;
    int vk;
    bool shift;
    const char* firstConflict;  // what the first conflict's lines become
};

TEST_F(MergeWindowTest, TakeLeftRightAndBothThenUndoAndRedo) {
    const TakeCase cases[] = {
        {"take left (Ctrl+L)", 'L', false, "TWO-L\n"},
        {"take right (Ctrl+R)", 'R', false, "TWO-R\nTWO-R2\n"},
        {"both, left first (Ctrl+B)", 'B', false, "TWO-L\nTWO-R\nTWO-R2\n"},
        {"both, right first (Ctrl+Shift+B)", 'B', true, "TWO-R\nTWO-R2\nTWO-L\n"},
    };
    MergeWindow& w = open();
    // All that follows the first conflict. The second one keeps its markers here, which shows that
    // a take leaves the other conflict alone.
    const std::string rest =
        "three\nfour\nfive\nSIX\nseven\neight\nnine\n<<<<<<< ours\nTEN-L\n=======\nTEN-R\n>>>>>>> theirs\neleven\n";
    // A pass ends with an undo, so the next one starts from kUnresolved again.
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.description);
        key(c.vk, c.shift, true);
        EXPECT_EQ(merged(), std::string("one\n") + c.firstConflict + rest);
        EXPECT_EQ(w.document.openConflicts(), 1);
        EXPECT_EQ(cellColour(1, conflictRow(0)), MergeWindow::kMarkBack) << "the taken lines are marked";
        // A take settles the conflict but does not step on: it stays current, in the colour for
        // settled ones.
        EXPECT_EQ(cellColour(0, conflictRow(0)), MergeWindow::kCurrentSettledBack);
        key('Z', false, true);
        EXPECT_EQ(merged(), kUnresolved);
        EXPECT_EQ(w.document.openConflicts(), 2);
        EXPECT_EQ(cellColour(0, conflictRow(0)), MergeWindow::kCurrentConflictBack);
        key('Y', false, true);
        EXPECT_EQ(merged(), std::string("one\n") + c.firstConflict + rest);
        key('Z', false, true);
    }
    // Several steps, undone all the way and redone.
    key('L', false, true);
    // Needed because the take left the first conflict current; without it Ctrl+R would act on that
    // one again.
    key(VK_TAB);
    key('R', false, true);
    const std::string both = "one\nTWO-L\nthree\nfour\nfive\nSIX\nseven\neight\nnine\nTEN-R\neleven\n";
    EXPECT_EQ(merged(), both);
    EXPECT_EQ(w.document.openConflicts(), 0);
    // Undo as a menu command this time, where the loop used the key; both have to work on the same
    // steps.
    SendMessageA(w.windowHandle(), WM_COMMAND, kCmdUndo, 0);
    SendMessageA(w.windowHandle(), WM_COMMAND, kCmdUndo, 0);
    EXPECT_EQ(merged(), kUnresolved);
    key('Z', false, true);
    // The total for the whole test, so it also shows that none of the takes, undos and redos
    // before it beeped.
    EXPECT_EQ(Prompts::beeps().size(), 1u) << "nothing left to undo";
    SendMessageA(w.windowHandle(), WM_COMMAND, kCmdRedo, 0);
    SendMessageA(w.windowHandle(), WM_COMMAND, kCmdRedo, 0);
    EXPECT_EQ(merged(), both);
}

TEST_F(MergeWindowTest, MarkCopyPasteAndClearTheMergedRows) {
    MergeWindow& w = open();
    const int row = conflictRow(0);
    // Mark the right's two lines, copy, and paste them over the conflict's
    // whole stretch in the merged pane.
    click(2, row);
    // Shift extends the mark, so rows 1 and 2 of the right pane are copied: TWO-R and TWO-R2.
    click(2, row + 1, true);
    key('C', false, true);
    click(1, row);
    // Rows 1 to 6 of the result, from the "<<<<<<<" line to the ">>>>>>>" line. Both marker lines
    // must be inside the mark, or the paste would leave a stray one behind.
    click(1, row + 5, true);
    key('V', false, true);
    EXPECT_EQ(merged().substr(0, 24), "one\nTWO-R\nTWO-R2\nthree\nf");
    EXPECT_EQ(w.document.openConflicts(), 1) << "editing a conflict's lines settles it";
    // Clear the second pasted line.
    click(1, row + 1);
    key(VK_DELETE);
    EXPECT_EQ(merged().substr(0, 20), "one\nTWO-R\nthree\nfour");
    // Paste is refused on the left pane (it is not editable).
    click(0, 0);
    key('V', false, true);
    EXPECT_EQ(merged().substr(0, 20), "one\nTWO-R\nthree\nfour");
    // The refusal beeps and leaves no undo step: the two undos below take back the clearing and
    // the paste, and end at the opening text.
    EXPECT_FALSE(Prompts::beeps().empty());
    key('Z', false, true);
    key('Z', false, true);
    EXPECT_EQ(merged(), kUnresolved);
    key('Y', false, true);
    key('Y', false, true);
    EXPECT_EQ(merged().substr(0, 20), "one\nTWO-R\nthree\nfour");
}

TEST_F(MergeWindowTest, ShowBaseInPlaceOfTheResult) {
    MergeWindow& w = open();
    const int row = conflictRow(0);
    // The base has one line in the stretch, the result five: the base's
    // second row has no line.
    EXPECT_NE(cellColour(1, row + 1), MergeWindow::kNoLineBack);
    // F6 is a toggle, and the second press below has to bring the result back. Row + 1 is the cell
    // to watch: the result has TWO-L there.
    key(VK_F6);
    EXPECT_TRUE(w.showBase);
    EXPECT_EQ(cellColour(1, row + 1), MergeWindow::kNoLineBack);
    key(VK_F6);
    EXPECT_NE(cellColour(1, row + 1), MergeWindow::kNoLineBack);
}

TEST_F(MergeWindowTest, SavingWithConflictsLeftAsksFirst) {
    MergeWindow& w = open();
    // Answers are queued before the key, because the question is asked and answered while key() is
    // still running.
    Prompts::answers().push_back(IDNO);
    key('S', false, true);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("2 conflicts are not resolved"), std::string::npos) << Prompts::boxes()[0].text;
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), kOldOutput) << "No writes nothing";
    Prompts::answers().push_back(IDYES);
    key('S', false, true);
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), kUnresolved);
    // The backup's name replaces the extension (out.BAK, not out.txt.BAK).
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), kOldOutput);
    // Saving alone does not make the merge resolved; the status also depends on the conflicts
    // still open in the saved text.
    EXPECT_EQ(w.exitStatus(), MergeWindow::kExitUnresolved);
}

TEST_F(MergeWindowTest, SavingAResolvedMergeKeepsABackupAndTellsGit) {
    MergeWindow& w = open();
    EXPECT_EQ(w.exitStatus(), MergeWindow::kExitUnresolved) << "nothing saved yet";
    key('L', false, true);
    key(VK_TAB);
    key('B', false, true);
    key('S', false, true);
    EXPECT_TRUE(Prompts::boxes().empty()) << "no question without conflicts";
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")),
              "one\nTWO-L\nthree\nfour\nfive\nSIX\nseven\neight\nnine\nTEN-L\nTEN-R\neleven\n");
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), kOldOutput);
    // The name of a temporary file beside the output; none may be left after a save.
    EXPECT_FALSE(TempDir::exists(dir.file("out.txt.~talve-000")));
    EXPECT_FALSE(w.document.modified());
    EXPECT_EQ(w.exitStatus(), MergeWindow::kExitResolved);
    // Saved again: the backup is the first save's text.
    key('Z', false, true);
    // The undo reached back past the save and took away the Ctrl+B, so one conflict is open again
    // and this save asks its question.
    Prompts::answers().push_back(IDYES);
    key('S', false, true);
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")),
              "one\nTWO-L\nthree\nfour\nfive\nSIX\nseven\neight\nnine\nTEN-L\nTEN-R\neleven\n");
    EXPECT_EQ(w.exitStatus(), MergeWindow::kExitUnresolved) << "saved with a conflict open";
}

TEST_F(MergeWindowTest, AnOutputChangedOnDiskAsksBeforeOverwriting) {
    MergeWindow& w = open();
    // Both conflicts are settled first, so the one question that can come is about the changed
    // file.
    key('L', false, true);
    key(VK_TAB);
    key('L', false, true);
    const std::string other = "written by another program meanwhile\n";
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), other));
    Prompts::answers().push_back(IDNO);
    key('S', false, true);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("has changed on disk"), std::string::npos);
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), other);
    // A refused save leaves the changes marked as unsaved, so the second Ctrl+S still has
    // something to write.
    EXPECT_TRUE(w.document.modified());
    Prompts::answers().push_back(IDYES);
    key('S', false, true);
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), merged());
    // The other program's text is not lost: it becomes the backup.
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), other);
}

TEST_F(MergeWindowTest, ClosingWithUnsavedChangesAsks) {
    MergeWindow& w = open();
    SendMessageA(w.windowHandle(), WM_CLOSE, 0, 0);
    // Open conflicts alone do not raise the question; what counts is whether the result was
    // changed since opening.
    EXPECT_TRUE(Prompts::boxes().empty()) << "nothing changed: no question";
    EXPECT_EQ(w.windowHandle(), nullptr);

    // This replaces the object that w refers to, so the rest of the test goes through the window
    // member.
    open();
    key('R', false, true);
    Prompts::answers().push_back(IDCANCEL);
    SendMessageA(window->windowHandle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("Save Modifications?"), std::string::npos);
    EXPECT_NE(window->windowHandle(), nullptr) << "Cancel keeps the window";
    // Yes saves (after the question about the conflict left) and closes.
    Prompts::answers().push_back(IDYES);
    Prompts::answers().push_back(IDYES);
    SendMessageA(window->windowHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window->windowHandle(), nullptr);
    // In the unresolved text TWO-R2 is followed by a marker line, so this pair of lines appears
    // only once the right side was taken and saved.
    EXPECT_NE(TempDir::readAll(dir.file("out.txt")).find("TWO-R2\nthree"), std::string::npos);

    open();
    key('L', false, true);
    Prompts::answers().push_back(IDNO);
    SendMessageA(window->windowHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window->windowHandle(), nullptr) << "No closes without saving";
    // The output still holds the second window's save, with TWO-R2 before "three"; TWO-L in that
    // place would mean the third window had written.
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")).find("TWO-L\nthree"), std::string::npos);
}

TEST_F(MergeWindowTest, AnInputThatCannotBeMergedIsShown) {
    request.right = dir.file("missing.txt");
    // Built by hand because open() expects success. The box has to be replaced here too, since the
    // failure is reported through it.
    window = std::make_unique<MergeWindow>(GetModuleHandleA(nullptr));
    window->prompts.messageBox = Prompts::box;
    EXPECT_FALSE(window->open(request, SW_SHOW));
    EXPECT_EQ(window->windowHandle(), nullptr);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("missing.txt"), std::string::npos);
}

}  // namespace
