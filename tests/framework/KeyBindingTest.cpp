// Key tables: the matching rule and dispatchKey's reading of Shift and Ctrl.
#include "framework/KeyBinding.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tests/framework/GuiTestSupport.h"

namespace {

// Part of the main window's browse table: the same key with and without a
// modifier requirement, in the order that makes the requirement matter.
const KeyBinding kTable[] = {
    {VK_F3, WM_COMMAND, 103, 0, 0},
    {VK_PRIOR, WM_COMMAND, 112, kCtrlRequired, 0},
    {VK_NEXT, WM_COMMAND, 111, kCtrlRequired, 0},
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP, 0, 0},
    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN, 0, 0},
    {VK_TAB, WM_VSCROLL, 150, 0, 0},
    {'X', WM_COMMAND, 900, kShiftRequired | kCtrlRequired, 0},
    {0, 0, 0, 0, 0},
};

// One row serves both tests: the first passes `down` straight to findKeyBinding, the second turns
// it into a key state for dispatchKey. `down` uses the same bits as the requirement flags in the
// table.
struct MatchCase {
    const char* description;
    uint32_t key;
    unsigned down;        // modifiers held
    int expectedIndex;    // index into kTable, -1 for none
};

// The search takes the first entry whose requirements are met. VK_PRIOR with Ctrl stops at index
// 1; without Ctrl that entry is skipped and index 3 is found. Extra modifiers don't prevent a
// match, so VK_F3 with Shift still gives index 0. The indexes follow the order of kTable and must
// change with it.
const MatchCase kMatchCases[] = {
    {"plain key without modifiers", VK_F3, 0, 0},
    {"entry without requirement fires with Shift", VK_F3, kShiftRequired, 0},
    {"entry without requirement fires with Ctrl and Shift", VK_TAB, kShiftRequired | kCtrlRequired, 5},
    {"Ctrl entry first when Ctrl is down", VK_PRIOR, kCtrlRequired, 1},
    {"Ctrl entry skipped while Ctrl is up", VK_PRIOR, 0, 3},
    {"Shift alone does not satisfy Ctrl", VK_NEXT, kShiftRequired, 4},
    {"both required, only Ctrl down", 'X', kCtrlRequired, -1},
    {"both required, both down", 'X', kShiftRequired | kCtrlRequired, 6},
    {"key not in the table", VK_F12, 0, -1},
    {"key 0 never matches the end marker", 0, 0, -1},
};

TEST(KeyBinding, FindsFirstEntryWhoseRequirementsHold) {
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.description);
        const KeyBinding* found = findKeyBinding(kTable, c.key, c.down);
        const KeyBinding* expected = c.expectedIndex < 0 ? nullptr : &kTable[c.expectedIndex];
        // Compares addresses, so the result must be the entry in the table itself, not an equal
        // one.
        EXPECT_EQ(found, expected);
    }
    EXPECT_EQ(findKeyBinding(nullptr, VK_F3, 0), nullptr);
}

// Records the messages sent to it.
class RecordingWindow : public Window {
public:
    RecordingWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~RecordingWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
    int handleMessage(UINT message) override {
        if (message == WM_COMMAND || message == WM_VSCROLL) {
            // Only the message number is an argument; the two parameters are read from members of
            // the Window base and copied at once.
            received.push_back({message, wParam, lParam});
            return 0;
        }
        return 1;
    }
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Sent> received;
};

// Sets the thread's key state of Shift and Ctrl for GetKeyState.
void holdModifiers(bool shift, bool ctrl) {
    BYTE state[256];
    // SetKeyboardState replaces all 256 entries, so the current state is read first to keep the
    // other keys unchanged. The bit 0x80 marks a key as down.
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_LSHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
}

TEST(KeyBinding, DispatchKeyReadsModifierStateAndSendsEntry) {
    RecordingWindow window;
    ASSERT_NE(guitest::createTestWindow(&window), nullptr);
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.description);
        holdModifiers(c.down & kShiftRequired, c.down & kCtrlRequired);
        // Drops whatever arrived earlier, so that the size check counts only what this key sent.
        window.received.clear();
        const int fired = window.dispatchKey(kTable, static_cast<int>(c.key));
        if (c.expectedIndex < 0) {
            EXPECT_EQ(fired, 0);
            EXPECT_TRUE(window.received.empty());
        } else {
            EXPECT_EQ(fired, 1);
            ASSERT_EQ(window.received.size(), 1u);
            EXPECT_EQ(window.received[0].message, kTable[c.expectedIndex].message);
            EXPECT_EQ(window.received[0].wParam, kTable[c.expectedIndex].wParam);
            EXPECT_EQ(window.received[0].lParam, 0);
        }
    }
    // The key state belongs to the thread and would otherwise carry over into later tests.
    holdModifiers(false, false);
}

}  // namespace
