// The main window's commands and messages: scrolling by rows and columns,
// next and previous difference, hiding matching areas, the clipboard,
// paste, clear and undo, saving with its questions, the document stack and
// the focus check.
#include <cstring>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "tests/support/FaultPlatform.h"

namespace {

using wintest::Prompts;
using wintest::WindowTest;

// Reads the clipboard's ANSI text up to its first zero byte. A clipboard that cannot be opened
// gives "(closed)", so it is not mistaken for an empty one.
std::string clipboard() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(closed)";
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data != nullptr) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        if (p != nullptr) text = p;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The size includes the terminating zero that CF_TEXT requires. Once SetClipboardData succeeds the
// system owns the memory, so it is not freed here.
void setClipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// Binary mode keeps "\r\n" as two bytes, so line ends are compared too. A file that cannot be
// opened gives "(missing)", which sets it apart from an empty file.
std::string readFile(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(missing)";
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// Adds to the window fixture a ready-made pair of 100-line texts and direct ways to click and
// mark.
class CommandsTest : public WindowTest {
protected:
    // 100 lines, differing at the given 0-based lines.
    MainWindow& openHundred(std::initializer_list<int> differing) {
        std::string left, right;
        for (int i = 0; i < 100; ++i) {
            left += "line " + std::to_string(i) + "\r\n";
            bool differs = false;
            for (int d : differing) differs |= d == i;
            right += (differs ? "other " : "line ") + std::to_string(i) + "\r\n";
        }
        MainWindow& w = openTexts(left, right);
        capture();  // fill the row map
        return w;
    }
    // A double click as the system sends it: press, release, double click.
    void doubleClick(int x, int y, WPARAM keys = 0) {
        mouse(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y, keys);
        mouse(WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y, keys);
    }
    // Sets the mark in the document directly, by pair index, without the window. In sides, 1 is
    // the left, 2 the right and 3 both.
    void markPair(int32_t pair, int sides) {
        doc().markAnchor = doc().markEnd = doc().cursorRow = pair;
        doc().markSides = static_cast<int16_t>(sides);
    }
};

TEST_F(CommandsTest, DownOnTheLastWholeRowScrollsAndMarksTheRowThatCameIntoView) {
    MainWindow& w = openHundred({});
    // Screen rows count from 0, so this is the last row that shows whole. The view starts at pair
    // 0, which makes row and pair numbers equal here.
    const int last = w.visibleRows - 1;
    ASSERT_GT(last, 2);
    w.markRow(last, 1);
    ASSERT_EQ(doc().cursorRow, last);
    key(VK_DOWN);
    // One row of scrolling is enough: the new pair, last + 1, now stands on screen row last.
    EXPECT_EQ(doc().topRow, 1);
    EXPECT_EQ(doc().cursorRow, last + 1);
    EXPECT_EQ(w.rowMap.rowOfPair(doc().cursorRow), last);

    // On the last pair, Down does nothing.
    send(WM_VSCROLL, SB_BOTTOM);
    capture();
    // The 100 lines are pairs 0 to 99, so the last pair must be on the screen after scrolling to
    // the bottom.
    const int lastRow = w.rowMap.rowOfPair(99);
    ASSERT_GE(lastRow, 0);
    w.markRow(lastRow, 1);
    const int32_t top = doc().topRow;
    key(VK_DOWN);
    EXPECT_EQ(doc().cursorRow, 99);
    EXPECT_EQ(doc().topRow, top);
}

TEST_F(CommandsTest, PageDownKeepsTheMarkOnItsScreenRow) {
    MainWindow& w = openHundred({});
    ASSERT_GT(w.fullRows, 1);
    w.markRow(2, 1);
    key(VK_NEXT);
    // With 20 full rows, for example, Page Down moves the top from 0 to 20 and the mark from pair
    // 2 to pair 22, still on screen row 2.
    EXPECT_EQ(doc().topRow, w.fullRows);
    EXPECT_EQ(doc().cursorRow, w.fullRows + 2);
    EXPECT_EQ(w.rowMap.rowOfPair(doc().cursorRow), 2);
    key(VK_PRIOR);  // the mark is not on row 0: it goes there first
    // In the same example the first Page Up takes the mark from 22 to 20 without scrolling, and
    // the second scrolls back to 0 with the mark on pair 0.
    EXPECT_EQ(doc().cursorRow, w.fullRows);
    key(VK_PRIOR);
    EXPECT_EQ(doc().topRow, 0);
    EXPECT_EQ(doc().cursorRow, 0);
}

TEST_F(CommandsTest, NextDifferenceStepsWithThreeRowsOfContextAndBeepsAtTheEnd) {
    MainWindow& w = openHundred({40, 41, 80});
    key(VK_TAB);
    EXPECT_EQ(doc().topRow, 37);
    key(VK_TAB);
    EXPECT_EQ(doc().topRow, 77);
    EXPECT_TRUE(Prompts::beeps().empty());
    key(VK_TAB);  // nothing follows
    // A step that finds nothing beeps and leaves the view where it was.
    EXPECT_EQ(doc().topRow, 77);
    ASSERT_EQ(Prompts::beeps().size(), 1u);
    EXPECT_EQ(Prompts::beeps()[0], 0u);
    key(VK_BACK);
    EXPECT_EQ(doc().topRow, 37);
    // The same through the menu commands.
    command(kCmdNextDifference);
    EXPECT_EQ(doc().topRow, 77);
    command(kCmdPreviousDifference);
    EXPECT_EQ(doc().topRow, 37);
    (void)w;
}

// The title band counts the differences and says which one a step showed;
// a step past the last (or before the first) says so there as well as with
// the beep.
TEST_F(CommandsTest, TheBandCountsTheDifferencesAndSaysWhenTheStepsEnd) {
    // Openings and steps both write bandNote, so the texts can be checked without reading pixels;
    // the painting is checked separately below.
    MainWindow& w = openHundred({40, 41, 80});
    EXPECT_EQ(w.bandNote, "2 differences") << "rows 40 and 41 are one difference";
    key(VK_TAB);
    EXPECT_EQ(w.bandNote, "difference 1 of 2");
    key(VK_TAB);
    EXPECT_EQ(w.bandNote, "difference 2 of 2");
    key(VK_TAB);
    EXPECT_EQ(w.bandNote, "no more differences (2 of 2)");
    key(VK_BACK);
    // The failed step did not move past the end, so one step back from difference 2 reaches
    // difference 1.
    EXPECT_EQ(w.bandNote, "difference 1 of 2");
    key(VK_BACK);
    EXPECT_EQ(w.bandNote, "no earlier difference (1 of 2)");
    EXPECT_EQ(Prompts::beeps().size(), 2u) << "each end beeps too";

    // The note is painted at the right end of the title band.
    std::unique_ptr<wintest::Canvas> before = capture();
    // The note is set by hand so that it is the one thing that differs between the two paintings.
    w.bandNote = "difference 2 of 2";
    std::unique_ptr<wintest::Canvas> after = capture();
    int changed = 0, changedLeftHalf = 0;
    // The scan covers the area above the rows. Any changed pixel in its left half would mean that
    // the note runs into what is painted there.
    for (int y = 0; y < w.rowsTop; ++y)
        for (int x = 0; x < w.clientWidth; ++x)
            if (before->pixel(x, y) != after->pixel(x, y)) {
                ++changed;
                if (x < w.clientWidth / 2) ++changedLeftHalf;
            }
    EXPECT_GT(changed, 0) << "the band shows the note";
    EXPECT_EQ(changedLeftHalf, 0) << "at the right end";

    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("SAME1.TXT"), "same\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("SAME2.TXT"), "same\r\n"));
    open("SAME1.TXT", "SAME2.TXT");
    EXPECT_EQ(w.bandNote, "no differences");
}

TEST_F(CommandsTest, DifferencesNearTheStartKeepTheRowsThatThereAre) {
    openHundred({1, 2, 6, 50});
    key(VK_TAB);
    EXPECT_EQ(doc().topRow, 0) << "only one row above the first difference";
    EXPECT_TRUE(Prompts::beeps().empty());
    key(VK_TAB);
    EXPECT_EQ(doc().topRow, 3) << "the second difference, not the first again";
    key(VK_TAB);
    EXPECT_EQ(doc().topRow, 47);
    key(VK_BACK);
    EXPECT_EQ(doc().topRow, 3);
    key(VK_BACK);
    EXPECT_EQ(doc().topRow, 0);
}

TEST_F(CommandsTest, HidingMatchingAreasKeepsTheFirstDifferingRowFromTheTop) {
    struct Case {
        const char* description;
        int32_t top;
        int32_t firstShown;
    } cases[] = {
        {"a difference follows", 10, 40},
        {"on a differing row", 40, 40},
        {"none follows: the previous one", 90, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The command toggles this option, so each case starts with it switched on.
        record->Options |= kOptShowMatching;
        MainWindow& w = openHundred({40, 80});
        doc().topRow = c.top;
        command(kCmdHideMatching);
        capture();
        // Checked through the row map after a paint, since hidden pairs make screen rows and pair
        // numbers differ.
        EXPECT_EQ(w.rowMap.pairAt(0), c.firstShown);
        EXPECT_EQ(record->Options & kOptShowMatching, 0);
        // Shown again: the view starts where it stood.
        command(kCmdHideMatching);
        EXPECT_NE(record->Options & kOptShowMatching, 0);
        closeWindow();
    }
}

TEST_F(CommandsTest, HorizontalScrollCodes) {
    MainWindow& w = openTexts(std::string(300, 'a') + "\r\n", "b\r\n");
    // The long line has 300 characters, so there is room to scroll and to run into the end of the
    // range.
    ASSERT_GE(w.columnRange, 300);
    const int range = w.columnRange;
    const int tab = record->Tabsize;
    struct Case {
        const char* description;
        int from;
        WPARAM code;
        int expected;
    } cases[] = {
        {"line left at 0", 0, SB_LINELEFT, 0},
        {"line right", 0, SB_LINERIGHT, 1},
        {"line right at the end", range, SB_LINERIGHT, range},
        {"page right", 5, SB_PAGERIGHT, 5 + tab},
        {"page right capped", range - 3, kCmdRightScroll, range},
        {"page left floored", 3, kCmdLeftScroll, 0},
        {"start of line", 50, kCmdStartOfLine, 0},
        {"to the end", 0, SB_RIGHT, range},
        {"thumb", 0, MAKEWPARAM(SB_THUMBTRACK, 17), 17 * w.horizontalBar.scale()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        w.setColumnOffset(c.from);
        send(WM_HSCROLL, c.code);
        EXPECT_EQ(w.columnOffset, c.expected);
        // The bar holds the offset divided by the scale, so the window's own offset and the bar
        // have to agree after each code.
        EXPECT_EQ(GetScrollPos(hwnd(), SB_HORZ), c.expected / w.horizontalBar.scale());
    }
    // End of line: the longest line's end at the pane's right edge.
    w.setColumnOffset(0);
    command(kCmdEndOfLine);
    // The columns that fit in one pane are taken off the range, and the label's digits plus one
    // are added back. With a client width of 803, 8-pixel characters and 4 digits, a range of 300
    // gives 300 - 50 + 4 + 1 = 255.
    EXPECT_EQ(w.columnOffset, range - ((w.clientWidth - 3) / 2) / w.charWidth + w.labelDigits + 1);
    // Ctrl+Home returns to the first row and the first column.
    send(WM_VSCROLL, SB_LINEDOWN);
    command(kCmdTop);
    EXPECT_EQ(w.columnOffset, 0);
    EXPECT_EQ(GetScrollPos(hwnd(), SB_HORZ), 0);
    EXPECT_EQ(doc().topRow, 0);
}

TEST_F(CommandsTest, EndOfLineWithShortLinesKeepsTheOffset) {
    MainWindow& w = openTexts("short\r\n", "line\r\n");
    w.setColumnOffset(2);
    command(kCmdEndOfLine);
    // The lines fit in the pane, so there is no end to scroll to, and the offset of 2 is left
    // alone instead of being reset or turned negative.
    EXPECT_EQ(w.columnOffset, 2);
}

TEST_F(CommandsTest, ScrollingRepaintsOnlyWhatChangedAndKeepsTheRowTexts) {
    MainWindow& w = openHundred({3, 4, 9});
    UpdateWindow(hwnd());
    capture();
    // The address of the cached text is kept, not its contents. The same address after scrolling
    // shows that the object moved along and was not built anew.
    const DynString* text = nullptr;
    ASSERT_NE(w.rowMap.slot(2, kRowLeft), nullptr);
    text = w.rowMap.slot(2, kRowLeft)->text.get();
    ASSERT_NE(text, nullptr);
    send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(doc().topRow, 1);
    // The cached text moved with its row instead of being read again.
    EXPECT_EQ(w.rowMap.slot(1, kRowLeft)->text.get(), text);
    EXPECT_EQ(w.rowMap.pairAt(0), 1);

    // What the screen shows after the moved pixels and the partial repaint
    // equals a full paint.
    markPair(doc().topRow + 1, 1);
    // Steps in both directions and a page, one after the other, so that an error left by one
    // partial repaint can be seen after the next.
    for (WPARAM code : {SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP, SB_PAGEDOWN, SB_LINEUP, SB_LINEDOWN}) {
        send(WM_VSCROLL, code);
        UpdateWindow(hwnd());
        wintest::Canvas screen(w.clientWidth, w.clientHeight);
        HDC windowDc = GetDC(hwnd());
        // Takes the pixels really on the screen. capture() then paints the whole window into a
        // separate canvas for comparison.
        BitBlt(screen.dc(), 0, 0, w.clientWidth, w.clientHeight, windowDc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd(), windowDc);
        auto full = capture();
        int mismatches = 0;
        for (int y = w.rowsTop; y < w.rowsTop + w.visibleRows * w.rowHeight; ++y)
            for (int x = 0; x < w.clientWidth; x += 3)
                if (screen.pixel(x, y) != full->pixel(x, y)) {
                    if (mismatches < 5)
                        std::printf("y %d (row %d) x %d: %06lx vs %06lx\n", y, (y - w.rowsTop) / w.rowHeight, x,
                                    screen.pixel(x, y), full->pixel(x, y));
                    ++mismatches;
                }
        EXPECT_EQ(mismatches, 0) << "after scrolling to " << doc().topRow;
    }
}

TEST_F(CommandsTest, PasteWarnsWithoutAOneSidedMark) {
    openTexts("a\r\n", "b\r\n");
    struct Case {
        const char* description;
        int32_t anchor;
        int sides;
        const char* warning;
    } cases[] = {
        {"nothing marked", -1, 0, "Nothing marked"},
        {"both sides", 0, 3, "Only one side can be marked for paste!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Prompts::reset();
        doc().markAnchor = doc().markEnd = c.anchor;
        doc().markSides = static_cast<int16_t>(c.sides);
        command(kCmdPaste);
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(Prompts::boxes()[0].text, c.warning);
        EXPECT_EQ(Prompts::boxes()[0].caption, "Talve");
        EXPECT_TRUE(Prompts::boxes()[0].type & MB_SYSTEMMODAL);
        EXPECT_TRUE(Prompts::boxes()[0].type & MB_ICONWARNING);
    }
}

// One test for everything that goes through the clipboard, which the test
// processes share.
TEST_F(CommandsTest, CopyAndPasteGoThroughTheClipboard) {
    {
        SCOPED_TRACE("copy");
        MainWindow& w = openTexts("one\r\ntwo\r\nthree\r\n", "one\r\n2\r\nthree\r\n");
        // A known text goes in first, so that a Copy which wrongly wrote or emptied the clipboard
        // would be noticed.
        setClipboard("untouched");
        command(kCmdCopy);  // nothing marked: nothing happens
        EXPECT_EQ(clipboard(), "untouched");
        // The mark runs upwards, from pair 2 to pair 0, and the copy must still come out in the
        // order of the file.
        doc().markAnchor = 2;
        doc().markEnd = doc().cursorRow = 0;
        doc().markSides = 1;
        command(kCmdCopy);
        EXPECT_EQ(clipboard(), "one\r\ntwo\r\nthree\r\n");
        (void)w;
    }
    closeWindow();
    {
        SCOPED_TRACE("a copy of both sides cuts very long lines; one side's stay whole");
        // Long enough that one uncut row would be far over the 8000 bytes allowed for the copy of
        // both sides.
        const std::string wide(200000, 'w');
        MainWindow& w = openTexts("a\r\n" + wide + "\r\n", "a\r\n" + wide + "x\r\n");
        doc().markAnchor = 1;
        doc().markEnd = doc().cursorRow = 0;
        doc().markSides = 3;
        command(kCmdCopy);
        const std::string both = clipboard();
        EXPECT_LT(both.size(), 8000u) << "the names and two rows, each at most about twice the limit";
        EXPECT_NE(both.find("wwww"), std::string::npos);
        // The same rows with one side marked must come back complete, since this text may be
        // pasted or saved as file content.
        doc().markSides = 2;
        command(kCmdCopy);
        EXPECT_EQ(clipboard(), "a\r\n" + wide + "x\r\n");
        (void)w;
    }
    closeWindow();
    {
        SCOPED_TRACE("a paste that inserts rows, and undo");
        MainWindow& w = openTexts("p\r\nq\r\nr\r\n", "p\r\nq\r\nr\r\n");
        ASSERT_EQ(w.rowCount, 3);
        setClipboard("X\r\nY\r\nZ\r\n");
        markPair(1, 2);
        command(kCmdPaste);
        // The paste replaces the one marked row with three: 3 - 1 + 3 = 5 rows.
        EXPECT_EQ(w.rowCount, 5);
        // The last pair may be scrolled to the top, so the largest top row is the row count less
        // one. The scroll bar's range must follow it after the paste, the undo and the redo.
        EXPECT_EQ(w.maxTopRow, 4);
        int low = 0, high = 0;
        GetScrollRange(hwnd(), SB_VERT, &low, &high);
        EXPECT_EQ(high, 4);
        DynStringPtr text = doc().right.lineText(doc().pairs.getPair(1)->right);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->str(), "X");
        EXPECT_TRUE(doc().pairs.getPair(1)->flags & kPairRightEdited);

        command(kCmdUndo);
        EXPECT_EQ(w.rowCount, 3);
        GetScrollRange(hwnd(), SB_VERT, &low, &high);
        EXPECT_EQ(high, 2);
        EXPECT_FALSE(doc().pairs.anyFlag(kPairRightEdited));
        // An Undo with nothing to undo must change nothing, and must leave the Redo below
        // possible.
        command(kCmdUndo);  // nothing more to undo
        EXPECT_EQ(w.rowCount, 3);
        command(kCmdRedo);
        EXPECT_EQ(w.rowCount, 5);
        GetScrollRange(hwnd(), SB_VERT, &low, &high);
        EXPECT_EQ(high, 4);
    }
}

TEST_F(CommandsTest, ClearDropsTheMarkedLinesOfTheMarkedSide) {
    MainWindow& w = openTexts("a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n");
    doc().markAnchor = 0;
    doc().markEnd = doc().cursorRow = 1;
    doc().markSides = 1;
    command(kCmdClear);
    // A cleared line leaves -1 on its side. The pairs stay because the right side still has its
    // lines, so the row count remains 3.
    EXPECT_EQ(doc().pairs.getPair(0)->left, -1);
    EXPECT_EQ(doc().pairs.getPair(1)->left, -1);
    EXPECT_EQ(doc().pairs.getPair(2)->left, 2);
    EXPECT_EQ(doc().pairs.getPair(0)->right, 0);
    EXPECT_TRUE(doc().pairs.getPair(0)->flags & kPairLeftEdited);
    // Clear also takes the mark away, so a repeated Clear has nothing to act on.
    EXPECT_EQ(doc().markAnchor, -1);
    EXPECT_EQ(doc().markSides, 0);
    EXPECT_EQ(w.rowCount, 3);
}

// Starts each test with unsaved edits on both sides, so that saving has a question to ask for the
// left and for the right.
class SavingTest : public CommandsTest {
protected:
    // Edits both sides: the left row 1 and the right row 2 are cleared.
    MainWindow& openEdited() {
        MainWindow& w = openTexts("a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n");
        markPair(1, 1);
        command(kCmdClear);
        markPair(2, 2);
        command(kCmdClear);
        return w;
    }
};

TEST_F(SavingTest, CancelOnTheLeftQuestionKeepsEverythingAndAsksNoMore) {
    openEdited();
    // Just one answer is needed: Cancel on the left must end the operation before the right side
    // is asked about.
    Prompts::answers() = {IDCANCEL};
    send(WM_CLOSE);
    ASSERT_TRUE(IsWindow(hwnd()));
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, dir.file("LEFT.TXT") + "\n\nSave Modifications?");
    EXPECT_EQ(Prompts::boxes()[0].caption, "Talve");
    // The low four bits of the type hold the choice of buttons; icon and modality flags lie above
    // them.
    EXPECT_EQ(Prompts::boxes()[0].type & 0x0F, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(readFile(dir.file("LEFT.TXT")), "a\r\nb\r\nc\r\n");
}

TEST_F(SavingTest, YesWritesTheSideWithABackupAndNoLeavesTheOther) {
    openEdited();
    // Answers are used in the order of the questions, left first. No on the right drops that edit
    // but does not stop the window from closing.
    Prompts::answers() = {IDYES, IDNO};
    send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd()));
    ASSERT_EQ(Prompts::boxes().size(), 2u);
    EXPECT_EQ(Prompts::boxes()[1].text, dir.file("RIGHT.TXT") + "\n\nSave Modifications?");
    EXPECT_EQ(readFile(dir.file("LEFT.TXT")), "a\r\nc\r\n");
    EXPECT_EQ(readFile(dir.file("LEFT.BAK")), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(readFile(dir.file("RIGHT.TXT")), "a\r\nb\r\nc\r\n");
    // A side that is not saved gets no backup either.
    EXPECT_EQ(readFile(dir.file("RIGHT.BAK")), "(missing)");
}

// A read-only old backup is asked about: Yes replaces it, No keeps it and
// the old text takes the next name, which the window names.
class ReadOnlyBackupTest : public SavingTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReadOnlyBackupTest, IsAskedAbout) {
    const int answer = GetParam();
    const std::string bak = dir.file("LEFT.BAK");
    ASSERT_TRUE(testsupport::TempDir::writeFile(bak, "older\r\n"));
    ASSERT_TRUE(SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_READONLY));
    openEdited();
    // The first two answers are for the left and the right side. The backup question comes after
    // both, and the final IDOK is for the notice naming the other backup, which appears when the
    // answer is No.
    Prompts::answers() = {IDYES, IDNO, answer, IDOK};
    send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd()));
    bool asked = false;
    // Searched by text and not by position, because the number of boxes depends on the answer.
    for (const Prompts::Box& b : Prompts::boxes())
        asked |= b.text == bak + "\n\nThis old backup is read-only. Replace it?" &&
                 (b.type & 0x0F) == static_cast<UINT>(MB_YESNO);
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFile(dir.file("LEFT.TXT")), "a\r\nc\r\n");
    // With Yes, LEFT.BAK now holds the text from before the save. With No it still has "older" and
    // that text is in LEFT.$RK, so it survives either way.
    EXPECT_EQ(readFile(bak), answer == IDYES ? "a\r\nb\r\nc\r\n" : "older\r\n");
    EXPECT_EQ(readFile(dir.file("LEFT.$RK")), answer == IDYES ? "(missing)" : "a\r\nb\r\nc\r\n");
    // Windows does not delete read-only files, so the attribute is cleared before the temporary
    // folder is removed.
    SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Runs the test once for each reply to the backup question.
