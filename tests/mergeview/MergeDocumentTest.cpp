// The merge view's document: columns, conflicts settled every way, edits of
// the merged rows, undo and redo of all of them, and saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"
#include "mergeview/MergeDocument.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

// These names have no labels set, so the names themselves appear in the markers, as in "<<<<<<<
// L". They match the labels the tests pass to engineText, which makes the two texts comparable.
MergeRequest names() {
    MergeRequest r;
    r.base = "B";
    r.left = "L";
    r.right = "R";
    return r;
}

// The merge's own text (talve-cli's output) for the same inputs and names.
std::string engineText(const std::string& base, const std::string& left, const std::string& right,
                       const MergeLabels& labels) {
    MergeText b, l, r;
    EXPECT_EQ(MergeText::kLoaded, b.setText(base, CompareOptions(0, 8)));
    EXPECT_EQ(MergeText::kLoaded, l.setText(left, CompareOptions(0, 8)));
    EXPECT_EQ(MergeText::kLoaded, r.setText(right, CompareOptions(0, 8)));
    // Refined and in the Merge style, the form the document's unedited text is expected to have.
    // The merge is run separately here, so the document is not compared with itself.
    ThreeWayMerge merge;
    EXPECT_EQ(ThreeWayMerge::kMerged, merge.run(b, l, r, true, nullptr));
    return formatMerge(merge, b, l, r, labels, ConflictStyle::Merge, nullptr);
}

// Every column's text, row by row ("-" for a row without a line).
std::vector<std::string> column(const MergeDocument& doc, MergePane pane) {
    std::vector<std::string> out;
    std::string text;
    // cellText tells by its return value whether the row has a line in that column. An empty line
    // would return true with empty text, so it stays different from a row without a line.
    for (int32_t row = 0; row < doc.rowCount(); ++row) out.push_back(doc.cellText(pane, row, text) ? text : "-");
    return out;
}

// The line b is changed differently on the two sides and gives the one conflict, while f is
// changed on the left only and merges cleanly to F. The right version has two lines for b, which
// makes the columns differ in height.
const char kBase[] = "a\nb\nc\nd\ne\nf\ng\n";
const char kLeft[] = "a\nB1\nc\nd\ne\nF\ng\n";    // b changed, f changed
const char kRight[] = "a\nB2\nB3\nc\nd\ne\nf\ng\n";  // b changed differently

class MergeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MergeDocument::kOpened, doc.openTexts(names(), kBase, kLeft, kRight)); }
    // Starts the search before the first block and returns a block index. A settled conflict is
    // still found, so the tests can use this before and after resolving.
    int32_t firstConflict() const { return doc.nextConflict(-1); }
    MergeDocument doc;
};

TEST_F(MergeDocumentTest, UneditedTextIsTheMergesOwn) {
    EXPECT_EQ(doc.mergedText(), engineText(kBase, kLeft, kRight, {"L", "B", "R"}));
    EXPECT_EQ(doc.mergedText(), "a\n<<<<<<< L\nB1\n=======\nB2\nB3\n>>>>>>> R\nc\nd\ne\nF\ng\n");
    // Open conflicts go down as they are settled, while conflictCount is the number the merge
    // found.
    EXPECT_EQ(doc.openConflicts(), 1);
    EXPECT_EQ(doc.conflictCount(), 1);
    EXPECT_FALSE(doc.modified());
}

