// The browsing mode: keys that move and switch sides, clicks that mark in
// directory and text comparisons, double clicks that open a pair or toggle
// hiding, Enter, and the pointer feedback.
#include <algorithm>
#include <cstdio>

#include "WindowTestSupport.h"
#include "window/BrowseMode.h"

namespace {

using wintest::Prompts;

class BrowseModeTest : public wintest::WindowTest {
protected:
    // Sends the sequence Windows produces: the second press arrives as WM_LBUTTONDBLCLK, not as
    // another WM_LBUTTONDOWN, so the handling of a single click runs first. MK_LBUTTON is set only
    // while the button is down; other flags, such as MK_SHIFT, go with all four messages.
    void doubleClick(int x, int y, WPARAM keys = 0) {
        mouse(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y, keys);
        mouse(WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y, keys);
    }
    void click(int x, int y, WPARAM keys = 0) {
        mouse(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y, keys);
    }
    // Builds two directories with the same two names but different contents, so each row is a pair
    // that differs. The sort mode is set before open, which puts A.TXT on row 0 and B.TXT on row
    // 1.
    MainWindow& openDirectories() {
        EXPECT_TRUE(dir.makeDir("L"));
        EXPECT_TRUE(dir.makeDir("R"));
        for (const char* name : {"A.TXT", "B.TXT"}) {
            EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("L\\") + name), "left\r\n"));
            EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file(std::string("R\\") + name), "right\r\n"));
        }
        record->SortMode = kSortName;
        MainWindow& w = open("L", "R");
        capture();
        return w;
    }
    // True when the mode stack holds exactly one entry. Tests ask this after a gesture to see that
    // no mode it started is left on top.
    bool onlyBrowsing() const { return !window->modes.empty() && window->modes.top()->next() == nullptr; }
    int leftX() const { return 30; }
    int rightX() const { return window->separatorX + 30; }
};

TEST_F(BrowseModeTest, LeftAndRightSwitchBetweenTheViews) {
    MainWindow& w = openTexts("a\r\nb\r\n", "a\r\nc\r\n");
    capture();
    w.markRow(0, 2);  // right-only mark in split screen
    struct Step {
        const char* description;
        int key;
        // 0 is split screen, 1 the left file alone, 2 the right file alone. markSides is a bit
        // set: 1 left, 2 right, 3 both.
        int splitMode;
        int markSides;
    } steps[] = {
        {"Right on a right mark: the right file alone", VK_RIGHT, 2, 2},
        {"Right again: split screen", VK_RIGHT, 0, 2},
        {"Left in split screen moves the mark", VK_LEFT, 0, 1},
        {"Left on a left mark: the left file alone", VK_LEFT, 1, 1},
        {"Right in the left view: the right file", VK_RIGHT, 2, 2},
        {"Left in the right view: the left file, left marked", VK_LEFT, 1, 1},
    };
    // The steps form one chain: each starts from the state the step before it left, so they cannot
    // be reordered. The row stays 0 throughout, as only the side and the view change.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.description);
        key(s.key);
        EXPECT_EQ(doc().splitMode, s.splitMode);
        EXPECT_EQ(doc().markSides, s.markSides);
        EXPECT_EQ(doc().cursorRow, 0);
    }
}

TEST_F(BrowseModeTest, WithoutACurrentRowKeysGoToTheKeyTable) {
    MainWindow& w = openTexts(wintest::numberedLines("l", 200), wintest::numberedLines("l", 200));
    // An anchor of -1 means that no row is marked. The rest depends on it: with a mark, Left and
    // Right would switch sides and views instead of scrolling columns.
    ASSERT_EQ(doc().markAnchor, -1);
    key(VK_DOWN);
    EXPECT_EQ(doc().topRow, 1);
    key(VK_NEXT);
    // The 1 comes from the Down key before; a page then adds the number of whole rows.
    EXPECT_EQ(doc().topRow, 1 + w.fullRows);
    key(VK_F5);
    EXPECT_EQ(doc().splitMode, 1);
    key(VK_F6);
    EXPECT_EQ(doc().splitMode, 2);
    key(VK_F4);
    EXPECT_EQ(doc().splitMode, 0);
    // Right scrolls a tab stop, at most to the widest line.
    key(VK_RIGHT);
    // The smaller value wins: with a tab size of 8 and a column range of 3, the offset stops at 3.
    EXPECT_EQ(w.columnOffset, std::min(record->Tabsize, w.columnRange));
    key(VK_LEFT);
    EXPECT_EQ(w.columnOffset, 0);
}

