// Input the window takes as users expect of a program today: the mouse
// wheel, files dropped from the shell, undo and redo of any number of edits,
// find and go to line.
#include <shlobj.h>

#include <cstring>

#include "WindowTestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

using wintest::Prompts;
using wintest::WindowTest;

// The tests compare scrolling with the setting of the machine they run on, not with a fixed
// number. If the system gives no answer, 3 is used.
UINT wheelLines() {
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    return lines;
}

// A drop of files as the shell hands it over: DROPFILES, then the names,
// each ending in a NUL, and one more NUL.
HGLOBAL makeDrop(const std::vector<std::string>& names, POINT at) {
    // The 1 is the NUL that ends the list. Names of 5 and 7 characters need 6 + 8 bytes more, so
    // 15 bytes follow the header; with no names only that single NUL follows.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& name : names) size += name.size() + 1;
    // The zeroed memory supplies the closing NUL, which the copy loop never writes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset from the start of the block, not a pointer: the names begin right behind the
    // header.
    drop->pFiles = sizeof(DROPFILES);
    // With fNC FALSE the point is in client coordinates, so the tests can choose a pane by its x
    // alone.
    drop->pt = at;
    drop->fNC = FALSE;
    // The names are copied as char strings; TRUE would have them read as UTF-16.
    drop->fWide = FALSE;
    char* p = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
    for (const std::string& name : names) {
        std::memcpy(p, name.c_str(), name.size() + 1);
        p += name.size() + 1;
    }
    GlobalUnlock(memory);
    // The caller gets the handle unlocked. The tests send it with WM_DROPFILES and do not free it
    // themselves, so each drop needs a block of its own.
    return memory;
}

class InputTest : public WindowTest {
protected:
    // Line i of both texts lands on row i. The right side differs where i % 40 is 5, that is on
    // rows 5, 45, 85 and so on; with 300 lines, row 245 is one of them.
    MainWindow& openLines(int count) {
        std::string left, right;
        for (int i = 0; i < count; ++i) {
            left += "line " + std::to_string(i) + " with some text to scroll sideways over\r\n";
            right += (i % 40 == 5 ? "other " : "line ") + std::to_string(i) +
                     " with some text to scroll sideways over\r\n";
        }
        MainWindow& w = openTexts(left, right);
        capture();
        return w;
    }
    void wheel(int delta, WPARAM keys = 0, UINT message = WM_MOUSEWHEEL) {
        // The wheel delta is the signed high word of wParam and the key flags are the low word.
        // Going through short and WORD keeps the sign bits: -120 becomes 0xFF88 and does not spill
        // into the flags.
        send(message, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))), MAKELPARAM(10, 10));
        pump();
    }
};

TEST_F(InputTest, TheWheelScrollsRowsByTheSystemsWheelLines) {
    MainWindow& w = openLines(300);
    const int lines = static_cast<int>(wheelLines());
    // A setting of one page per notch is UINT_MAX, which turns into -1 here. That and 0 stop the
    // test, since the sums below need a positive count of rows.
    ASSERT_GT(lines, 0);
    // With 3 lines per notch the top row goes 3, 9, 6, stays at 6 for the first half notch, then
    // 9, and ends at 0.
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, lines) << "a notch towards the user scrolls down";
    wheel(-2 * WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 3 * lines);
    wheel(WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 2 * lines) << "and away from the user up";
    // Fine wheels send parts of a notch; they add up to whole notches.
    wheel(-WHEEL_DELTA / 2);
    // Half a notch of 3 lines could have moved one row; the window is expected to wait for the
    // other half.
    EXPECT_EQ(doc().topRow, 2 * lines);
    wheel(-WHEEL_DELTA / 2);
    EXPECT_EQ(doc().topRow, 3 * lines);
    wheel(50 * WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 0) << "never above the first row";
    EXPECT_EQ(w.columnOffset, 0);
}

TEST_F(InputTest, ShiftWheelAndTiltScrollSideways) {
    MainWindow& w = openLines(50);
    const int lines = static_cast<int>(wheelLines());
    wheel(-WHEEL_DELTA, MK_SHIFT);
    EXPECT_EQ(w.columnOffset, lines);
    EXPECT_EQ(doc().topRow, 0);
    // The signs are opposite: a positive tilt goes right, while with Shift it is the negative
    // wheel delta that does.
    wheel(WHEEL_DELTA, 0, WM_MOUSEHWHEEL);
    EXPECT_EQ(w.columnOffset, 2 * lines) << "a tilt to the right scrolls right";
    // Ten notches back against two gone forward: the offset stops at 0 and does not turn negative.
    wheel(10 * WHEEL_DELTA, MK_SHIFT);
    EXPECT_EQ(w.columnOffset, 0);
}

