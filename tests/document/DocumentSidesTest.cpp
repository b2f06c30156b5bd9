// The document operations that work through the sides: a refresh compares
// any two kinds of side, rows of directory-like comparisons open as new
// documents, and the temporary files of those documents go with them.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "document/CompareDocument.h"
#include "document/DocumentOwner.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "tests/sides/SidesTestSupport.h"
#include "sides/TemporaryFiles.h"
#include "tests/support/FaultPlatform.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

// One of each kind of side, all listing or holding a few lines.
struct Kinds {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> sides;  // description, path
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // setup is reported by EXPECT and the tests go on.
    Kinds() {
        EXPECT_TRUE(dir.ok());
        EXPECT_TRUE(dir.makeDir("D"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("D\\A.TXT"), "a\r\n"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("D\\B.C"), "b\r\n"));
        EXPECT_TRUE(dir.makeDir("D\\SUB"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("TEXT.TXT"), "one\r\ntwo\r\nthree\r\nfour\r\n"));
        ZipBuilder zip;
        // The archive has a member A.TXT and a folder SUB like the directory D, so that the two
        // have entries to pair by name.
        zip.add("A.TXT", "a\r\n").add("SUB/X.TXT", "x\r\n");
        EXPECT_TRUE(zip.writeTo(dir.file("ARC.ZIP")));
        EXPECT_TRUE(TempDir::writeFile(dir.file("SAVED.DIR"),
                                       "Directory of C:\\D\r\nA.TXT 3 15.01.96 9:30\r\nB.C 3 15.01.96 9:30\r\n"));
        const std::string program = versionFixture("nt.dll");
        // Without the fixture PROG.EXE is written empty. The path still names a file, and the
        // tests over all kinds can run on machines that lack the program.
        EXPECT_TRUE(TempDir::writeFile(dir.file("PROG.EXE"), program.empty() ? "" : TempDir::readAll(program)));
        sides = {{"text", dir.file("TEXT.TXT")},   {"directory", dir.file("D")},
                 {"pattern", dir.file("D\\*.TXT")}, {"archive", dir.file("ARC.ZIP")},
                 {"listing", dir.file("SAVED.DIR")}, {"program", dir.file("PROG.EXE")}};
    }
};

// Every line of both sides appears once, in order, and no row is empty.
void expectRowsCoverBothSides(CompareDocument& document, const std::string& what) {
    // Each counter holds the line its side must show next, so a line left out, repeated or out of
    // order fails at once. Rows (0, 0), (1, -1), (2, 1) leave the counters at 3 and 2, which must
    // then equal the line counts.
    int32_t nextLeft = 0, nextRight = 0;
    for (int32_t r = 0; r < document.pairs.pairCount; ++r) {
        const AlignedPair* p = document.pairs.getPair(r);
        ASSERT_TRUE(p->left != -1 || p->right != -1) << what;
        if (p->left != -1) {
            ASSERT_EQ(p->left, nextLeft++) << what;
        }
        if (p->right != -1) {
            ASSERT_EQ(p->right, nextRight++) << what;
        }
    }
    EXPECT_EQ(nextLeft, document.left.lineCount()) << what;
    EXPECT_EQ(nextRight, document.right.lineCount()) << what;
}

int32_t findRow(CompareDocument& document, const char* name) {
    for (int32_t r = 0; r < document.pairs.pairCount; ++r) {
        // itemNameOf numbers the sides 0 and 1, unlike markSides, where 1 and 2 are bits.
        for (int side : {0, 1}) {
            DynStringPtr item = document.itemNameOf(r, side);
            // The first row with the name on either side wins, so entries present on one side only
            // are found as well. Directories carry a trailing backslash, as in "SUB\\".
            if (item && item->equals(name)) return r;
        }
    }
    // A name that is not found gives -1, for which openPair returns no document, so the calling
    // test fails at its null check.
    return -1;
}