INSTANTIATE_TEST_SUITE_P(Answers, ReadOnlyBackupTest, ::testing::Values(IDYES, IDNO));

TEST_F(SavingTest, SaveModificationsRefreshesFromTheWrittenFiles) {
    MainWindow& w = openEdited();
    Prompts::answers() = {IDYES, IDYES};
    command(kCmdSaveModifications);
    EXPECT_EQ(readFile(dir.file("RIGHT.TXT")), "a\r\nb\r\n");
    // The edit flags vanish because the files were read again; the pairs now describe what is on
    // the disk.
    EXPECT_FALSE(doc().pairs.anyFlag(kPairLeftEdited | kPairRightEdited));
    EXPECT_EQ(w.rowCount, doc().pairs.pairCount);
    // Nothing left to save: no question.
    Prompts::reset();
    command(kCmdRefresh);
    EXPECT_TRUE(Prompts::boxes().empty());
}

TEST_F(SavingTest, AFailedSaveSaysSoAndKeepsTheDocument) {
    struct Case {
        const char* description;
        testsupport::Service service;
        // Parts of file names for which the chosen service is made to fail; other files are served
        // as usual.
        std::vector<std::string> matches;
    } cases[] = {
        // Every temporary name a save tries.
        {"the new file cannot be made", testsupport::Service::OpenFile, {"LEFT.TXT.~talve-"}},
        {"the backup cannot be made", testsupport::Service::ReplaceFile, {"LEFT.BAK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Prompts::reset();
        // Opened before the faults are put in place, so they strike the save and not the loading.
        openEdited();
        testsupport::FaultPlatform faults;
        // Declared after faults, so it is destroyed first and the faulty platform outlives its
        // use.
        testsupport::ScopedPlatform use(faults);
        for (const std::string& match : c.matches) faults.failMatching(c.service, match);
        Prompts::answers() = {IDYES, IDNO};
        send(WM_CLOSE);
        EXPECT_TRUE(IsWindow(hwnd()));
        bool told = false;
        for (const Prompts::Box& b : Prompts::boxes())
            told |= b.text == dir.file("LEFT.TXT") + "\n\nCannot Store Modifications";
        EXPECT_TRUE(told);
        EXPECT_EQ(readFile(dir.file("LEFT.TXT")), "a\r\nb\r\nc\r\n");
        // The edits have to survive a failed save, or the user could not try again.
        EXPECT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));
        closeWindow();
        // Clears a temporary file that a failed save may have left, so the next case starts from
        // the same folder.
        std::remove(dir.file("LEFT.TXT.~talve-000").c_str());
    }
}

