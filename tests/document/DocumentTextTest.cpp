// The comparison as text: one marked side, both sides in numbered columns,
// rows left out when they are not shown, and the printing width rule; the
// streamed form against a plain model built from copyLabel, its pieces, and
// a sink that stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "engine/TextEncoding.h"

#include "document/CompareDocument.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// Checks the text that CompareDocument::textOfRows makes of a document's rows, as one buffer and
// as pieces handed to a sink, which must agree byte for byte. Small fixed documents pin the
// layout; the label, tab and column helpers are tested alone, and modelText builds on copyLabel
// and fitColumnsToWidth to predict the text of random documents. Larger documents show where
// pieces may end and that a refusing sink stops the output, and a last test covers text that turns
// UTF-8. Sides, rows and mark are set directly in the document's fields, and the mark selects what
// is taken.
class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        document.left.content = doctest::loadText(dir, "L.TXT", "alpha\r\nbe\tta\r\ngamma\r\n");
        document.right.content = doctest::loadText(dir, "R.TXT", "alpha\r\nBETA\r\ngamma\r\ndelta\r\n");
        ASSERT_NE(document.left.content, nullptr);
        ASSERT_NE(document.right.content, nullptr);
        document.left.displayName.assign("L");
        document.right.displayName.assign("R");
        // The four rows cover the cases the layout treats apart: equal rows, a differing row with
        // a tab on the left, and a last row without a left line.
        row(0, 0, 0);
        row(1, 1, kPairDiffers | kPairVisible);
        row(2, 2, 0);
        row(kNoLine, 3, kPairDiffers | kPairVisible);
    }
    // The flags are written after the append and replace whatever appendPair gave the row. A
    // failing ASSERT here leaves just this helper, not the test that called it.
    void row(int32_t l, int32_t r, uint8_t flags) {
        ASSERT_EQ(document.pairs.appendPair(l, r), 0);
        document.pairs.getPair(document.pairs.pairCount - 1)->flags = flags;
    }
    // Neither end has to come first: an anchor below the end row is a valid mark. Bit 1 of sides
    // takes the left side and bit 2 the right, so 3 takes both.
    void mark(int32_t anchor, int32_t end, int16_t sides) {
        document.markAnchor = anchor;
        document.markEnd = end;
        document.markSides = sides;
    }
    // The buffered text; the streamed one must give the same bytes.
    std::string text(int32_t width = 0) {
        DynStringPtr t = document.textOfRows(width);
        std::string streamed;
        const int status = document.textOfRows(width, [&](const char* bytes, size_t n) {
            streamed.append(bytes, n);
            return true;
        });
        EXPECT_EQ(status, 0);
        const std::string buffered = t ? std::string(t->str()) : std::string("<none>");
        EXPECT_EQ(streamed, buffered);
        return buffered;
    }

    // Members are destroyed in reverse order, so the document and its loaded contents go first,
    // while the directory and the installed settings record still exist. Keep the document last.
    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    CompareDocument document;
};

}  // namespace

TEST_F(TextFixture, OneMarkedSideGivesItsLinesAndLeavesOutRowsWithoutOne) {
    // The anchor lies below the end, so the rows are 0 to 3 in row order. Row 3 has no left line
    // and adds nothing, not even an empty line. With one side marked the text is raw: no numbers,
    // and the tab stays a tab.
    mark(3, 0, 1);
    EXPECT_EQ(text(), "alpha\r\nbe\tta\r\ngamma\r\n");
    mark(1, 3, 2);
    EXPECT_EQ(text(), "BETA\r\ngamma\r\ndelta\r\n");
}