// Stands in for the window that supplies progress monitors. It counts the requests and keeps the
// number of stages last asked for, which shows when openPair makes a new monitor and when it uses
// the one it was given.
class CountingOwner : public DocumentOwner {
public:
    std::unique_ptr<ProgressMonitor> makeProgressMonitor(int32_t stages) override {
        ++made;
        lastStages = stages;
        return std::make_unique<RecordingMonitor>(stages);
    }
    int made = 0;
    int32_t lastStages = 0;
};

}  // namespace

TEST(DocumentSides, RefreshComparesAnyTwoKindsOfSide) {
    Kinds kinds;
    // Six kinds on either side make 36 ordered pairs, so each mixed pair is tried both ways round.
    for (const auto& left : kinds.sides) {
        for (const auto& right : kinds.sides) {
            const std::string what = left.first + " against " + right.first;
            CompareDocument document;
            document.left.path.parse(left.second.c_str());
            document.right.path.parse(right.second.c_str());
            RecordingMonitor monitor(1);
            ASSERT_EQ(document.reloadAndCompare(&monitor), 0) << what;
            ASSERT_NE(document.left.content, nullptr) << what;
            ASSERT_NE(document.right.content, nullptr) << what;
            EXPECT_GT(document.left.lineCount(), 0) << what;
            expectRowsCoverBothSides(document, what);
            ASSERT_GE(monitor.captions.size(), 2u) << what;
            EXPECT_EQ(monitor.captions[0], "Reading left side");
            EXPECT_EQ(monitor.captions[1], "Reading right side");
            // The same side on both sides compares equal throughout.
            if (left == right) {
                // Equal here means the same description and path, so the two sides read the very
                // same source and no row may be flagged.
                EXPECT_FALSE(document.pairs.anyFlag(kPairDiffers)) << what;
            }
            const bool leftList = document.left.content->isDirectory();
            const bool rightList = document.right.content->isDirectory();
            // When only one side is a list, the rows number as many as the longer side has lines:
            // four text lines against two entries give four rows. At least one of them must
            // differ.
            if (leftList != rightList) {
                EXPECT_EQ(document.pairs.pairCount,
                          std::max(document.left.lineCount(), document.right.lineCount()))
                    << what;
                EXPECT_TRUE(document.pairs.anyFlag(kPairDiffers)) << what;
            }
        }
    }
}

TEST(DocumentSides, RefreshFailsWhenASideNamesNothing) {
    Kinds kinds;
    CompareDocument document;
    document.left.path.parse(kinds.dir.file("TEXT.TXT").c_str());
    document.right.path.parse(kinds.dir.file("TEXT.TXT").c_str());
    // A refresh that succeeds comes first, so that there are rows which the failing one has to
    // clear away.
    ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
    ASSERT_GT(document.pairs.pairCount, 0);
    document.right.path.parse(kinds.dir.file("NOTHING.TXT").c_str());
    EXPECT_EQ(document.reloadAndCompare(nullptr), -1);
    EXPECT_EQ(document.pairs.pairCount, 0) << "no rows of the last comparison stay behind";
    RecordingMonitor cancelling(1, 1);
    // The path is good again, so the -1 below can come only from the monitor that cancels.
    document.right.path.parse(kinds.dir.file("TEXT.TXT").c_str());
    EXPECT_EQ(document.reloadAndCompare(&cancelling), -1);
}

TEST(DocumentSides, ProgramListingsDifferOnlyInTheirVersion) {
    const std::string first = versionFixture("nt.dll"), second = versionFixture("nt2.dll");
    // The fixture is a system program that need not be present; without it the test is skipped,
    // not failed.
    SKIP_WITHOUT_FIXTURE(first);
    // The expectations below are the same for both option values: five rows, with row 0 as the
    // only differing one.
    for (int32_t options : {0, 0x78}) {
        Settings record;
        record.Options = options;
        // The record is local to this pass of the loop, so the previous settings are put back
        // before it goes out of scope.
        Settings* previous = setSettings(&record);
        CompareDocument document;
        document.left.path.parse(first.c_str());
        document.right.path.parse(second.c_str());
        ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
        setSettings(previous);
        ASSERT_EQ(document.pairs.pairCount, 5) << options;
        int differing = 0;
        for (int32_t r = 0; r < document.pairs.pairCount; ++r)
            differing += (document.pairs.getPair(r)->flags & kPairDiffers) ? 1 : 0;
        EXPECT_EQ(differing, 1) << options;
        EXPECT_TRUE(document.pairs.getPair(0)->flags & kPairDiffers);
        EXPECT_STREQ(document.left.lineText(document.pairs.getPair(0)->left)->str(), "FILEVERSION 4.0.950.0");
    }
}