// A read-only file asks before it is replaced; No leaves the file and the
// edits as they are and stops the operation.
TEST_F(SavingTest, AReadOnlyFileAsksFirst) {
    struct Case {
        const char* description;
        int answer;
        bool saved;
    } cases[] = {
        {"No keeps everything", IDNO, false},
        {"Yes saves, and the file stays read-only", IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Prompts::reset();
        openEdited();
        const std::string left = dir.file("LEFT.TXT");
        ASSERT_TRUE(SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_READONLY));
        // The read-only question comes straight after the left side's Yes, before the right side
        // is asked about. The last answer is for the right side, which is reached when the left
        // one was saved.
        Prompts::answers() = {IDYES, c.answer, IDNO};
        send(WM_CLOSE);
        ASSERT_GE(Prompts::boxes().size(), 2u);
        EXPECT_EQ(Prompts::boxes()[1].text, left + " is read-only. Save anyway?");
        EXPECT_EQ(Prompts::boxes()[1].type & 0x0F, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(readFile(left), c.saved ? "a\r\nc\r\n" : "a\r\nb\r\nc\r\n");
        // Refusing the read-only file stops the close as well, so the window stays exactly when
        // nothing was saved.
        EXPECT_EQ(IsWindow(hwnd()) != FALSE, !c.saved);
        if (!c.saved) EXPECT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));
        EXPECT_NE(GetFileAttributesA(left.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
        closeWindow();
        // The attribute has to go before the next case writes LEFT.TXT again, and from the backup
        // before it is removed.
        SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA(dir.file("LEFT.BAK").c_str(), FILE_ATTRIBUTE_NORMAL);
        std::remove(dir.file("LEFT.BAK").c_str());
    }
}

// X.TXT compared with X.BAK: saving X.TXT keeps X.BAK and says where the
// old text went.
TEST_F(SavingTest, ABackupNameTakenByTheOtherSideIsPassedOverAndNamed) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("X.TXT"), "a\r\nb\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("X.BAK"), "a\r\nB\r\n"));
    open("X.TXT", "X.BAK");
    markPair(1, 1);
    command(kCmdClear);
    // Yes to the left side's question, then OK for the notice that names the backup. The right
    // side has no edits, so it asks nothing.
    Prompts::answers() = {IDYES, IDOK};
    command(kCmdSaveModifications);
    EXPECT_EQ(readFile(dir.file("X.TXT")), "a\r\n");
    EXPECT_EQ(readFile(dir.file("X.BAK")), "a\r\nB\r\n");
    // LEFT's usual backup name would be X.BAK, which is the file on the right side, so the old
    // text goes to the next name.
    EXPECT_EQ(readFile(dir.file("X.$RK")), "a\r\nb\r\n");
    ASSERT_EQ(Prompts::boxes().size(), 2u);
    EXPECT_EQ(Prompts::boxes()[1].text,
              dir.file("X.TXT") + "\n\nSaved. The old text is kept as " + dir.file("X.$RK"));
}

