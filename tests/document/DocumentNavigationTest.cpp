// CompareDocument navigation over the rows' kinds, the mark helpers and
// MarkedPairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "tests/document/DocumentTestSupport.h"

using doctest::appendKinds;

namespace {

// Kinds by row: rows listed in `differing` are 'D', the others 'E'.
std::string kindsWith(int rows, const std::vector<int>& differing) {
    // Each number in `differing` indexes the string directly, so it must lie in 0 to rows - 1.
    // kindsWith(14, {5, 6, 7, 8, 12}) gives EEEEEDDDDEEEDE.
    std::string kinds(rows, 'E');
    for (int i : differing) kinds[i] = 'D';
    return kinds;
}

// One table row for either direction. Mode 1 seeks differing rows, -1 equal rows and 0 takes every
// row; a count of -1 asks for the next stretch, while a count from 0 up asks for that many sought
// rows further on.
struct NavigationCase {
    const char* description;
    std::string kinds;
    int32_t start;
    int32_t count;
    int mode;
    int32_t expected;
};

}  // namespace

TEST(DocumentNavigation, NextOfKind) {
    // Stretches at rows 5 to 8 and at row 12. Count 2 from row 5 steps 6, 7 and gives 7; from row
    // 4, an equal row, row 5 is only number 0, so the answer is 7 again. Count -1 from row 5
    // leaves the whole stretch and gives 12.
    const std::string stretches = kindsWith(14, {5, 6, 7, 8, 12});
    const NavigationCase cases[] = {
        {"from an equal row to the next stretch", kindsWith(10, {6, 7, 8}), 5, -1, 1, 6},
        {"from inside a stretch to the next one", stretches, 5, -1, 1, 12},
        {"count 0 on a sought row stays", stretches, 6, 0, 1, 6},
        {"count 0 on a passed-over row finds the next", stretches, 9, 0, 1, 12},
        {"count 0 past the last sought row", stretches, 13, 0, 1, -1},
        {"count 0 with nothing sought behind", kindsWith(14, {1}), 3, 0, 1, -1},
        {"count 2 from a sought row", stretches, 5, 2, 1, 7},
        {"count 2 from a passed-over row counts the first as 0", stretches, 4, 2, 1, 7},
        {"count beyond the sought rows gives the last found", stretches, 5, 20, 1, 12},
        {"seek equal rows", stretches, 5, -1, -1, 9},
        {"mode 0 passes over nothing", stretches, 2, 3, 0, 5},
        {"a negative start counts as 0", stretches, -4, -1, 1, 5},
        {"no row start", stretches, 40, -1, 1, 40},
        {"the last row has no next", stretches, 13, -1, 1, -1},
        {"no further stretch keeps the last found", kindsWith(10, {2, 3, 4}), 2, -1, 1, 4},
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.description);
        // A new document for each case, since appendKinds adds to the rows already there and the
        // expected row numbers count from 0.
        CompareDocument document;
        appendKinds(document.pairs, c.kinds);
        EXPECT_EQ(document.nextOfKind(c.start, c.count, c.mode), c.expected);
    }
}

TEST(DocumentNavigation, PreviousOfKind) {
    // Stretches at rows 1 to 2 and 6 to 9. Going back lands on the first row of a stretch: from 8
    // that is 6, the start of its own stretch, and only from 6 itself is it 1. With nothing sought
    // before it, the start row comes back instead of -1.
    const std::string stretches = kindsWith(14, {1, 2, 6, 7, 8, 9});
    const NavigationCase cases[] = {
        {"back to the first row of the stretch", kindsWith(12, {6, 7, 8, 9}), 10, -1, 1, 6},
        {"from inside a stretch to its start", stretches, 8, -1, 1, 6},
        {"from a stretch start to the previous stretch", stretches, 6, -1, 1, 1},
        {"start 0", stretches, 0, -1, 1, 0},
        {"count 0 on a sought row stays", stretches, 7, 0, 1, 7},
        {"count 0 on a passed-over row finds the previous", stretches, 4, 0, 1, 2},
        {"count 2", stretches, 9, 2, 1, 7},
        {"count beyond the sought rows reaches the first", stretches, 9, 30, 1, 1},
        {"the walk stops at row 0", kindsWith(6, {0, 1}), 4, -1, 1, 0},
        {"nothing sought before", kindsWith(8, {5}), 4, -1, 1, 4},
        {"no row before start", stretches, 40, -1, 1, 0},
        {"seek equal rows", stretches, 9, -1, -1, 3},
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.description);
        CompareDocument document;
        appendKinds(document.pairs, c.kinds);
        EXPECT_EQ(document.previousOfKind(c.start, c.count, c.mode), c.expected);
    }
}

TEST(DocumentNavigation, DistanceOfKindCountsShownRows) {
    // Differing rows are 4, 5 and 9, so from 4 to 9 the steps are 5 and 9, which makes 2. In mode
    // -1 the rows 0 to 3, 6 to 8, 10 and 11 are nine equal rows, and the distance from the first
    // to the last is 8.
    const std::string kinds = kindsWith(12, {4, 5, 9});
    struct Case {
        const char* description;
        int32_t from;
        int32_t to;
        int mode;
        int32_t expected;
    };
    const Case cases[] = {
        {"from a differing row", 4, 9, 1, 2},
        {"from a passed-over row the first shown row counts 0", 3, 9, 1, 2},
        {"upwards", 9, 4, 1, -2},
        {"the same row", 5, 5, 1, 0},
        {"every row", 2, 9, 0, 7},
        {"past the end stops at the last row", 4, 50, 1, 2},
        {"no row from", 20, 3, 1, 0},
        {"between two passed-over rows with nothing shown", 6, 8, 1, 0},
        {"equal rows", 0, 11, -1, 8},
    };
    CompareDocument document;
    appendKinds(document.pairs, kinds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(document.distanceOfKind(c.from, c.to, c.mode), c.expected);
    }
}