TEST_F(MergeDocumentTest, ColumnsAreAlignedStretchByStretch) {
    // The conflict's stretch is as tall as its tallest column (the markers).
    using Rows = std::vector<std::string>;
    // The conflict takes six rows here: three markers, B1, B2 and B3. The left column fills one of
    // them and the right two, and the rest are padded so that c stands in row 7 in all four
    // columns.
    EXPECT_EQ(column(doc, MergePane::Merged),
              (Rows{"a", "<<<<<<< L", "B1", "=======", "B2", "B3", ">>>>>>> R", "c", "d", "e", "F", "g"}));
    EXPECT_EQ(column(doc, MergePane::Left), (Rows{"a", "B1", "-", "-", "-", "-", "-", "c", "d", "e", "F", "g"}));
    EXPECT_EQ(column(doc, MergePane::Right), (Rows{"a", "B2", "B3", "-", "-", "-", "-", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(column(doc, MergePane::Base), (Rows{"a", "b", "-", "-", "-", "-", "-", "c", "d", "e", "f", "g"}));
    // Rows count from 0 but lines from 1, and 0 means that the column has no line in that row. Row
    // 2 is B3, the right's third line, while the left has nothing there. The markers have line
    // numbers in the merged column.
    EXPECT_EQ(doc.cellLine(MergePane::Right, 2), 3);
    EXPECT_EQ(doc.cellLine(MergePane::Left, 2), 0);
    EXPECT_EQ(doc.cellLine(MergePane::Merged, 6), 7);
    EXPECT_EQ(doc.cellLine(MergePane::Left, 7), 3);
}

struct ResolveCase {
    Resolution how;
    const char* text;
};

TEST_F(MergeDocumentTest, EveryResolutionThenUndoAndRedo) {
    // F is in all four results, even with the right side taken, because a resolution replaces only
    // the lines of its own conflict.
    const ResolveCase cases[] = {
        {Resolution::TakeLeft, "a\nB1\nc\nd\ne\nF\ng\n"},
        {Resolution::TakeRight, "a\nB2\nB3\nc\nd\ne\nF\ng\n"},
        {Resolution::LeftThenRight, "a\nB1\nB2\nB3\nc\nd\ne\nF\ng\n"},
        {Resolution::RightThenLeft, "a\nB2\nB3\nB1\nc\nd\ne\nF\ng\n"},
    };
    const std::string original = doc.mergedText();
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(doc.resolve(firstConflict(), c.how));
        EXPECT_EQ(doc.mergedText(), c.text);
        EXPECT_EQ(doc.openConflicts(), 0);
        EXPECT_TRUE(doc.modified());
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.mergedText(), original);
        EXPECT_EQ(doc.openConflicts(), 1);
        EXPECT_FALSE(doc.modified());
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.mergedText(), c.text);
        EXPECT_EQ(doc.openConflicts(), 0);
        // Each round ends on the original text, so the next resolution starts from an open
        // conflict and the undo list is empty again.
        ASSERT_TRUE(doc.undo());
    }
    // After the four rounds nothing is left to undo, although the last resolution can still be
    // redone.
    EXPECT_FALSE(doc.undo());
    EXPECT_FALSE(doc.resolve(0, Resolution::TakeLeft)) << "block 0 is not a conflict";
}

TEST_F(MergeDocumentTest, ManyStepsUndoneAndRedoneInOrder) {
    std::vector<std::string> texts{doc.mergedText()};
    ASSERT_TRUE(doc.resolve(firstConflict(), Resolution::TakeRight));
    texts.push_back(doc.mergedText());
    // The conflict is already settled with the right side, yet B1 comes back: a resolution is
    // built from the input lines and not from what the merged column holds at the time.
    ASSERT_TRUE(doc.resolve(firstConflict(), Resolution::LeftThenRight));  // taken again
    texts.push_back(doc.mergedText());
    // Both row numbers are inclusive, so 0 to 0 is one row, here replaced by two lines. An empty
    // list of lines removes the rows, as the next step does with g.
    ASSERT_TRUE(doc.replaceRows(0, 0, {"A1", "A2"}));  // paste over the first row
    texts.push_back(doc.mergedText());
    ASSERT_TRUE(doc.replaceRows(doc.rowCount() - 1, doc.rowCount() - 1, {}));  // clear the last
    texts.push_back(doc.mergedText());
    EXPECT_EQ(texts.back(), "A1\nA2\nB1\nB2\nB3\nc\nd\ne\nF\n");
    // The list has five texts for four steps. Going back, i runs from 4 to 1 and each undo must
    // give the text before step i; stopping at 0 also keeps the unsigned index from wrapping.
    for (size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.mergedText(), texts[i - 1]) << i;
    }
    EXPECT_EQ(doc.undoSteps(), 0);
    for (size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.mergedText(), texts[i]) << i;
    }
    // A new change after an undo drops what could be redone.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.replaceRows(0, 0, {"Z"}));
    EXPECT_EQ(doc.redoSteps(), 0);
    EXPECT_FALSE(doc.redo());
}

