// Saving one side of a text comparison: the numbered merged name, the
// backup name, the bytes written (copied stretches byte for byte, inserted
// lines with CR LF), and which rows count as changed for a side.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/MergedFile.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

namespace {

// One side's rows: each entry is a source line index (>= 0) shown unchanged,
// "+text" an inserted line, "-" a cleared line, or "|" a row showing only
// the other side's line.
struct Row {
    std::string what;
};

// A test calls source() first, because leftRows() stores inserted texts in the loaded content, and
// then save(), which reads the rows through their block chain. Only the left side is backed by a
// text; right-hand indexes are mere numbers here.
class SaveFixture : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works in a directory
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }

    // Loads name with bytes as the source.
    void source(const std::string& name, const std::string& bytes) {
        sourceName = name;
        content = doctest::loadText(dir, name, bytes);
        ASSERT_NE(content, nullptr);
    }
    // Builds the left side's rows from the descriptions.
    void leftRows(const std::vector<std::string>& rows) {
        // The special forms are tested first; what is left must be a number, since std::stoi
        // throws on other text. A numbered row keeps flags 0 and so counts as unchanged.
        for (const std::string& r : rows) {
            int32_t line = kNoLine;
            uint8_t flags = 0;
            if (r == "-") {
                flags = kPairDiffers | kPairLeftEdited;
            } else if (r == "|") {
                flags = kPairDiffers;
            } else if (r[0] == '+') {
                // The text starts behind the plus sign, so a lone "+" inserts an empty line.
                line = content->addInsertedLine(r.c_str() + 1);
                // Inserted lines have ids from kFirstInsertedLine downwards, which keeps them
                // apart from the source's own indexes, counted from 0.
                ASSERT_LE(line, kFirstInsertedLine);
                flags = kPairDiffers | kPairLeftEdited;
            } else {
                line = std::stoi(r);
            }
            ASSERT_EQ(pairs.appendPair(line, r == "|" ? 0 : kNoLine), 0);
            pairs.getPair(pairs.pairCount - 1)->flags = flags;
        }
    }
    // writeMerged then replaceSource; the merged file's name in mergedName.
    ::testing::AssertionResult save() {
        // The second argument names the edit flag that counts for this side; a row that only has
        // the other side's flag is not an edit here.
        std::unique_ptr<LineList> merged = content->writeMerged(pairs.firstBlock.get(), kPairLeftEdited);
        if (!merged) return ::testing::AssertionFailure() << "writeMerged failed";
        // Copied before replaceSource, so a test can check the name even if that step fails or the
        // file is gone afterwards.
        mergedName = merged->sourcePath();
        if (content->replaceSource(*merged) != 0) return ::testing::AssertionFailure() << "replaceSource failed";
        return ::testing::AssertionSuccess();
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    std::string read(const std::string& name) const { return TempDir::readAll(file(name)); }
    bool exists(const std::string& name) const { return TempDir::exists(file(name)); }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // content whose file lies in it.
    TempDir dir;
    std::unique_ptr<TextContent> content;
    PairList pairs;
    std::string sourceName;
    std::string mergedName;
};

}  // namespace

