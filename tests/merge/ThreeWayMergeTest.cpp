// The three-way merge on a table of small merges (each also with the sides
// swapped), the rows against the text, the comparison options, and the
// inputs' line splitting and refusals.
#include <gtest/gtest.h>

#include <memory>

#include "engine/LineFilterSet.h"

#include <string>
#include <vector>

#include "engine/LineHasher.h"
#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// Both counts start at -1, a number no merge can report, so a Merged that was not filled in
// differs even from an expected count of 0.
struct Merged {
    std::string text;
    int32_t conflicts = -1;
    int32_t markerLines = -1;
};

// Runs the whole path on three strings: each is split under the same options, the merge works out
// the chunks, and formatMerge turns them into text and counts. The checks are EXPECT and not
// ASSERT because ASSERT can only leave a function that returns void.
Merged merge3(const std::string& base, const std::string& left, const std::string& right,
              ConflictStyle style = ConflictStyle::Merge, uint32_t options = 0) {
    MergeText b, l, r;
    EXPECT_EQ(MergeText::kLoaded, b.setText(base, CompareOptions(options, 8)));
    EXPECT_EQ(MergeText::kLoaded, l.setText(left, CompareOptions(options, 8)));
    EXPECT_EQ(MergeText::kLoaded, r.setText(right, CompareOptions(options, 8)));
    ThreeWayMerge merge;
    // The fourth argument turns refining on, which trims equal lines out of conflicts and joins
    // conflicts that lie close together. It is off for Diff3, where the base lines shown belong to
    // the whole conflict and could not be divided between its parts.
    EXPECT_EQ(ThreeWayMerge::kMerged, merge.run(b, l, r, style == ConflictStyle::Merge, nullptr));
    MergeOutputStats stats;
    Merged result;
    result.text = formatMerge(merge, b, l, r, {"L", "B", "R"}, style, &stats);
    result.conflicts = stats.conflicts;
    result.markerLines = stats.markerLines;
    // The merge counts conflicts in its chunks and formatMerge counts the blocks it writes. The
    // two must agree whatever the style, so each call of this helper checks it.
    EXPECT_EQ(merge.conflictCount(), stats.conflicts);
    return result;
}

struct MergeCase {
    const char* description;
    const char* base;
    const char* left;
    const char* right;
    const char* merged;  // the result with L, B and R as the names
    int conflicts;
};

