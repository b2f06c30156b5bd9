// The line matcher and the pair builder on small lists: the named cases
// (each also with the sides swapped), occurrence counting, progress, cancel
// and comparing the same lists again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LineMatcher.h"
#include "engine/OccurrenceTable.h"
#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

using matchertest::Lines;
using matchertest::Row;
using matchertest::rowsOf;
using matchertest::show;

// The lists are built afresh on each call, so nothing an earlier comparison stored in them can
// reach the result. A failed status is only recorded and the rows are still returned, because a
// helper with a return value cannot use ASSERT.
std::vector<Row> compare(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    Lines a(left), b(right);
    PairList pairs;
    EXPECT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
    return rowsOf(pairs);
}

// Exchanges the two indexes in each row and keeps the row order, so {2, -1, true} becomes {-1, 2,
// true}. This is the right expectation only where the matcher picks the same pairs from both
// sides.
std::vector<Row> mirrored(const std::vector<Row>& rows) {
    std::vector<Row> m;
    for (const Row& r : rows) m.push_back(Row{r.right, r.left, r.differs});
    return m;
}

struct MatchCase {
    const char* description;
    std::vector<std::string> left, right;
    std::vector<Row> rows;
    std::vector<Row> swappedRows = {};  // with the sides swapped; none: the rows mirrored
};

TEST(LineMatcher, NamedCasesBothWays) {
    // Rows read {left, right, differs}, with -1 for a side that has no line. A differing row may
    // still hold two lines: with x1, x2, x3 against y, x1 shares its row with y, while x2 and x3
    // stand alone.
    const MatchCase cases[] = {
        {"identical files", {"a", "b", "", "b", "c"}, {"a", "b", "", "b", "c"},
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false}}},
        {"empty against non-empty", {}, {"a", "b"}, {{-1, 0, true}, {-1, 1, true}}},
        {"five empty lines against three: only the late match pairs them",
         {"", "", "", "", ""}, {"", "", ""},
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, -1, true}, {4, -1, true}}},
        {"a repeated line stands alone between equal rows", {"x", "y", "y", "z"}, {"x", "y", "z"},
         {{0, 0, false}, {1, 1, false}, {2, -1, true}, {3, 2, false}}},
        {"moved block: the nearer one is matched",
         {"a1", "a2", "a3", "a4", "a5", "b1", "b2", "b3"}, {"b1", "b2", "b3", "a1", "a2", "a3", "a4", "a5"},
         {{-1, 0, true}, {-1, 1, true}, {-1, 2, true}, {0, 3, false}, {1, 4, false}, {2, 5, false},
          {3, 6, false}, {4, 7, false}, {5, -1, true}, {6, -1, true}, {7, -1, true}}},
        {"two differing lines pair up", {"a", "x", "c"}, {"a", "y", "c"},
         {{0, 0, false}, {1, 1, true}, {2, 2, false}}},
        {"three left lines against one", {"a", "x1", "x2", "x3", "c"}, {"a", "y", "c"},
         {{0, 0, false}, {1, 1, true}, {2, -1, true}, {3, -1, true}, {4, 2, false}}},
        {"the match grows back over empty lines", {"x", "", "", "U"}, {"y", "", "U"},
         {{0, 0, true}, {1, -1, true}, {2, 1, false}, {3, 2, false}}},
        {"a gap is matched with uniqueness counted inside it",
         {"k", "p", "k", "U", "q", "U"}, {"k", "r", "k", "U", "q", "U"},
         {{0, 0, false}, {1, 1, true}, {2, 2, false}, {3, 3, false}, {4, 4, false}, {5, 5, false}}},
        {"no unique line at all: the first left line finds its first copy",
         {"a", "a", "b", "b"}, {"b", "b", "a", "a"},
         {{-1, 0, true}, {-1, 1, true}, {0, 2, false}, {1, 3, false}, {2, -1, true}, {3, -1, true}},
         {{-1, 0, true}, {-1, 1, true}, {0, 2, false}, {1, 3, false}, {2, -1, true}, {3, -1, true}}},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(show(compare(c.left, c.right)), show(c.rows)) << c.description;
        // The last case needs rows of its own. Mirrored, {0, 2} would become {2, 0} and pair the b
        // lines, but the swapped call again starts from its own first left line and so pairs that
        // text instead.
        const std::vector<Row> swapped = c.swappedRows.empty() ? mirrored(c.rows) : c.swappedRows;
        EXPECT_EQ(show(compare(c.right, c.left)), show(swapped)) << c.description << " (swapped)";
    }
}