TEST_F(BrowseModeTest, KeyTableOrderPutsCtrlEntriesFirst) {
    // The same key has several entries, told apart by the modifier state. If the scrolling entry
    // were found first, Ctrl with Page Down would scroll a page instead of going to the next
    // files.
    const KeyBinding* found = findKeyBinding(kBrowseKeys, VK_NEXT, kCtrlRequired);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->message, static_cast<uint32_t>(WM_COMMAND));
    EXPECT_EQ(found->wParam, kCmdNextFiles);
    found = findKeyBinding(kBrowseKeys, VK_NEXT, kShiftRequired);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->message, static_cast<uint32_t>(WM_VSCROLL));
    EXPECT_EQ(found->wParam, SB_PAGEDOWN);
    found = findKeyBinding(kBrowseKeys, VK_TAB, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->wParam, kCmdNextDifference);
}

TEST_F(BrowseModeTest, ClicksInADirectoryComparisonMarkBothSidesUnlessShifted) {
    MainWindow& w = openDirectories();
    click(leftX(), rowMiddle(1));
    EXPECT_TRUE(onlyBrowsing());
    EXPECT_EQ(doc().markSides, 3);
    EXPECT_EQ(doc().cursorRow, w.rowMap.pairAt(1));
    // Shift limits the mark to the clicked side, so the value drops from 3 to 2 although the row
    // had no such limit in the plain click.
    click(rightX(), rowMiddle(0), MK_SHIFT);
    EXPECT_EQ(doc().markSides, 2);
    EXPECT_EQ(doc().cursorRow, w.rowMap.pairAt(0));

    // A shifted double click opens only the clicked side's file, against the
    // other side's whole directory.
    const std::string leftDirectory = doc().left.path.str();
    doubleClick(rightX(), rowMiddle(0), MK_SHIFT);
    // The opened pair lies on top of the directory comparison, hence depth 2, and doc() now means
    // the new document. That is why the left path was copied before the double click.
    ASSERT_EQ(w.documentDepth(), 2u);
    EXPECT_EQ(std::string(doc().left.path.str()), leftDirectory);
    EXPECT_EQ(std::string(doc().right.path.str()), dir.file("R\\A.TXT"));
}

TEST_F(BrowseModeTest, DoubleClickOpensTheRowOfADirectoryComparison) {
    MainWindow& w = openDirectories();
    doubleClick(leftX(), rowMiddle(1));
    ASSERT_EQ(w.documentDepth(), 2u);
    EXPECT_EQ(std::string(doc().left.path.str()), dir.file("L\\B.TXT"));
    EXPECT_EQ(std::string(doc().right.path.str()), dir.file("R\\B.TXT"));
    EXPECT_TRUE(onlyBrowsing());
    // Escape closes the pair and uncovers the directories with their mark kept, which the Enter
    // below needs to find its row.
    key(VK_ESCAPE);
    EXPECT_EQ(w.documentDepth(), 1u);
    // Enter on the marked row opens it again.
    key(VK_RETURN);
    EXPECT_EQ(w.documentDepth(), 2u);
}

TEST_F(BrowseModeTest, EnterWithoutAMarkMarksTheFirstRow) {
    MainWindow& w = openTexts("a\r\nb\r\n", "a\r\nc\r\n");
    capture();
    key(VK_RETURN);
    EXPECT_EQ(doc().markSides, 1);
    EXPECT_EQ(doc().cursorRow, 0);
    EXPECT_EQ(doc().markAnchor, 0);
    (void)w;
}