TEST(DocumentSides, RowsOfADirectoryComparisonOpenAsDocuments) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* side : {"L", "R"}) {
        ASSERT_TRUE(dir.makeDir(side));
        ASSERT_TRUE(dir.makeDir(std::string(side) + "\\SUB"));
        ASSERT_TRUE(TempDir::writeFile(dir.file(std::string(side) + "\\SUB\\IN.TXT"), side));
    }
    // Both sides have A.TXT with a different second line, while ONLY.TXT exists on the left alone.
    // SUB\IN.TXT is on both sides with the side's letter as its text.
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\A.TXT"), "1\r\n2\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R\\A.TXT"), "1\r\n3\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\ONLY.TXT"), "only\r\n"));
    // Declared before the parent, which keeps a pointer to it, so that it is destroyed after the
    // parent.
    CountingOwner owner;
    CompareDocument parent(&owner);
    parent.left.path.parse(dir.file("L").c_str());
    parent.right.path.parse(dir.file("R").c_str());
    ASSERT_EQ(parent.reloadAndCompare(nullptr), 0);

    // The slot starts empty, so the first openPair has to ask the owner for a monitor. The later
    // calls find one in the slot, and the owner's count stays at 1.
    std::unique_ptr<ProgressMonitor> monitor;
    const int32_t fileRow = findRow(parent, "A.TXT");
    ASSERT_GE(fileRow, 0);
    std::unique_ptr<CompareDocument> files = parent.openPair(fileRow, monitor);
    ASSERT_NE(files, nullptr) << parent.errorText.str();
    EXPECT_EQ(owner.made, 1);
    EXPECT_EQ(owner.lastStages, 2);
    EXPECT_NE(monitor, nullptr);
    // Opening a row also makes it the current row and moves the mark onto it. That matters below,
    // because for the current row markSides decides what is opened.
    EXPECT_EQ(parent.cursorRow, fileRow);
    EXPECT_EQ(parent.markAnchor, fileRow);
    EXPECT_EQ(parent.markEnd, fileRow);
    EXPECT_EQ(std::string(files->left.shownName()), dir.file("L\\A.TXT"));
    EXPECT_EQ(std::string(files->right.shownName()), dir.file("R\\A.TXT"));
    ASSERT_EQ(files->reloadAndCompare(nullptr), 0);
    EXPECT_FALSE(files->left.content->isDirectory());
    expectRowsCoverBothSides(*files, "files");
    EXPECT_TRUE(files->pairs.anyFlag(kPairDiffers));

    std::unique_ptr<CompareDocument> sub = parent.openPair(findRow(parent, "SUB\\"), monitor);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(owner.made, 1);  // the monitor in the slot was used again
    ASSERT_EQ(sub->reloadAndCompare(nullptr), 0);
    EXPECT_TRUE(sub->left.content->isDirectory());
    EXPECT_EQ(sub->pairs.pairCount, 1);

    // A file on one side only is compared with the whole other directory.
    std::unique_ptr<CompareDocument> only = parent.openPair(findRow(parent, "ONLY.TXT"), monitor);
    ASSERT_NE(only, nullptr);
    // The side without an entry falls back to the parent's own path, here the whole directory R.
    EXPECT_STREQ(only->right.path.str(), parent.right.path.str());
    ASSERT_EQ(only->reloadAndCompare(nullptr), 0);
    // One line of text against the longer list of R, so the number of rows is that of the list.
    EXPECT_EQ(only->pairs.pairCount, only->right.lineCount());

    // On the current row, only the marked side's entry is opened.
    parent.cursorRow = fileRow;
    // Only bit 1, the left side, is marked. The right entry exists too, but it is not opened and
    // the right side falls back to the parent's directory.
    parent.markSides = 1;
    std::unique_ptr<CompareDocument> leftOnly = parent.openPair(fileRow, monitor);
    ASSERT_NE(leftOnly, nullptr);
    EXPECT_EQ(std::string(leftOnly->left.path.str()), dir.file("L\\A.TXT"));
    EXPECT_STREQ(leftOnly->right.path.str(), parent.right.path.str());
    parent.markSides = 0;
    EXPECT_EQ(parent.openPair(fileRow, monitor), nullptr);

    // Rows run from 0 to pairCount - 1; the numbers just outside that range give no document.
    EXPECT_EQ(parent.openPair(parent.pairs.pairCount, monitor), nullptr);
    EXPECT_EQ(parent.openPair(-1, monitor), nullptr);
}