TEST_F(InputTest, TheWheelScrollsADirectoryListToo) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (int i = 0; i < 120; ++i) {
        const std::string name = "F" + std::to_string(i) + ".TXT";
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\" + name), "x"));
        // Every ninth file, from F0 on, has two bytes on the right against one on the left, so the
        // list holds equal and different pairs.
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\" + name), i % 9 ? "x" : "yy"));
    }
    open("L\\", "R\\");
    capture();
    ASSERT_TRUE(window->isDirectoryComparison());
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, static_cast<int32_t>(wheelLines()));
}

TEST_F(InputTest, DroppedFilesBecomeTheSides) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "a\r\nb\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("B.TXT"), "a\r\nc\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("C.TXT"), "c\r\n"));
    MainWindow& w = openTexts("one\r\n", "two\r\n");
    const std::string a = dir.file("A.TXT"), b = dir.file("B.TXT"), c = dir.file("C.TXT");

    // The first name goes left and the second right. SendMessage returns after the window has
    // handled the drop, so the paths can be checked without pumping messages.
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({a, b}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), a.c_str());
    EXPECT_STREQ(doc().right.path.str(), b.c_str());
    // Line a pairs with a, and b stands opposite c.
    EXPECT_EQ(w.rowCount, 2) << "and they are compared at once";

    // One item replaces the side of the pane it lands on.
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({c}, POINT{w.clientWidth - 5, 40})));
    EXPECT_STREQ(doc().left.path.str(), a.c_str());
    EXPECT_STREQ(doc().right.path.str(), c.c_str());
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({b}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), b.c_str());
    EXPECT_STREQ(doc().right.path.str(), c.c_str());
}

// WM_DROPFILES can come from any process with any handle: one that names no
// file changes nothing and does not bring the window down.
TEST_F(InputTest, ADropThatNamesNoFileIsIgnored) {
    MainWindow& w = openTexts("one\r\n", "two\r\n");
    // Copies, because the document's own paths are what a wrongly accepted drop would change.
    const std::string left = doc().left.path.str(), right = doc().right.path.str();
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
    struct Case {
        const char* description;
        HGLOBAL handle;
    } cases[] = {
        {"a drop block without names", makeDrop({}, POINT{5, 40})},
        {"no handle", nullptr},
        {"a block too small for a drop", junk},
        {"a handle that is no memory block", reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x12340))},
    };
    // The cases share one window, so each also shows that the one before left it working.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        send(WM_DROPFILES, reinterpret_cast<WPARAM>(c.handle));
        pump();
        EXPECT_TRUE(IsWindow(w.windowHandle()));
        EXPECT_STREQ(doc().left.path.str(), left.c_str());
        EXPECT_STREQ(doc().right.path.str(), right.c_str());
        EXPECT_TRUE(Prompts::boxes().empty());
    }
    // GlobalSize gives 0 for a handle that is no longer valid. The block still belongs to the
    // test, which frees it next.
    EXPECT_NE(GlobalSize(junk), 0u) << "a block that is no drop is not freed";
    GlobalFree(junk);
}

TEST_F(InputTest, ADropOnAModifiedComparisonAsksToSaveFirst) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "a\r\n"));
    openTexts("one\r\ntwo\r\n", "one\r\n");
    // Anchor and end on the same row mark just row 1, "two", and side 1 is the left.
    doc().markAnchor = doc().markEnd = doc().cursorRow = 1;
    doc().markSides = 1;
    command(kCmdClear);
    ASSERT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));
    const std::string left = doc().left.path.str();

    // The answer has to be queued before the drop, because the box is answered inside the send
    // call.
    Prompts::answers().push_back(IDCANCEL);
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({dir.file("A.TXT")}, POINT{5, 40})));
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("Save Modifications?"), std::string::npos);
    EXPECT_STREQ(doc().left.path.str(), left.c_str()) << "Cancel keeps the comparison";
    EXPECT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));

    // No lets the drop go ahead without saving, so the edited left side gives way to the new file.
    Prompts::answers().push_back(IDNO);
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({dir.file("A.TXT")}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), dir.file("A.TXT").c_str());
}

