// PairList: the visibility flags appendPair gives, the block layout, row
// lookup and the allocation failure of a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/PairList.h"

namespace {

// Builds a list from a kind string: 'D' a differing row, 'E' an equal one.
// Row i gets the lines (i, i).
void appendKinds(PairList& list, const std::string& kinds) {
    for (char kind : kinds) {
        // appendPair works out the flags from rowKind and contextRows while it adds the row, so
        // both have to be set before the call.
        list.rowKind = kind == 'D' ? 1 : 0;
        // Taking the number from pairCount keeps lines and row indexes equal, also when the list
        // was cleared before and starts again at 0.
        const int32_t i = list.pairCount;
        ASSERT_EQ(list.appendPair(i, i), 0);
    }
}

// Call this after the last append: a differing row also marks equal rows in front of it, so the
// flags of earlier rows can still change while the list grows.
std::vector<int> flagsOf(PairList& list) {
    std::vector<int> flags;
    for (int32_t i = 0; i < list.pairCount; ++i) flags.push_back(list.getPair(i)->flags);
    return flags;
}

// The rule the flags must follow: a differing row is 0x41; an equal row is
// 0x40 when a differing row lies at most contextRows rows away, else 0.
std::vector<int> expectedFlags(const std::string& kinds, int contextRows) {
    std::vector<int> flags;
    const int n = static_cast<int>(kinds.size());
    for (int i = 0; i < n; ++i) {
        if (kinds[i] == 'D') {
            flags.push_back(0x41);
            continue;
        }
        bool near = false;
        // The range tests come first, so kinds[j] is not read outside the string. For "EED" and
        // one context row, row 0 looks at -1 to 1 and gets 0, while row 1 finds the D at 2 and
        // gets 0x40. With no context rows an equal row sees just itself.
        for (int j = i - contextRows; j <= i + contextRows && !near; ++j)
            near = j >= 0 && j < n && kinds[j] == 'D';
        flags.push_back(near ? 0x40 : 0);
    }
    return flags;
}

// The limit is the number of block allocations that may still succeed: 1 lets a list have its
// first block and fails the second. The destructor takes the limit away again.
struct ScopedAllocationLimit {
    explicit ScopedAllocationLimit(long count) { setBlockAllocationLimit(count); }
    ~ScopedAllocationLimit() { setBlockAllocationLimit(-1); }
};

}  // namespace

TEST(PairList, AppendGivesContextFlags) {
    struct Case {
        const char* description;
        int contextRows;
        std::string kinds;
        std::vector<int> flags;
    };
    // With two context rows, the differing row 3 of "EEEDEEEE" marks rows 1, 2, 4 and 5, leaving
    // 0, 6 and 7 unmarked. In "DEED" the contexts of both ends meet in the gap, and a row reached
    // from both sides still gets plain 0x40.
    const Case cases[] = {
        {"one context row around a stretch", 1, "EEDDEEE", {0, 0x40, 0x41, 0x41, 0x40, 0, 0}},
        {"no context: only differing rows", 0, "EEDDEEE", {0, 0, 0x41, 0x41, 0, 0, 0}},
        {"two context rows", 2, "EEEDEEEE", {0, 0x40, 0x40, 0x41, 0x40, 0x40, 0, 0}},
        {"context between close stretches", 1, "DEED", {0x41, 0x40, 0x40, 0x41}},
        {"context fills a short gap", 3, "DEED", {0x41, 0x40, 0x40, 0x41}},
        {"the list starts differing", 1, "DE", {0x41, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        PairList list;
        list.contextRows = c.contextRows;
        appendKinds(list, c.kinds);
        EXPECT_EQ(flagsOf(list), c.flags);
    }
}

TEST(PairList, ContextFlagsFollowTheRuleOnGeneratedLists) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const int contextRows = static_cast<int>(random() % 5);
        std::string kinds;
        // Lengths from 1 to 3000 give lists of one to three blocks.
        const int length = 1 + static_cast<int>(random() % 3000);
        // Stretches of random length, so that some cross the block boundary.
        while (static_cast<int>(kinds.size()) < length) {
            const char kind = random() % 3 == 0 ? 'D' : 'E';
            kinds.append(1 + random() % 40, kind);
        }
        // The last stretch may run past the wanted length by up to 39 rows, so the string is cut
        // back.
        kinds.resize(length);
        PairList list;
        list.contextRows = contextRows;
        appendKinds(list, kinds);
        // The list marks context as rows arrive, while expectedFlags looks both ways in the
        // finished string, so the two reach the flags by different routes.
        ASSERT_EQ(flagsOf(list), expectedFlags(kinds, contextRows)) << "round " << round;
    }
}