TEST_F(TextFixture, NoMarkGivesBothSidesOfEveryRow) {
    // The left column is 16 wide, set by row 1: five digits and a blank, then "be", six blanks up
    // to tab stop 8, and "ta". The right column is 11 wide, and the rule has 12 dashes there
    // because it also covers the blank after the marker. Rows with a shown difference get '+', the
    // others '|'.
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
    // Clearing the option hides rows 0 and 2, whose flags are 0. The remaining rows keep their
    // file line numbers 2 and 4 instead of being counted anew, and a marked range skips the hidden
    // rows in the same way.
    settings.record.Options &= ~kOptShowMatching;
    EXPECT_EQ(text(),
              "L               | R\r\n"
              "----------------+------------\r\n"
              "00002 be      ta+ 00002 BETA\r\n"
              "                + 00004 delta\r\n");
    mark(0, 3, 1);
    EXPECT_EQ(text(), "be\tta\r\n");
}

TEST_F(TextFixture, InsertedLinesHaveNoNumber) {
    mark(0, 0, 1);
    ASSERT_EQ(document.paste(2, 0, 1, std::make_unique<DynString>("new")), CompareDocument::kEditDone);
    // The mark is taken off so that text() gives both columns again. Row 0 had no flags before the
    // paste, so the '+' found below also shows that pasting flagged the row. Six blanks stand
    // where a number and its blank would be.
    document.removeMark();
    const std::string all = text();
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
    // The single row has to stay hidden: its numbered label would widen the left column beyond the
    // 2 characters of "AB", and the expected widths would no longer hold. The heading and the rule
    // are still written when no row is left.
    settings.record.Options &= ~kOptShowMatching;
    document.pairs.clear();
    row(0, 0, 0);  // an equal row, not shown
    const std::string printed = text(50);
    EXPECT_EQ(printed, "| " + std::string(48, 'w') + "\r\n" + "+" + std::string(49, '-') + "\r\n");
}

// The marker and its blank take 2 columns of the width, and the rest is the excess to remove. The
// left gives half, rounded down, and the right the remainder; what one side cannot give falls to
// the other. For 5, 1 and width 2 the excess is 6: the left gives 3, the right just 1, and the
// left gives its last 2.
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
        int32_t l = c.left;
        int32_t r = c.right;
        // Both widths are changed in place, so the case's values are copied to l and r first.
        fitColumnsToWidth(l, r, c.width);
        EXPECT_EQ(l, c.fittedLeft);
        EXPECT_EQ(r, c.fittedRight);
    }
}

namespace {

std::string copyLabelText(int32_t i, int marker, int width, int tabSize, const char* text) {
    const DynStringPtr label = copyLabel(i, marker, width, tabSize, text, 0);
    return label ? std::string(label->str()) : std::string("<none>");
}

// copyLabel's result rebuilt from the hand-made label and tab expansion.
std::string quickLabelText(int32_t i, int marker, int width, int tabSize, const char* text) {
    char label[kCopyLabelRoom];
    // The label is taken by the length that formatCopyLabel returns, so nothing here relies on a
    // terminating zero in the buffer.
    std::string result(label, static_cast<size_t>(formatCopyLabel(label, i, marker, width)));
    const char* line = text ? text : "";
    const size_t length = std::strlen(line);
    char scratch[kCopyTabRoom];
    size_t written = 0;
    // The expanded text is read through the returned pointer and the written length, not from
    // scratch directly.
    const char* expanded = expandCopyTabs(line, length, tabSize, scratch, written);
    // Passing no buffer asks for the length alone. It has to match the written length, or a column
    // measured in this way would not fit the text put into it.
    size_t measured = 0;
    (void)expandCopyTabs(line, length, tabSize, nullptr, measured);
    EXPECT_EQ(measured, written) << "measuring and writing disagree on the length";
    result.append(expanded, written);
    return result;
}

}  // namespace