// A row whose files were deleted after the listing: no document, and the
// reason the window shows names the side that failed first.
TEST(DocumentSides, ARowWhoseFilesWentAwayReportsTheMissingPath) {
    const struct {
        const char* description;
        // Removed in this order, so the file inside SUB comes before SUB itself: a directory must
        // be empty before it can be removed.
        std::vector<const char*> deleted;
        const char* reported;
    } cases[] = {
        {"both files gone", {"L\\A.TXT", "R\\A.TXT"}, "L\\A.TXT"},
        {"the right file gone", {"R\\A.TXT"}, "R\\A.TXT"},
        {"the left subdirectory gone", {"L\\SUB\\IN.TXT", "L\\SUB"}, "L\\SUB\\"},
    };
    for (const auto& c : cases) {
        // Each case deletes files, so each gets a directory tree of its own.
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        for (const char* side : {"L", "R"}) {
            ASSERT_TRUE(dir.makeDir(side));
            ASSERT_TRUE(dir.makeDir(std::string(side) + "\\SUB"));
            ASSERT_TRUE(TempDir::writeFile(dir.file(std::string(side) + "\\SUB\\IN.TXT"), side));
            ASSERT_TRUE(TempDir::writeFile(dir.file(std::string(side) + "\\A.TXT"), side));
        }
        CountingOwner owner;
        CompareDocument parent(&owner);
        parent.left.path.parse(dir.file("L").c_str());
        parent.right.path.parse(dir.file("R").c_str());
        // The listing is taken while all files still exist; the rows go on naming them after the
        // deletion.
        ASSERT_EQ(parent.reloadAndCompare(nullptr), 0);
        // A reported path that ends in a backslash belongs to the SUB row, any other to A.TXT.
        const int32_t row = findRow(parent, std::string(c.reported).back() == '\\' ? "SUB\\" : "A.TXT");
        ASSERT_GE(row, 0) << c.description;
        for (const char* name : c.deleted) {
            const std::string path = dir.file(name);
            // A dot in the name tells files from directories here: "L\\SUB" has none and goes to
            // removeDirectory.
            const bool removed = std::string(name).find('.') != std::string::npos
                                     ? platform::native().removeFile(path.c_str())
                                     : platform::native().removeDirectory(path.c_str());
            ASSERT_TRUE(removed) << path;
        }
        std::unique_ptr<ProgressMonitor> monitor;
        EXPECT_EQ(parent.openPair(row, monitor), nullptr) << c.description;
        // The message is the full path, an empty line and the reason. With both files gone it
        // names the left one, and for the directory it keeps the trailing backslash.
        EXPECT_EQ(std::string(parent.errorText.str()), dir.file(c.reported) + "\n\nFile no longer available!")
            << c.description;
        EXPECT_EQ(monitor, nullptr) << c.description;
    }
}

// The current row with neither side marked opens nothing, and says so.
TEST(DocumentSides, ARowWithNothingToOpenSaysSo) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\ONLY.TXT"), "only\r\n"));
    CompareDocument parent;
    parent.left.path.parse(dir.file("L").c_str());
    parent.right.path.parse(dir.file("R").c_str());
    ASSERT_EQ(parent.reloadAndCompare(nullptr), 0);
    const int32_t row = findRow(parent, "ONLY.TXT");
    ASSERT_GE(row, 0);
    // The row must be the current one for the mark to choose the sides, so the cursor and both
    // ends of the mark are put on it.
    parent.cursorRow = parent.markAnchor = parent.markEnd = row;
    // ONLY.TXT has no partner in R, so marking side 2 alone leaves as little to open as marking
    // none.
    for (int16_t sides : {0, 2}) {  // no side, or the side without an entry
        parent.markSides = sides;
        std::unique_ptr<ProgressMonitor> monitor;
        EXPECT_EQ(parent.openPair(row, monitor), nullptr) << sides;
        EXPECT_STREQ(parent.errorText.str(), "Nothing to open") << sides;
    }
}

