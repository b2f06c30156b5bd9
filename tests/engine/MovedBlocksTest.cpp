// Moved blocks found on the rows of the line matcher: moved up and down,
// moved and edited, moved twice, inside a change, too short to count; each
// case both ways round (sides swapped), which must give the mirror image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/LineMatcher.h"
#include "engine/MovedBlocks.h"
#include "engine/PairList.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

// Runs two lists of strings through the line matcher, searches the resulting rows for moved blocks
// and compares what is found with blocks written out by hand. findBlocks takes a case along that
// whole path and, on the way, checks each block's per-line records against the block itself. The
// table test calls it once for each order of the two lists; the last test builds its rows by hand
// instead. Line numbers count from 0 and ranges include both ends.
class TextLines : public matchertest::Lines {
public:
    using Lines::Lines;
    // Each call builds a new string object that the caller owns. An index outside the list gives
    // null instead of reading past the vector.
    DynStringPtr lineText(int32_t i) override {
        if (i < 0 || i >= static_cast<int32_t>(texts.size())) return nullptr;
        return std::make_unique<DynString>(texts[i].c_str());
    }
};

// A block's lines in a form that reads well in a failure: side, first..last
// -> otherFirst..otherLast, and the edited lines of the side.
struct Found {
    // 1 is the left list, 2 the right; mirrored depends on exactly these two values.
    int side;
    int32_t first, last, otherFirst, otherLast;
    // Numbered in the block's own side: the same edited line is 32 in the left block and 62 in the
    // right one.
    std::vector<int32_t> edited;
    bool operator==(const Found& o) const {
        return side == o.side && first == o.first && last == o.last && otherFirst == o.otherFirst &&
               otherLast == o.otherLast && edited == o.edited;
    }
    // Leaves out the range ends and the edited lines. The table's expected blocks are compared as
    // written, so a new case must list them in this order.
    bool operator<(const Found& o) const {
        return std::tie(side, first, otherFirst) < std::tie(o.side, o.first, o.otherFirst);
    }
};

// Lets a failed comparison print blocks readably, such as {1: 30..34 -> 60..64 e32}.
std::ostream& operator<<(std::ostream& s, const Found& f) {
    s << "{" << f.side << ": " << f.first << ".." << f.last << " -> " << f.otherFirst << ".." << f.otherLast;
    for (int32_t e : f.edited) s << " e" << e;
    return s << "}";
}