TEST(QuickCopyLabel, LabelsMatchCopyLabel) {
    // Labels show the line plus one, so the values sit where the number gains a digit: 98 gives 99
    // and 99 gives 100, while 99999 gives 100000 and outgrows five digits. INT32_MAX - 1 is the
    // largest line whose number still fits an int32_t.
    const int32_t lines[] = {INT32_MIN, -100000, -3,       -2,       -1,        0,         1,
                             8,         9,       98,       99,       9998,      99998,     99999,
                             100000,    123456,  9999998,  99999998, 999999998, 999999999, INT32_MAX - 1};
    const int markers[] = {-1, 0, 1, 2, -7};
    const int widths[] = {-5, -1, 0, 1, 2, 4, 5, 6, 9, 10, 11, 40};
    for (int32_t i : lines)
        for (int marker : markers)
            for (int width : widths)
                EXPECT_EQ(quickLabelText(i, marker, width, 8, nullptr), copyLabelText(i, marker, width, 8, nullptr))
                    << "line " << i << ", marker " << marker << ", width " << width;
}

TEST(QuickCopyLabel, TabExpansionMatchesCopyLabel) {
    // Gives a line of x characters with a single tab; at must be below length, as it is written
    // through the index.
    auto withTabAt = [](size_t length, size_t at) {
        std::string s(length, 'x');
        s[at] = '\t';
        return s;
    };
    struct Case {
        const char* description;
        std::string text;
    };
    const Case cases[] = {
        {"no text", ""},
        {"no tab", "plain words"},
        {"a tab alone", "\t"},
        {"a tab inside", "a\tb"},
        {"two tabs in a row", "\t\t"},
        {"a tab on a stop", "abcdefgh\tx"},
        {"a tab one before a stop", "1234567\tx"},
        {"a tab at the end", "ab\t"},
        {"an LF kept inside a pasted line", "a\nb\tc"},
        {"1024 characters with a tab are expanded", withTabAt(1024, 1000)},
        {"1025 characters with a tab stay", withTabAt(1025, 3)},
        {"128 tabs", std::string(128, '\t')},
        {"129 tabs", std::string(129, '\t')},
        {"tabs between words", "one\ttwo\t\tthree\tfour five\tsix"},
    };
    // Zero, negative and very large tab sizes are here because the two ways must agree on them as
    // well. No expected text is spelled out: copyLabel is the measure throughout.
    const int tabSizes[] = {-3, 0, 1, 2, 3, 8, 99, 1024, 1025};
    const int32_t lines[] = {-2, -1, 0, 99999};
    for (const Case& c : cases)
        for (int tabSize : tabSizes)
            for (int32_t i : lines)
                EXPECT_EQ(quickLabelText(i, -1, 5, tabSize, c.text.c_str()),
                          copyLabelText(i, -1, 5, tabSize, c.text.c_str()))
                    << c.description << ", tab size " << tabSize << ", line " << i;
}

