// PairCursor: positioning, walking across blocks, finding flags, and the
// split / append / rejoin machinery that inserts and removes rows while
// keeping every block but the last one full.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/PairCursor.h"
#include "engine/PairList.h"

namespace {

// Row i gets left line i and right line -i - 10, so a row's left line tells where it stood before
// an edit. The ASSERT leaves fill alone, not the calling test, which would go on with a shorter
// list.
void fill(PairList& list, int32_t rows) {
    for (int32_t i = 0; i < rows; ++i) ASSERT_EQ(list.appendPair(i, -i - 10), 0);
}

// The rows' left lines in order, read through the block chain, after
// checking the chain's shape: fills add up to pairCount, every block but the
// last is full, the previous links match.
::testing::AssertionResult chainHolds(PairList& list, std::vector<int32_t>& lefts) {
    lefts.clear();
    const PairBlock* previous = nullptr;
    int32_t total = 0;
    for (const PairBlock* block = list.firstBlock.get(); block; block = block->next.get()) {
        // The first block must have a null previous link. After that each link must name the block
        // just visited.
        if (block->previous != previous) return ::testing::AssertionFailure() << "previous link broken";
        if (block->next && block->fill != kPairBlockRows)
            return ::testing::AssertionFailure() << "a block in the middle holds " << block->fill << " rows";
        if (block->fill <= 0) return ::testing::AssertionFailure() << "an empty block in the chain";
        for (int slot = 0; slot < block->fill; ++slot) lefts.push_back(block->pairs[slot].left);
        total += block->fill;
        previous = block;
    }
    if (total != list.pairCount)
        return ::testing::AssertionFailure() << "fills add up to " << total << ", pairCount " << list.pairCount;
    // The counts are known to agree here, so lefts has exactly pairCount entries and lefts[i] is
    // in range. This loop then compares the lookup by index with the order of the chain.
    for (int32_t i = 0; i < list.pairCount; ++i)
        if (!list.getPair(i) || list.getPair(i)->left != lefts[i])
            return ::testing::AssertionFailure() << "getPair(" << i << ") disagrees with the chain";
    return ::testing::AssertionSuccess();
}

// The limit lives outside the list, so the destructor lifts it with -1 even when an ASSERT returns
// early. Otherwise later tests would run out of blocks.
struct ScopedAllocationLimit {
    explicit ScopedAllocationLimit(long count) { setBlockAllocationLimit(count); }
    ~ScopedAllocationLimit() { setBlockAllocationLimit(-1); }
};

// Inserts the values before row `at` and then drops `skip` of the rows that
// followed, through one split, in the list and in a model of it. Returns the
// number of values actually inserted (appendRow may run out of memory).
int32_t insertAndSkip(PairList& list, std::vector<int32_t>& model, int32_t at,
                      const std::vector<int32_t>& values, int32_t skip) {
    PairCursor cursor;
    // Both 0 (on a row) and 1 (at the end) are usable positions, while -1 would mean that the
    // chain is broken.
    EXPECT_GE(cursor.init(&list, at), 0);
    int32_t inserted = 0;
    // 0 means that the rows from the cursor on were detached, 1 that there were none to detach. A
    // negative result counts as no edit: inserted stays 0 and the model keeps its rows.
    const int16_t split = cursor.split();
    if (split >= 0) {
        for (int32_t value : values) {
            AlignedPair* slot = cursor.appendRow();
            if (!slot) break;
            slot->left = value;
            ++inserted;
        }
        cursor.rejoin(skip);
    }
    // Only the values that found a row enter the model. If 3000 were wanted and appendRow gave out
    // after 1048, the model grows by 1048.
    model.insert(model.begin() + at, values.begin(), values.begin() + inserted);
    // Rows can be skipped only if the split detached some. The skip is capped at the rows behind
    // the insertion: with 50 rows, at 45 and skip 100, just 5 are erased.
    if (split == 0) {
        const auto from = model.begin() + at + inserted;
        const int32_t behind = static_cast<int32_t>(model.end() - from);
        model.erase(from, from + std::min(skip, behind));
    }
    return inserted;
}

}  // namespace