// A file compared with itself, both sides edited and saved: the first save
// wins, the second finds the file changed and says so; the original stays
// in the backup.
TEST_F(SavingTest, BothSidesOfOneFileSaveOnceAndKeepTheOriginal) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("SAME.TXT"), "a\r\nb\r\nc\r\n"));
    open("SAME.TXT", "SAME.TXT");
    markPair(1, 1);
    command(kCmdClear);
    markPair(2, 2);
    command(kCmdClear);
    // Both saves are accepted, and the IDOK is for the message about the second one.
    Prompts::answers() = {IDYES, IDYES, IDOK};
    command(kCmdSaveModifications);
    // This is the left side's result: line b is gone and c is still there. Had the right side been
    // written too, c would be missing.
    EXPECT_EQ(readFile(dir.file("SAME.TXT")), "a\r\nc\r\n");
    EXPECT_EQ(readFile(dir.file("SAME.BAK")), "a\r\nb\r\nc\r\n");
    bool told = false;
    for (const Prompts::Box& b : Prompts::boxes())
        told |= b.text == dir.file("SAME.TXT") + "\n\nFile has been modified\n\nCannot Store Modifications";
    EXPECT_TRUE(told);
    // The right side's edit was refused and not lost; its flag is still set in the document.
    EXPECT_TRUE(doc().pairs.anyFlag(kPairRightEdited));
}