namespace {

// The text of the rows as the rule states it, built from copyLabel and plain
// strings: what both forms must give.
std::string modelText(CompareDocument& d, int32_t width, const Settings& record) {
    // A mark counts when its anchor is a row and at least one side bit is set. Without one, both
    // sides of the whole list are taken, which is what 3 stands for.
    const bool marked = d.markAnchor >= 0 && (d.markSides & 3) != 0;
    const int sides = marked ? (d.markSides & 3) : 3;
    const bool hidden = !(record.Options & kOptShowMatching);
    std::vector<AlignedPair> rows;
    const int32_t low = marked ? std::min(d.markAnchor, d.markEnd) : 0;
    const int32_t high = marked ? std::max(d.markAnchor, d.markEnd) : INT32_MAX;
    // The row count also bounds the loop, so an anchor or end past the last row is harmless and
    // simply shortens the range.
    for (int32_t i = low; i < d.pairs.pairCount && i <= high; ++i) {
        const AlignedPair pair = *d.pairs.getPair(i);
        // Hiding and marking ask different masks: a row stays if it has kPairDiffers or
        // kPairVisible, while the '+' further down depends on kPairShownMask.
        if (!hidden || (pair.flags & (kPairDiffers | kPairVisible))) rows.push_back(pair);
    }
    auto textOf = [](CompareSide& side, int32_t line) {
        const DynStringPtr text = line == kNoLine ? nullptr : side.lineText(line);
        return text ? std::string(text->str()) : std::string();
    };
    std::string out;
    if (sides != 3) {
        for (const AlignedPair& pair : rows) {
            const int32_t line = sides == 1 ? pair.left : pair.right;
            // A row without a line is skipped, but a line number past the end of the file is not:
            // its text reads back as none, textOf gives "", and the row adds a bare CR LF.
            if (line != kNoLine) out += textOf(sides == 1 ? d.left : d.right, line) + "\r\n";
        }
        return out;
    }
    auto part = [&](CompareSide& side, int32_t line) {
        const DynStringPtr text = line == kNoLine ? nullptr : side.lineText(line);
        // A missing text is passed on as null and still gets its label, so a line number past the
        // file's end shows its number with nothing after it.
        return copyLabelText(line, -1, 5, record.Tabsize, text ? text->str() : nullptr);
    };
    // The names take place 0 and so count towards the column widths; the parts of rows[k] are
    // therefore at parts[k + 1].
    std::vector<std::pair<std::string, std::string>> parts{{d.left.shownName(), d.right.shownName()}};
    for (const AlignedPair& pair : rows) parts.emplace_back(part(d.left, pair.left), part(d.right, pair.right));
    int32_t l = 0;
    int32_t r = 0;
    for (const auto& p : parts) {
        // Widths are counted in bytes, which equals columns for the single-byte text of the random
        // documents. The model would not hold for UTF-8 text with wide or multi-byte characters.
        l = std::max(l, static_cast<int32_t>(p.first.size()));
        r = std::max(r, static_cast<int32_t>(p.second.size()));
    }
    fitColumnsToWidth(l, r, width);
    auto line = [&](const std::string& leftPart, char marker, const std::string& rightPart) {
        // The left part is cut and then padded to exactly l, so the markers stand under each
        // other. The right part is only cut, which keeps padding blanks off the line ends.
        std::string s = leftPart.substr(0, static_cast<size_t>(l));
        s.resize(static_cast<size_t>(l), ' ');
        return s + marker + ' ' + rightPart.substr(0, static_cast<size_t>(r)) + "\r\n";
    };
    out += line(parts[0].first, '|', parts[0].second);
    out += std::string(static_cast<size_t>(l), '-') + "+" + std::string(static_cast<size_t>(r) + 1, '-') + "\r\n";
    for (size_t k = 0; k < rows.size(); ++k)
        out += line(parts[k + 1].first, (rows[k].flags & kPairShownMask) ? '+' : '|', parts[k + 1].second);
    return out;
}

// Streams the text, keeping each piece.
int streamPieces(CompareDocument& document, int32_t width, std::vector<std::string>& pieces) {
    return document.textOfRows(width, [&](const char* bytes, size_t n) {
        pieces.emplace_back(bytes, n);
        return true;
    });
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& p : pieces) all += p;
    return all;
}

// A file's lines of the kinds that the tab rule and the columns treat apart.
std::string randomLine(std::mt19937& random) {
    const char* words[] = {"alpha", "be", "gamma", "x", "", "delta epsilon"};
    switch (random() % 9) {
    case 0: return "";
    case 1: return std::string(1 + random() % 40, 'a' + static_cast<char>(random() % 26));
    case 2: return std::string(1024, 'q').replace(random() % 1024, 1, "\t");       // expanded
    case 3: return std::string(1030, 'r').replace(random() % 1030, 1, "\t");       // too long: kept
    case 4: return std::string(128 + random() % 2, '\t');                          // at and above the limit
    default: {
        std::string s;
        const int n = static_cast<int>(random() % 6);
        // Pieces of this kind end in a blank or a tab, and an empty word can put two of them
        // together, which gives tabs in a row and tabs at the line end.
        for (int k = 0; k < n; ++k) s += std::string(words[random() % 6]) + ((random() % 3) ? " " : "\t");
        return s;
    }
    }
}

