// The visible-row table: lookups by row and pair, the key-matched text
// cache, and scrolling that keeps the texts of rows that stay on screen.
#include "window/RowMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows 0..count-1 show pairs base, base+1, ... on the left and base+100, ...
// on the right, with texts "L<pair>" and "R<pair>".
void fill(RowMap& map, int count, int base) {
    // The count may exceed the rows in use, because selectSlot accepts every slot up to the
    // capacity, the spare ones included. Past the capacity it returns -1, and the ASSERT then ends
    // only this helper, not the test that called it.
    for (int r = 0; r < count; ++r) {
        ASSERT_EQ(map.selectSlot(r), 0);
        int p = base + r;
        map.store(kRowLeft, std::make_unique<DynString>(("L" + std::to_string(p)).c_str()), p, p, 0x01);
        map.store(kRowRight, std::make_unique<DynString>(("R" + std::to_string(p)).c_str()), p + 100, p, 0);
    }
}

// Answers "-" both for a row outside the table and for a slot without a text, so a test that must
// tell the two apart has to look at the slot itself.
std::string textAt(RowMap& map, int r, int side) {
    const RowSlot* s = map.slot(r, side);
    if (s == nullptr || !s->text) return "-";
    return s->text->str();
}

TEST(RowMap, ResizeKeepsTwoSpareSlots) {
    RowMap map;
    map.resize(5, 3);
    EXPECT_EQ(map.capacity(), 7);
    EXPECT_EQ(map.rowsInUse(), 3);
    // A height of -2 leaves no slots at all, and every lookup must then answer -1 instead of
    // reading from an empty table.
    map.resize(-2, 0);
    EXPECT_EQ(map.capacity(), 0);
    EXPECT_EQ(map.pairAt(0), -1);
    EXPECT_EQ(map.rowOfPair(0), -1);
    EXPECT_EQ(map.nearestFilledRow(0), -1);
    EXPECT_EQ(map.selectSlot(0), -1);
}

TEST(RowMap, ResizeToTheSameCapacityEmptiesEverySlot) {
    RowMap map;
    map.resize(4, 4);
    fill(map, 4, 10);
    // Moves the selection off row 0, so that the check after the second resize proves that it was
    // reset.
    map.selectSlot(2);
    // Both calls give six slots. A resize that returned early on an unchanged capacity would keep
    // the old pairs and texts, and the loop below would find them.
    map.resize(4, 2);
    EXPECT_EQ(map.currentSlot(), 0);
    for (int r = 0; r < map.capacity(); ++r) {
        EXPECT_EQ(map.pairAt(r), -1);
        EXPECT_EQ(textAt(map, r, kRowLeft), "-");
        EXPECT_EQ(map.slot(r, kRowRight)->line, -1);
        EXPECT_EQ(map.slot(r, kRowRight)->flags, 0);
    }
}

TEST(RowMap, TheKeyDecidesWhetherTheCachedTextStillHolds) {
    RowMap map;
    map.resize(3, 3);
    fill(map, 3, 0);
    map.selectSlot(1);
    // A match needs pair, line and flags to agree at once. Each false case below changes one part
    // of the key or asks the other side.
    EXPECT_TRUE(map.matches(kRowLeft, 1, 1, 0x01));
    EXPECT_FALSE(map.matches(kRowLeft, 1, 1, 0x05));  // flags changed by an edit
    EXPECT_FALSE(map.matches(kRowLeft, 1, -2, 0x01)); // line replaced
    EXPECT_FALSE(map.matches(kRowRight, 1, 1, 0));    // right slot has pair 101
    EXPECT_TRUE(map.matches(kRowRight, 101, 1, 0));
    ASSERT_NE(map.currentText(kRowRight), nullptr);
    EXPECT_STREQ(map.currentText(kRowRight)->str(), "R1");
}

TEST(RowMap, WithoutACurrentSlotNothingIsStoredOrMatched) {
    RowMap map;
    map.resize(1, 1);  // rows 0..2
    // The capacity is 1 + 2 = 3, so row 3 is the first one outside. The selection still becomes 3,
    // which means store, matches and currentText must check the range themselves.
    EXPECT_EQ(map.selectSlot(3), -1);
    EXPECT_EQ(map.currentSlot(), 3);
    map.store(kRowLeft, std::make_unique<DynString>("gone"), 7, 7, 0);
    EXPECT_FALSE(map.matches(kRowLeft, 7, 7, 0));
    EXPECT_EQ(map.currentText(kRowLeft), nullptr);
    EXPECT_EQ(map.selectSlot(-1), -1);
    // Makes sure that the refused store did not land in some other row.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(map.pairAt(r), -1);
}

TEST(RowMap, PairAtReadsTheRightSlotInTheRightFilesView) {
    RowMap map;
    map.resize(2, 2);
    fill(map, 2, 5);
    // Modes 0 and 1 read the left pair, mode 2 the right one: row 0 gives 5 or 5 + 100 = 105. Row
    // 3 is a valid but unfilled slot, while row 4 equals the capacity and lies outside the table.
    struct Case { int mode; int row; int32_t expected; } cases[] = {
        {0, 0, 5}, {1, 1, 6}, {2, 0, 105}, {2, 1, 106}, {0, -1, -1}, {2, 4, -1}, {0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.row));
        map.setSplitMode(c.mode);
        EXPECT_EQ(map.pairAt(c.row), c.expected);
    }
}