TEST(LineMatcher, ChecksumZeroLineIsNotReadAsMatched) {
    // Find a short line whose CRC-16 is 0.
    std::string zero;
    // All three loop conditions test the string, so the first hit ends the whole search. The
    // characters run from 32 to 126, which keeps line ends and tabs out of the line.
    for (int a = 32; a < 127 && zero.empty(); ++a)
        for (int b = 32; b < 127 && zero.empty(); ++b)
            for (int c = 32; c < 127 && zero.empty(); ++c) {
                const char s[3] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                if (crc16Update(kCrc16Initial, s, 3) == 0) zero.assign(s, 3);
            }
    // Without a hit the comparisons below would run on an empty line and pass without testing a
    // zero checksum.
    ASSERT_FALSE(zero.empty());
    // Unmatched, its key must not read as "matched with right line 0".
    EXPECT_EQ(show(compare({zero, "a"}, {"b", "a"})), show({{0, 0, true}, {1, 1, false}}));
    // The same line on both sides must still be matched, so a zero checksum may not simply be
    // treated as unmatchable either.
    EXPECT_EQ(show(compare({zero, "a"}, {zero, "a"})), show({{0, 0, false}, {1, 1, false}}));
}

// With one context row, b and c next to the two differing rows get 0x40, the differing rows get
// 0x41, and the rows further away stay 0.
TEST(LineMatcher, RowsCarryTheVisibleFlagsAroundDifferences) {
    Lines a({"a", "b", "x1", "x2", "c", "d", "e"}), b({"a", "b", "y1", "y2", "c", "d", "e"});
    PairList pairs;
    pairs.contextRows = 1;
    ASSERT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
    const uint8_t expected[] = {0, 0x40, 0x41, 0x41, 0x40, 0, 0};
    // Has to stop the test on a mismatch, since the loop reads rows 0 to 6 without checking that
    // they exist.
    ASSERT_EQ(pairs.pairCount, 7);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(pairs.getPair(i)->flags, expected[i]) << "row " << i;
}

// Compares twice into one pair list and requires the flags a new list would get. After a/x against
// a/y the list ends on a differing row, so with two context rows a count carried over would mark p
// and q of the all equal pair.
TEST(LineMatcher, ContextFlagsDoNotCarryOverFromTheLastComparison) {
    struct Case {
        const char* description;
        std::vector<std::string> left, right;
    };
    const Case earlier[] = {
        {"ending in a differing row", {"a", "x"}, {"a", "y"}},
        {"ending inside trailing context", {"x", "a", "b", "c"}, {"y", "a", "b", "c"}},
    };
    const Case later[] = {
        {"all equal", {"p", "q", "r"}, {"p", "q", "r"}},
        {"equal, then differing", {"p", "q", "r", "s"}, {"p", "q", "r", "t"}},
    };
    for (const Case& before : earlier)
        for (const Case& now : later) {
            SCOPED_TRACE(std::string(before.description) + " / " + now.description);
            PairList reused, fresh;
            reused.contextRows = 2;
            fresh.contextRows = 2;
            Lines a0(before.left), b0(before.right);
            ASSERT_EQ(compareLists(a0, b0, reused, nullptr, 0), 0);
            // Comparing changes the keys of the entries, so each pair list gets its own copies of
            // the texts. That leaves the history of the pair list as the only difference between
            // the two runs.
            Lines a(now.left), b(now.right), a2(now.left), b2(now.right);
            ASSERT_EQ(compareLists(a, b, reused, nullptr, 0), 0);
            ASSERT_EQ(compareLists(a2, b2, fresh, nullptr, 0), 0);
            // Equal counts come first, because the loop below reads both lists by the row numbers
            // of the fresh one.
            ASSERT_EQ(reused.pairCount, fresh.pairCount);
            for (int32_t i = 0; i < fresh.pairCount; ++i)
                EXPECT_EQ(reused.getPair(i)->flags, fresh.getPair(i)->flags) << "row " << i;
        }
}