std::string randomFile(std::mt19937& random, int lines) {
    // The three line ends are mixed within one file. A CR followed by an empty line that ends in
    // LF reads as one CR LF, so the file can hold fewer lines than were asked for; a row naming a
    // line beyond the end is a case the test wants anyway.
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    for (int i = 0; i < lines; ++i) bytes += randomLine(random) + ends[random() % 3];
    return bytes;
}

}  // namespace

TEST(TextOfRowsStream, RandomDocumentsMatchTheRuleInBothForms) {
    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The fixed seed lets a failure be repeated with the same build. Another compiler may draw
    // other rows, because the order in which the two lineOf arguments of appendPair are evaluated
    // is not fixed.
    std::mt19937 random(20240611);
    const char* names[] = {"", "L", "a left name longer than most lines"};
    const int32_t widths[] = {0, 0, 1, 2, 9, 25, 40, 80, 3000};
    const uint8_t flagsOf[] = {0, 0, kPairDiffers, kPairVisible, kPairShownMask, kPairDiffers | kPairLeftEdited,
                               kPairRightEdited};
    for (int filePair = 0; filePair < 8; ++filePair) {
        const int leftLines = static_cast<int>(random() % 30);
        const int rightLines = static_cast<int>(random() % 30);
        auto leftContent = doctest::loadText(dir, "L" + std::to_string(filePair), randomFile(random, leftLines));
        auto rightContent = doctest::loadText(dir, "R" + std::to_string(filePair), randomFile(random, rightLines));
        ASSERT_NE(leftContent, nullptr);
        ASSERT_NE(rightContent, nullptr);
        // The numbers of the inserted lines belong to the content that returned them, so they are
        // collected here, before the contents are moved into the document.
        const int32_t leftInserted[] = {leftContent->addInsertedLine("pasted\tleft"),
                                        leftContent->addInsertedLine("two\nparts")};
        const int32_t rightInserted[] = {rightContent->addInsertedLine(""), rightContent->addInsertedLine("\tright")};
        CompareDocument document;
        document.left.content = std::move(leftContent);
        document.right.content = std::move(rightContent);
        // A line of the row: none, one of the file's (or one past its end,
        // read back as none), or an inserted one.
        auto lineOf = [&](int lines, const int32_t* inserted) -> int32_t {
            switch (random() % 6) {
            case 0: return kNoLine;
            // These lie far past the end of the files and also make numbers of six digits, which
            // outgrow the label's width of 5.
            case 1: return inserted[random() % 2];
            case 2: return 100000 + static_cast<int32_t>(random() % 50000);
            // The check for 0 keeps the remainder from dividing by zero when the file was made
            // without lines.
            default: return lines == 0 ? kNoLine : static_cast<int32_t>(random() % lines);
            }
        };
        for (int layout = 0; layout < 25; ++layout) {
            SCOPED_TRACE("file pair " + std::to_string(filePair) + ", layout " + std::to_string(layout));
            document.pairs.clear();
            const int rows = static_cast<int>(random() % 60);
            for (int k = 0; k < rows; ++k) {
                ASSERT_EQ(document.pairs.appendPair(lineOf(leftLines, leftInserted), lineOf(rightLines, rightInserted)),
                          0);
                document.pairs.getPair(k)->flags = flagsOf[random() % 7];
            }
            document.left.displayName.assign(names[random() % 3]);
            document.right.displayName.assign(names[random() % 3]);
            settings.record.Options = (random() % 2) ? 102 : (102 & ~kOptShowMatching);
            settings.record.Tabsize = static_cast<int32_t>(1 + random() % 8);
            // The document is used again for all 25 layouts, so the last mark has to go before a
            // new one may be drawn; otherwise an unmarked layout would inherit it.
            document.removeMark();
            if (random() % 2 && rows > 0) {
                // The anchor may be one or two rows past the last one, while the end stays inside
                // the list. Side bits of 0 are drawn too, and such a mark counts as none.
                document.markAnchor = static_cast<int32_t>(random() % (rows + 2));
                document.markEnd = static_cast<int32_t>(random() % rows);
                document.markSides = static_cast<int16_t>(random() % 4);
            }
            const int32_t width = widths[random() % 9];
            SCOPED_TRACE("width " + std::to_string(width));

            const std::string expected = modelText(document, width, settings.record);
            const DynStringPtr buffered = document.textOfRows(width);
            // An empty text has to come back as an empty buffer, never as null, even when no row
            // is taken.
            ASSERT_NE(buffered, nullptr);
            EXPECT_EQ(std::string(buffered->str()), expected);
            std::vector<std::string> pieces;
            EXPECT_EQ(streamPieces(document, width, pieces), 0);
            EXPECT_EQ(joined(pieces), expected);
        }
    }
}