// Four tests read this table, so a new case must also hold with the sides swapped and when
// compared by rows and chunks. Two changes need an unchanged line between them to merge cleanly:
// with B on the left and C on the right directly below, b and c become one conflict holding "B c"
// against "b C". For joining, c and d between two conflicts are swallowed, w x y z keep them
// apart, and four lines of braces and blanks do not. A one-sided change in between, such as D,
// also keeps them apart.
const MergeCase kCases[] = {
    {"nothing changed", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", 0},
    {"left changed a line", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nc\n", "a\nB\nc\n", 0},
    {"right changed a line", "a\nb\nc\n", "a\nb\nc\n", "a\nB\nc\n", "a\nB\nc\n", 0},
    {"right inserted at the start, left appended", "a\nb\n", "a\nb\nz\n", "y\na\nb\n",
     "y\na\nb\nz\n", 0},
    {"left deleted a line", "a\nb\nc\n", "a\nc\n", "a\nb\nc\n", "a\nc\n", 0},
    {"the same change on both sides is taken once", "a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n",
     "a\nX\nc\n", 0},
    {"the same deletion on both sides", "a\nb\nc\n", "a\nc\n", "a\nc\n", "a\nc\n", 0},
    {"changes one line apart merge cleanly", "a\nb\nc\nd\ne\n", "a\nB\nc\nd\ne\n",
     "a\nb\nc\nD\ne\n", "a\nB\nc\nD\ne\n", 0},
    {"changes of adjacent lines conflict", "a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nC\nd\n",
     "a\n<<<<<<< L\nB\nc\n=======\nb\nC\n>>>>>>> R\nd\n", 1},
    {"insertions at the same place conflict", "a\nb\n", "a\nX\nb\n", "a\nY\nb\n",
     "a\n<<<<<<< L\nX\n=======\nY\n>>>>>>> R\nb\n", 1},
    {"different changes of one line conflict", "a\nb\nc\n", "a\nX\nc\n", "a\nY\nc\n",
     "a\n<<<<<<< L\nX\n=======\nY\n>>>>>>> R\nc\n", 1},
    {"deletion against an edit conflicts", "a\nb\nc\n", "a\nc\n", "a\nB\nc\n",
     "a\n<<<<<<< L\n=======\nB\n>>>>>>> R\nc\n", 1},
    {"a conflict keeps only the lines that differ", "a\nb\nc\nd\ne\n", "a\nX\nc\nY\nZ\ne\n",
     "a\nX\nc\nW\nZ\ne\n", "a\nX\nc\n<<<<<<< L\nY\n=======\nW\n>>>>>>> R\nZ\ne\n", 1},
    {"conflicts three lines apart are joined", "a\nb\nc\nd\ne\nf\n", "a\nB1\nc\nd\nE1\nf\n",
     "a\nB2\nc\nd\nE2\nf\n", "a\n<<<<<<< L\nB1\nc\nd\nE1\n=======\nB2\nc\nd\nE2\n>>>>>>> R\nf\n", 1},
    {"conflicts apart by four lines with letters stay apart", "a\nb\nc\n",
     "a\nB1\nw\nx\ny\nz\nD1\nc\n", "a\nB2\nw\nx\ny\nz\nD2\nc\n",
     "a\n<<<<<<< L\nB1\n=======\nB2\n>>>>>>> R\nw\nx\ny\nz\n<<<<<<< L\nD1\n=======\nD2\n>>>>>>> R\nc\n", 2},
    {"conflicts apart only by braces are joined", "a\nb\nc\n", "a\nB1\n}\n}\n\n}\nD1\nc\n",
     "a\nB2\n}\n}\n\n}\nD2\nc\n",
     "a\n<<<<<<< L\nB1\n}\n}\n\n}\nD1\n=======\nB2\n}\n}\n\n}\nD2\n>>>>>>> R\nc\n", 1},
    {"a one-sided change between conflicts keeps them apart", "a\nb\nc\nd\ne\nf\ng\n",
     "a\nB1\nc\nd\ne\nF1\ng\n", "a\nB2\nc\nD\ne\nF2\ng\n",
     "a\n<<<<<<< L\nB1\n=======\nB2\n>>>>>>> R\nc\nD\ne\n<<<<<<< L\nF1\n=======\nF2\n>>>>>>> R\ng\n", 2},
    {"empty base, the same text added", "", "a\nb\n", "a\nb\n", "a\nb\n", 0},
    {"empty base, one side added", "", "", "a\nb\n", "a\nb\n", 0},
    {"empty base, different texts added", "", "a\nx\n", "a\ny\n",
     "a\n<<<<<<< L\nx\n=======\ny\n>>>>>>> R\n", 1},
    {"everything deleted on one side", "a\nb\n", "", "a\nb\n", "", 0},
    {"right added the missing final line end", "a\nb", "x\na\nb", "a\nb\n", "x\na\nb\n", 0},
    {"left removed the final line end", "a\nb\n", "a\nb", "a\nb\nc\n",
     "a\n<<<<<<< L\nb\n=======\nb\nc\n>>>>>>> R\n", 1},
    {"a side without final line end in a conflict gets one before the marker", "a\nb", "a\nX",
     "a\nY", "a\n<<<<<<< L\nX\n=======\nY\n>>>>>>> R\n", 1},
    {"CR LF files keep CR LF, markers included", "a\r\nb\r\nc\r\n", "a\r\nX\r\nc\r\n",
     "a\r\nY\r\nc\r\n", "a\r\n<<<<<<< L\r\nX\r\n=======\r\nY\r\n>>>>>>> R\r\nc\r\n", 1},
    {"CR LF files merge cleanly", "a\r\nb\r\nc\r\nd\r\n", "a\r\nB\r\nc\r\nd\r\n",
     "a\r\nb\r\nc\r\nD\r\n", "a\r\nB\r\nc\r\nD\r\n", 0},
    {"mixed line ends: the result takes the left side's", "a\r\nb\r\nc\r\nd\r\n", "a\nB\nc\nd\n",
     "a\r\nb\r\nc\r\nD\r\n", "a\nB\nc\nD\n", 0},
    {"a lone CR is text", "a\rb\nc\n", "a\rb\nC\n", "a\rB\nc\n",
     "<<<<<<< L\na\rb\nC\n=======\na\rB\nc\n>>>>>>> R\n", 1},
    {"a base unrelated to both sides: only what the sides share merges", "p\nq\nr\n",
     "a\nx\nb\n", "a\ny\nb\n", "a\n<<<<<<< L\nx\n=======\ny\n>>>>>>> R\nb\n", 1},
};

class MergeTable : public testing::TestWithParam<MergeCase> {};

// The text is compared byte for byte, so line ends, marker lines and the end of the file count as
// much as the merged lines do.
TEST_P(MergeTable, MergesAsExpected) {
    const MergeCase& c = GetParam();
    const Merged merged = merge3(c.base, c.left, c.right);
    EXPECT_EQ(c.merged, merged.text) << c.description;
    EXPECT_EQ(c.conflicts, merged.conflicts) << c.description;
}

// A clean merge does not depend on which side is which, as long as the line
// ends agree; a conflict keeps the same number with its sides exchanged.
TEST_P(MergeTable, SwappedSidesGiveTheSameCleanResult) {
    const MergeCase& c = GetParam();
    // The description decides here: a case with "mixed" in it is left out, because the result
    // takes the line ends of the left side. Swapped, that case would give CR LF where the table
    // has LF. Rewording the description would bring the check back and make it fail.
    if (std::string(c.description).find("mixed") != std::string::npos) return;
    const Merged merged = merge3(c.base, c.right, c.left);
    // For a conflict only the count is compared, since the swapped text has the two halves of the
    // block exchanged and no longer equals the table's.
    EXPECT_EQ(c.conflicts, merged.conflicts) << c.description;
    if (c.conflicts == 0) {
        EXPECT_EQ(c.merged, merged.text) << c.description;
    }
}

// One instantiation serves both parameterised tests, so each row of the table runs once as written
// and once swapped.
INSTANTIATE_TEST_SUITE_P(Cases, MergeTable, testing::ValuesIn(kCases));

// Line filters: a conflict made only of filtered lines is settled with the
// left text; one with a real change in it stays; substitutions make lines
// the same before they are compared.
TEST(ThreeWayMerge, FiltersSettleConflictsOfFilteredLinesOnly) {
    // The filters are put in the set before the options receive it, and the options get the set by
    // pointer. All three texts of a case are then split with the same options, so they are
    // filtered alike.
    auto withFilters = [](std::vector<Filter> filters) {
        auto set = std::make_shared<LineFilterSet>();
        set->filters = std::move(filters);
        CompareOptions options;
        options.filters = set;
        return options;
    };
    struct Case {
        const char* description;
        std::vector<Filter> filters;
        const char* base;
        const char* left;
        const char* right;
        int32_t conflicts;
        const char* text;  // nullptr: not checked
    };
    // Matches a bracketed number at the start of a line. "[2] x" and "[3] x" both match, so a
    // conflict made of just these is settled with the left line. In the third case "real" and
    // "other" do not match, and the conflict stays.
    const Filter stamp{FilterKind::Ignore, true, kFilterBoth, "^\\[\\d+\\]", ""};
    const Case cases[] = {
        {"no filters: a conflict", {}, "a\n[1] x\nb\n", "a\n[2] x\nb\n", "a\n[3] x\nb\n", 1, nullptr},
        {"timestamps only: the left text", {stamp}, "a\n[1] x\nb\n", "a\n[2] x\nb\n", "a\n[3] x\nb\n", 0,
         "a\n[2] x\nb\n"},
        {"a real change stays a conflict", {stamp}, "a\n[1] x\nb\n", "a\n[2] x\nreal\n",
         "a\n[3] x\nother\n", 1, nullptr},
        {"substitution", {{FilterKind::Substitute, true, kFilterBoth, "\\d+", "N"}}, "a\nv1\nb\n", "a\nv2\nb\n",
         "a\nv3\nb\n", 0, "a\nv2\nb\n"},  // all the same under it: the left text
    };
    for (const Case& c : cases) {
        const CompareOptions options = withFilters(c.filters);
        MergeText b, l, r;
        ASSERT_EQ(MergeText::kLoaded, b.setText(c.base, options));
        ASSERT_EQ(MergeText::kLoaded, l.setText(c.left, options));
        ASSERT_EQ(MergeText::kLoaded, r.setText(c.right, options));
        ThreeWayMerge merge;
        ASSERT_EQ(ThreeWayMerge::kMerged, merge.run(b, l, r, true, nullptr));
        MergeOutputStats stats;
        const std::string text = formatMerge(merge, b, l, r, {"L", "B", "R"}, ConflictStyle::Merge, &stats);
        EXPECT_EQ(c.conflicts, stats.conflicts) << c.description;
        // Where a conflict is expected only the count matters, and the null text leaves the exact
        // layout of the block unchecked.
        if (c.text) EXPECT_EQ(c.text, text) << c.description;
    }
}

// The same inputs as the table's case that keeps only the differing lines. There Z moves out of
// the conflict because both sides have it; here it stays in both halves, since d in the base was
// replaced by "Y Z" on one side and by "W Z" on the other. The change of b to X is the same on
// both sides and is still taken once, outside the conflict.
TEST(ThreeWayMerge, Diff3StyleShowsTheBaseAndDoesNotRefine) {
    const Merged merged = merge3("a\nb\nc\nd\ne\n", "a\nX\nc\nY\nZ\ne\n", "a\nX\nc\nW\nZ\ne\n",
                                 ConflictStyle::Diff3);
    EXPECT_EQ("a\nX\nc\n<<<<<<< L\nY\nZ\n||||||| B\nd\n=======\nW\nZ\n>>>>>>> R\ne\n", merged.text);
    EXPECT_EQ(1, merged.conflicts);
}

// With the Merge style these inputs give one conflict that takes in c and d. Without refining
// nothing is joined, so c and d stay outside as common lines and each conflict shows just its own
// base line, b or e.
TEST(ThreeWayMerge, Diff3StyleKeepsNearConflictsApart) {
    const Merged merged = merge3("a\nb\nc\nd\ne\nf\n", "a\nB1\nc\nd\nE1\nf\n",
                                 "a\nB2\nc\nd\nE2\nf\n", ConflictStyle::Diff3);
    EXPECT_EQ(2, merged.conflicts);
    EXPECT_EQ("a\n<<<<<<< L\nB1\n||||||| B\nb\n=======\nB2\n>>>>>>> R\nc\nd\n"
              "<<<<<<< L\nE1\n||||||| B\ne\n=======\nE2\n>>>>>>> R\nf\n",
              merged.text);
}

// The rows name for every line of the result the input it comes from.
TEST(ThreeWayMerge, RowsReproduceTheResult) {
    for (const MergeCase& c : kCases) {
        MergeText b, l, r;
        ASSERT_EQ(MergeText::kLoaded, b.setText(c.base, CompareOptions(0, 8)));
        ASSERT_EQ(MergeText::kLoaded, l.setText(c.left, CompareOptions(0, 8)));
        ASSERT_EQ(MergeText::kLoaded, r.setText(c.right, CompareOptions(0, 8)));
        ThreeWayMerge merge;
        ASSERT_EQ(ThreeWayMerge::kMerged, merge.run(b, l, r, true, nullptr));
        std::string fromRows;
        // A row holds a source, a line number in that source and the index of its chunk. Rows of
        // conflict chunks are passed over, because the text shows both sides there and is compared
        // only outside the markers.
        for (const MergedRow& row : merge.rows()) {
            const MergeText& text = row.source == RowSource::Left ? l : row.source == RowSource::Right ? r : b;
            const bool conflict = merge.chunks()[static_cast<size_t>(row.chunk)].kind == ChunkKind::Conflict;
            if (!conflict) {
                // content() leaves out the line end, and "|" closes each line instead. The merge
                // of a, B and c becomes "a|B|c|", whichever line ends the inputs use.
                fromRows += std::string(text.content(row.line)) + "|";
            }
        }
        const std::string text = formatMerge(merge, b, l, r, {"L", "B", "R"}, ConflictStyle::Merge, nullptr);
        // The rows outside conflicts, in order, are the result's lines outside markers.
        std::string expected;
        bool inConflict = false;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a line end runs to the end of the text. The step to end + 1 then
            // goes past the size, which ends the loop.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            // The text is cut at LF only, so a CR LF result leaves a CR here. It has to go because
            // the rows were built from content(), which has none.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("<<<<<<<", 0) == 0) {
                inConflict = true;
            } else if (line.rfind(">>>>>>>", 0) == 0) {
                inConflict = false;
            } else if (!inConflict) {
                // The "=======" line needs no branch of its own: in these cases it stands only
                // between the opening and closing markers, where inConflict is already set.
                expected += line + "|";
            }
            at = end + 1;
        }
        EXPECT_EQ(expected, fromRows) << c.description;
    }
}