TEST(LineMatcher, RowsContinueIntoTheNextBlock) {
    std::vector<std::string> lines;
    for (int k = 0; k < 2000; ++k) lines.push_back("line " + std::to_string(k));
    Lines a(lines), b(lines);
    PairList pairs;
    ASSERT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
    ASSERT_EQ(pairs.pairCount, 2000);
    ASSERT_NE(pairs.firstBlock->next, nullptr);
    EXPECT_EQ(pairs.firstBlock->next->pairs[0].left, 1024);
    EXPECT_EQ(pairs.getPair(1999)->right, 1999);
}

TEST(LineMatcher, TwoEmptyListsGiveNoRows) {
    EXPECT_TRUE(compare({}, {}).empty());
}

// The widest line is "abcdefgh" with 8 columns. The 99 set beforehand would survive if the
// comparison only ever raised the maximum.
TEST(LineMatcher, RowsTakeTheWidestLine) {
    Lines a({"abc", "abcdefgh"}), b({"abc", "x"});
    PairList pairs;
    pairs.maxWidth = 99;  // emptied first
    ASSERT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
    EXPECT_EQ(pairs.maxWidth, 8);
}

TEST(OccurrenceCounting, CountsOnceAndMoreOften) {
    Lines a({"x", "y", "y", "z", "z", "z", "w"});
    // The end of the range is exclusive: 0 to 6 takes in x, both y and all three z, but not w at
    // index 6.
    OccurrenceTable* t = countOccurrences(a, 0, 6);
    ASSERT_NE(t, nullptr);
    // Reads the checksum back out of the entry's key, which works here because nothing has been
    // matched yet; a match replaces the key with a line index.
    auto value = [&](int i) { return t->get(crc16OfKey(a.entryAt(i)->key)); };
    EXPECT_EQ(value(0), 1);
    EXPECT_EQ(value(1), 2);
    // Three z give 2 as well: the table tells only none, one and several apart.
    EXPECT_EQ(value(3), 2);
    EXPECT_EQ(value(6), 0);  // outside the range
    // A second count clears the first.
    countOccurrences(a, 6, 7);
    // Both checks still read through the first pointer, so the second count has to refill the
    // table the list already owns rather than make another.
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(6), 1);
}

// The right side is counted first and its table handed in; the call then works on the table of the
// left list. Afterwards 1 must remain there just for values found once on both sides, so w and
// only-left, each single on the left, have to lose theirs.
TEST(OccurrenceCounting, UniqueCommonValues) {
    Lines a({"u", "v", "v", "w", "only-left", "t", "t"});
    Lines b({"u", "v", "w", "w", "only-right", "t"});
    const int32_t n = countUniqueCommon(a, 0, 7, countOccurrences(b, 0, 6));
    EXPECT_EQ(n, 1);  // just "u": v twice left, w twice right, t twice left
    OccurrenceTable* own = a.occurrences.get();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(own->get(crc16OfKey(a.entryAt(i)->key)) == 1, i == 0) << a.texts[static_cast<size_t>(i)];
}

// Both entries carry the checksum 0x10, so counting the one with line -1 too would give 2 and hide
// a unique value.
TEST(OccurrenceCounting, UncountedEntriesAreIgnored) {
    EntryList a;
    ASSERT_EQ(a.appendEntry(0, 0, 0x10, 1), 0);
    ASSERT_EQ(a.appendEntry(-1, 0, 0x10, 1), 0);  // a token's later character
    OccurrenceTable* t = countOccurrences(a, 0, 2);
    EXPECT_EQ(t->get(0x10), 1);
}

// Value h lies in byte h / 4, with the lowest of the four values in the top two bits. So 400 set
// to 1 gives 0x40, 403 set to 2 gives 0x02, and byte 100 reads 0x42 while 401 stays 0.
TEST(OccurrenceCounting, TableLayoutIsTwoBitsPerValue) {
    OccurrenceTable t;
    t.set(4 * 100 + 0, 1);
    t.set(4 * 100 + 3, 2);
    EXPECT_EQ(t.bits[100], (1 << 6) | 2);
    EXPECT_EQ(t.get(4 * 100 + 1), 0);
    t.clear();
    EXPECT_EQ(t.bits[100], 0);
    // Clearing after many values touched.
    for (int h = 0; h < 65536; h += 3) t.set(static_cast<uint16_t>(h), 2);
    // Steps of 3 hit at least one of the four values in each byte, so this clear has to reset the
    // whole table and not just a few touched places.
    t.clear();
    for (int k = 0; k < OccurrenceTable::kBytes; ++k) ASSERT_EQ(t.bits[k], 0);
}