// The clipboard is shared by the test processes: pasting is tested in one
// test of its own (CopyAndPasteGoThroughTheClipboard); here the edits are
// clears.
TEST_F(InputTest, UndoAndRedoStepThroughEveryEdit) {
    openTexts("a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n");
    using Texts = std::vector<std::string>;
    const Texts left = doctest::shownTexts(doc(), 1), right = doctest::shownTexts(doc(), 2);
    window->markRow(1, 2);
    command(kCmdClear);
    const Texts rightCleared = doctest::shownTexts(doc(), 2);
    // Without this check a clear that did nothing would let the undo checks pass.
    ASSERT_NE(rightCleared, right);
    // The second edit is on the other side and covers rows 0 to 2, so each undo step can be told
    // apart by the side it restores.
    doc().markAnchor = 0;
    doc().markEnd = doc().cursorRow = 2;
    doc().markSides = 1;
    command(kCmdClear);
    const Texts leftCleared = doctest::shownTexts(doc(), 1);
    ASSERT_EQ(leftCleared, (Texts{"-", "-", "-"}));

    // Undo takes the latest edit first, the left clear and then the right one; redo below brings
    // them back in the order they were made.
    command(kCmdUndo);
    EXPECT_EQ(doctest::shownTexts(doc(), 1), left);
    EXPECT_EQ(doctest::shownTexts(doc(), 2), rightCleared) << "the first clear is still there";
    command(kCmdUndo);
    EXPECT_EQ(doctest::shownTexts(doc(), 2), right);
    // Undoing everything must also take back the edited flags, not just the texts.
    EXPECT_FALSE(doc().pairs.anyFlag(kPairLeftEdited | kPairRightEdited));
    command(kCmdUndo);
    EXPECT_EQ(doctest::shownTexts(doc(), 2), right) << "nothing more to undo";
    command(kCmdRedo);
    EXPECT_EQ(doctest::shownTexts(doc(), 2), rightCleared);
    EXPECT_EQ(doctest::shownTexts(doc(), 1), left);
    command(kCmdRedo);
    EXPECT_EQ(doctest::shownTexts(doc(), 1), leftCleared);
    // One redo more than there are edits changes nothing.
    command(kCmdRedo);
    EXPECT_EQ(doctest::shownTexts(doc(), 1), leftCleared);
}

TEST_F(InputTest, FindMarksTheRowFoundAndBringsItIntoView) {
    MainWindow& w = openLines(300);
    dialogtest::RecordingServices services;
    int searches = 0;
    std::vector<int32_t> found;
    // The driver must exist before the command is sent, since the dialog is worked while that
    // command runs.
    dialogtest::ModalDriver driver("Find", [&](HWND d) {
        SetDlgItemTextA(d, kFindText, "OTHER 245");
        EXPECT_FALSE(dialogtest::checked(d, kFindMatchCase));
        dialogtest::finish(d, kFindNextButton);  // Enter in the dialog
        ++searches;
        // Noted while the dialog is still open, so the row is known to come from Find Next and not
        // from closing it.
        found.push_back(doc().cursorRow);
        dialogtest::finish(d, IDCANCEL);
    });
    command(kCmdFind);
    EXPECT_TRUE(driver.ran());
    ASSERT_EQ(searches, 1);
    EXPECT_EQ(found[0], 245) << "case does not count unless asked";
    EXPECT_EQ(doc().markSides, 2) << "the side that holds it";
    // Counts the rows from the top one to the hit; from 0 up to fullRows - 1 the row is wholly in
    // view.
    const int shown = doc().distanceOfKind(doc().topRow, 245, 0);
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, w.fullRows);
    EXPECT_TRUE(services.boxes.empty());

    // Find Next without the dialog goes on from the row found, round the end.
    w.findRecord.text = "line 1 ";
    command(kCmdFindNext);
    EXPECT_EQ(doc().cursorRow, 1);
    EXPECT_EQ(doc().markSides, 1);
    // A miss leaves the cursor where it was and is told by one beep.
    w.findRecord.text = "nowhere at all";
    Prompts::beeps().clear();
    command(kCmdFindNext);
    EXPECT_EQ(doc().cursorRow, 1);
    EXPECT_EQ(Prompts::beeps().size(), 1u);
}