TEST(DocumentSides, ArchiveMemberPairsLiveAsLongAsTheirDocument) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The three extra arguments make BAD.TXT the member that the extractor refuses at the end of
    // the test. Both archives can still be listed and compared with it inside.
    ASSERT_TRUE(ZipBuilder().add("DOC/README.TXT", "old\r\n").add("BAD.TXT", "x", 0x7000, 0x2C6F, 7)
                    .writeTo(dir.file("OLD.ZIP")));
    ASSERT_TRUE(ZipBuilder().add("DOC/README.TXT", "new\r\n").add("BAD.TXT", "y", 0x7000, 0x2C6F, 7)
                    .writeTo(dir.file("NEW.ZIP")));
    CompareDocument parent;
    parent.left.path.parse(dir.file("OLD.ZIP").c_str());
    parent.right.path.parse(dir.file("NEW.ZIP").c_str());
    ASSERT_EQ(parent.reloadAndCompare(nullptr), 0);
    std::unique_ptr<ProgressMonitor> monitor;
    // A folder within an archive opens as a document of its own, which still shows the archive's
    // path followed by the folder.
    std::unique_ptr<CompareDocument> folder = parent.openPair(findRow(parent, "DOC\\"), monitor);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->reloadAndCompare(nullptr), 0);
    EXPECT_EQ(std::string(folder->left.shownName()), dir.file("OLD.ZIP") + "\\DOC\\");

    std::unique_ptr<CompareDocument> files = folder->openPair(findRow(*folder, "README.TXT"), monitor);
    ASSERT_NE(files, nullptr);
    // Copied into strings, because the names are needed after closeSides. Both members are called
    // README.TXT, so the two temporary files must get different paths or one would overwrite the
    // other.
    const std::string leftTemporary = files->left.path.str(), rightTemporary = files->right.path.str();
    EXPECT_NE(leftTemporary, rightTemporary);
    EXPECT_TRUE(TempDir::exists(leftTemporary));
    EXPECT_TRUE(TempDir::exists(rightTemporary));
    ASSERT_EQ(files->reloadAndCompare(nullptr), 0);
    EXPECT_STREQ(files->left.lineText(0)->str(), "old");
    EXPECT_STREQ(files->right.lineText(0)->str(), "new");
    // Closing the sides deletes the temporary files while the document itself still exists.
    files->closeSides();
    EXPECT_FALSE(TempDir::exists(leftTemporary));
    EXPECT_FALSE(TempDir::exists(rightTemporary));

    // The row opened last is the current one: it opens the sides its mark covers.
    folder->markSides = 3;
    std::unique_ptr<CompareDocument> again = folder->openPair(findRow(*folder, "README.TXT"), monitor);
    ASSERT_NE(again, nullptr);
    const std::string temporary = again->left.path.str();
    EXPECT_TRUE(TempDir::exists(temporary));
    // Destroying the document without closeSides must delete the temporary file as well.
    again.reset();
    EXPECT_FALSE(TempDir::exists(temporary));

    // A member the extractor refuses: no document, the reason kept, the
    // monitor given up.
    monitor = std::make_unique<RecordingMonitor>(2);
    EXPECT_EQ(parent.openPair(findRow(parent, "BAD.TXT"), monitor), nullptr);
    // The extractor's own reason arrives in the parent, since no new document exists to carry it.
    EXPECT_STREQ(parent.errorText.str(), "Unknown compression method");
    EXPECT_EQ(monitor, nullptr);
}

