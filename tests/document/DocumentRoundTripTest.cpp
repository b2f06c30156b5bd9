// Editing and saving end to end: random pastes, clears and undos on a pair
// of loaded files, then both sides saved and read back. Each saved file must
// hold exactly the lines its side showed, in row order.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;
using Texts = std::vector<std::string>;

namespace {

// Takes one draw. The set includes the edge texts: an empty word, leading spaces and a tab. The
// modulus must equal the number of entries in the array.
std::string word(std::mt19937& random) {
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "  indented", "tab\there", "", "x"};
    return words[random() % 8];
}

// A file of shared and own lines with the given line end; the last line has
// no line end when `openEnd`.
std::string makeFile(std::mt19937& random, const std::string& lineEnd, bool openEnd) {
    // Two files made this way have lines in common because a shared line's text depends only on
    // its index. Length runs from 5 to 64 lines.
    std::string bytes;
    const int lines = 5 + static_cast<int>(random() % 60);
    for (int i = 0; i < lines; ++i) {
        // Two draws in three give a shared line. An own line has at least a space and a number, so
        // even the empty word gives something like " 42" and no line is empty; an open end
        // therefore still leaves a last line to read.
        std::string line = random() % 3 ? "shared " + std::to_string(i) : word(random) + " " + std::to_string(random() % 100);
        bytes += line;
        if (i + 1 < lines || !openEnd) bytes += lineEnd;
    }
    return bytes;
}

// Reads through a fresh TextContent, so the result comes from the disk and not from the document
// under test. A failed load gives a marker line, which shows up in the comparison instead of
// passing for an empty file.
Texts linesOfFile(const std::string& path) {
    TextContent reloaded;
    Texts lines;
    if (reloaded.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return {"<cannot load>"};
    for (int32_t i = 0; i < reloaded.lineCount(); ++i) {
        const DynStringPtr text = reloaded.lineText(i);
        lines.push_back(text ? text->str() : "<none>");
    }
    return lines;
}

}  // namespace

TEST(DocumentRoundTrip, SavedFilesHoldTheLinesTheSidesShowed) {
    doctest::ScopedSettings settings;
    // One generator runs through all rounds, so a failing round can only be repeated by running
    // the rounds before it too.
    std::mt19937 random(2024);
    const char* const lineEnds[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string leftPath = dir.file("LEFT.TXT");
        const std::string rightPath = dir.file("RIGHT.TXT");
        // Each file draws its own line end, so the two sides may differ in it; one in four ends
        // without one.
        ASSERT_TRUE(TempDir::writeFile(leftPath, makeFile(random, lineEnds[random() % 3], random() % 4 == 0)));
        ASSERT_TRUE(TempDir::writeFile(rightPath, makeFile(random, lineEnds[random() % 3], random() % 4 == 0)));

        CompareDocument document;
        document.left.assignFrom(CompareSide(leftPath.c_str()));
        document.right.assignFrom(CompareSide(rightPath.c_str()));
        ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
        // The first step takes a row modulo this count, which must not be zero.
        ASSERT_GT(document.pairs.pairCount, 0);

        for (int step = 0; step < 25; ++step) {
            // Read again at each step, since an edit may change the number of rows.
            const int32_t rows = document.pairs.pairCount;
            const int32_t row = static_cast<int32_t>(random() % rows);
            // Keeps the range inside the table: with 10 rows and row 8, min(5, 2) allows 1 or 2
            // rows, so row 9 is the last one touched.
            const int32_t count = 1 + static_cast<int32_t>(random() % std::min<int32_t>(5, rows - row));
            // Half of the steps paste, three in ten clear and two in ten undo.
            const int kind = static_cast<int>(random() % 10);
            if (kind < 5) {
                std::string text;
                // Zero lines is a wanted case: an empty text pasted over existing rows.
                const int lines = static_cast<int>(random() % 7);
                for (int k = 0; k < lines; ++k) text += word(random) + "\r\n";
                // The empty check keeps size() - 2 from wrapping around to a huge length.
                if (random() % 4 == 0 && !text.empty()) text.resize(text.size() - 2);  // no final line end
                const int side = 1 + static_cast<int>(random() % 2);
                ASSERT_NE(document.paste(side, row, count, std::make_unique<DynString>(text.c_str())),
                          CompareDocument::kEditStopped);
            } else if (kind < 8) {
                document.markAnchor = row;
                // The end row is inclusive: row 4 with count 3 marks rows 4 to 6.
                document.markEnd = row + count - 1;
                // 1 is left, 2 is right, 3 is both.
                document.markSides = static_cast<int16_t>(1 + random() % 3);
                document.clearMarked();
            } else {
                (void)document.undo();
            }
        }

        // Taken before saving, because the reload below rebuilds the rows.
        const Texts leftShown = doctest::sideLines(document, 1);
        const Texts rightShown = doctest::sideLines(document, 2);
        // As the window saves: both merged files first, then both replaced.
        std::unique_ptr<LineList> leftMerged;
        // A pointer left null means an unedited side: its file is not rewritten, yet must still
        // match what was shown.
        std::unique_ptr<LineList> rightMerged;
        if (document.pairs.anyFlag(kPairLeftEdited)) {
            leftMerged = document.left.content->writeMerged(document.pairs.firstBlock.get(), kPairLeftEdited);
            ASSERT_NE(leftMerged, nullptr);
        }
        if (document.pairs.anyFlag(kPairRightEdited)) {
            rightMerged = document.right.content->writeMerged(document.pairs.firstBlock.get(), kPairRightEdited);
            ASSERT_NE(rightMerged, nullptr);
        }
        if (leftMerged) {
            ASSERT_EQ(document.left.content->replaceSource(*leftMerged), 0);
        }
        if (rightMerged) {
            ASSERT_EQ(document.right.content->replaceSource(*rightMerged), 0);
        }

        EXPECT_EQ(linesOfFile(leftPath), leftShown);
        EXPECT_EQ(linesOfFile(rightPath), rightShown);

        // The refresh after saving loads the new files and forgets the edits.
        ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
        EXPECT_FALSE(document.pairs.anyFlag(kPairLeftEdited | kPairRightEdited));
        // The new comparison may pair the rows differently, but each side's own lines must stay
        // the same.
        EXPECT_EQ(doctest::sideLines(document, 1), leftShown);
        EXPECT_EQ(doctest::sideLines(document, 2), rightShown);
        EXPECT_EQ(document.undo(), 0);
    }
}