// The Find dialog stays open over the window: a hit under it moves it off
// the row found, so the row can be seen.
TEST_F(InputTest, FindMovesItsDialogOffTheRowFound) {
    MainWindow& w = openLines(300);
    SetWindowPos(hwnd(), nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    pump();
    RECT box{}, band{};
    bool covered = false;
    dialogtest::ModalDriver driver("Find", [&](HWND d) {
        // The dialog over the middle of the rows, where a hit will be shown.
        RECT client{};
        GetClientRect(hwnd(), &client);
        POINT middle{0, w.rowsTop + 4 * w.rowHeight};
        ClientToScreen(hwnd(), &middle);
        SetWindowPos(d, nullptr, middle.x + 50, middle.y - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetDlgItemTextA(d, kFindText, "other 245");
        // Sent straight to the dialog, which has to stay open until its new place is measured.
        SendMessageA(d, WM_COMMAND, kFindNextButton, 0);
        GetWindowRect(d, &box);
        const int row = doc().distanceOfKind(doc().topRow, doc().cursorRow, 0);
        // The band is in client coordinates and GetWindowRect gives screen ones, so it is mapped
        // before the two are compared. The count of 2 treats the RECT as its two corner points.
        band = RECT{0, w.rowsTop + row * w.rowHeight, w.clientWidth, w.rowsTop + (row + 1) * w.rowHeight};
        MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&band), 2);
        // Only the heights are compared, so a dialog beside the row's text still counts as
        // covering it. Edges that just touch do not, as bottom lies outside a RECT.
        covered = !(box.bottom <= band.top || box.top >= band.bottom);
        dialogtest::finish(d, IDCANCEL);
    });
    command(kCmdFind);
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(doc().cursorRow, 245);
    EXPECT_FALSE(covered) << "dialog " << box.top << ".." << box.bottom << ", row " << band.top << ".."
                          << band.bottom;
}

TEST_F(InputTest, FindSaysWhenTheTextIsNowhere) {
    openLines(20);
    dialogtest::RecordingServices services;
    dialogtest::ModalDriver driver("Find", [&](HWND d) {
        SetDlgItemTextA(d, kFindText, "absent");
        dialogtest::finish(d, kFindNextButton);
        dialogtest::finish(d, IDCANCEL);
    });
    command(kCmdFind);
    // This message arrives at the recording services, not in Prompts::boxes().
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, "\"absent\" was not found.");
    EXPECT_EQ(window->findRecord.text, "absent") << "kept for the next Find";
}

TEST_F(InputTest, GoToLineShowsTheLineOfTheFocusedSide) {
    // The right side has 10 lines more at the top: its line n is on row n.
    std::string left, right;
    for (int i = 0; i < 10; ++i) right += "extra " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 200; ++i) {
        left += "line " + std::to_string(i) + "\r\n";
        right += "line " + std::to_string(i) + "\r\n";
    }
    MainWindow& w = openTexts(left, right);
    capture();
    struct Case {
        const char* description;
        int markedSide;  // 0: no mark
        const char* typed;
        int32_t row;
    } cases[] = {
        {"the left side without a mark", 0, "150", 159},
        {"the right side when it is marked", 2, "150", 149},
        {"the last line", 1, "200", 209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The mark left by the case before would otherwise choose the side.
        doc().removeMark();
        if (c.markedSide) w.markRow(0, c.markedSide);
        dialogtest::ModalDriver driver("Go To Line", [&](HWND d) {
            SetDlgItemTextA(d, kGoToLineNumber, c.typed);
            dialogtest::finish(d, IDOK);
        });
        command(kCmdGoToLine);
        EXPECT_TRUE(driver.ran());
        EXPECT_EQ(doc().cursorRow, c.row);
        // Without a mark the left side is used and ends up marked.
        EXPECT_EQ(doc().markSides, c.markedSide ? c.markedSide : 1);
        const int shown = doc().distanceOfKind(doc().topRow, c.row, 0);
        EXPECT_GE(shown, 0);
        EXPECT_LT(shown, w.fullRows);
    }
}

TEST_F(InputTest, TheEmptyWindowSaysHowToChooseWhatToCompare) {
    MainWindow& w = makeWindow();
    // -1 means that nothing has been compared yet.
    ASSERT_EQ(w.rowCount, -1);
    auto canvas = capture();
    // The hint is a line of text across the middle: some pixels there are
    // not the background.
    const COLORREF background = record->NormBackground;
    int inked = 0;
    for (int y = w.clientHeight / 2 - w.rowHeight; y < w.clientHeight / 2 + w.rowHeight; ++y)
        for (int x = 0; x < w.clientWidth; ++x) inked += canvas->pixel(x, y) != background;
    EXPECT_GT(inked, 20);
    int elsewhere = 0;
    // Near the top all must be background. Pixels never painted keep the canvas's own fill colour
    // and would count here, so the ink in the middle cannot come from an unpainted window.
    for (int x = 0; x < w.clientWidth; ++x) elsewhere += canvas->pixel(x, 2) != background;
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
