// Drags that hold the capture: the pane separator, a header column's width,
// and a header cell pressed to sort.
#include "WindowTestSupport.h"

namespace {

// Sends mouse messages to a real main window and checks gestures that run from button down to
// button up. The fixture builds two small directories, opens them as a comparison and paints once,
// so that the header tables and the row map are filled before a test reads them. boundaryX and
// bandY turn character columns into the client coordinates to press at, and onlyBrowsing tells
// whether the mode of a gesture has left the mode stack again. Positions derive from charWidth and
// separatorX, so the tests do not depend on one font size.
class CaptureModesTest : public wintest::WindowTest {
protected:
    MainWindow& openDirectories() {
        EXPECT_TRUE(dir.makeDir("L"));
        EXPECT_TRUE(dir.makeDir("R"));
        // On each side the two sizes lie far apart, 1 against 500 bytes and 2 against 400, so a
        // sort by size has one definite order.
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\SMALL.TXT"), "1"));
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\BIG.DAT"), std::string(500, 'x')));
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\SMALL.TXT"), "22"));
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\BIG.DAT"), std::string(400, 'y')));
        record->SortMode = kSortName;
        // 8.3 names: the Name column keeps its fixed width, which the
        // boundaries below count on (long names fit it to the names).
        record->DirOptions = 0;
        record->cxWidth = 1000;  // room for every header column of the left side
        MainWindow& w = open("L", "R");
        capture();
        return w;
    }
    // The vertical middle of the header band, so that a press cannot miss it by a rounding pixel.
    int bandY() const { return window->columnBandTop + 1 + window->labelHeight / 2; }
    // x of the right end of the first `columns` header columns of the left
    // side (no line labels, no offset).
    int boundaryX(int columns) const { return window->charWidth / 2 + columns * window->charWidth; }
    // True when exactly one mode is on the stack; an empty stack counts as false too.
    bool onlyBrowsing() const { return !window->modes.empty() && window->modes.top()->next() == nullptr; }
};

TEST_F(CaptureModesTest, TheSeparatorStopsAtTheLabelsAndLandsOnTheGrid) {
    struct Case {
        const char* description;
        bool lineNumbers;
        int dragTo;
    } cases[] = {
        {"far left without labels", false, -50},
        {"far left with labels", true, 0},
        {"far right with labels", true, 5000},
        {"in between", true, 123},
    };
    for (const Case& c : cases) {
        // The option has to be set before openTexts, because labelDigits is read from the window
        // it opens.
        SCOPED_TRACE(c.description);
        if (c.lineNumbers)
            record->Options &= ~kOptNoLineNumbers;
        else
            record->Options |= kOptNoLineNumbers;
        MainWindow& w = openTexts("left\r\n", "right\r\n");
        const int cw = w.charWidth;
        const int m = w.labelDigits * cw + 1;
        int x = c.dragTo;
        if (x < m) x = m;
        if (x > w.clientWidth - m + 1) x = w.clientWidth - m + 1;
        // The wanted position is clamped, then rounded to a character boundary plus 1. With cw 8,
        // labelDigits 5 and a drag to 123, m is 41 and the result is (127 / 8) * 8 + 1 = 121. The
        // lower limit m lies on this grid itself, so rounding never goes below it.
        const int expected = ((x + 4) / cw) * cw + 1;
        // One pixel beside the separator still has to grab it.
        mouse(WM_LBUTTONDOWN, w.separatorX + 1, 10, MK_LBUTTON);
        EXPECT_EQ(w.cursorShape, kCursorSizeWE);
        mouse(WM_MOUSEMOVE, c.dragTo, 10, MK_LBUTTON);
        mouse(WM_LBUTTONUP, c.dragTo, 10);
        EXPECT_EQ(w.separatorX, expected);
        EXPECT_GE(w.separatorX, m);
        EXPECT_EQ((w.separatorX - 1) % cw, 0);
        EXPECT_TRUE(onlyBrowsing());
        // A double click on the separator puts it back in the middle.
        mouse(WM_LBUTTONDBLCLK, w.separatorX, 10, MK_LBUTTON);
        mouse(WM_LBUTTONUP, w.separatorX, 10);
        EXPECT_EQ(w.separatorX, w.clientWidth / 2);
        closeWindow();
    }
}

// Asks headerHit directly, without any message. Counted in characters, Name ends at 9 and Size at
// 23, 30 lies in the date and 45 beyond it; the right side's columns begin 3 pixels after the
// separator.
TEST_F(CaptureModesTest, HeaderHitsFindColumnsAndBoundaries) {
    MainWindow& w = openDirectories();
    const int cw = w.charWidth;
    struct Case {
        const char* description;
        int x;
        int index;
        bool boundary;
    } cases[] = {
        {"inside Name", boundaryX(3), 0, false},
        {"the end of Name", boundaryX(9), 0, true},
        {"just past the end of Name", boundaryX(9) + 3, 1, false},
        {"the end of Size", boundaryX(23), 2, true},
        {"inside Date", boundaryX(30), 3, false},
        {"the filler", boundaryX(45), 4, false},
        {"the right side's Ext", w.separatorX + 3 + boundaryX(11), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const HeaderHit hit = w.headerHit(c.x);
        ASSERT_NE(hit.entry, nullptr);
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.onBoundary(), c.boundary);
        EXPECT_EQ(hit.side, c.x > w.separatorX ? 1 : 0);
    }
    // The last pixel before the first column: the half-character margin belongs to no entry.
    EXPECT_EQ(w.headerHit(cw / 2 - 1).entry, nullptr);  // the label allowance
    EXPECT_EQ(w.headerHit(-3).entry, nullptr);
}

TEST_F(CaptureModesTest, AColumnNeverGetsNarrowerThanOneCharacter) {
    MainWindow& w = openDirectories();
    const ColumnSpec* table = doc().columnTableOf(0, 0);
    ASSERT_STREQ(table[2].caption, "Size");
    const int before = table[2].width;
    // The pointer is used only until the drag starts. The length is taken now, because the row
    // text may be replaced once the width changes.
    const DynString* oldRow = w.rowMap.slot(0, kRowLeft)->text.get();
    ASSERT_NE(oldRow, nullptr);
    const int oldLength = oldRow->length();
    mouse(WM_MOUSEMOVE, boundaryX(23), bandY());
    EXPECT_EQ(w.cursorShape, kCursorSizeWE);
    mouse(WM_LBUTTONDOWN, boundaryX(23), bandY(), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, boundaryX(23) + 3 * w.charWidth, bandY(), MK_LBUTTON);
    EXPECT_EQ(table[2].width, before + 3);
    // From the Size boundary to x 0 is much further than the column is wide, so this asks for a
    // negative width and has to stop at 1.
    mouse(WM_MOUSEMOVE, 0, bandY(), MK_LBUTTON);
    EXPECT_EQ(table[2].width, 1);
    mouse(WM_LBUTTONUP, 0, bandY());
    EXPECT_TRUE(onlyBrowsing());
    // The rows are formatted with the new width.
    capture();
    const DynString* row = w.rowMap.slot(0, kRowLeft)->text.get();
    ASSERT_NE(row, nullptr);
    // A row is shorter by exactly what the column lost: a width going from 9 to 1 takes 8
    // characters away.
    EXPECT_EQ(row->length(), oldLength - (before - 1));
}

TEST_F(CaptureModesTest, PressingAHeaderCellSortsByItsPosition) {
    MainWindow& w = openDirectories();
    struct Case {
        const char* description;
        int x;
        int sortMode;
        bool right;
    } cases[] = {
        {"third cell on the left: size", boundaryX(18), kSortSize, false},
        {"first cell on the right: name", w.separatorX + 3 + boundaryX(4), kSortName, true},
        {"second cell: extension", boundaryX(11), kSortExtension, false},
        {"fourth cell: date", boundaryX(30), kSortDate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Reset so that the mode stored by the case before cannot satisfy the check below.
        record->SortMode = 0;
        const HeaderHit hit = w.headerHit(c.x);
        ASSERT_NE(hit.entry, nullptr);
        mouse(WM_LBUTTONDOWN, c.x, bandY(), MK_LBUTTON);
        // The press only draws the cell pressed; the sort mode is checked after the release.
        EXPECT_TRUE(hit.entry->flags & kColumnDrawnPressed);
        mouse(WM_LBUTTONUP, c.x, bandY());
        EXPECT_EQ(record->SortMode, c.sortMode);
        EXPECT_EQ((record->DirOptions & kDirSortRight) != 0, c.right);
        EXPECT_TRUE(onlyBrowsing());
        capture();
        // The table is looked up again by side and index after the sort, and the pressed flag must
        // be gone from it.
        const ColumnSpec* table = doc().columnTableOf(hit.side, 0);
        EXPECT_TRUE(table[hit.index].flags & kColumnSortable);
        EXPECT_FALSE(table[hit.index].flags & kColumnDrawnPressed);
    }
    // The filler after the date does nothing.
    record->SortMode = kSortDate;
    mouse(WM_LBUTTONDOWN, boundaryX(45), bandY(), MK_LBUTTON);
    mouse(WM_LBUTTONUP, boundaryX(45), bandY());
    EXPECT_EQ(record->SortMode, kSortDate);
    EXPECT_TRUE(onlyBrowsing());
}

TEST_F(CaptureModesTest, SortingBySizeOrdersTheRows) {
    MainWindow& w = openDirectories();
    mouse(WM_LBUTTONDOWN, boundaryX(18), bandY(), MK_LBUTTON);
    mouse(WM_LBUTTONUP, boundaryX(18), bandY());
    // The paint refills the row map, which pairAt reads to turn a screen row into a pair.
    capture();
    DynStringPtr first = doc().itemNameOf(w.rowMap.pairAt(0), 0);
    DynStringPtr second = doc().itemNameOf(w.rowMap.pairAt(1), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The larger entry comes first.
    EXPECT_STREQ(first->str(), "BIG.DAT");
    EXPECT_STREQ(second->str(), "SMALL.TXT");
    // Sorting by name puts them the other way round.
    mouse(WM_LBUTTONDOWN, boundaryX(4), bandY(), MK_LBUTTON);
    mouse(WM_LBUTTONUP, boundaryX(4), bandY());
    capture();
    first = doc().itemNameOf(w.rowMap.pairAt(0), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->str(), "BIG.DAT");
    EXPECT_EQ(record->SortMode, kSortName);
}

}  // namespace