// The chunks must tile all three inputs: each starts where the one before ended, without a gap or
// an overlap, and the ends are exclusive. For the case where the left deleted b, the counts finish
// at 3 for the base, 2 for the left and 3 for the right.
TEST(ThreeWayMerge, ChunksCoverEveryInputLineInOrder) {
    for (const MergeCase& c : kCases) {
        MergeText b, l, r;
        ASSERT_EQ(MergeText::kLoaded, b.setText(c.base, CompareOptions(0, 8)));
        ASSERT_EQ(MergeText::kLoaded, l.setText(c.left, CompareOptions(0, 8)));
        ASSERT_EQ(MergeText::kLoaded, r.setText(c.right, CompareOptions(0, 8)));
        // Refining splits and joins chunks, which is where a line could get lost or be counted
        // twice, so the tiling is checked without it and with it.
        for (bool refine : {false, true}) {
            ThreeWayMerge merge;
            ASSERT_EQ(ThreeWayMerge::kMerged, merge.run(b, l, r, refine, nullptr));
            int32_t nb = 0, nl = 0, nr = 0;
            for (const MergeChunk& chunk : merge.chunks()) {
                EXPECT_EQ(nb, chunk.baseStart) << c.description;
                EXPECT_EQ(nl, chunk.leftStart) << c.description;
                EXPECT_EQ(nr, chunk.rightStart) << c.description;
                nb = chunk.baseEnd;
                nl = chunk.leftEnd;
                nr = chunk.rightEnd;
            }
            // Without this a list of chunks that stops too early would pass. It also covers an
            // empty input, whose count has to stay at 0 through all chunks.
            EXPECT_EQ(b.lineCount(), nb) << c.description;
            EXPECT_EQ(l.lineCount(), nl) << c.description;
            EXPECT_EQ(r.lineCount(), nr) << c.description;
        }
    }
}