TEST(DocumentNavigation, NavigationAcrossTheBlockBoundary) {
    CompareDocument document;
    std::string kinds(3000, 'E');
    kinds[1020] = kinds[1021] = 'D';
    // Ten characters are exchanged for ten, so rows 1030 to 1039 differ and the string keeps its
    // 3000 rows. With 1020, 1021 and 2500 that makes thirteen differing rows.
    kinds.replace(1030, 10, 10, 'D');
    kinds[2500] = 'D';
    appendKinds(document.pairs, kinds);
    EXPECT_EQ(document.nextOfKind(1021, -1, 1), 1030);
    EXPECT_EQ(document.nextOfKind(1039, -1, 1), 2500);
    EXPECT_EQ(document.previousOfKind(2500, -1, 1), 1030);
    EXPECT_EQ(document.previousOfKind(1030, -1, 1), 1020);
    EXPECT_EQ(document.distanceOfKind(1020, 2500, 1), 12);
    // Row 2999 is an equal row, and upwards all thirteen differing rows count, which gives -13.
    // Downwards from an equal row the first differing row counts 0, as the case from row 3 to 9
    // above shows.
    EXPECT_EQ(document.distanceOfKind(2999, 0, 1), -13);
}

TEST(DocumentNavigation, DistanceFromTopFollowsTheHidingOption) {
    CompareDocument document;
    appendKinds(document.pairs, kindsWith(12, {4, 5, 9}));
    document.topRow = 3;
    {
        // With nothing hidden the distance is the plain difference of the rows, 9 - 3 = 6.
        doctest::ScopedSettings shown(false);
        EXPECT_EQ(document.distanceFromTop(9), 6);
    }
    {
        // With equal rows hidden only 4, 5 and 9 count. The top row 3 is itself passed over, so
        // row 4 is 0 and row 9 is 2.
        doctest::ScopedSettings hidden(true);
        EXPECT_EQ(document.distanceFromTop(9), 2);
    }
}

TEST(DocumentMark, LowHighAndMembership) {
    CompareDocument document;
    // Row -1 asks whether there is a mark at all: false on a new document, true once the anchor
    // and end are set below.
    EXPECT_FALSE(document.isMarked(-1));
    EXPECT_FALSE(document.isMarked(0));
    // The anchor lies below the end, as after marking upwards. markLow and markHigh must order the
    // two without changing them, and both ends belong to the mark.
    document.markAnchor = 9;
    document.markEnd = 4;
    EXPECT_EQ(document.markLow(), 4);
    EXPECT_EQ(document.markHigh(), 9);
    EXPECT_TRUE(document.isMarked(-1));
    EXPECT_TRUE(document.isMarked(4));
    EXPECT_TRUE(document.isMarked(9));
    EXPECT_FALSE(document.isMarked(3));
    EXPECT_FALSE(document.isMarked(10));
    document.normaliseMark();
    EXPECT_EQ(document.markAnchor, 4);
    EXPECT_EQ(document.markEnd, 9);
    // A second call must change nothing: it orders the ends and does not simply swap them.
    document.normaliseMark();
    EXPECT_EQ(document.markAnchor, 4);
}

TEST(DocumentMark, MarkedPairsPassOverRowsNotShown) {
    doctest::ScopedSettings hidden(true);
    CompareDocument document;
    document.pairs.contextRows = 1;
    appendKinds(document.pairs, "EEEDEEEEDDEE");  // shown: 2 3 4, 7 8 9 10
    // The mark covers rows 1 to 10, again from the bottom up. Rows 3, 8 and 9 differ and one
    // context row on either side is shown with them, so 1, 5 and 6 are passed over although they
    // are marked.
    document.markAnchor = 10;
    document.markEnd = 1;
    document.markSides = 3;
    std::vector<int32_t> delivered;
    MarkedPairs marked(document);
    while (AlignedPair* pair = marked.next()) {
        // index() must belong to the pair that next() has just returned. The check works because
        // these rows carry their own number as left line.
        EXPECT_EQ(pair->left, marked.index());
        delivered.push_back(marked.index());
    }
    EXPECT_EQ(delivered, (std::vector<int32_t>{2, 3, 4, 7, 8, 9, 10}));

    document.removeMark();
    MarkedPairs none(document);
    EXPECT_EQ(none.next(), nullptr);
}

TEST(DocumentMark, MarkedPairsDeliverEveryRowWhenNothingIsHidden) {
    doctest::ScopedSettings shown(false);
    CompareDocument document;
    // The same kind of walk with hiding off: the equal rows 1 and 2 are delivered along with the
    // differing row 3, without any context setting.
    appendKinds(document.pairs, "EEEDEEE");
    document.markAnchor = 1;
    document.markEnd = 3;
    std::vector<int32_t> delivered;
    MarkedPairs marked(document);
    while (marked.next()) delivered.push_back(marked.index());
    EXPECT_EQ(delivered, (std::vector<int32_t>{1, 2, 3}));
}