// Uses EXPECT throughout, since the ASSERT macros return without a value and cannot stand in a
// function that returns a vector.
std::vector<Found> findBlocks(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    TextLines left(a), right(b);
    PairList rows;
    EXPECT_EQ(0, compareLists(left, right, rows, nullptr, 0));
    MovedBlocks moved;
    moved.find(rows, left, right);
    std::vector<Found> found;
    for (size_t k = 0; k < moved.blocks.size(); ++k) {
        const MovedBlock& m = moved.blocks[k];
        Found f{m.side, m.first, m.last, m.otherFirst, m.otherLast, {}};
        for (int32_t line = m.first; line <= m.last; ++line) {
            const MovedLine* ml = moved.lineOf(m.side, line);
            EXPECT_TRUE(ml != nullptr);
            // EXPECT carries on after a failure, so a missing record must be skipped before it is
            // dereferenced.
            if (!ml) continue;
            EXPECT_EQ(static_cast<int32_t>(k), ml->block);
            if (m.last - m.first == m.otherLast - m.otherFirst)
                EXPECT_EQ(line - m.first + m.otherFirst, ml->partner);
            else if (ml->partner != kNoPartner)
                EXPECT_TRUE(ml->partner >= m.otherFirst && ml->partner <= m.otherLast);
            if (ml->edited) f.edited.push_back(line);
        }
        found.push_back(f);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// 3 - side swaps 1 and 2. The ranges stay, being relative to the block's own side, but the new
// sides change the order, hence the second sort.
std::vector<Found> mirrored(std::vector<Found> blocks) {
    for (Found& f : blocks) f.side = 3 - f.side;
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// The end is exclusive: 0 to 5 gives five lines, 0 to 4.
std::vector<std::string> numbered(const char* stem, int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k < to; ++k) v.push_back(std::string(stem) + " line number " + std::to_string(k));
    return v;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(MovedBlocks, TableOfMovesBothWaysRound) {
    // Thirty lines each, so a block after head starts at 30 and one after head and mid at 60.
    const auto head = numbered("head", 0, 30);
    const auto mid = numbered("middle", 0, 30);
    const auto tail = numbered("tail", 0, 30);
    const auto block = numbered("moved", 0, 5);
    auto edited = block;
    edited[2] = "moved line number 2, changed a little";
    auto grown = block;
    grown.insert(grown.begin() + 3, "a line added inside the moved block");
    const auto shortBlock = numbered("moved", 0, 2);
    // As many lines as the block that RepeatedLinesStayLinear finds, so the text and not the
    // length has to rule them out.
    const std::vector<std::string> braces = {"}", "}", "}", ""};
    struct Case {
        const char* description;
        std::vector<std::string> left, right;
        std::vector<Found> expected;
    };
    const std::vector<Case> cases = {
        {"moved down", join({head, block, mid, tail}), join({head, mid, block, tail}),
         {{1, 30, 34, 60, 64, {}}, {2, 60, 64, 30, 34, {}}}},
        {"moved up", join({head, mid, block, tail}), join({head, block, mid, tail}),
         {{1, 60, 64, 30, 34, {}}, {2, 30, 34, 60, 64, {}}}},
        {"moved and edited", join({head, block, mid, tail}), join({head, mid, edited, tail}),
         {{1, 30, 34, 60, 64, {32}}, {2, 60, 64, 30, 34, {62}}}},
        {"moved with a line added inside", join({head, block, mid, tail}), join({head, mid, grown, tail}),
         {{1, 30, 34, 60, 65, {}}, {2, 60, 65, 30, 34, {63}}}},
        {"moved twice: both copies are moves", join({head, block, mid, tail}),
         join({head, mid, block, tail, block}),
         {{1, 30, 34, 60, 64, {}}, {2, 60, 64, 30, 34, {}}, {2, 95, 99, 30, 34, {}}}},
        {"nested in a change", join({head, block, {"old a", "old b"}, mid, tail}),
         join({head, {"new a"}, mid, {"other x"}, block, {"other y"}, tail}),
         {{1, 30, 34, 62, 66, {}}, {2, 62, 66, 30, 34, {}}}},
        {"two lines are not a block", join({head, shortBlock, mid, tail}), join({head, mid, shortBlock, tail}),
         {}},
        {"braces are not a block", join({head, braces, mid, tail}), join({head, mid, braces, tail}), {}},
        {"deleted only", join({head, block, mid, tail}), join({head, mid, tail}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, findBlocks(c.left, c.right)) << c.description;
        EXPECT_EQ(mirrored(c.expected), findBlocks(c.right, c.left)) << c.description << ", sides swapped";
    }
}

TEST(MovedBlocks, RepeatedLinesStayLinear) {
    // Rows made by hand: every left line deleted, every right line inserted.
    // A line that occurs 20,000 times among the changes on the other side
    // never starts a block, so the search stays linear; the real block is
    // found.
    std::vector<std::string> a(20000, "the same text on very many lines");
    const auto block = numbered("real", 0, 4);
    std::vector<std::string> b = block;
    // Must come before block is appended to a, or b would hold the block twice.
    b.insert(b.end(), a.begin(), a.end());
    a.insert(a.end(), block.begin(), block.end());
    TextLines left(a), right(b);
    PairList rows;
    rows.rowKind = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(a.size()); ++i) ASSERT_EQ(0, rows.appendPair(i, kNoLine));
    for (int32_t j = 0; j < static_cast<int32_t>(b.size()); ++j) ASSERT_EQ(0, rows.appendPair(kNoLine, j));
    MovedBlocks moved;
    moved.find(rows, left, right);
    // One move, seen from each side. The blocks are read unsorted here, so the left one is also
    // required to come first.
    ASSERT_EQ(2u, moved.blocks.size());
    EXPECT_EQ(1, moved.blocks[0].side);
    EXPECT_EQ(20000, moved.blocks[0].first);
    EXPECT_EQ(20003, moved.blocks[0].last);
    EXPECT_EQ(0, moved.blocks[0].otherFirst);
    EXPECT_EQ(2, moved.blocks[1].side);
    EXPECT_EQ(0, moved.blocks[1].first);
    EXPECT_EQ(nullptr, moved.lineOf(1, 5));
}

}  // namespace