// Compares directories, so that opening a pair puts a file comparison on top of the directory
// list.
class StackTest : public CommandsTest {
protected:
    // L and R with files F00.TXT .. F<n-1>.TXT that differ.
    MainWindow& openDirectories(int files) {
        // EXPECT is used here because ASSERT returns without a value, which a function returning a
        // reference does not allow.
        EXPECT_TRUE(dir.makeDir("L"));
        EXPECT_TRUE(dir.makeDir("R"));
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("L\\") + name), "left\r\n"));
            // The two texts differ in length as well as in content, so each pair counts as
            // different.
            EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("R\\") + name), "right side\r\n"));
        }
        // Sorted by name, row n is file F<n>, which lets the tests name files by row number.
        record->SortMode = kSortName;
        MainWindow& w = open("L", "R");
        capture();
        return w;
    }
};

TEST_F(StackTest, OpeningAPairPushesADocumentAndEscapeReturns) {
    MainWindow& w = openDirectories(3);
    CompareDocument* parent = w.document;
    ASSERT_EQ(w.openPairAt(1), kPairOpened);
    ASSERT_EQ(w.documentDepth(), 2u);
    EXPECT_EQ(w.document->parent, parent);
    // The list remembers the row that was opened, which is where Escape has to lead back to.
    EXPECT_EQ(parent->cursorRow, 1);
    EXPECT_FALSE(w.isDirectoryComparison());
    EXPECT_GT(w.rowCount, 0);
    key(VK_ESCAPE);
    EXPECT_EQ(w.documentDepth(), 1u);
    // The same document object comes back; the directories are not compared again into a new one.
    EXPECT_EQ(w.document, parent);
    EXPECT_EQ(parent->cursorRow, 1);
    EXPECT_TRUE(w.isDirectoryComparison());
    // Below every row there is nothing to open.
    EXPECT_EQ(w.openPairAt(w.visibleRows), kNothingToOpen);
}

TEST_F(StackTest, RightDoubleClickReturnsWithTheOpenedPairAtTheTop) {
    MainWindow& w = openDirectories(12);
    // Makes the window so low that fewer than eight whole rows fit. Pair 9 is then below the first
    // page, and returning to it has to scroll.
    SetWindowPos(hwnd(), nullptr, 0, 0, 500, w.rowsTop + 8 * w.rowHeight, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    capture();
    ASSERT_LT(w.fullRows, 8);
    doubleClick(40, rowMiddle(0));
    ASSERT_EQ(w.documentDepth(), 2u);
    // Next Files steps through the differing pairs of the parent.
    for (int i = 0; i < 9; ++i) command(kCmdNextFiles);
    CompareDocument* parent = w.document->parent;
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->cursorRow, 9);
    EXPECT_EQ(w.documentDepth(), 2u);
    mouse(WM_RBUTTONDBLCLK, 40, rowMiddle(0));
    EXPECT_EQ(w.documentDepth(), 1u);
    EXPECT_EQ(doc().topRow, 9);
    EXPECT_EQ(doc().markAnchor, 9);
    EXPECT_EQ(doc().markEnd, 9);
    // Previous Files from the top document steps back.
    doubleClick(40, rowMiddle(0));
    ASSERT_EQ(w.documentDepth(), 2u);
    command(kCmdPreviousFiles);
    EXPECT_EQ(w.document->parent->cursorRow, 8);
}

TEST_F(StackTest, AFailedOpenShowsTheErrorAndStays) {
    MainWindow& w = openDirectories(2);
    // Removed after the list was made, so the row still offers a pair whose files are gone.
    std::remove(dir.file("L\\F00.TXT").c_str());
    std::remove(dir.file("R\\F00.TXT").c_str());
    EXPECT_EQ(w.openPairAt(0), kOpenFailed);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].caption, "Error");
    // The box names the file that went away.
    EXPECT_EQ(Prompts::boxes()[0].text, dir.file("L\\F00.TXT") + "\n\nFile no longer available!");
    EXPECT_EQ(w.documentDepth(), 1u);
    // A failed open must also put away whatever showed its progress.
    EXPECT_EQ(w.progress, nullptr);
}