TEST_F(MergeDocumentTest, EditingAConflictsLinesSettlesIt) {
    const MergeDocument::Block& b = doc.blocks()[static_cast<size_t>(firstConflict())];
    // Clear the marker rows and the right lines: what is left is B1.
    ASSERT_TRUE(doc.replaceRows(b.rowStart + 2, b.rowStart + 5, {}));
    ASSERT_TRUE(doc.replaceRows(b.rowStart, b.rowStart, {}));
    EXPECT_EQ(doc.mergedText(), "a\nB1\nc\nd\ne\nF\ng\n");
    // No resolution was chosen: changing rows inside the conflict is enough to settle it.
    EXPECT_EQ(doc.openConflicts(), 0);
    // The two edits are two steps, and the conflict is open again only when both are undone.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.openConflicts(), 1);
    // Rows of other stretches do not settle the conflict.
    ASSERT_TRUE(doc.replaceRows(doc.rowCount() - 1, doc.rowCount() - 1, {"G"}));
    EXPECT_EQ(doc.openConflicts(), 1);
}

TEST_F(MergeDocumentTest, PastingOnRowsWithoutMergedLinesInsertsThere) {
    // Take left: the conflict's stretch keeps its rows (the right column has
    // two lines) but the merged column has one; its second row is empty.
    ASSERT_TRUE(doc.resolve(firstConflict(), Resolution::TakeLeft));
    const MergeDocument::Block& b = doc.blocks()[static_cast<size_t>(firstConflict())];
    ASSERT_EQ(b.rowCount, 2);
    std::string text;
    EXPECT_FALSE(doc.cellText(MergePane::Merged, b.rowStart + 1, text));
    // The row has no merged line to replace, so X is inserted after B1, at the end of this
    // conflict's merged lines.
    ASSERT_TRUE(doc.replaceRows(b.rowStart + 1, b.rowStart + 1, {"X"}));
    EXPECT_EQ(doc.mergedText(), "a\nB1\nX\nc\nd\ne\nF\ng\n");
    // Clearing a conflict down to nothing keeps a row for it.
    ASSERT_TRUE(doc.resolve(firstConflict(), Resolution::TakeLeft));
    ASSERT_TRUE(doc.replaceRows(b.rowStart, b.rowStart + 1, {}));
    EXPECT_EQ(doc.mergedText(), "a\nc\nd\ne\nF\ng\n");
    // The block must keep a row even with no merged lines, so that there is still a place to
    // select the conflict and paste.
    EXPECT_GE(doc.blocks()[static_cast<size_t>(firstConflict())].rowCount, 1);
    // The last row is rowCount() - 1, so this range reaches one row too far. It is refused as a
    // whole, not shortened, and adds no step.
    EXPECT_FALSE(doc.replaceRows(0, doc.rowCount(), {}));
    // Clearing rows without merged lines is no step and settles nothing.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.openConflicts(), 1);
    ASSERT_TRUE(doc.resolve(firstConflict(), Resolution::TakeLeft));
    const int steps = doc.undoSteps();
    // The second row is there only for the right column. Clearing it changes nothing, which is
    // reported as false, so the undo list is not filled with empty steps.
    EXPECT_FALSE(doc.replaceRows(b.rowStart + 1, b.rowStart + 1, {}));
    EXPECT_EQ(doc.undoSteps(), steps);
}