TEST(ThreeWayMerge, LinesThatLookLikeMarkersAreTextCountedApart) {
    // The unchanged "=======" line separates the edit of a from the edit of b, so both merge
    // cleanly. It is ordinary text, yet it is counted so that a caller can tell it from a marker
    // the merge wrote.
    const Merged clean = merge3("a\n=======\nb\n", "a\n=======\nB\n", "A\n=======\nb\n");
    EXPECT_EQ("A\n=======\nB\n", clean.text);
    EXPECT_EQ(0, clean.conflicts);
    EXPECT_EQ(1, clean.markerLines);

    const Merged conflict = merge3("x\n", "<<<<<<< mine\nx1\n>>>>>>> theirs\n", "x2\n");
    EXPECT_EQ(1, conflict.conflicts);
    // The result also contains the three markers of the conflict itself. Only the two lines from
    // the left input are counted.
    EXPECT_EQ(2, conflict.markerLines);
    // A marker is exactly seven of its characters, followed by nothing or by a space: eight are
    // too many and six too few.
    EXPECT_FALSE(looksLikeMarker("<<<<<<<<"));
    EXPECT_FALSE(looksLikeMarker("======"));
    EXPECT_TRUE(looksLikeMarker("|||||||"));
    EXPECT_TRUE(looksLikeMarker(">>>>>>> x"));
}