TEST(RowMap, RowOfPairLooksUpToTheRowPastTheLastInUse) {
    RowMap map;
    map.resize(4, 3);
    fill(map, 5, 20);  // rows 0..4 filled; rows in use 3
    EXPECT_EQ(map.rowOfPair(20), 0);
    EXPECT_EQ(map.rowOfPair(23), 3);   // row rowsInUse is still searched
    EXPECT_EQ(map.rowOfPair(24), -1);  // beyond it is not
    EXPECT_EQ(map.rowOfPair(-1), -1);
    // The search now compares right pairs only: 121 is 20 + 1 + 100 in row 1, and 21 exists only
    // on the left.
    map.setSplitMode(2);
    EXPECT_EQ(map.rowOfPair(121), 1);
    EXPECT_EQ(map.rowOfPair(21), -1);
}

TEST(RowMap, NearestFilledRowGoesUpToARowInUseWithAPair) {
    RowMap map;
    map.resize(6, 5);
    fill(map, 3, 0);  // rows 0..2 have pairs, rows 3..7 none
    // The walk starts no lower than the rows in use allow and goes up until a row has a pair. From
    // 20 it passes the empty rows and stops at row 2.
    struct Case { const char* description; int row; int expected; } cases[] = {
        {"a filled row itself", 2, 2},
        {"below the filled rows", 4, 2},
        {"beyond the rows in use", 7, 2},
        {"beyond the capacity", 20, 2},
        {"row zero is not tested", 0, 0},
        {"negative", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(map.nearestFilledRow(c.row), c.expected);
    }
    // With every row in use empty, the walk still ends at row 0 and returns it untested. A result
    // of 0 therefore does not promise that pairAt(0) is a real pair.
    map.clearFrom(0);
    EXPECT_EQ(map.nearestFilledRow(4), 0);
}

TEST(RowMap, ClearFromDropsThePairsOfTheRowsInUseAndThePartlyVisibleRow) {
    RowMap map;
    map.resize(4, 4);
    // Fills the whole capacity, 4 + 2 = 6, so that rows 2 to 4 are seen to be cleared and row 5 to
    // be kept.
    fill(map, 6, 0);
    map.clearFrom(2);
    EXPECT_EQ(map.pairAt(1), 1);
    EXPECT_EQ(map.pairAt(2), -1);
    EXPECT_EQ(map.slot(3, kRowRight)->pair, -1);
    EXPECT_EQ(map.pairAt(4), -1);  // the partly visible row below the last in use
    // rowOfPair also searches the row just below the last in use, so a pair left in row 4 would
    // still be found here.
    EXPECT_EQ(map.rowOfPair(4), -1);
    EXPECT_EQ(map.pairAt(5), 5);  // the spare slot past it: left alone
}

TEST(RowMap, ForgetSideDropsTheShownSidesOnly) {
    struct Case { int mode; bool leftForgotten; bool rightForgotten; } cases[] = {
        {0, true, true}, {1, true, false}, {2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RowMap map;
        map.resize(2, 2);
        fill(map, 4, 0);
        map.forgetSide(c.mode);
        // Runs to row 2 inclusive, because the partly visible row below the two in use is
        // forgotten as well.
        for (int r = 0; r <= 2; ++r) {
            EXPECT_EQ(map.slot(r, kRowLeft)->pair == -1, c.leftForgotten);
            EXPECT_EQ(map.slot(r, kRowRight)->pair == -1, c.rightForgotten);
        }
        EXPECT_EQ(map.slot(3, kRowLeft)->pair, 3);  // past the rows in use
    }
}

// A positive shift moves rows up: after shift(2), row 0 has what row 2 had, and rows 4 and 5 are
// empty. A shift by the capacity of six or more in either direction has no row to keep and leaves
// the table as it was, so the caller must clear or refill it.
TEST(RowMap, ShiftKeepsTheTextsOfRowsThatStayOnScreen) {
    struct Case {
        const char* description;
        int n;
        const char* expected[6];  // left texts of rows 0..5 afterwards
    } cases[] = {
        {"down by two", 2, {"L2", "L3", "L4", "L5", "-", "-"}},
        {"up by one", -1, {"-", "L0", "L1", "L2", "L3", "L4"}},
        {"by five", 5, {"L5", "-", "-", "-", "-", "-"}},
        {"by the capacity: nothing moves", 6, {"L0", "L1", "L2", "L3", "L4", "L5"}},
        {"up by the capacity: nothing moves", -6, {"L0", "L1", "L2", "L3", "L4", "L5"}},
        {"zero", 0, {"L0", "L1", "L2", "L3", "L4", "L5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        RowMap map;
        map.resize(4, 4);
        fill(map, 6, 0);
        map.shift(c.n);
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(textAt(map, r, kRowLeft), c.expected[r]) << "row " << r;
            // The key moves with its text.
            const RowSlot* s = map.slot(r, kRowLeft);
            // A text that moved without its key would make matches accept the wrong text, and an
            // emptied row that kept its pair would still be found by rowOfPair.
            if (s->text) EXPECT_EQ("L" + std::to_string(s->pair), c.expected[r]);
            else EXPECT_EQ(s->pair, -1);
        }
    }
}

}  // namespace