TEST_F(SaveFixture, NotesTxtGoesThroughNotes000ToNotesBak) {
    source("NOTES.TXT", "one\r\ntwo\r\nthree\r\n");
    leftRows({"0", "+TWO", "2"});
    ASSERT_TRUE(save());
    EXPECT_EQ(mergedName, file("NOTES.TXT.~talve-000"));
    EXPECT_EQ(read("NOTES.TXT"), "one\r\nTWO\r\nthree\r\n");
    EXPECT_EQ(read("NOTES.BAK"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(exists("NOTES.TXT.~talve-000"));
}

// Temporaries have a form of their own: another program's numbered file is
// never touched, a taken temporary name that is not a plain file is passed
// over, and a plain temporary a killed save left is removed by the next save.
TEST_F(SaveFixture, TemporariesAreRecognisedAndLeftoversRemoved) {
    ASSERT_TRUE(TempDir::writeFile(file("NOTES.000"), "someone else's"));
    // A directory holds number 000 and can't be treated as a leftover, so the save has to go on to
    // the next number.
    ASSERT_TRUE(dir.makeDir("NOTES.TXT.~talve-000"));
    ASSERT_TRUE(TempDir::writeFile(file("NOTES.TXT.~talve-001"), "half a save"));
    ASSERT_TRUE(TempDir::writeFile(file("NOTES.TXT.~talve-007"), "another half"));
    ASSERT_TRUE(TempDir::writeFile(file("OTHER.TXT.~talve-001"), "another file's"));
    source("NOTES.TXT", "a\r\n");
    leftRows({"+b"});
    ASSERT_TRUE(save());
    // The half-written file under 001 does not block its number: the save takes 001 itself. Number
    // 007 isn't needed, yet it must be gone too, while OTHER.TXT's temporary stays because it
    // belongs to another source.
    EXPECT_EQ(mergedName, file("NOTES.TXT.~talve-001"));
    EXPECT_EQ(read("NOTES.000"), "someone else's");
    EXPECT_EQ(read("OTHER.TXT.~talve-001"), "another file's");
    EXPECT_FALSE(exists("NOTES.TXT.~talve-001"));
    EXPECT_FALSE(exists("NOTES.TXT.~talve-007"));
    EXPECT_EQ(read("NOTES.TXT"), "b\r\n");
    EXPECT_EQ(read("NOTES.BAK"), "a\r\n");
}

// The backup holds the text this save replaced, not the one from an earlier save.
TEST_F(SaveFixture, AnOldBackupIsReplaced) {
    ASSERT_TRUE(TempDir::writeFile(file("NOTES.BAK"), "older"));
    source("NOTES.TXT", "a\r\n");
    leftRows({"+b"});
    ASSERT_TRUE(save());
    EXPECT_EQ(read("NOTES.BAK"), "a\r\n");
}

TEST_F(SaveFixture, BackupNames) {
    struct Case {
        const char* description;
        const char* source;
        const char* merged;
        const char* backup;
    };
    // The temporary's ending is added to the full source name, while the backup replaces the
    // extension or adds one. A source that already ends in BAK, in either case, needs another
    // name, as its backup would otherwise be the source itself.
    const Case cases[] = {
        {"a backup file keeps its old text as .$RK", "OLD.BAK", "OLD.BAK.~talve-000", "OLD.$RK"},
        {"also when its extension is in lower case", "old.bak", "old.bak.~talve-000", "old.$RK"},
        {"no extension", "README", "README.~talve-000", "README.BAK"},
        {"a numbered source", "DATA.000", "DATA.000.~talve-000", "DATA.BAK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case has a directory of its own, so OLD.BAK and old.bak do not meet on a file
        // system that ignores case.
        TempDir own;
        ASSERT_TRUE(own.ok());
        auto text = doctest::loadText(own, c.source, "old\r\n");
        ASSERT_NE(text, nullptr);
        PairList rows;
        ASSERT_EQ(rows.appendPair(text->addInsertedLine("new"), kNoLine), 0);
        rows.getPair(0)->flags = kPairDiffers | kPairLeftEdited;
        std::unique_ptr<LineList> merged = text->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(std::string(merged->sourcePath()), own.file(c.merged));
        ASSERT_EQ(text->replaceSource(*merged), 0);
        EXPECT_EQ(TempDir::readAll(own.file(c.source)), "new\r\n");
        EXPECT_EQ(TempDir::readAll(own.file(c.backup)), "old\r\n");
        EXPECT_FALSE(TempDir::exists(own.file(c.merged)));
    }
}

TEST_F(SaveFixture, WrittenBytes) {
    struct Case {
        const char* description;
        std::string source;
        std::vector<std::string> rows;
        std::string saved;
    };
    // In the mixed case, "a\rb\n" is copied as it stands, the inserted C takes the file's first
    // line end and becomes "C\r", the cleared row writes nothing, and d is copied without a line
    // end. For the empty line behind a lone CR, an LF is added after b's CR, so the next CR ends
    // the empty line and reading back gives a, b, an empty line and c.
    const Case cases[] = {
        {"LF line ends stay, the inserted line takes the file's LF", "1\n2\n3\n4\n5\n",
         {"0", "+X", "2", "3", "4"}, "1\nX\n3\n4\n5\n"},
        {"clearing the last line drops it", "a\r\nb\r\nc", {"0", "1", "-"}, "a\r\nb\r\n"},
        {"clearing the last lines drops what follows them", "a\r\nb\r\nc\r\n\x1A", {"0", "1", "-", "-"},
         "a\r\nb\r\n"},
        {"a cleared line in the middle", "a\nb\nc\n", {"0", "-", "2"}, "a\nc\n"},
        {"an unchanged last row keeps what follows the last line", "a\r\nb\x1A\x1A", {"+A", "1", "2"},
         "A\r\nb\x1A\x1A"},
        {"rows of the other side write nothing", "a\r\nb\r\n", {"0", "|", "|", "1"}, "a\r\nb\r\n"},
        {"mixed line ends are copied as they are; an inserted line takes the first one", "a\rb\nc\r\nd",
         {"0", "1", "+C", "-", "3"}, "a\rb\nC\rd"},
        {"every line replaced", "a\r\nb\r\n", {"+x", "-", "+y", "-"}, "x\r\ny\r\n"},
        {"an empty file gets lines", "", {"+one", "+two"}, "one\r\ntwo\r\n"},
        {"an empty inserted line", "a\r\n", {"0", "+"}, "a\r\n\r\n"},
        {"an inserted line at the start", "a\r\nb\r\n", {"+z", "0", "1"}, "z\r\na\r\nb\r\n"},
        {"a line behind a last line without line end gets its own line", "a\r\nb", {"0", "1", "+c"},
         "a\r\nb\r\nc\r\n"},
        {"an empty line behind a lone CR is not swallowed", "a\rb\r", {"0", "1", "+", "+c"},
         "a\rb\r\n\rc\r"},
        {"a file without line end: inserted lines end in CR LF", "a", {"0", "+b"}, "a\r\nb\r\n"},
        {"an empty line behind a CR-only last line without line end", "a\rb", {"0", "1", "+", "+c"},
         "a\rb\r\n\rc\r"},
        {"a copied empty line behind a CR-only last line without line end", "a\rb", {"0", "1", "+", "+"},
         "a\rb\r\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir own;
        ASSERT_TRUE(own.ok());
        auto text = doctest::loadText(own, "FILE.TXT", c.source);
        ASSERT_NE(text, nullptr);
        PairList rows;
        // The same translation as in leftRows(), but into the case's own text and rows; a change
        // to the notation has to be made in both places.
        for (const std::string& r : c.rows) {
            int32_t line = kNoLine;
            uint8_t flags = 0;
            if (r == "-") {
                flags = kPairDiffers | kPairLeftEdited;
            } else if (r == "|") {
                flags = kPairDiffers;
            } else if (r[0] == '+') {
                line = text->addInsertedLine(r.c_str() + 1);
                flags = kPairDiffers | kPairLeftEdited;
            } else {
                line = std::stoi(r);
            }
            ASSERT_EQ(rows.appendPair(line, r == "|" ? 0 : kNoLine), 0);
            rows.getPair(rows.pairCount - 1)->flags = flags;
        }
        // The merged file is checked under its temporary name and replaceSource is not called, so
        // text still describes its file and can supply the unchanged lines for the comparison
        // below.
        std::unique_ptr<LineList> merged = text->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(TempDir::readAll(merged->sourcePath()), c.saved);
        // Read back, the file holds exactly the lines the rows show.
        TextContent reloaded;
        ASSERT_EQ(reloaded.loadFile(merged->sourcePath(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        // Builds the expected lines from the row descriptions; cleared rows and rows of the other
        // side add nothing, not even an empty line.
        std::vector<std::string> shown;
        for (const std::string& r : c.rows) {
            if (r == "-" || r == "|") continue;
            if (r[0] == '+') {
                shown.push_back(r.substr(1));
            } else {
                const DynStringPtr line = text->lineText(std::stoi(r));
                // An unreadable source line shows up as a mismatch in the comparison instead of a
                // null dereference.
                shown.push_back(line ? line->str() : "<none>");
            }
        }
        std::vector<std::string> read;
        for (int32_t i = 0; i < reloaded.lineCount(); ++i) read.push_back(reloaded.lineText(i)->str());
        // Comparing whole lists also catches a wrong number of lines, such as an empty line
        // swallowed by the line end before it, which the byte check alone would not explain.
        EXPECT_EQ(read, shown);
    }
}

TEST_F(SaveFixture, TheOtherSidesEditsDoNotCount) {
    source("NOTES.TXT", "a\r\nb\r\nc\r\n");
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(pairs.appendPair(i, i), 0);
    // Row 1 is cleared on the right only, and the row added below exists on the right only. The
    // left save must still write b for the first and nothing for the second.
    pairs.getPair(1)->flags = kPairDiffers | kPairRightEdited;
    pairs.getPair(1)->right = kNoLine;
    // No right-hand list exists in this test, so -2 is an id with no text behind it; the left save
    // has no use for it.
    ASSERT_EQ(pairs.appendPair(kNoLine, -2), 0);
    pairs.getPair(3)->flags = kPairDiffers | kPairRightEdited;
    ASSERT_TRUE(save());
    EXPECT_EQ(read("NOTES.TXT"), "a\r\nb\r\nc\r\n");
}

TEST_F(SaveFixture, ALineMissingFromTheStoreIsSavedEmpty) {
    source("NOTES.TXT", "a\r\nb\r\n");
    leftRows({"0", "+gone", "1"});
    const int32_t id = pairs.getPair(1)->left;
    // The row keeps its id after the text is removed from the store. The save must neither fail
    // nor drop the row: it writes an empty line, and b stays on the third line.
    ASSERT_EQ(content->removeInsertedLine(id), 1);
    ASSERT_TRUE(save());
    EXPECT_EQ(read("NOTES.TXT"), "a\r\n\r\nb\r\n");
}

TEST_F(SaveFixture, ASourceChangedSinceLoadingIsNotSaved) {
    source("NOTES.TXT", "a\r\nb\r\n");
    leftRows({"0", "+x"});
    ASSERT_TRUE(TempDir::writeFile(file("NOTES.TXT"), "rewritten by another program\r\n"));
    // The change is noticed while writing, before replaceSource is reached, so the other program's
    // text is neither replaced nor mixed with lines copied by the old entries.
    EXPECT_EQ(content->writeMerged(pairs.firstBlock.get(), kPairLeftEdited), nullptr);
    EXPECT_EQ(read("NOTES.TXT"), "rewritten by another program\r\n");
    EXPECT_FALSE(exists("NOTES.000"));
}

TEST_F(SaveFixture, AfterSavingTheContentReadsNothingFromTheNewFile) {
    source("NOTES.TXT", "a\r\nb\r\n");
    leftRows({"0", "+xyz"});
    ASSERT_TRUE(save());
    // The entries describe the old file; the new one differs from the snapshot.
    EXPECT_NE(content->reopen(), 0);
    // The second line of the new file is "xyz" where the old one had "b". Reading it through the
    // old entry would give wrong text, so the answer has to be null.
    EXPECT_EQ(content->lineText(1), nullptr);
}

TEST_F(SaveFixture, SavingBothSidesOfOneFileLosesNoText) {
    source("NOTES.TXT", "original\r\n");
    TextContent other;
    ASSERT_EQ(other.loadFile(file("NOTES.TXT").c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
    PairList rows;
    // One row refers to two separate stores: the left id belongs to content and the right id to
    // other, though both were loaded from the same file.
    ASSERT_EQ(rows.appendPair(content->addInsertedLine("left edit"), other.addInsertedLine("the right side's edit")), 0);
    rows.getPair(0)->flags = kPairDiffers | kPairLeftEdited | kPairRightEdited;
    // Both merged files are written before either replaces the source, so both see the file they
    // loaded and both temporaries must exist side by side under different names.
    std::unique_ptr<LineList> leftMerged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    std::unique_ptr<LineList> rightMerged = other.writeMerged(rows.firstBlock.get(), kPairRightEdited);
    ASSERT_NE(leftMerged, nullptr);
    ASSERT_NE(rightMerged, nullptr);
    // The first replacement changes the file the second side was loaded from. The check below asks
    // for exactly one success: two would overwrite an edit, and none would mean that saving
    // doesn't work.
    const int leftResult = content->replaceSource(*leftMerged);
    const int rightResult = other.replaceSource(*rightMerged);
    // At most one of them can replace the file the other one loaded.
    EXPECT_NE(leftResult == 0, rightResult == 0);
    std::vector<std::string> texts;
    // The test doesn't fix which name holds which text; each of the three texts just has to be
    // found whole under one of these names.
    for (const char* name : {"NOTES.TXT", "NOTES.BAK", "NOTES.$RK", "NOTES.TXT.~talve-000", "NOTES.TXT.~talve-001"})
        if (exists(name)) texts.push_back(read(name));
    for (const char* text : {"original\r\n", "left edit\r\n", "the right side's edit\r\n"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "lost: " << text;
}

TEST_F(SaveFixture, WritingLeavesTheSourceLinesReadable) {
    // The view reads lines one after another between saves; writing must not
    // leave the reader believing it still stands where the view left it.
    std::vector<std::string> lines;
    for (int k = 0; k < 40; ++k) lines.push_back("line " + std::to_string(k) + std::string(50, 'a' + k % 26));
    struct Case {
        const char* description;
        bool copyFirstLines;  // the first two rows unchanged, so a stretch is copied
    };
    const Case cases[] = {
        {"every row replaced: nothing is copied", false},
        {"unchanged rows copied before the replaced ones", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir own;
        ASSERT_TRUE(own.ok());
        auto text = doctest::loadText(own, "VIEW.TXT", doctest::crlfLines(lines));
        ASSERT_NE(text, nullptr);
        const DynStringPtr first = text->lineText(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first->str()), lines[0]);
        PairList rows;
        for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
            // With copying on, rows 0 and 1 show source lines and the other 38 are inserted, so
            // the write itself has to read from the source and moves the reader.
            const bool keep = c.copyFirstLines && i < 2;
            ASSERT_EQ(rows.appendPair(keep ? i : text->addInsertedLine("new"), kNoLine), 0);
            if (!keep) rows.getPair(i)->flags = kPairDiffers | kPairLeftEdited;
        }
        // Only the writing is tested: the source is not replaced, so its lines must still be
        // readable afterwards.
        ASSERT_NE(text->writeMerged(rows.firstBlock.get(), kPairLeftEdited), nullptr);
        for (int32_t i = 1; i < static_cast<int32_t>(lines.size()); ++i) {
            const DynStringPtr line = text->lineText(i);
            ASSERT_NE(line, nullptr) << "line " << i;
            EXPECT_EQ(std::string(line->str()), lines[static_cast<size_t>(i)]) << "line " << i;
        }
    }
}