TEST(ThreeWayMerge, IgnoringBlanksKeepsTheLeftTextOfBlankOnlyChanges) {
    // The right side only re-indented line b and changed line d for real.
    const char* base = "a\nb\nc\nd\ne\nf\n";
    const char* left = "a\nb \nc\nd\ne\nF\n";
    const char* right = "a\n    b\nc\nD\ne\nf\n";
    // With blanks ignored neither side changed b, so no conflict arises, but the line written is
    // the left's "b " and not the base's "b". D comes from the right and F from the left as usual.
    const Merged relaxed = merge3(base, left, right, ConflictStyle::Merge, kOptIgnoreBlanks);
    EXPECT_EQ("a\nb \nc\nD\ne\nF\n", relaxed.text);
    EXPECT_EQ(0, relaxed.conflicts);
    // Compared exactly, the two re-indentations of b conflict.
    const Merged exact = merge3(base, left, right);
    EXPECT_EQ(1, exact.conflicts);
    EXPECT_EQ("a\n<<<<<<< L\nb \n=======\n    b\n>>>>>>> R\nc\nD\ne\nF\n", exact.text);
}

TEST(ThreeWayMerge, IgnoringCaseMakesCaseOnlyEditsNoConflict) {
    const Merged exact = merge3("a\nb\nc\n", "a\nB\nc\n", "a\nb!\nc\n");
    EXPECT_EQ(1, exact.conflicts);
    // The right's C counts as no change either, so it does not reach the result: lines that
    // compare equal are written as the left has them, here B and c.
    const Merged relaxed = merge3("a\nb\nc\n", "a\nB\nc\n", "a\nb\nC\n", ConflictStyle::Merge,
                                  kOptIgnoreCase);
    EXPECT_EQ("a\nB\nc\n", relaxed.text);
    EXPECT_EQ(0, relaxed.conflicts);
}