TEST(DocumentSides, CompareAgainKeepsTheRows) {
    Kinds kinds;
    // Each kind is compared with the next in the list and the last with the first, by the
    // remainder: k = 5 gives (5 + 1) % 6 = 0, the program against the text.
    for (size_t k = 0; k < kinds.sides.size(); ++k) {
        CompareDocument document;
        document.left.path.parse(kinds.sides[k].second.c_str());
        document.right.path.parse(kinds.sides[(k + 1) % kinds.sides.size()].second.c_str());
        ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
        // Copies of the line numbers and flags, not pointers to the pairs, since comparing again
        // may rebuild the rows.
        std::vector<std::vector<int32_t>> before;
        for (int32_t r = 0; r < document.pairs.pairCount; ++r) {
            const AlignedPair* p = document.pairs.getPair(r);
            before.push_back({p->left, p->right, p->flags});
        }
        ASSERT_EQ(document.compareAgain(), 0);
        std::vector<std::vector<int32_t>> after;
        for (int32_t r = 0; r < document.pairs.pairCount; ++r) {
            const AlignedPair* p = document.pairs.getPair(r);
            after.push_back({p->left, p->right, p->flags});
        }
        EXPECT_EQ(before, after) << kinds.sides[k].first;
    }
    // Without contents, compareAgain loads first.
    CompareDocument fresh;
    // Nothing has been loaded into this document yet; compareAgain must read both sides itself and
    // not report an empty comparison.
    fresh.left.path.parse(kinds.sides[0].second.c_str());
    fresh.right.path.parse(kinds.sides[0].second.c_str());
    ASSERT_EQ(fresh.compareAgain(), 0);
    EXPECT_GT(fresh.pairs.pairCount, 0);
}

TEST(DocumentSides, QuestionsAboutTheContents) {
    Kinds kinds;
    CompareDocument document;
    // Before any load the call still returns a table that can be read, and a width of 0 says that
    // there is no column. The text side answers in the same way below.
    EXPECT_EQ(document.columnTableOf(0, 0)->width, 0);
    EXPECT_EQ(document.itemNameOf(0, 0), nullptr);
    document.left.path.parse(kinds.dir.file("D").c_str());
    document.right.path.parse(kinds.dir.file("TEXT.TXT").c_str());
    ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
    EXPECT_STREQ(document.columnTableOf(0, 0)->caption, "Name");
    EXPECT_STREQ(document.columnTableOf(0, 2)->caption, "Size");
    EXPECT_EQ(document.columnTableOf(1, 0)->width, 0);
    EXPECT_NE(document.itemNameOf(0, 0), nullptr);
    EXPECT_EQ(document.itemNameOf(0, 1), nullptr);  // text lines name no items
    // The row number equal to pairCount is one past the end and names nothing.
    EXPECT_EQ(document.itemNameOf(document.pairs.pairCount, 0), nullptr);
    document.closeSides();
    EXPECT_EQ(document.left.content, nullptr);
    EXPECT_EQ(document.right.content, nullptr);
}