namespace {

// Two files of 3000 lines each, every row differing: a text of several
// pieces. Left line 7 can be made longer than a piece.
class PieceFixture : public ::testing::Test {
protected:
    // A longLine of 0 leaves the files as they are. Rows are appended and never cleared here, so a
    // test that calls this twice has to clear the pairs and release the contents first.
    void load(size_t longLine) {
        ASSERT_TRUE(dir.ok());
        std::vector<std::string> left;
        std::vector<std::string> right;
        for (int i = 0; i < 3000; ++i) {
            left.push_back("left line " + std::to_string(i) + "\twith a tab and some words");
            right.push_back("right line " + std::to_string(i * 7) + " without one");
        }
        if (longLine) left[7] = std::string(longLine, 'w');
        document.left.content = doctest::loadText(dir, "L.TXT", doctest::crlfLines(left));
        document.right.content = doctest::loadText(dir, "R.TXT", doctest::crlfLines(right));
        ASSERT_NE(document.left.content, nullptr);
        ASSERT_NE(document.right.content, nullptr);
        document.left.displayName.assign("L.TXT");
        document.right.displayName.assign("R.TXT");
        for (int32_t i = 0; i < 3000; ++i) {
            ASSERT_EQ(document.pairs.appendPair(i, i), 0);
            document.pairs.getPair(i)->flags = kPairDiffers;
        }
    }
    std::string buffered(int32_t width) {
        const DynStringPtr text = document.textOfRows(width);
        return text ? std::string(text->str()) : std::string("<none>");
    }

    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    CompareDocument document;
};

}  // namespace