TEST(MergeText, SplitsAtLineFeedsAndKnowsTheLineEnds) {
    MergeText text;
    ASSERT_EQ(MergeText::kLoaded, text.setText("one\r\ntwo\nthree", CompareOptions(0, 8)));
    ASSERT_EQ(3, text.lineCount());
    EXPECT_EQ("one", text.content(0));
    EXPECT_EQ("one\r\n", text.whole(0));
    EXPECT_EQ("two", text.content(1));
    EXPECT_EQ("three", text.whole(2));
    EXPECT_TRUE(text.hasLineEnd(1));
    EXPECT_FALSE(text.hasLineEnd(2));
    // The text has one CR LF line, one LF line and a last line with neither, and a single line end
    // is reported for the whole of it.
    EXPECT_STREQ("\r\n", text.lineEnd());

    MergeText withEnd;
    ASSERT_EQ(MergeText::kLoaded, withEnd.setText("three\n", CompareOptions(0, 8)));
    // Having a line end or not is part of a line's identity, but its kind is not: "three" differs
    // from "three\n", while "two\n" equals "two\r\n" below. The first rule makes a removed final
    // line end a change, the second lets files with different line ends merge.
    EXPECT_FALSE(sameLine(text, 2, withEnd, 0));
    MergeText crlf;
    ASSERT_EQ(MergeText::kLoaded, crlf.setText("two\r\n", CompareOptions(0, 8)));
    EXPECT_TRUE(sameLine(text, 1, crlf, 0));

    MergeText empty;
    ASSERT_EQ(MergeText::kLoaded, empty.setText("", CompareOptions(0, 8)));
    EXPECT_EQ(0, empty.lineCount());
    EXPECT_STREQ("", empty.lineEnd());
}

TEST(MergeText, RefusesBinaryText) {
    MergeText text;
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "text\n", which is not binary.
    EXPECT_EQ(MergeText::kBinary, text.setText(std::string("text\n\0more\n", 11), CompareOptions(0, 8)));
    EXPECT_EQ(0, text.lineCount());
}

// A platform that reports every existing file as 2 GiB long.
class HugeFiles : public testsupport::FaultPlatform {
public:
    bool fileStatus(const char* path, platform::FileStatus& status) override {
        if (!FaultPlatform::fileStatus(path, status)) return false;
        // This is 2^31, one more than the largest int32_t, the type the tests use for line
        // numbers. Only the reported size changes, so no such file has to be written.
        status.size = 0x80000000ull;
        return true;
    }
};

TEST(MergeText, RefusesAFileOf2GiB) {
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("BIG"), "a\nb\n"));
    MergeText text;
    // The normal load shows that the file itself is acceptable, and it leaves two lines in the
    // text. The count of 0 at the end therefore proves that a refused load also drops what was
    // there before.
    ASSERT_EQ(MergeText::kLoaded, text.load(dir.file("BIG").c_str(), CompareOptions(0, 8)));
    EXPECT_EQ(2, text.lineCount());
    HugeFiles huge;
    // Declared after huge, so it is destroyed first and the platform object outlives its use. The
    // temporary folder, declared before both, is removed last.
    testsupport::ScopedPlatform scoped(huge);
    EXPECT_EQ(MergeText::kTooLarge, text.load(dir.file("BIG").c_str(), CompareOptions(0, 8)));
    EXPECT_EQ(0, text.lineCount());
}

TEST(MergeText, RefusesAMissingFile) {
    MergeText text;
    EXPECT_EQ(MergeText::kUnreadable, text.load("no-such-dir\\no-such-file.txt", CompareOptions(0, 8)));
}

}  // namespace