TEST_F(MergeDocumentTest, CopyGivesAColumnsLines) {
    // The copied lines end in CR LF although the inputs use LF, and rows without a line are
    // skipped: rows 0 to 3 give three lines from the right but just two from the left.
    EXPECT_EQ(doc.copyRows(MergePane::Right, 0, 3), "a\r\nB2\r\nB3\r\n");
    EXPECT_EQ(doc.copyRows(MergePane::Left, 0, 3), "a\r\nB1\r\n");
    EXPECT_EQ(doc.copyRows(MergePane::Merged, 1, 2), "<<<<<<< L\r\nB1\r\n");
}

TEST(MergeDocumentText, LineEndsFollowTheMerge) {
    struct Case {
        const char* description;
        const char* base;
        const char* left;
        const char* right;
        Resolution how;
        const char* resolved;
    };
    // A line that was last in its input may end up in the middle. With "X" from the left followed
    // by "Y\n", X gets a line end so that the two do not run together. In the third case Y gets
    // one and X, now last, stays without, as in its input.
    const Case cases[] = {
        {"CR LF on the left: right lines take it", "a\r\nb\r\nc\r\n", "a\r\nX\r\nc\r\n", "a\nY\nc\n",
         Resolution::LeftThenRight, "a\r\nX\r\nY\r\nc\r\n"},
        {"no final line end on the left, then the right's lines", "a\nb", "a\nX", "a\nY\n",
         Resolution::LeftThenRight, "a\nX\nY\n"},
        {"no final line end, right then left", "a\nb", "a\nX", "a\nY",
         Resolution::RightThenLeft, "a\nY\nX"},
        {"empty base", "", "x\n", "y\n", Resolution::TakeRight, "y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MergeDocument doc;
        ASSERT_EQ(MergeDocument::kOpened, doc.openTexts(names(), c.base, c.left, c.right));
        // The same comparison before any resolution, so a difference found after it comes from
        // resolving and not from opening.
        EXPECT_EQ(doc.mergedText(), engineText(c.base, c.left, c.right, {"L", "B", "R"}));
        ASSERT_TRUE(doc.resolve(doc.nextConflict(-1), c.how));
        EXPECT_EQ(doc.mergedText(), c.resolved);
    }
}

TEST(MergeDocumentText, PastedLinesTakeTheResultsLineEnd) {
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.openTexts(names(), "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"));
    // Pasted lines are given without line ends. Each gets the CR LF of the result, including q,
    // which becomes the last line.
    ASSERT_TRUE(doc.replaceRows(1, 1, {"p", "q"}));
    EXPECT_EQ(doc.mergedText(), "a\r\np\r\nq\r\n");
}

TEST(MergeDocumentText, ConflictsAreSteppedThrough) {
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened,
              doc.openTexts(names(), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
                            "1\nL2\n3\n4\n5\n6\n7\n8\n9\n10\nL11\n12\n",
                            "1\nR2\n3\n4\n5\n6\n7\n8\n9\n10\nR11\n12\n"));
    ASSERT_EQ(doc.conflictCount(), 2);
    const int32_t first = doc.nextConflict(-1);
    const int32_t second = doc.nextConflict(first);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    // Stepping does not wrap round. From the last conflict the answer is -1, and -1 as a start
    // means before the first going forward and after the last going backward.
    EXPECT_EQ(doc.nextConflict(second), -1);
    EXPECT_EQ(doc.previousConflict(-1), second);
    EXPECT_EQ(doc.previousConflict(second), first);
    EXPECT_EQ(doc.previousConflict(first), -1);
    ASSERT_TRUE(doc.resolve(second, Resolution::TakeRight));
    EXPECT_EQ(doc.openConflicts(), 1);
    EXPECT_EQ(doc.nextConflict(first), second) << "a settled conflict can be taken again";
}