TEST_F(BrowseModeTest, DoubleClickInATextComparisonKeepsTheRowOnItsScreenRow) {
    // Differences at 30, 32, ... 40; all rows shown at first.
    std::string left, right;
    // Only the even lines from 30 to 40 differ, which makes six differences two rows apart.
    for (int i = 0; i < 100; ++i) {
        left += "line " + std::to_string(i) + "\r\n";
        right += (i >= 30 && i <= 40 && i % 2 == 0 ? "other " : "line ") + std::to_string(i) + "\r\n";
    }
    MainWindow& w = openTexts(left, right);
    // With all rows shown, screen row 3 holds pair 37 + 3 = 40, the last difference.
    doc().topRow = 37;
    capture();
    ASSERT_EQ(w.rowMap.pairAt(3), 40);
    doubleClick(rightX(), rowMiddle(3));
    EXPECT_EQ(record->Options & kOptShowMatching, 0);  // now hidden
    capture();
    EXPECT_EQ(w.rowMap.pairAt(3), 40);
    // Only differences are rows now. Pairs 34, 36 and 38 fill the three rows above pair 40, so the
    // top row must be 34 for 40 to stay on row 3.
    EXPECT_EQ(w.rowMap.pairAt(0), 34);
    EXPECT_EQ(doc().cursorRow, 40);
    EXPECT_EQ(doc().markSides, 2);
    // And back: all rows shown, pair 40 still on screen row 3.
    doubleClick(leftX(), rowMiddle(3));
    EXPECT_NE(record->Options & kOptShowMatching, 0);
    capture();
    EXPECT_EQ(w.rowMap.pairAt(3), 40);
    EXPECT_EQ(doc().markSides, 1);
}

TEST_F(BrowseModeTest, PointerFeedback) {
    // One line on each side gives a single row, so rowMiddle(5) in the table lies below the rows.
    MainWindow& w = openTexts("a\r\n", "b\r\n");
    capture();
    struct Case {
        const char* description;
        int x;
        int y;
        int shape;
    } cases[] = {
        {"near the separator in the title band", w.separatorX + 2, 8, kCursorSizeWE},
        {"near the separator on a row", w.separatorX - 3, rowMiddle(0), kCursorSizeWE},
        {"near the separator below the rows", w.separatorX, rowMiddle(5), kCursorArrow},
        {"on the top edge", w.separatorX, 0, kCursorArrow},
        {"in a pane", 40, rowMiddle(0), kCursorArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Starts from a shape that no case expects, so a move that sets nothing cannot pass on the
        // shape left by the case before.
        w.setCursorShape(kCursorIBeam);
        mouse(WM_MOUSEMOVE, c.x, c.y);
        EXPECT_EQ(w.cursorShape, c.shape);
    }
}

TEST_F(BrowseModeTest, RightDragScrollsRowsAndNearTheSeparatorColumns) {
    // A hundred rows of more than a hundred characters leave room to scroll both ways.
    MainWindow& w = openTexts(wintest::numberedLines(std::string(100, 'x'), 100),
                              wintest::numberedLines(std::string(100, 'x'), 100));
    doc().topRow = 10;
    capture();
    // Dragging down by two rows pulls the text down.
    mouse(WM_RBUTTONDOWN, 40, rowMiddle(2), MK_RBUTTON);
    mouse(WM_MOUSEMOVE, 40, rowMiddle(5), MK_RBUTTON);
    EXPECT_EQ(doc().topRow, 8);
    EXPECT_EQ(w.cursorShape, kCursorSizeNS);
    mouse(WM_RBUTTONUP, 40, rowMiddle(4));
    EXPECT_TRUE(onlyBrowsing());
    EXPECT_EQ(w.cursorShape, kCursorArrow);

    w.setColumnOffset(10);
    mouse(WM_RBUTTONDOWN, w.separatorX, rowMiddle(1), MK_RBUTTON);
    mouse(WM_MOUSEMOVE, w.separatorX + 3 * w.charWidth, rowMiddle(1), MK_RBUTTON);
    // Pressing on the separator drags columns. Three characters to the right pull the text right,
    // so the offset falls from 10 to 7.
    EXPECT_EQ(w.columnOffset, 7);
    mouse(WM_MOUSEMOVE, w.separatorX - 20 * w.charWidth, rowMiddle(1), MK_RBUTTON);
    // Twenty characters left of the point of the press gives 10 + 20 = 30.
    EXPECT_EQ(w.columnOffset, 30);
    mouse(WM_RBUTTONUP, 0, rowMiddle(1));
    EXPECT_TRUE(onlyBrowsing());
}

}  // namespace