TEST(PairList, LeadingContextReachesBackIntoThePreviousBlock) {
    PairList list;
    list.contextRows = 3;
    // The differing row is 1025, and its three context rows are 1022 to 1024. Appending it must
    // therefore change two rows of a block that was already full.
    appendKinds(list, std::string(kPairBlockRows + 1, 'E') + "D");
    // Rows 1022 and 1023 are in the first block, 1024 in the second.
    EXPECT_EQ(list.getPair(1021)->flags, 0);
    EXPECT_EQ(list.getPair(1022)->flags, 0x40);
    EXPECT_EQ(list.getPair(1023)->flags, 0x40);
    EXPECT_EQ(list.getPair(1024)->flags, 0x40);
    EXPECT_EQ(list.getPair(1025)->flags, 0x41);
}

TEST(PairList, RowsLiveInBlocksOf1024) {
    PairList list;
    appendKinds(list, std::string(2000, 'E'));
    ASSERT_NE(list.firstBlock, nullptr);
    PairBlock* second = list.firstBlock->next.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(list.firstBlock->fill, kPairBlockRows);
    EXPECT_EQ(second->fill, 2000 - kPairBlockRows);
    EXPECT_EQ(second->previous, list.firstBlock.get());
    // getPair also moves currentBlock and currentSlot to the row it finds, so each check of them
    // belongs to the lookup just before it.
    EXPECT_EQ(list.getPair(1024), &second->pairs[0]);
    EXPECT_EQ(list.currentBlock, second);
    EXPECT_EQ(list.currentSlot, 0);
    EXPECT_EQ(list.getPair(1023), &list.firstBlock->pairs[1023]);
    EXPECT_EQ(list.currentSlot, 1023);
    // The remembered position is in the first block by now, and lastBlock must still find the
    // second.
    EXPECT_EQ(list.lastBlock(), second);
}

TEST(PairList, LookupOutsideTheRows) {
    PairList list;
    EXPECT_EQ(list.getPair(0), nullptr);
    ASSERT_EQ(list.appendPair(5, kNoLine), 0);
    ASSERT_EQ(list.appendPair(kNoLine, 7), 0);
    EXPECT_EQ(list.getPair(-1), nullptr);
    EXPECT_EQ(list.getPair(2), nullptr);
    EXPECT_EQ(list.pairSide(0, 0), 5);
    EXPECT_EQ(list.pairSide(1, 1), 7);
    // kNoLine stands both for a row without a line on that side and for an index outside the rows.
    // A caller who must tell them apart has to check the index.
    EXPECT_EQ(list.pairSide(1, 0), kNoLine);
    EXPECT_EQ(list.pairSide(2, 0), kNoLine);
    EXPECT_EQ(list.pairSide(-3, 1), kNoLine);
}

TEST(PairList, LookupWalksBackAndForthFromTheRememberedBlock) {
    PairList list;
    appendKinds(list, std::string(5000, 'E'));
    // The search starts from the block of the previous lookup, so the order matters: long jumps
    // both ways (4999 to 0), and steps over a border (1023 to 1024, 3071 to 3072).
    const int32_t order[] = {4999, 0, 2048, 1023, 1024, 3071, 3072, 17, 4096};
    for (int32_t i : order) {
        const AlignedPair* pair = list.getPair(i);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->left, i);
    }
}