// The unedited text of every real merge is the merge's own output.
TEST(MergeDocumentText, RealMergesAsTheMergeWritesThem) {
    const std::string fixtures = std::string(TALVE_SHARED_FIXTURES) + "/merge3/";
    int seen = 0;
    for (int i = 0; i < 1000; ++i) {
        // Room for three digits, the slash and the closing zero, as i stays below 1000.
        char name[8];
        std::snprintf(name, sizeof name, "%03d/", i);
        std::string base, left, right;
        // Numbers may be missing from the fixtures, so a folder without all three files is passed
        // over and the search goes on.
        if (!TempDir::readFile(fixtures + name + "base", base) || !TempDir::readFile(fixtures + name + "left", left) ||
            !TempDir::readFile(fixtures + name + "right", right))
            continue;
        ++seen;
        MergeDocument doc;
        ASSERT_EQ(MergeDocument::kOpened, doc.openTexts(names(), base, left, right)) << name;
        ASSERT_EQ(doc.mergedText(), engineText(base, left, right, {"L", "B", "R"})) << name;
        // Taking the left side everywhere gives a clean text.
        for (int32_t c = doc.nextConflict(-1); c >= 0; c = doc.nextConflict(c)) ASSERT_TRUE(doc.resolve(c, Resolution::TakeLeft));
        // The loop moves on from c each time. Starting again at -1 would find the same settled
        // conflict for ever.
        EXPECT_EQ(doc.openConflicts(), 0) << name;
        // The label L is part of the search, so lines of the fixtures that merely look like
        // markers with other names do not count.
        EXPECT_EQ(doc.mergedText().find("\n<<<<<<< L"), std::string::npos) << name;
    }
    // Without fixtures the loop checks nothing, so the test is shown as skipped rather than
    // passed.
    if (seen == 0) GTEST_SKIP() << "no fixtures at " << fixtures;
}

// The three inputs are written for each test, but the output is not: a test that needs an old
// output writes it itself, and the others start without one.
class MergeSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(TempDir::writeFile(dir.file("base.txt"), kBase));
        ASSERT_TRUE(TempDir::writeFile(dir.file("left.txt"), kLeft));
        ASSERT_TRUE(TempDir::writeFile(dir.file("right.txt"), kRight));
        request.base = dir.file("base.txt");
        request.left = dir.file("left.txt");
        request.right = dir.file("right.txt");
        request.output = dir.file("out.txt");
        // With labels set, the markers show these instead of the full paths of the temporary
        // files.
        request.leftLabel = "ours";
        request.rightLabel = "theirs";
    }
    TempDir dir;
    MergeRequest request;
};

TEST_F(MergeSaveTest, SavingKeepsTheOldOutputAsItsBackup) {
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), "old text\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.BAK"), "older backup\n"));
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.open(request, CompareOptions()));
    EXPECT_EQ(doc.mergedText(), "a\n<<<<<<< ours\nB1\n=======\nB2\nB3\n>>>>>>> theirs\nc\nd\ne\nF\ng\n");
    ASSERT_TRUE(doc.resolve(doc.nextConflict(-1), Resolution::TakeRight));
    EXPECT_FALSE(doc.outputChangedOnDisk());
    ASSERT_EQ(MergeDocument::kSaveDone, doc.save()) << doc.errorText();
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), "a\nB2\nB3\nc\nd\ne\nF\ng\n");
    // The backup is one level deep: the text that was in the output replaces the older backup.
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), "old text\n");
    // The temporary file used for saving must be gone afterwards.
    EXPECT_FALSE(TempDir::exists(dir.file("out.txt.~talve-000")));
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(doc.savedClean());
    EXPECT_FALSE(doc.outputChangedOnDisk()) << "our own write is not a change";
    // Undo after saving is a change again; saving with the conflict open is
    // not clean.
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.modified());
    // Saving works with a conflict open and writes its markers. Only savedClean tells the two
    // kinds of save apart, and the backup is now the text of the first save.
    ASSERT_EQ(MergeDocument::kSaveDone, doc.save());
    EXPECT_FALSE(doc.savedClean());
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), "a\nB2\nB3\nc\nd\ne\nF\ng\n");
}