namespace {

// Hiding matching areas leaves fewer rows than fit; the partly visible row
// below the last whole row showed a pair before and must not keep it.
TEST_F(BrowseModeTest, AClickBelowTheShownRowsMarksNothing) {
    std::string left, right;
    for (int i = 0; i < 100; ++i) {
        left += "line " + std::to_string(i) + "\r\n";
        right += (i == 50 ? "other " : "line ") + std::to_string(i) + "\r\n";
    }
    record->Options |= kOptShowMatching;
    MainWindow& w = openTexts(left, right);
    capture();
    ASSERT_GT(w.visibleRows, 8);
    // Rows count from 0, so index visibleRows is the one just past the last whole row. The view
    // starts at the top with everything shown, so row and pair numbers are equal.
    ASSERT_EQ(w.rowMap.pairAt(w.visibleRows), w.visibleRows);  // the partly visible row
    command(kCmdHideMatching);
    capture();
    int shown = 0;
    while (shown < w.visibleRows && w.rowMap.pairAt(shown) >= 0) ++shown;
    // Guards the setup: the rows must end above the partly visible one, or the click below would
    // hit a real pair.
    ASSERT_LT(shown, w.visibleRows);
    EXPECT_EQ(w.rowMap.pairAt(w.visibleRows), -1);
    // The map is checked in both directions, since the pair that stood on that row must not lead
    // back to it either.
    EXPECT_EQ(w.rowMap.rowOfPair(w.visibleRows), -1);

    click(leftX(), rowMiddle(w.visibleRows));
    EXPECT_TRUE(onlyBrowsing());
    EXPECT_EQ(doc().markAnchor, -1);
    EXPECT_EQ(doc().markSides, 0);
}

}  // namespace

namespace {

// The pair's files are gone when the double click opens them, inside the
// handler of the mode: the window says so and browses the directories on.
TEST_F(BrowseModeTest, ADoubleClickOnVanishedFilesStaysOnTheDirectories) {
    MainWindow& w = openDirectories();
    // The address is kept to show later that the same document is still current, not one opened
    // anew.
    CompareDocument* directories = &doc();
    ASSERT_EQ(w.rowMap.pairAt(0), 0);
    // The files go after the comparison was opened, so row 0 still lists the pair. Both sides are
    // removed, which leaves the double click nothing to open.
    ASSERT_EQ(std::remove(dir.file("L\\A.TXT").c_str()), 0);
    ASSERT_EQ(std::remove(dir.file("R\\A.TXT").c_str()), 0);
    doubleClick(leftX(), rowMiddle(0));
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes().front().caption, "Error");
    EXPECT_EQ(w.documentDepth(), 1u);
    // The failed open must leave nothing on the document stack: depth 1, the same object on top
    // and its rows still there.
    EXPECT_EQ(&doc(), directories);
    EXPECT_TRUE(onlyBrowsing());
    EXPECT_GT(w.rowCount, 0);
    // The window still works: a click marks a row of the directories.
    click(leftX(), rowMiddle(1));
    EXPECT_EQ(doc().cursorRow, w.rowMap.pairAt(1));
    EXPECT_TRUE(onlyBrowsing());
}

}  // namespace