TEST_F(PieceFixture, PiecesEndAtLineEndsAndJoinToTheBufferedText) {
    load(0);
    struct Case {
        const char* description;
        int16_t sides;
        int32_t width;
    };
    const Case cases[] = {
        {"both sides", 0, 0},
        {"both sides printed", 0, 60},
        {"the left side marked", 1, 0},
        {"the right side marked", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        document.removeMark();
        if (c.sides) {
            document.markAnchor = 0;
            document.markEnd = 2999;
            document.markSides = c.sides;
        }
        std::vector<std::string> pieces;
        ASSERT_EQ(streamPieces(document, c.width, pieces), 0);
        // With a single piece the checks on piece ends would pass without testing a boundary.
        ASSERT_GT(pieces.size(), 1u) << "the text must span pieces for this test to mean anything";
        EXPECT_EQ(joined(pieces), buffered(c.width));
        for (const std::string& piece : pieces) {
            EXPECT_LE(piece.size(), CompareDocument::kTextPiece);
            // This has to stop the test, because the next line subtracts 2 from the size and would
            // wrap around for a shorter piece.
            ASSERT_GE(piece.size(), 2u);
            EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
        }
    }
}

TEST_F(PieceFixture, ALineLongerThanAPieceIsSplitButNeverItsLineEnd) {
    // Lengths around the piece size: the text and its CR LF just fit, the CR
    // LF does not, the text alone fills the piece, and a line of three pieces.
    const size_t lengths[] = {CompareDocument::kTextPiece - 2, CompareDocument::kTextPiece - 1,
                              CompareDocument::kTextPiece, 2 * CompareDocument::kTextPiece + 5};
    struct Case {
        const char* description;
        int16_t sides;
        int32_t width;
    };
    // Both sides pad every row to the long left part: 20 rows are enough.
    const Case cases[] = {
        {"the left side marked", 1, 0},
        {"both sides", 3, 0},
        {"both sides printed", 3, 100},
    };
    for (size_t length : lengths) {
        SCOPED_TRACE("a left line of " + std::to_string(length) + " characters");
        // load writes the same two file names again and appends 3000 new rows, so the old rows and
        // the contents loaded from those files are let go before it runs.
        document.pairs.clear();
        document.left.content.reset();
        document.right.content.reset();
        load(length);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.description);
            document.markAnchor = 0;
            // Rows 0 to 19 include row 7, the one with the long line.
            document.markEnd = 19;
            document.markSides = c.sides;
            std::vector<std::string> pieces;
            ASSERT_EQ(streamPieces(document, c.width, pieces), 0);
            EXPECT_EQ(joined(pieces), buffered(c.width));
            for (size_t k = 0; k < pieces.size(); ++k) {
                EXPECT_LE(pieces[k].size(), CompareDocument::kTextPiece);
                EXPECT_FALSE(pieces[k].empty());
                // The critical case is a marked left line of kTextPiece - 1 characters: the CR
                // would still fit in the piece but the LF would not, so both have to move to the
                // next one.
                if (k > 0) {
                    EXPECT_FALSE(pieces[k - 1].back() == '\r' && pieces[k].front() == '\n') << "piece " << k;
                }
            }
        }
    }
}

TEST_F(PieceFixture, ASinkThatRefusesStopsTheText) {
    load(0);
    std::vector<std::string> all;
    ASSERT_EQ(streamPieces(document, 0, all), 0);
    // More than two pieces make the three refusals different cases: the first piece, one in the
    // middle and the last.
    ASSERT_GT(all.size(), 2u);
    const std::string whole = joined(all);
    const size_t refusals[] = {1, 2, all.size()};
    for (size_t refuseAt : refusals) {
        SCOPED_TRACE("refusing piece " + std::to_string(refuseAt));
        std::vector<std::string> pieces;
        const int status = document.textOfRows(0, [&](const char* bytes, size_t n) {
            pieces.emplace_back(bytes, n);
            // The sink keeps the piece before it answers, so the refused one is counted as well;
            // with refuseAt 1 the very first call returns false.
            return pieces.size() < refuseAt;
        });
        // Refusing the last piece gives -1 too, although by then the whole text has been handed
        // over.
        EXPECT_EQ(status, -1);
        ASSERT_EQ(pieces.size(), refuseAt) << "no piece may follow a refusal";
        EXPECT_EQ(whole.compare(0, joined(pieces).size(), joined(pieces)), 0) << "the pieces are the text's start";
    }
}

TEST_F(TextFixture, AnEmptyTextMakesNoCallAndBuffersAsEmpty) {
    mark(3, 3, 1);  // the left side of a row without a left line
    int calls = 0;
    // The comma counts the call and then returns true, so a call made by mistake would show in
    // calls and not in the status.
    EXPECT_EQ(document.textOfRows(0, [&](const char*, size_t) { return ++calls, true; }), 0);
    EXPECT_EQ(calls, 0);
    const DynStringPtr buffered = document.textOfRows(0);
    ASSERT_NE(buffered, nullptr);
    EXPECT_STREQ(buffered->str(), "");
    // A sink without a function is answered with -1, even for this text, which would not have
    // called it.
    EXPECT_EQ(document.textOfRows(0, TextSink()), -1);
}