// 1500 rows make a block of 1024 and one of 476, so indexes 1023 and 1024 lie on either side of
// the border. Positions outside the rows, negative ones included, give status 1 and a null row.
TEST(PairCursor, PositionResults) {
    PairList list;
    fill(list, 1500);
    struct Case {
        const char* description;
        int32_t index;
        int16_t status;
        bool hasRow;
    };
    const Case cases[] = {
        {"first row", 0, 0, true},
        {"last row of the first block", 1023, 0, true},
        {"first row of the second block", 1024, 0, true},
        {"last row", 1499, 0, true},
        {"the end", 1500, 1, false},
        {"beyond the end", 1501, 1, false},
        {"negative", -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        PairCursor cursor;
        EXPECT_EQ(cursor.init(&list, c.index), c.status);
        EXPECT_EQ(cursor.row != nullptr, c.hasRow);
        if (c.hasRow) {
            EXPECT_EQ(cursor.row->left, c.index);
            EXPECT_EQ(cursor.index, c.index);
        }
    }
}

TEST(PairCursor, SeekReportsAChainShorterThanTheCount) {
    PairList list;
    fill(list, 1030);
    list.pairCount = 3000;  // claims a third block that is not there
    PairCursor cursor;
    // 2500 is below the claimed count of 3000, so it does not pass for the end (status 1). It
    // would be in the third block, as 2500 / 1024 = 2, but the chain has two, hence -1.
    EXPECT_EQ(cursor.init(&list, 2500), -1);
    EXPECT_EQ(cursor.row, nullptr);
    EXPECT_EQ(cursor.seek(1040), -1);  // the second block holds only 6 rows
    // The failed seeks leave the cursor usable. Row 1029 is slot 5 of the second block, the last
    // of its 6 rows.
    EXPECT_EQ(cursor.seek(1029), 0);
}

TEST(PairCursor, NextWalksEveryRowAcrossBlocks) {
    PairList list;
    // 2053 rows fill two blocks and put 5 rows in a third, so a walk from row 1000 crosses the
    // borders at 1024 and 2048.
    fill(list, 2 * kPairBlockRows + 5);
    PairCursor cursor;
    ASSERT_EQ(cursor.init(&list, 1000), 0);
    int32_t expected = 1000;
    // next returns the row the cursor stands on and then moves on, so index is already one past
    // the returned row when the body checks it.
    while (AlignedPair* row = cursor.next()) {
        ASSERT_EQ(row->left, expected);
        ++expected;
        ASSERT_EQ(cursor.index, expected);
    }
    EXPECT_EQ(expected, list.pairCount);
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_EQ(cursor.index, list.pairCount);
}

TEST(PairCursor, CopiesArePositions) {
    PairList list;
    fill(list, 2000);
    PairCursor cursor;
    ASSERT_EQ(cursor.init(&list, 1022), 0);
    // The copy has a position of its own. The two steps below take cursor over the block border to
    // row 1024, while copy still starts at 1022.
    PairCursor copy(cursor);
    cursor.next();
    cursor.next();
    EXPECT_EQ(copy.next()->left, 1022);
    EXPECT_EQ(copy.next()->left, 1023);
    EXPECT_EQ(copy.next()->left, 1024);
    EXPECT_EQ(cursor.next()->left, 1024);
}

TEST(PairCursor, FindFlagStopsOnTheRow) {
    PairList list;
    fill(list, 3000);
    // Row 1500 carries two flags, but findFlag returns just those that are also in the mask, so
    // kPairDiffers does not show up in the result below.
    list.getPair(1500)->flags = kPairRightEdited | kPairDiffers;
    list.getPair(2999)->flags = kPairLeftEdited;
    PairCursor cursor;
    ASSERT_EQ(cursor.init(&list, 0), 0);
    EXPECT_EQ(cursor.findFlag(kPairLeftEdited | kPairRightEdited), kPairRightEdited);
    EXPECT_EQ(cursor.index, 1500);
    EXPECT_EQ(cursor.findFlag(kPairRightEdited), kPairRightEdited);  // the current row counts
    // Without this step the next search would stop on row 1500 again, since its kPairRightEdited
    // is in that mask too.
    cursor.next();
    EXPECT_EQ(cursor.findFlag(kPairLeftEdited | kPairRightEdited), kPairLeftEdited);
    EXPECT_EQ(cursor.index, 2999);
    // Row 2999 is the last one, so this step leaves the cursor at the end, where findFlag has no
    // row to test and returns 0.
    cursor.next();
    EXPECT_EQ(cursor.findFlag(0xFF), 0);
    EXPECT_EQ(cursor.row, nullptr);
}

TEST(PairCursor, SplitAtTheEndIsNotNeeded) {
    PairList list;
    fill(list, kPairBlockRows);
    PairCursor cursor;
    EXPECT_EQ(cursor.init(&list, kPairBlockRows), 1);
    EXPECT_EQ(cursor.split(), 1);
    // The only block is full, so this row needs a new one. As the split detached nothing, no
    // rejoin is needed before the chain and pairCount are checked.
    AlignedPair* row = cursor.appendRow();
    ASSERT_NE(row, nullptr);
    row->left = 77;
    std::vector<int32_t> lefts;
    ASSERT_TRUE(chainHolds(list, lefts));
    EXPECT_EQ(lefts.back(), 77);
    EXPECT_EQ(list.pairCount, kPairBlockRows + 1);
}

TEST(PairCursor, AppendRowOnAnEmptyList) {
    PairList list;
    PairCursor cursor;
    // Index 0 of an empty list is already its end, so appendRow may add the first row and, with
    // it, the first block.
    EXPECT_EQ(cursor.init(&list, 0), 1);
    EXPECT_EQ(cursor.split(), 1);
    ASSERT_NE(cursor.appendRow(), nullptr);
    std::vector<int32_t> lefts;
    EXPECT_TRUE(chainHolds(list, lefts));
    EXPECT_EQ(list.pairCount, 1);
}

TEST(PairCursor, InsertAndSkipKeepTheRowsInOrder) {
    struct Case {
        const char* description;
        int32_t rows;
        int32_t at;
        int32_t inserted;
        int32_t skip;
    };
    // The sizes make rows move between blocks. Inserting 2500 into 1500 gives 4000 rows, three
    // full blocks and one of 928; removing 2100 of 3000 leaves 900, which must fit in one block.
    // Removing everything must leave no block at all, because chainHolds rejects an empty one.
    const Case cases[] = {
        {"insert in the middle of a block", 100, 40, 3, 0},
        {"insert at the start", 100, 0, 2, 0},
        {"insert at the start of the second block", 2000, 1024, 5, 0},
        {"insert before the last row of the first block", 2000, 1023, 1, 0},
        {"insert more than a block", 1500, 700, 2500, 0},
        {"remove rows", 3000, 1020, 0, 10},
        {"remove across two blocks", 3000, 10, 0, 2100},
        {"remove beyond the end", 50, 45, 0, 100},
        {"replace", 2048, 1000, 30, 30},
        {"remove everything", 1024, 0, 0, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        PairList list;
        fill(list, c.rows);
        std::vector<int32_t> model;
        for (int32_t i = 0; i < c.rows; ++i) model.push_back(i);
        std::vector<int32_t> values;
        // Values from 100000 up cannot be mistaken for old rows, whose left lines stay below 3000.
        for (int32_t k = 0; k < c.inserted; ++k) values.push_back(100000 + k);
        EXPECT_EQ(insertAndSkip(list, model, c.at, values, c.skip), c.inserted);
        std::vector<int32_t> lefts;
        ASSERT_TRUE(chainHolds(list, lefts));
        EXPECT_EQ(lefts, model);
    }
}

TEST(PairCursor, RejoinLeavesTheCursorBehindTheInsertedRows) {
    PairList list;
    fill(list, 2000);
    PairCursor cursor;
    ASSERT_EQ(cursor.init(&list, 1500), 0);
    ASSERT_EQ(cursor.split(), 0);
    // While split, the list counts just the rows in front of the cursor; the 500 from 1500 on are
    // detached until rejoin.
    EXPECT_EQ(list.pairCount, 1500);
    cursor.appendRow()->left = -5;
    cursor.rejoin(0);
    EXPECT_FALSE(cursor.hasSplit());
    ASSERT_NE(cursor.row, nullptr);
    // After rejoin the cursor stands on the row that followed the insertion: old row 1500, now at
    // index 1501.
    EXPECT_EQ(cursor.index, 1501);
    EXPECT_EQ(cursor.row->left, 1500);
}

TEST(PairCursor, RandomEditsMatchAModel) {
    // The fixed seed repeats the same edits in each run, so the round number in a failure message
    // is enough to find it again.
    std::mt19937 random(11);
    PairList list;
    std::vector<int32_t> model;
    fill(list, 1800);
    for (int32_t i = 0; i < 1800; ++i) model.push_back(i);
    int32_t nextValue = 1000000;
    for (int round = 0; round < 300; ++round) {
        // The + 1 allows a position right at the end, and keeps the divisor above zero if the
        // edits ever empty the list.
        const int32_t at = static_cast<int32_t>(random() % (model.size() + 1));
        // About one round in four inserts up to 1499 values, enough to cross a block border; the
        // others insert at most 5. The skip below is mixed in the same way, and the list carries
        // over from round to round.
        std::vector<int32_t> values(random() % 4 == 0 ? random() % 1500 : random() % 6);
        for (int32_t& v : values) v = nextValue++;
        const int32_t skip = static_cast<int32_t>(random() % 3 == 0 ? random() % 1200 : random() % 4);
        insertAndSkip(list, model, at, values, skip);
        std::vector<int32_t> lefts;
        ASSERT_TRUE(chainHolds(list, lefts)) << "round " << round;
        ASSERT_EQ(lefts, model) << "round " << round;
    }
}

// Whatever allocation fails, an insertion keeps every old row and the rows
// it managed to insert, in order.
TEST(PairCursor, AllocationFailureNeverLosesRows) {
    struct Case {
        const char* description;
        int32_t rows;
        int32_t at;
        int32_t inserted;
        int32_t skip;
    };
    const Case cases[] = {
        {"a few rows in the middle", 3000, 1500, 4, 0},
        {"many rows in front of the first block's end", 5000, 1000, 3000, 0},
        {"many rows at a block start", 5000, 2048, 2100, 1},
        {"replace with more", 4096, 10, 2500, 300},
    };
    for (const Case& c : cases) {
        // Going up from 0 allowed allocations moves the failure to a later point of the edit each
        // time, from the first new block onwards.
        for (long limit = 0; limit < 8; ++limit) {
            SCOPED_TRACE(std::string(c.description) + ", allocations allowed: " + std::to_string(limit));
            PairList list;
            fill(list, c.rows);
            std::vector<int32_t> model;
            for (int32_t i = 0; i < c.rows; ++i) model.push_back(i);
            std::vector<int32_t> values;
            for (int32_t k = 0; k < c.inserted; ++k) values.push_back(100000 + k);
            {
                // The limit starts after fill, so it counts the blocks of the edit alone, and it
                // ends before the checks.
                ScopedAllocationLimit allowed(limit);
                // The count returned depends on the limit, so it is not compared. The model holds
                // just the values that went in, and the comparison below covers both outcomes.
                insertAndSkip(list, model, c.at, values, c.skip);
            }
            std::vector<int32_t> lefts;
            ASSERT_TRUE(chainHolds(list, lefts));
            ASSERT_EQ(lefts, model);
        }
    }
}

TEST(PairCursor, DestroyingASplitCursorPutsTheRowsBack) {
    PairList list;
    fill(list, 2500);
    {
        PairCursor cursor;
        ASSERT_EQ(cursor.init(&list, 1100), 0);
        ASSERT_EQ(cursor.split(), 0);
        // No rejoin follows: the cursor's destructor has to put the 1400 detached rows back behind
        // the new one. Old row 1100 then has index 1101, and the count is 2501.
        cursor.appendRow()->left = -1;
    }
    std::vector<int32_t> lefts;
    ASSERT_TRUE(chainHolds(list, lefts));
    EXPECT_EQ(list.pairCount, 2501);
    EXPECT_EQ(lefts[1100], -1);
    EXPECT_EQ(lefts[1101], 1100);
    EXPECT_EQ(lefts.back(), 2499);
}

TEST(PairCursor, AppendRowOnlyAtTheEnd) {
    PairList list;
    fill(list, 1500);
    PairCursor cursor;
    // Status 1 is the same as for the exact end, 1500, so the status alone does not tell whether
    // appendRow will accept the position.
    EXPECT_EQ(cursor.init(&list, 1600), 1);  // beyond the end
    EXPECT_EQ(cursor.appendRow(), nullptr);
    EXPECT_EQ(cursor.init(&list, 700), 0);  // on a row, no split
    EXPECT_EQ(cursor.appendRow(), nullptr);
    std::vector<int32_t> lefts;
    ASSERT_TRUE(chainHolds(list, lefts));
    EXPECT_EQ(list.pairCount, 1500);
}
