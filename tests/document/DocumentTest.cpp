// CompareDocument's own side handling: paths from the settings, swapping
// the sides, the change check, and what is left of a document's sides.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/CompareDocument.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

// Each test builds its own CompareDocument, changes it through its public members or one call, and
// reads the state back, so the tests share nothing and can run in any order. Where real contents
// are needed, small files are written to a TempDir, loaded, and handed to a side, which then owns
// them. The TempDir is declared before the document, so the document and its contents are
// destroyed first, while the directory still exists.
TEST(Document, StartsEmpty) {
    CompareDocument document;
    EXPECT_EQ(document.pairs.pairCount, 0);
    EXPECT_EQ(document.topRow, 0);
    // Row numbers start at 0, so -1 has to stand for no row here and in the two marks.
    EXPECT_EQ(document.cursorRow, -1);
    EXPECT_EQ(document.markAnchor, -1);
    EXPECT_EQ(document.markEnd, -1);
    EXPECT_EQ(document.markSides, 0);
    EXPECT_EQ(document.splitMode, 0);
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.parent, nullptr);
    EXPECT_STREQ(document.leftBase.str(), "");
    EXPECT_EQ(document.left.content, nullptr);
    // Both contents are null here, so the count must cope with that and give 0.
    EXPECT_EQ(document.maxLineCount(), 0);
}

TEST(Document, TakesItsPathsFromTheSettings) {
    // Makes its record the current settings until the end of the test. Declared ahead of the
    // document, it outlives it.
    doctest::ScopedSettings settings;
    settings.record.LeftPath.assign("C:\\BASE\\*.*");
    settings.record.RightPath.assign("D:\\OTHER\\*.TXT");
    settings.record.LeftFile.assign("C:\\BASE\\A.TXT");
    settings.record.RightFile.assign("D:\\OTHER\\B.TXT");
    CompareDocument document;
    // A stale name, so that the checks below fail if taking the paths leaves an earlier display
    // name in place.
    document.left.displayName.assign("old name");
    document.takePathsFromSettings(settings.record);
    EXPECT_STREQ(document.leftBase.str(), "C:\\BASE\\*.*");
    EXPECT_STREQ(document.rightBase.str(), "D:\\OTHER\\*.TXT");
    EXPECT_STREQ(document.left.path.str(), "C:\\BASE\\A.TXT");
    EXPECT_STREQ(document.right.path.str(), "D:\\OTHER\\B.TXT");
    EXPECT_STREQ(document.left.shownName(), "C:\\BASE\\A.TXT");
    EXPECT_STREQ(document.right.displayName.str(), "D:\\OTHER\\B.TXT");
}

TEST(Document, SwapSidesExchangesPathsNamesAndBases) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CompareDocument document;
    document.left.assignFrom(CompareSide("LEFT.TXT"));
    // The name and the flag are set on the left only and the archive folder on the right only, so
    // a swap that copies in just one direction is caught.
    document.left.displayName.assign("left shown");
    document.left.isTemporary = 1;
    document.right.assignFrom(CompareSide("RIGHT.TXT"));
    document.right.archiveFolder.assign("SUB\\");
    document.leftBase.parse("A\\*.*");
    document.rightBase.parse("B\\*.*");
    // Without a loaded content the null checks after the swap would prove nothing. Swapping drops
    // the contents, so they must be loaded again before use.
    document.left.content = doctest::loadText(dir, "X.TXT", "x\r\n");
    ASSERT_NE(document.left.content, nullptr);

    document.swapSides();
    EXPECT_STREQ(document.left.path.str(), "RIGHT.TXT");
    EXPECT_STREQ(document.right.path.str(), "LEFT.TXT");
    EXPECT_STREQ(document.right.displayName.str(), "left shown");
    EXPECT_STREQ(document.left.archiveFolder.str(), "SUB\\");
    EXPECT_STREQ(document.leftBase.str(), "B\\*.*");
    EXPECT_STREQ(document.rightBase.str(), "A\\*.*");
    // The temporary file is still owned, now by the side that names it.
    EXPECT_EQ(document.right.isTemporary, 1);
    EXPECT_EQ(document.left.isTemporary, 0);
    EXPECT_EQ(document.left.content, nullptr);
    EXPECT_EQ(document.right.content, nullptr);
    document.right.isTemporary = 0;  // "LEFT.TXT" is no file of this test
}

TEST(Document, CheckChangesAsksTheLeftThenTheRight) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CompareDocument document;
    EXPECT_EQ(document.checkChanges(), 0);  // no contents
    document.left.content = doctest::loadText(dir, "L.TXT", "left\r\n");
    document.right.content = doctest::loadText(dir, "R.TXT", "right\r\n");
    ASSERT_NE(document.left.content, nullptr);
    ASSERT_NE(document.right.content, nullptr);
    EXPECT_EQ(document.checkChanges(), 0);  // both open
    // One line on each side gives 1: the larger count, not the sum.
    EXPECT_EQ(document.maxLineCount(), 1);

    (void)document.right.content->closeSource();
    // The file grows from 7 to 16 bytes, so the change does not show in its date alone.
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "right, changed\r\n"));
    EXPECT_EQ(document.checkChanges(), 2);

    (void)document.left.content->closeSource();
    // A missing file counts as changed. The right side is still changed from the step above, so
    // the answer 1 instead of 2 shows the order.
    ASSERT_TRUE(platform::native().removeFile(dir.file("L.TXT").c_str()));
    EXPECT_EQ(document.checkChanges(), 1);  // the left answers first
}

TEST(Document, PasteOnALineListWithoutInsertedLinesChangesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("LIST.TXT"), "a\r\nb\r\n"));
    auto lines = std::make_unique<FileLineList>();
    ASSERT_EQ(lines->loadFile(dir.file("LIST.TXT").c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
    CompareDocument document;
    document.right.content = std::move(lines);
    ASSERT_EQ(document.pairs.appendPair(kNoLine, 0), 0);
    ASSERT_EQ(document.pairs.appendPair(kNoLine, 1), 0);
    EXPECT_EQ(document.paste(2, 0, 2, std::make_unique<DynString>("x\r\n")), CompareDocument::kEditNotPossible);
    EXPECT_EQ(document.pairs.pairSide(0, 1), 0);
    EXPECT_EQ(document.pairs.pairSide(1, 1), 1);
    EXPECT_FALSE(document.pairs.anyFlag(kPairRightEdited));
}