TEST(DocumentSides, RefreshAndOpeningReportTheirStages) {
    Kinds kinds;
    struct Case {
        const char* what;
        std::string left, right;
        std::vector<std::string> captions;
        // The number of stages announced in the end, which may exceed the captions listed: two
        // texts announce 3 stages, but only the first two captions are fixed here.
        int32_t stages;
    } cases[] = {
        {"two texts", kinds.dir.file("TEXT.TXT"), kinds.dir.file("TEXT.TXT"),
         {"Reading left side", "Reading right side"}, 3},
        {"two directories", kinds.dir.file("D"), kinds.dir.file("ARC.ZIP"),
         {"Reading left side", "Reading right side", "Sorting the entries", "Pairing the entries",
          "Comparing the entries"},
         5},
        {"a text and a directory", kinds.dir.file("TEXT.TXT"), kinds.dir.file("D"),
         {"Reading left side", "Reading right side", "comparing"}, 3},
    };
    for (const Case& c : cases) {
        CompareDocument document;
        document.left.path.parse(c.left.c_str());
        document.right.path.parse(c.right.c_str());
        RecordingMonitor monitor(1);
        ASSERT_EQ(document.reloadAndCompare(&monitor), 0) << c.what;
        // The line matcher may caption its own stage; the sides' captions
        // come first.
        ASSERT_GE(monitor.captions.size(), c.captions.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(monitor.captions.begin(),
                                           monitor.captions.begin() + long(c.captions.size())),
                  c.captions)
            << c.what;
        // The monitor was made with one stage, so the number seen here was announced by the
        // refresh itself.
        EXPECT_EQ(monitor.stageCount, c.stages) << c.what;
        EXPECT_LE(monitor.highestPercent, 100) << c.what;
    }

    // Opening a pair of archive members: two stages announced, one more for
    // each extraction.
    CompareDocument parent;
    parent.left.path.parse(kinds.dir.file("ARC.ZIP").c_str());
    parent.right.path.parse(kinds.dir.file("ARC.ZIP").c_str());
    ASSERT_EQ(parent.reloadAndCompare(nullptr), 0);
    std::unique_ptr<ProgressMonitor> slot = std::make_unique<RecordingMonitor>(1);
    // The slot keeps ownership. The plain pointer serves to read the recorded values afterwards
    // and is good only while openPair leaves this monitor in the slot.
    auto* monitor = static_cast<RecordingMonitor*>(slot.get());
    std::unique_ptr<CompareDocument> files = parent.openPair(findRow(parent, "A.TXT"), slot);
    ASSERT_NE(files, nullptr);
    // Both sides are the same archive, so the same member is extracted twice, once for each side.
    EXPECT_EQ(monitor->captions, (std::vector<std::string>{"extract A.TXT", "extract A.TXT"}));
    // Two stages for the opening and one for each of the two extractions: 2 + 1 + 1 = 4.
    EXPECT_EQ(monitor->stageCount, 4);

    // The stage arithmetic: after reset(3) and one caption (index 0, width
    // 33), with 20 percent shown and the stage at 60 percent, three more
    // stages make four, starting at (20 * 4 - 0 - 60) / 4 = 5 with width
    // (100 - 5) / 4 = 23.
    RecordingMonitor arithmetic(3);
    arithmetic.setCaption("first");
    EXPECT_EQ(arithmetic.stageIndex, 0);
    EXPECT_EQ(arithmetic.stageWidth, 33);
    arithmetic.highestPercent = 20;
    arithmetic.stagePercent = 60;
    arithmetic.expectStages(3);
    EXPECT_EQ(arithmetic.stageCount, 4);
    EXPECT_EQ(arithmetic.basePercent, 5);
    // The division drops the fraction: 95 / 4 is 23.75 and becomes 23, just as 100 / 3 became 33
    // above.
    EXPECT_EQ(arithmetic.stageWidth, 23);
}

namespace {

// Throws std::bad_alloc from the nth read of a file whose path holds the
// fragment, as an allocation that depends on the input's size would while
// the file is loaded.
class ExhaustingPlatform : public testsupport::FaultPlatform {
public:
    // `nth` counts from 1, so 1 makes the very first watched read throw.
    ExhaustingPlatform(std::string fragment, int nth) : fragment_(std::move(fragment)), nth_(nth) {}
    int openFile(const char* path, int mode) override {
        const int handle = FaultPlatform::openFile(path, mode);
        // Watches the file opened last whose path holds the fragment. The read count is not reset
        // here, so it runs on from one matching file to the next.
        if (handle > 0 && std::string(path).find(fragment_) != std::string::npos) watched_ = handle;
        return handle;
    }
    int readFile(int handle, void* buffer, unsigned count) override {
        // Reads of other files are passed on without being counted. The count goes past nth_ after
        // the throw, so one object throws once at most, and it does so before anything is read.
        if (handle == watched_ && ++reads_ == nth_) throw std::bad_alloc();
        return FaultPlatform::readFile(handle, buffer, count);
    }

private:
    std::string fragment_;
    int nth_;
    int watched_ = -1;
    int reads_ = 0;
};

}  // namespace