TEST_F(CommandsTest, AFileChangedOnDiskIsNoticedWhenTheFocusComesBack) {
    MainWindow& w = openTexts("a\r\nb\r\n", "a\r\nb\r\n");
    send(WM_KILLFOCUS);
    // The new text has a different length, so the change can be seen from the size even if the
    // file's time looks the same.
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("RIGHT.TXT"), "a\r\nchanged and longer\r\n"));
    Prompts::answers() = {IDYES};
    // While the question is up, the focus moves away and back: neither
    // closes the sources nor asks again.
    int nested = 0;
    // Runs while the box is up, as the real box itself takes the focus away. A second question
    // from inside it would raise nested above 1.
    Prompts::whileShown() = [&] {
        ++nested;
        send(WM_KILLFOCUS);
        send(WM_SETFOCUS);
    };
    send(WM_SETFOCUS);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Prompts::boxes()[0].text, dir.file("RIGHT.TXT") + "\n\nFile has been modified\n\nRefresh display?")
        << "the question names the file";
    EXPECT_TRUE(Prompts::boxes()[0].type & MB_SYSTEMMODAL);
    EXPECT_EQ(Prompts::boxes()[0].type & 0x0F, static_cast<UINT>(MB_YESNO));
    DynStringPtr line = doc().right.lineText(1);
    ASSERT_NE(line, nullptr);
    // After Yes the document must hold the new text, not just show the question.
    EXPECT_STREQ(line->str(), "changed and longer");
    (void)w;

    // A file that is gone is reported.
    Prompts::reset();
    send(WM_KILLFOCUS);
    std::remove(dir.file("LEFT.TXT").c_str());
    send(WM_SETFOCUS);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, dir.file("LEFT.TXT") + "\n\nFile no longer available!");
}

// The common dialogs answer through the window's prompts.
COLORREF chosenColour = 0;
std::string colourTitle;
// Takes the place of the colour dialog: checks how the record was filled in, lets its hook run
// once, and returns the prepared answer.
BOOL chooseColour(CHOOSECOLORA* record) {
    EXPECT_EQ(record->Flags & CC_RGBINIT, static_cast<DWORD>(CC_RGBINIT));
    EXPECT_EQ(record->Flags & CC_ENABLEHOOK, static_cast<DWORD>(CC_ENABLEHOOK));
    // What the hook makes of the record at the dialog's start.
    colourTitle.clear();
    if (record->lpfnHook) {
        // A plain window plays the part of the dialog. The hook receives it with WM_INITDIALOG and
        // may set its title, which is read back to see which colour the user is asked for.
        HWND probe = CreateWindowA("STATIC", "Color", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        record->lpfnHook(probe, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(record));
        char title[128] = {};
        GetWindowTextA(probe, title, sizeof title);
        colourTitle = title;
        DestroyWindow(probe);
    }
    EXPECT_EQ(record->Flags & CC_PREVENTFULLOPEN, static_cast<DWORD>(CC_PREVENTFULLOPEN));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(record->lpCustColors[i], RGB(255, 255, 255));
    record->rgbResult = chosenColour;
    return chosenColour != 0;
}
// Checks that the dialog starts from the recorded font, then picks another one. A negative height
// means the height of the characters, so -30 is clearly larger.
BOOL chooseLargerFont(CHOOSEFONTA* record) {
    EXPECT_EQ(std::string(record->lpLogFont->lfFaceName), "Fixedsys");
    std::strcpy(record->lpLogFont->lfFaceName, "Courier New");
    record->lpLogFont->lfHeight = -30;
    return TRUE;
}

TEST_F(CommandsTest, ColourAndFontCommandsStoreTheChoice) {
    MainWindow& w = openTexts("a\r\n", "b\r\n");
    w.prompts.chooseColor = chooseColour;
    struct Case {
        int command;
        // A pointer to the settings field that the command should change, so one loop can check
        // all six commands.
        uint32_t Settings::*field;
        const char* title;
    } cases[] = {
        {kCmdNormalForeground, &Settings::NormForeground, "Normal Foreground"},
        {kCmdNormalBackground, &Settings::NormBackground, "Normal Background"},
        {kCmdDifferenceForeground, &Settings::DiffForeground, "Difference Foreground"},
        {kCmdDifferenceBackground, &Settings::DiffBackground, "Difference Background"},
        {kCmdInlineForeground, &Settings::InlineForeground, "Inline Difference Foreground"},
        {kCmdInlineBackground, &Settings::InlineBackground, "Inline Difference Background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const uint32_t before = (*record).*c.field;
        chosenColour = 0;  // Cancel
        command(c.command);
        EXPECT_EQ(colourTitle, c.title);
        EXPECT_EQ((*record).*c.field, before);
        // RGB keeps the low byte of the command number, which gives the commands different reds. A
        // colour stored in the wrong field would then be noticed.
        chosenColour = RGB(c.command, 7, 9);
        command(c.command);
        EXPECT_EQ((*record).*c.field, RGB(c.command, 7, 9));
    }
    auto canvas = capture();
    // The files differ in their one line, so a spot just left of the separator shows the
    // difference background.
    EXPECT_EQ(canvas->pixel(w.separatorX - 10, rowMiddle(0)), RGB(kCmdDifferenceBackground, 7, 9));

    const int oldRowHeight = w.rowHeight;
    w.prompts.chooseFont = chooseLargerFont;
    command(kCmdFonts);
    EXPECT_EQ(std::string(record->font.lfFaceName), "Courier New");
    EXPECT_GT(w.rowHeight, oldRowHeight);
    // A larger font leaves room for fewer rows, so the page size has to be worked out again from
    // the new row height.
    EXPECT_EQ(w.fullRows, (w.usableHeight - w.rowsTop) / w.rowHeight);
    EXPECT_EQ(w.usableHeight % w.fontHeight, 0);
}

// A fixed-pitch font's columns are its cells; the Font dialog opens at the
// size the view really uses when the record leaves the size to the system.
LONG fontDialogHeight = 0;
// Notes the height the dialog was opened with and answers as Cancel does.
BOOL cancelFont(CHOOSEFONTA* record) {
    fontDialogHeight = record->lpLogFont->lfHeight;
    return FALSE;
}

TEST_F(CommandsTest, AFixedPitchFontsColumnIsItsCell) {
    std::strcpy(record->font.lfFaceName, "Courier New");
    record->font.lfHeight = -17;
    record->font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    MainWindow& w = openTexts("a\r\n", "b\r\n");
    HDC dc = GetDC(hwnd());
    HFONT font = CreateFontIndirectA(reinterpret_cast<const LOGFONTA*>(&record->font));
    // The old font is kept so it can be selected again before the new one is deleted; a font must
    // not be deleted while a device context uses it.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE eight{};
    // Wide and narrow characters are mixed on purpose: their total is eight cells just when each
    // one has the same width.
    GetTextExtentPoint32A(dc, "MiWl.0_x", 8, &eight);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(hwnd(), dc);
    // The bit means the opposite of its name: Windows sets TMPF_FIXED_PITCH for fonts of variable
    // pitch. If the system supplied such a font instead, the test has nothing to measure.
    if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) GTEST_SKIP() << "no fixed-pitch TrueType font here";
    EXPECT_EQ(w.charWidth, tm.tmAveCharWidth);
    EXPECT_EQ(8 * w.charWidth, eight.cx) << "eight characters fill eight columns";
}

TEST_F(CommandsTest, TheFontDialogOpensAtTheRealSize) {
    // A height of 0 leaves the size to the system, so the dialog has to be given the size found
    // from the font in use.
    record->font.lfHeight = 0;
    MainWindow& w = openTexts("a\r\n", "b\r\n");
    w.prompts.chooseFont = cancelFont;
    command(kCmdFonts);
    EXPECT_LT(fontDialogHeight, 0) << "a character height, never 0";
    EXPECT_EQ(record->font.lfHeight, 0) << "Cancel keeps the record";
}

TEST_F(StackTest, NextFilesPassesOverEntriesOfOneSide) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (const char* name : {"A.TXT", "C.TXT"}) {
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("L\\") + name), "left\r\n"));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("R\\") + name), "right\r\n"));
    }
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\B.TXT"), "only left\r\n"));
    record->SortMode = kSortName;
    MainWindow& w = open("L", "R");
    capture();
    ASSERT_EQ(w.rowCount, 3);
    // Row 1 is B.TXT, which has no partner on the right and so cannot be opened as a pair of
    // files.
    ASSERT_EQ(doc().pairs.getPair(1)->right, -1);
    w.markRow(0, 3);
    ASSERT_EQ(w.openPairAt(0), kPairOpened);
    command(kCmdNextFiles);
    // The step goes from row 0 past row 1 to row 2, and Previous Files below passes over it again
    // on the way back.
    EXPECT_EQ(w.document->parent->cursorRow, 2);
    EXPECT_EQ(std::string(doc().left.path.str()), dir.file("L\\C.TXT"));
    command(kCmdNextFiles);  // nothing follows: nothing changes
    EXPECT_EQ(w.document->parent->cursorRow, 2);
    command(kCmdPreviousFiles);
    EXPECT_EQ(w.document->parent->cursorRow, 0);
}