TEST(PairList, ClearKeepsTheBuildSettingsAndStartsANewGeneration) {
    PairList list;
    list.contextRows = 2;
    list.maxWidth = 80;
    appendKinds(list, "EDE");
    const uint32_t generation = list.generation;
    list.clear();
    EXPECT_EQ(list.pairCount, 0);
    // maxWidth goes back to 0 with the rows, whereas contextRows survives as a setting for the
    // next build.
    EXPECT_EQ(list.maxWidth, 0);
    EXPECT_EQ(list.firstBlock, nullptr);
    EXPECT_EQ(list.getPair(0), nullptr);
    EXPECT_EQ(list.contextRows, 2);
    // The test asks just for a different number, so that rows remembered from before the clear can
    // be told from new ones.
    EXPECT_NE(list.generation, generation);
    appendKinds(list, "DD");
    EXPECT_EQ(list.pairSide(1, 0), 1);
}

TEST(PairList, AnyFlag) {
    PairList list;
    appendKinds(list, std::string(1500, 'E'));
    EXPECT_FALSE(list.anyFlag(kPairDiffers | kPairRightEdited));
    // Row 1400 is in the second block, so anyFlag has to look past the first to find it.
    list.getPair(1400)->flags |= kPairRightEdited;
    EXPECT_TRUE(list.anyFlag(kPairRightEdited));
    EXPECT_FALSE(list.anyFlag(kPairLeftEdited));
}

TEST(PairList, AppendFailsWithoutLosingRowsWhenNoBlockCanBeAllocated) {
    PairList list;
    {
        ScopedAllocationLimit limit(1);
        appendKinds(list, std::string(kPairBlockRows, 'E'));
        // The one allowed block is full after 1024 rows, so this append needs another and returns
        // 1. The row must not be counted, as the checks below show.
        EXPECT_EQ(list.appendPair(1, 1), 1);
    }
    EXPECT_EQ(list.pairCount, kPairBlockRows);
    EXPECT_EQ(list.getPair(kPairBlockRows), nullptr);
    // With the limit gone the same append succeeds, so the failure has left the list fit for
    // further rows.
    EXPECT_EQ(list.appendPair(kPairBlockRows, kPairBlockRows), 0);
    EXPECT_EQ(list.pairSide(kPairBlockRows, 1), kPairBlockRows);
}

TEST(PairList, TruncateKeepsTheFirstRows) {
    // 3000 rows lie in blocks of 1024, 1024 and 952. The values cut on and beside the borders,
    // keep everything at 3000, and ask for more than there is at 4000.
    for (int32_t keep : {0, 1, 1023, 1024, 1025, 2047, 2500, 3000, 4000}) {
        SCOPED_TRACE("keep " + std::to_string(keep));
        PairList list;
        appendKinds(list, std::string(3000, 'E'));
        list.truncate(keep);
        const int32_t expected = std::min(keep, 3000);
        EXPECT_EQ(list.pairCount, expected);
        int32_t chained = 0;
        // Keeping 1024 must leave one block and not an empty second one. The sum shows that the
        // chain, and not just pairCount, was shortened.
        for (const PairBlock* block = list.firstBlock.get(); block; block = block->next.get()) {
            EXPECT_GT(block->fill, 0);
            chained += block->fill;
        }
        EXPECT_EQ(chained, expected);
        EXPECT_EQ(list.getPair(expected), nullptr);
        if (expected > 0) {
            EXPECT_EQ(list.pairSide(expected - 1, 0), expected - 1);
        }
        // A new row must land right behind the kept ones, at index 0 when nothing was kept. Its -7
        // cannot be confused with an old row's line.
        ASSERT_EQ(list.appendPair(-7, -7), 0);
        EXPECT_EQ(list.pairSide(expected, 0), -7);
    }
}