TEST_F(MergeSaveTest, NamesOfTheBackupAndTheTemporaryFile) {
    // The output is itself a ".BAK" file: its backup is ".$RK"; another
    // program's numbered file is never touched, the temporary has a form of
    // its own.
    request.output = dir.file("merged.BAK");
    ASSERT_TRUE(TempDir::writeFile(request.output, "old\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("merged.000"), "someone else's\n"));
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.open(request, CompareOptions()));
    // Nothing was changed in the document, but saving still writes the merged text, with its
    // markers, and makes the backup.
    ASSERT_EQ(MergeDocument::kSaveDone, doc.save()) << doc.errorText();
    EXPECT_EQ(TempDir::readAll(dir.file("merged.$RK")), "old\n");
    EXPECT_EQ(TempDir::readAll(dir.file("merged.000")), "someone else's\n");
    EXPECT_FALSE(TempDir::exists(dir.file("merged.BAK.~talve-000")));
    EXPECT_EQ(TempDir::readAll(request.output), doc.mergedText());
}

TEST_F(MergeSaveTest, AnInputIsNeverTakenAsTheBackup) {
    // The left version lies where the output's backup would go.
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.BAK"), kLeft));
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), "old text\n"));
    // The usual backup name is now one of the inputs. Using it would overwrite the left version,
    // so the backup goes to the second name and backupName() reports that one.
    request.left = dir.file("out.BAK");
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.open(request, CompareOptions()));
    ASSERT_EQ(MergeDocument::kSaveDone, doc.save()) << doc.errorText();
    EXPECT_EQ(TempDir::readAll(dir.file("out.BAK")), kLeft);
    EXPECT_EQ(TempDir::readAll(dir.file("out.$RK")), "old text\n");
    EXPECT_EQ(doc.backupName(), dir.file("out.$RK"));
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), doc.mergedText());
}

TEST_F(MergeSaveTest, ANewOutputHasNoBackupAndAMissingFolderFails) {
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.open(request, CompareOptions()));
    ASSERT_EQ(MergeDocument::kSaveDone, doc.save());
    EXPECT_EQ(TempDir::readAll(dir.file("out.txt")), doc.mergedText());
    EXPECT_FALSE(TempDir::exists(dir.file("out.BAK")));

    request.output = dir.file("missing/out.txt");
    MergeDocument other;
    // Opening does not fail over an output folder that is missing. The error comes with the save,
    // and its text names the output file.
    ASSERT_EQ(MergeDocument::kOpened, other.open(request, CompareOptions()));
    EXPECT_EQ(MergeDocument::kSaveFailed, other.save());
    EXPECT_NE(other.errorText().find("out.txt"), std::string::npos) << other.errorText();
    EXPECT_FALSE(other.savedOnce());
}

TEST_F(MergeSaveTest, ChangesOnDiskAreSeen) {
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), "old text\n"));
    MergeDocument doc;
    ASSERT_EQ(MergeDocument::kOpened, doc.open(request, CompareOptions()));
    EXPECT_FALSE(doc.outputChangedOnDisk());
    // The new text differs in length as well as in content, so the files can be told apart even if
    // both writes fall within one tick of the clock.
    ASSERT_TRUE(TempDir::writeFile(dir.file("out.txt"), "another program's longer text\n"));
    EXPECT_TRUE(doc.outputChangedOnDisk());
}

TEST_F(MergeSaveTest, InputsThatCannotBeMergedAreNamed) {
    // The length is given because the literal has a zero byte inside, which makes the file binary.
    ASSERT_TRUE(TempDir::writeFile(dir.file("bin.dat"), std::string("a\0b\n", 4)));
    // Each entry names the field of the request to replace and the file to put there: one that
    // does not exist, and one that exists but is binary.
    const std::pair<std::string MergeRequest::*, const char*> bad[] = {
        {&MergeRequest::base, "nothing-here.txt"}, {&MergeRequest::right, "bin.dat"}};
    for (const auto& b : bad) {
        // A fresh copy each time, so the second case has one bad input and the error can only be
        // about that.
        MergeRequest r = request;
        r.*b.first = dir.file(b.second);
        MergeDocument doc;
        EXPECT_EQ(MergeDocument::kOpenFailed, doc.open(r, CompareOptions()));
        EXPECT_NE(doc.errorText().find(b.second), std::string::npos) << doc.errorText();
    }
}

}  // namespace
