// Searching the rows: findText in both directions, round the end, in either
// side, with and without case; rowOfLine for shown, hidden and missing lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// Builds the rows by hand instead of running a comparison, so a test knows which line stands in
// which row: row i holds left line i and right line i. A side that has run out of lines takes part
// with kNoLine.
class SearchFixture : public ::testing::Test {
protected:
    // Rows pairing left line i with right line i, differing where the texts do.
    void load(const std::vector<std::string>& left, const std::vector<std::string>& right, bool hide = false) {
        if (hide) settings.record.Options &= ~kOptShowMatching;
        document.left.content = doctest::loadText(dir, "L.TXT", doctest::crlfLines(left));
        document.right.content = doctest::loadText(dir, "R.TXT", doctest::crlfLines(right));
        ASSERT_NE(document.left.content, nullptr);
        ASSERT_NE(document.right.content, nullptr);
        for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
            const bool both = i < left.size() && i < right.size();
            // The kind is set on the list before the append, for the row about to be added. A line
            // without a partner always counts as differing, even when it is empty.
            document.pairs.rowKind = both && left[i] == right[i] ? 0 : 1;
            ASSERT_EQ(document.pairs.appendPair(i < left.size() ? int32_t(i) : kNoLine,
                                                i < right.size() ? int32_t(i) : kNoLine), 0);
        }
    }
    // Members are destroyed in reverse order: the document goes first, then the directory its
    // files came from, and the settings last.
    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    CompareDocument document;
};

TEST_F(SearchFixture, FindTextGoesRoundOnceInEitherDirection) {
    // The rows are alpha/alpha, Beta/beta, gamma/GAMMA, delta/delta and beta/epsilon. A search
    // begins beside the `from` row, looks at the left side of a row before the right, and comes to
    // the `from` row last. "beta" with case upwards from row 4 passes 3 and 2, fails on "Beta" in
    // row 1 and hits that row's right side.
    load({"alpha", "Beta", "gamma", "delta", "beta"}, {"alpha", "beta", "GAMMA", "delta", "epsilon"});
    struct Case {
        const char* description;
        const char* text;
        bool matchCase;
        bool forward;
        int32_t from;
        int32_t row;
        int side;
    } cases[] = {
        {"from the top down", "beta", true, true, -1, 1, 2},
        {"the left side first", "Beta", true, true, -1, 1, 1},
        {"after the current row", "beta", true, true, 1, 4, 1},
        {"round the end", "alpha", true, true, 3, 0, 1},
        {"up from the current row", "beta", true, false, 4, 1, 2},
        {"up from the top goes round to the end", "beta", true, false, 0, 4, 1},
        {"without case", "gamma", false, true, 0, 2, 1},
        {"with case on the right only", "GAMMA", true, true, 0, 2, 2},
        {"the row itself last", "delta", true, true, 3, 3, 1},
        {"a part of a line", "silo", true, true, -1, 4, 2},
        {"nowhere", "zeta", false, true, -1, -1, 0},
        {"the empty text is found nowhere", "", false, true, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        CompareDocument::SearchRequest request;
        request.text = c.text;
        request.matchCase = c.matchCase;
        request.forward = c.forward;
        const CompareDocument::SearchHit hit = document.findText(request, c.from);
        // A miss is row -1 together with side 0; a hit has side 1 for left or 2 for right.
        EXPECT_EQ(hit.row, c.row);
        EXPECT_EQ(hit.side, c.side);
    }
}

TEST_F(SearchFixture, FindTextLeavesHiddenRows) {
    // Rows 0 and 2 match and are hidden, which leaves row 1, so "same" has no shown row to be
    // found in.
    load({"same", "left", "same"}, {"same", "right", "same"}, true);
    CompareDocument::SearchRequest request;
    request.text = "same";
    EXPECT_EQ(document.findText(request, -1).row, -1) << "matching rows are hidden";
    request.text = "right";
    EXPECT_EQ(document.findText(request, -1).row, 1);
}

TEST_F(SearchFixture, RowOfLineFindsTheRowOrTheNextShownOne) {
    // Rows 0 and 2 match and are hidden; row 1 differs in case, and row 3 has a left line only.
    load({"a", "b", "c", "d"}, {"a", "B", "c"}, true);
    EXPECT_EQ(document.rowOfLine(1, 1), 1);
    EXPECT_EQ(document.rowOfLine(1, 3), 3) << "a row with the left line only";
    EXPECT_EQ(document.rowOfLine(1, 0), 1) << "hidden: the next shown row below";
    EXPECT_EQ(document.rowOfLine(2, 2), -1) << "hidden, and nothing shown below it";
    EXPECT_EQ(document.rowOfLine(2, 3), -1) << "the right side has no fourth line";
    // Side numbers other than 1 and 2 and negative lines are answered with -1 too.
    EXPECT_EQ(document.rowOfLine(3, 0), -1);
    EXPECT_EQ(document.rowOfLine(1, -1), -1);
}

}  // namespace