TEST_F(CommandsTest, SplitCommandsAndSwap) {
    MainWindow& w = openTexts("left only\r\n", "right only\r\n");
    command(kCmdLeftFile);
    // splitMode is 1 when the left file is shown alone, 2 for the right and 0 for both.
    EXPECT_EQ(doc().splitMode, 1);
    command(kCmdRightFile);
    EXPECT_EQ(doc().splitMode, 2);
    command(kCmdSplitScreen);
    EXPECT_EQ(doc().splitMode, 0);
    command(kCmdSwapSides);
    EXPECT_EQ(std::string(doc().left.path.str()), dir.file("RIGHT.TXT"));
    // The text is checked as well as the path, so a swap that exchanged just the names would fail.
    DynStringPtr first = doc().left.lineText(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->str(), "right only");
    (void)w;
}

}  // namespace

namespace {

// Entries of a directory list are not lines of a file: Clear leaves them,
// and nothing is then waiting to be saved.
TEST_F(CommandsTest, ClearLeavesTheEntriesOfADirectoryList) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\A.TXT"), "left\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\A.TXT"), "right\r\n"));
    struct Case {
        const char* description;
        int sides;
    } cases[] = {{"both sides", 3}, {"the left side", 1}, {"the right side", 2}};
    MainWindow& w = open("L", "R");
    ASSERT_TRUE(w.isDirectoryComparison());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A copy of the pair, not a pointer to it, because the command works on the same object.
        const AlignedPair before = *doc().pairs.getPair(0);
        markPair(0, c.sides);
        command(kCmdClear);
        const AlignedPair* after = doc().pairs.getPair(0);
        EXPECT_EQ(after->left, before.left);
        EXPECT_EQ(after->right, before.right);
        EXPECT_EQ(after->flags, before.flags);
        EXPECT_EQ(doc().markAnchor, -1);
        // An edit flag set by mistake would lead to a question about saving a directory, so the
        // answer must be that nothing is waiting.
        EXPECT_EQ(w.askToSave(), kNothingToSave);
        EXPECT_TRUE(Prompts::boxes().empty());
    }
}

}  // namespace

namespace {

// A directory comparison has a column band that a text comparison has not:
// when the next document brings it or drops it, a page is what fits below
// the bands shown.
TEST_F(CommandsTest, APageIsTheRowsThatFitUnderTheBandsShown) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (int i = 0; i < 80; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("L\\") + name), "l"));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("R\\") + name), "r"));
    }
    // 100 equal lines and 80 files are both more than a page, so Page Down has room to move in
    // either kind of list.
    const std::string lines = wintest::numberedLines("line ", 100);
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("LEFT.TXT"), lines));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("RIGHT.TXT"), lines));
    record->SortMode = kSortName;
    struct Case {
        const char* description;
        const char* first[2];
        const char* then[2];
    } cases[] = {
        {"text, then directories", {"LEFT.TXT", "RIGHT.TXT"}, {"L", "R"}},
        {"directories, then text", {"L", "R"}, {"LEFT.TXT", "RIGHT.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MainWindow& w = open(c.first[0], c.first[1]);
        const std::string left = dir.file(c.then[0]);
        const std::string right = dir.file(c.then[1]);
        // The second comparison is loaded into the same window. The column band comes or goes
        // without the window changing size, so nothing but the refresh can correct the page.
        w.setPaths(left.c_str(), right.c_str());
        ASSERT_EQ(w.refresh(), 0);
        capture();
        // The rows begin at rowsTop, below the bands. If fullRows kept the value from the earlier
        // comparison, Page Down would skip a row or show one twice.
        const int fit = (w.usableHeight - w.rowsTop) / w.rowHeight;
        EXPECT_EQ(w.fullRows, fit);
        ASSERT_GT(w.rowCount, fit + 1);
        send(WM_VSCROLL, SB_PAGEDOWN);
        EXPECT_EQ(doc().topRow, fit);
        closeWindow();
    }
}

}  // namespace

namespace {

// A click can mark the partly visible row under the last whole one; Down
// from there goes on to the next pair and brings it wholly into view.
TEST_F(CommandsTest, DownFromThePartlyVisibleRowMarksTheNextPairInView) {
    MainWindow& w = openHundred({});
    // Whole rows are numbered from 0 to visibleRows - 1, so this index is the row beneath them.
    // With 20 whole rows it is row 20.
    const int partial = w.visibleRows;
    ASSERT_LT(w.rowsTop + partial * w.rowHeight, w.clientHeight);  // the row shows in part
    ASSERT_EQ(w.rowMap.pairAt(partial), partial);
    mouse(WM_LBUTTONDOWN, 30, rowMiddle(partial), MK_LBUTTON);
    mouse(WM_LBUTTONUP, 30, rowMiddle(partial));
    ASSERT_EQ(doc().cursorRow, partial);
    key(VK_DOWN);
    EXPECT_EQ(doc().cursorRow, partial + 1);
    const int row = w.rowMap.rowOfPair(doc().cursorRow);
    EXPECT_GE(row, 0);
    // Being in the row map is not enough, since the partly visible row is in it too; the mark has
    // to end on a whole row.
    EXPECT_LT(row, w.visibleRows);
    EXPECT_EQ(doc().markAnchor, doc().cursorRow);
}

}  // namespace

