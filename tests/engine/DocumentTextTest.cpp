// The comparison as text: one marked side, both sides in numbered columns,
// rows left out when they are not shown, and the printing width rule.
#include <gtest/gtest.h>

#include <string>

#include "engine/CompareDocument.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// Builds a four-row comparison by hand and reads it back through textOfRows. The pairs and their
// flags are set directly, without running a compare, so each test knows exactly which rows differ
// and which side lacks a line.
class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The tab shows the two output forms apart: one-sided text keeps it as it is, while
        // columns expand it to the next multiple of 8, so "be", six spaces and "ta" take 10
        // characters.
        document.left.content = doctest::loadText(dir, "L.TXT", "alpha\r\nbe\tta\r\ngamma\r\n");
        document.right.content = doctest::loadText(dir, "R.TXT", "alpha\r\nBETA\r\ngamma\r\ndelta\r\n");
        ASSERT_NE(document.left.content, nullptr);
        ASSERT_NE(document.right.content, nullptr);
        document.left.displayName.assign("L");
        document.right.displayName.assign("R");
        row(0, 0, 0);
        row(1, 1, kPairDiffers | kPairVisible);
        row(2, 2, 0);
        // The left file has three lines and the right four, so the last row has no left line.
        row(kNoLine, 3, kPairDiffers | kPairVisible);
    }
    void row(int32_t l, int32_t r, uint8_t flags) {
        // A failed assertion leaves this helper at once, so the flags are never written to a pair
        // that an earlier call added.
        ASSERT_EQ(document.pairs.appendPair(l, r), 0);
        document.pairs.getPair(document.pairs.pairCount - 1)->flags = flags;
    }
    // Sides are 1 for left, 2 for right and 3 for both. The anchor may lie below the end, as in
    // mark(3, 0, 1).
    void mark(int32_t anchor, int32_t end, int16_t sides) {
        document.markAnchor = anchor;
        document.markEnd = end;
        document.markSides = sides;
    }
    std::string text(int32_t width = 0) {
        DynStringPtr t = document.textOfRows(width);
        // A null result becomes a visible word, so it can't pass for an empty text.
        return t ? std::string(t->str()) : std::string("<none>");
    }

    // Members are destroyed in reverse order, so the document goes before the directory its texts
    // were loaded from, and the settings go last.
    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    CompareDocument document;
};

}  // namespace

TEST_F(TextFixture, OneMarkedSideGivesItsLinesAndLeavesOutRowsWithoutOne) {
    mark(3, 0, 1);
    EXPECT_EQ(text(), "alpha\r\nbe\tta\r\ngamma\r\n");
    mark(1, 3, 2);
    EXPECT_EQ(text(), "BETA\r\ngamma\r\ndelta\r\n");
}

TEST_F(TextFixture, NoMarkGivesBothSidesOfEveryRow) {
    // The left column is 16 wide: five digits, a space and the 10 characters of the expanded
    // second line. The marker is + on rows that differ and | on the others.
    EXPECT_EQ(text(),
              "L               | R\r\n"
              "----------------+------------\r\n"
              "00001 alpha     | 00001 alpha\r\n"
              "00002 be      ta+ 00002 BETA\r\n"
              "00003 gamma     | 00003 gamma\r\n"
              "                + 00004 delta\r\n");
}

TEST_F(TextFixture, BothSidesMarkedTakeTheMarkedRows) {
    mark(2, 1, 3);
    EXPECT_EQ(text(),
              "L               | R\r\n"
              "----------------+------------\r\n"
              "00002 be      ta+ 00002 BETA\r\n"
              "00003 gamma     | 00003 gamma\r\n");
}

TEST_F(TextFixture, RowsNotShownAreLeftOut) {
    settings.record.Options &= ~kOptShowMatching;
    EXPECT_EQ(text(),
              "L               | R\r\n"
              "----------------+------------\r\n"
              "00002 be      ta+ 00002 BETA\r\n"
              "                + 00004 delta\r\n");
    // Row 3 is shown but has no left line, and rows 0 and 2 are hidden, so one line remains.
    mark(0, 3, 1);
    EXPECT_EQ(text(), "be\tta\r\n");
}

TEST_F(TextFixture, InsertedLinesHaveNoNumber) {
    mark(0, 0, 1);
    ASSERT_EQ(document.paste(2, 0, 1, std::make_unique<DynString>("new")), CompareDocument::kEditDone);
    // With the left side still marked, text() would give that side alone instead of the columns.
    document.removeMark();
    const std::string all = text();
    // Six blanks stand where the number and its space would be, which keeps the text aligned. The
    // marker is + because the pasted line made row 0 differ.
    EXPECT_NE(all.find("00001 alpha     +       new\r\n"), std::string::npos) << all;
}

TEST_F(TextFixture, PrintingCutsBothColumnsToThePageWidth) {
    // L = 16, R = 11, width 20: an excess of 9, 4 from the left, 5 from the right.
    EXPECT_EQ(text(20),
              "L           | R\r\n"
              "------------+-------\r\n"
              "00001 alpha | 00001 \r\n"
              "00002 be    + 00002 \r\n"
              "00003 gamma | 00003 \r\n"
              "            + 00004 \r\n");
}

TEST_F(TextFixture, PrintingANarrowLeftAndAWideRight) {
    // L = 2, R = 100, width 50: the left column becomes 0 and the right 48.
    document.left.displayName.assign("AB");
    const std::string wide(100, 'w');
    document.right.displayName.assign(wide.c_str());
    settings.record.Options &= ~kOptShowMatching;
    // With its only row hidden, the column widths come from the names alone, and just the heading
    // and the rule are printed.
    document.pairs.clear();
    row(0, 0, 0);  // an equal row, not shown
    const std::string printed = text(50);
    EXPECT_EQ(printed, "| " + std::string(48, 'w') + "\r\n" + "+" + std::string(49, '-') + "\r\n");
}

// The marker and the blank after it take 2 of the width. For 30 and 31 in 50 the excess is 63 - 50
// = 13, so the left gives 6 and the right 7. What one side can't give, the other gives, and
// neither goes below 0.
TEST(TextColumns, FitToWidth) {
    struct Case {
        const char* description;
        int32_t left, right, width;
        int32_t fittedLeft, fittedRight;
    };
    const Case cases[] = {
        {"the left gives all it has, the right the rest", 2, 100, 50, 0, 48},
        {"half from each", 30, 30, 50, 24, 24},
        {"an odd excess: the left gives the smaller half", 30, 31, 50, 24, 24},
        {"the right runs out, the left gives more", 10, 5, 8, 6, 0},
        {"nothing left on either side", 5, 1, 2, 0, 0},
        {"a width below the marker keeps both at 0", 5, 1, 1, 0, 0},
        {"it fits", 10, 10, 22, 10, 10},
        {"width 0 keeps both", 300, 400, 0, 300, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The columns are passed by reference and changed in place, so the const case needs
        // copies.
        int32_t l = c.left;
        int32_t r = c.right;
        fitColumnsToWidth(l, r, c.width);
        EXPECT_EQ(l, c.fittedLeft);
        EXPECT_EQ(r, c.fittedRight);
    }
}