// Memory running out anywhere in a refresh leaves the comparison empty with
// the reason, both sides closed and their temporary files deleted; the next
// refresh with memory enough works again.
TEST(DocumentSides, RunningOutOfMemoryLeavesTheComparisonEmptyWithTheReason) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The line of 40000 characters makes the members big enough for a third read to happen while
    // the two are loaded. The second lines differ, so the archives do not hold the same member.
    ASSERT_TRUE(ZipBuilder().add("BIG.TXT", std::string(40000, 'l') + "\r\nold\r\n").writeTo(dir.file("OLD.ZIP")));
    ASSERT_TRUE(ZipBuilder().add("BIG.TXT", std::string(40000, 'l') + "\r\nnew\r\n").writeTo(dir.file("NEW.ZIP")));
    struct Case {
        const char* what;
        const char* fragment;  // whose reads run out
        int nth;
    } cases[] = {
        {"the first read of the left member", "BIG", 1},
        {"a later read of a member", "BIG", 3},
    };
    for (const Case& c : cases) {
        CompareDocument parent;
        parent.left.path.parse(dir.file("OLD.ZIP").c_str());
        parent.right.path.parse(dir.file("NEW.ZIP").c_str());
        ASSERT_EQ(parent.reloadAndCompare(nullptr), 0) << c.what;
        std::unique_ptr<ProgressMonitor> monitor;
        // Opened on the normal platform, so the extraction succeeds and only the refresh below
        // runs out of memory. The fragment can match only because the temporary paths contain the
        // member's name.
        std::unique_ptr<CompareDocument> files = parent.openPair(findRow(parent, "BIG.TXT"), monitor);
        ASSERT_NE(files, nullptr) << c.what;
        const std::string leftTemporary = files->left.path.str(), rightTemporary = files->right.path.str();
        ASSERT_TRUE(TempDir::exists(leftTemporary)) << c.what;
        {
            // Declared before ScopedPlatform and therefore destroyed after it, so the platform is
            // no longer in use when it goes away.
            ExhaustingPlatform exhausting(c.fragment, c.nth);
            testsupport::ScopedPlatform use(exhausting);
            EXPECT_EQ(files->reloadAndCompare(nullptr), -1) << c.what;
        }
        EXPECT_EQ(files->pairs.pairCount, 0) << c.what;
        // The message names the archives and members as the user knows them, not the temporary
        // files being read.
        EXPECT_EQ(std::string(files->errorText.str()),
                  "Not enough memory to compare " + dir.file("OLD.ZIP") + "\\BIG.TXT and " + dir.file("NEW.ZIP") +
                      "\\BIG.TXT")
            << c.what;
        EXPECT_FALSE(files->left.content) << c.what;
        // The temporary files go as soon as the refresh fails, while the document is still alive.
        // Both must go, even when reading the left one failed and the right one's turn had not
        // come.
        EXPECT_FALSE(TempDir::exists(leftTemporary)) << c.what;
        EXPECT_FALSE(TempDir::exists(rightTemporary)) << c.what;
    }
    // Two texts: the comparison is empty, and a refresh with memory enough
    // compares again.
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "a\r\nb\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("B.TXT"), "a\r\nc\r\n"));
    CompareDocument texts;
    texts.left.path.parse(dir.file("A.TXT").c_str());
    texts.right.path.parse(dir.file("B.TXT").c_str());
    {
        // The left side is read first, so A.TXT has already been loaded when the first read of
        // B.TXT throws; the rows must be empty all the same.
        ExhaustingPlatform exhausting("B.TXT", 1);
        testsupport::ScopedPlatform use(exhausting);
        EXPECT_EQ(texts.reloadAndCompare(nullptr), -1);
        EXPECT_EQ(texts.pairs.pairCount, 0);
    }
    // The same document is used again, outside the block, so the failure must have left nothing in
    // it that stops a later refresh. The reason is cleared as well.
    EXPECT_EQ(texts.reloadAndCompare(nullptr), 0);
    // The line "a" matches, while "b" and "c" may share a row or take one each, so only the lower
    // bound is fixed.
    EXPECT_GE(texts.pairs.pairCount, 2);
    EXPECT_TRUE(texts.pairs.anyFlag(kPairDiffers));
    EXPECT_STREQ(texts.errorText.str(), "");
}