namespace {

// After Close nothing of the closed comparison is left to act on: clicks,
// double clicks, keys, Clear and Undo change neither the document nor its
// mark, no question about saving comes up, and Refresh shows the files again.
TEST_F(CommandsTest, AfterCloseNoInputReachesTheClosedComparison) {
    MainWindow& w = openTexts("a\r\nb\r\nc\r\nd\r\n", "a\r\nx\r\nc\r\nd\r\n");
    capture();
    // A paste leaves something to undo; then a left-side mark on row 2.
    setClipboard("pasted\r\n");
    markPair(1, 1);
    // Replaces line b on the left. Undo then has a step that would bring rows back if Close left
    // it in place.
    command(kCmdPaste);
    ASSERT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));
    capture();
    mouse(WM_LBUTTONDOWN, 20, rowMiddle(2), MK_LBUTTON);
    mouse(WM_LBUTTONUP, 20, rowMiddle(2));
    ASSERT_GE(doc().markAnchor, 0);
    // Kept to show that no key or click after Close changes a setting.
    const int options = record->Options;

    command(kCmdClose);
    // -1 says that no comparison is shown, which is different from a comparison with 0 rows.
    EXPECT_EQ(w.rowCount, -1);
    EXPECT_EQ(doc().left.content, nullptr);
    EXPECT_EQ(doc().right.content, nullptr);

    const struct {
        const char* description;
        std::function<void()> act;
    } inputs[] = {
        {"a click on a row", [&] {
             mouse(WM_LBUTTONDOWN, 20, rowMiddle(1), MK_LBUTTON);
             mouse(WM_LBUTTONUP, 20, rowMiddle(1));
         }},
        {"a double click on a row", [&] { doubleClick(20, rowMiddle(2)); }},
        {"Enter", [&] { key(VK_RETURN); }},
        {"Down", [&] { key(VK_DOWN); }},
        {"Shift+Down", [&] { key(VK_DOWN, true); }},
        {"Right", [&] { key(VK_RIGHT); }},
        {"Clear", [&] { command(kCmdClear); }},
        {"Undo", [&] { command(kCmdUndo); }},
    };
    for (const auto& input : inputs) {
        capture();  // a paint in between must not bring rows back either
        input.act();
        // The same checks follow each input, so the description in the message tells which one got
        // through.
        EXPECT_EQ(doc().pairs.pairCount, 0) << input.description;
        EXPECT_FALSE(doc().pairs.anyFlag(kPairLeftEdited | kPairRightEdited)) << input.description;
        EXPECT_EQ(doc().markAnchor, -1) << input.description;
        EXPECT_EQ(doc().markSides, 0) << input.description;
        EXPECT_EQ(doc().topRow, 0) << input.description;
        EXPECT_EQ(w.rowCount, -1) << input.description;
        EXPECT_EQ(record->Options, options) << input.description;
    }
    EXPECT_TRUE(Prompts::boxes().empty());

    // The paths stayed: Refresh shows the unchanged files.
    command(kCmdRefresh);
    // The pasted line was dropped with the closed comparison, so the files show their four
    // original rows.
    EXPECT_EQ(w.rowCount, 4);
    ASSERT_NE(doc().left.content, nullptr);
    EXPECT_FALSE(doc().pairs.anyFlag(kPairLeftEdited | kPairRightEdited));
    EXPECT_EQ(readFile(dir.file("LEFT.TXT")), "a\r\nb\r\nc\r\nd\r\n");

    // Closed again, the window goes without asking anything.
    command(kCmdClose);
    // Taken before the message, so the check afterwards is about the window that was closed.
    const HWND handle = hwnd();
    send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(Prompts::boxes().empty());
}

}  // namespace

namespace {

// The counterpart of clipboard() for wide text; it gives the same "(closed)" marker when the
// clipboard cannot be opened.
std::wstring unicodeClipboard() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"(closed)";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data != nullptr) {
        const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data));
        if (p != nullptr) text = p;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Puts two formats on the clipboard in one opening. Windows would derive the ANSI text from the
// Unicode one by itself; giving both lets them differ, so a test can see which one was read.
void setUnicodeClipboard(const std::wstring& text, const std::string& ansi) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(wide), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(wide);
    SetClipboardData(CF_UNICODETEXT, wide);
    HGLOBAL bytes = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    std::memcpy(GlobalLock(bytes), ansi.c_str(), ansi.size() + 1);
    GlobalUnlock(bytes);
    SetClipboardData(CF_TEXT, bytes);
    CloseClipboard();
}

using UnicodeCommandsTest = SavingTest;

TEST_F(UnicodeCommandsTest, CopyPutsUnicodeTextAndPastePrefersIt) {
    // The left file starts with the UTF-8 byte order mark. The literal is split before "e" because
    // a hexadecimal escape would otherwise take the letter as one more digit.
    openTexts("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\r\nb\r\n", "a\r\nb\r\n");
    markPair(0, 1);
    command(kCmdCopy);
    EXPECT_EQ(unicodeClipboard(), L"Gr\u00FC\u00DFe \u65E5\r\n");
    // The ANSI form holds what the code page can.
    EXPECT_EQ(clipboard(), "Gr\xFC\xDF" "e ?\r\n");
    // A paste takes the Unicode text even when the ANSI form differs.
    setUnicodeClipboard(L"K\u00F6ln \u041C\r\n", "wrong\r\n");
    markPair(1, 1);
    command(kCmdPaste);
    const int32_t line = doc().pairs.getPair(1)->left;
    // Pasted lines have numbers at or below kFirstInsertedLine, which keeps them apart from lines
    // of the file. The number shows that the paste took place before its text is read.
    ASSERT_LE(line, kFirstInsertedLine);
    // The document holds the pasted text as UTF-8, so the Cyrillic letter is there even though the
    // Western code page has no such character.
    EXPECT_STREQ(doc().left.lineText(line)->str(), "K\xC3\xB6ln \xD0\x9C");
}

TEST_F(UnicodeCommandsTest, AnAnsiFileAsksBeforeSavingCharactersItCannotHold) {
    struct Case {
        const char* description;
        int answer;
        const char* saved;
    };
    const Case cases[] = {
        {"No leaves the file untouched", IDNO, "caf\xE9\r\nb\r\n"},
        {"Yes saves it as UTF-8", IDYES, "caf\xC3\xA9\r\n\xE6\x97\xA5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        closeWindow();
        openTexts("caf\xE9\r\nb\r\n", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n\xE6\x97\xA5\r\n");
        // A character from the Unicode side pasted over the left line 2.
        setUnicodeClipboard(L"\u65E5\r\n", "?\r\n");
        markPair(1, 1);
        command(kCmdPaste);
        // Clears what was recorded so far, so box 0 is the question about saving and box 1 the one
        // about the encoding.
        Prompts::reset();
        Prompts::answers() = {IDYES, c.answer};
        command(kCmdSaveModifications);
        ASSERT_GE(Prompts::boxes().size(), 2u);
        EXPECT_EQ(Prompts::boxes()[1].text,
                  dir.file("LEFT.TXT") + "\n\nSome characters cannot be stored in the file's encoding. Save as UTF-8?");
        EXPECT_EQ(Prompts::boxes()[1].type & 0x0F, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(readFile(dir.file("LEFT.TXT")), c.saved);
        if (c.answer == IDNO) {
            // Declining must also leave no half-made new file beside the old one.
            EXPECT_EQ(readFile(dir.file("LEFT.TXT.~talve-000")), "(missing)");
            EXPECT_TRUE(doc().pairs.anyFlag(kPairLeftEdited)) << "the edit stays for another try";
        }
    }
}

}  // namespace