// A Unicode side makes the text UTF-8: the ANSI side's bytes go through the
// code page, and the columns line up by display width.
TEST(UnicodeText, ColumnsAlignByDisplayWidthAndAnsiLinesAreMapped) {
    // The expected bytes need a code page in which FC is the u with umlaut; under any other one
    // the test is skipped and does not fail.
    if (ansiToUtf8("\xFC", 1) != "\xC3\xBC") GTEST_SKIP() << "the ANSI code page is not Western";
    doctest::ScopedSettings settings;
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    CompareDocument document;
    // The leading EF BB BF marks the file as UTF-8. The literal is broken before the "e" because
    // that letter is a hex digit and would be read as part of the escape.
    document.left.content = doctest::loadText(dir, "L.TXT", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\nGr\xC3\xBC\xC3\x9F" "e\r\n");
    document.right.content = doctest::loadText(dir, "R.TXT", "x\r\nGr\xFC\xDF" "e\r\n");
    ASSERT_NE(document.left.content, nullptr);
    ASSERT_NE(document.right.content, nullptr);
    document.left.displayName.assign("L");
    document.right.displayName.assign("R");
    ASSERT_EQ(document.pairs.appendPair(0, 0), 0);
    document.pairs.getPair(0)->flags = kPairDiffers;
    ASSERT_EQ(document.pairs.appendPair(1, 1), 0);
    // One Unicode side is enough; the right file has no mark and holds single-byte text.
    EXPECT_TRUE(document.textIsUtf8());
    const DynStringPtr text = document.textOfRows(0);
    ASSERT_NE(text, nullptr);
    // The first left part has 10 columns, 6 for the number and 2 for each wide character, though
    // it is 12 bytes long. The second has 11 columns in 13 bytes and sets the width, so the first
    // gets one blank and the second none.
    EXPECT_EQ(std::string(text->str()),
              "L          | R\r\n"
              "-----------+------------\r\n"
              "00001 \xE6\x97\xA5\xE6\x9C\xAC + 00001 x\r\n"
              "00002 Gr\xC3\xBC\xC3\x9F" "e| 00002 Gr\xC3\xBC\xC3\x9F" "e\r\n");
    std::string streamed;
    ASSERT_EQ(document.textOfRows(0, [&](const char* p, size_t n) {
        streamed.append(p, n);
        return true;
    }), 0);
    EXPECT_EQ(streamed, text->str());
    // Printing cuts by columns: a wide character that does not fit leaves a blank.
    const DynStringPtr cut = document.textOfRows(16);
    ASSERT_NE(cut, nullptr);
    // Both columns are 11, so width 16 leaves an excess of 8 and each becomes 7. After the 6
    // columns of the number one is left, too little for a character of width 2, and a blank fills
    // it.
    EXPECT_NE(std::string(cut->str()).find("\r\n00001  + 00001 x\r\n"), std::string::npos) << cut->str();
    // One marked side: its lines as UTF-8.
    document.markAnchor = 0;
    document.markEnd = 1;
    document.markSides = 2;
    EXPECT_EQ(std::string(document.textOfRows(0)->str()), "x\r\nGr\xC3\xBC\xC3\x9F" "e\r\n");
    // Pasted back into the ANSI side, the text is that side's bytes again.
    ASSERT_EQ(document.paste(2, 0, 1, std::make_unique<DynString>("\xC3\xBC" "ber"), true), CompareDocument::kEditDone);
    // The row is asked for its right line again because the paste gave it an inserted one. The
    // single byte FC shows that the UTF-8 text was mapped back to the side's code page.
    EXPECT_EQ(std::string(document.right.lineText(document.pairs.getPair(0)->right)->str()), "\xFC" "ber");
}