// Records what the matcher reports and can cancel through the return value of step; pollCancel
// never asks for it.
class StepMonitor : public ProgressMonitor {
public:
    void setCaption(const char*) override { ++captions; }
    int pollCancel() override { return 0; }
    int step(int32_t total, int32_t done) override {
        lastTotal = total;
        lastDone = done;
        ++steps;
        // The call is counted before the test, so a cancelAt of 7 refuses the seventh step and
        // each one after it. Zero never cancels.
        return cancelAt > 0 && steps >= cancelAt;
    }
    int captions = 0, steps = 0, cancelAt = 0;
    int32_t lastTotal = 0, lastDone = 0;
};

// The total of 9 is the 4 left plus the 5 right lines, while the count moves once for each equal
// pair a, b and c. The row of x and y adds no step.
TEST(LineMatcher, ReportsOneStepPerMatchedPair) {
    Lines a({"a", "b", "c", "x"}), b({"a", "b", "c", "y", "z"});
    StepMonitor monitor;
    PairList pairs;
    ASSERT_EQ(compareLists(a, b, pairs, &monitor, 0), 0);
    EXPECT_EQ(monitor.captions, 1);
    EXPECT_EQ(monitor.stepTotal, 9);
    EXPECT_EQ(monitor.stepCount, 3);
    EXPECT_EQ(monitor.steps, 4);  // three pairs, then step(1, 1)
    EXPECT_EQ(monitor.lastTotal, 1);
    EXPECT_EQ(monitor.lastDone, 1);
}

TEST(LineMatcher, CancelLeavesNoRowsAndALaterComparisonIsWhole) {
    std::vector<std::string> left, right;
    for (int k = 0; k < 50; ++k) {
        left.push_back("line " + std::to_string(k));
        right.push_back("line " + std::to_string(k));
    }
    right[20] = "changed";
    Lines a(left), b(right);
    StepMonitor monitor;
    monitor.cancelAt = 7;
    PairList pairs;
    // A row put in beforehand shows that a cancelled comparison also drops what the list held
    // earlier.
    ASSERT_EQ(pairs.appendPair(0, 0), 0);
    EXPECT_EQ(compareLists(a, b, pairs, &monitor, 0), -1);
    EXPECT_EQ(pairs.pairCount, 0);
    EXPECT_EQ(pairs.firstBlock, nullptr);
    PairList again;
    // Uses the same a and b the cancelled run has already worked on, so whatever it left in their
    // entries must not alter the result.
    ASSERT_EQ(compareLists(a, b, again, nullptr, 0), 0);
    EXPECT_EQ(show(rowsOf(again)), show(compare(left, right)));
}

// The texts hold a repeated b, an empty line and swapped neighbours, where keys left from the
// first run could easily lead to other pairs.
TEST(LineMatcher, ComparingAgainGivesTheFreshResult) {
    const std::vector<std::string> left = {"a", "b", "x", "c", "", "d", "b", "e"};
    const std::vector<std::string> right = {"b", "a", "c", "y", "", "d", "e", "b"};
    Lines a(left), b(right);
    PairList first, second;
    ASSERT_EQ(compareLists(a, b, first, nullptr, 0), 0);
    ASSERT_EQ(compareLists(a, b, second, nullptr, 0), 0);
    EXPECT_EQ(show(rowsOf(second)), show(rowsOf(first)));
    // And the other way round on the same, already matched lists.
    PairList swapped;
    ASSERT_EQ(compareLists(b, a, swapped, nullptr, 0), 0);
    EXPECT_EQ(show(rowsOf(swapped)), show(compare(right, left)));
}

TEST(LineMatcher, MatchRangeLeavesLinesOutsideItAlone) {
    Lines a({"a", "b", "c", "d"}), b({"a", "b", "c", "d"});
    ASSERT_EQ(matchRange(a, b, 1, 1, 3, 3, 0, nullptr), 0);
    EXPECT_LT(a.entryAt(0)->key, 0);
    EXPECT_EQ(a.entryAt(1)->key, 1);
    EXPECT_EQ(b.entryAt(2)->key, 2);
    EXPECT_LT(a.entryAt(3)->key, 0);
    // An empty range does nothing.
    EXPECT_EQ(matchRange(a, b, 3, 3, 3, 4, 0, nullptr), 0);
    EXPECT_LT(a.entryAt(3)->key, 0);
}

}  // namespace
