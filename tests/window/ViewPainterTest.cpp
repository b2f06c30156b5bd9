// The painted view, read back pixel by pixel: row colours (equal,
// differing, inline, marked), an empty side, block lines with matching areas
// hidden and shown, and the column headers of a directory comparison.
#include "WindowTestSupport.h"
#include "window/ViewPainter.h"

#include <cstring>

#include "framework/FontFallback.h"

namespace {

const COLORREF kNormFg = RGB(1, 2, 3);
const COLORREF kNormBg = RGB(250, 250, 240);
const COLORREF kDiffFg = RGB(4, 5, 6);
const COLORREF kDiffBg = RGB(240, 240, 10);
const COLORREF kInlineFg = RGB(200, 0, 0);
const COLORREF kInlineBg = RGB(10, 240, 240);

class ViewPainterTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        record->NormForeground = kNormFg;
        record->NormBackground = kNormBg;
        record->DiffForeground = kDiffFg;
        record->DiffBackground = kDiffBg;
        record->InlineForeground = kInlineFg;
        record->InlineBackground = kInlineBg;
        // The pixel checks read the rows of the bitmap face, whose cells keep
        // their top pixel row blank (the default face is a scalable one).
        std::strcpy(record->font.lfFaceName, "Fixedsys");
        record->font.lfHeight = 15;
    }
    // The left and right text areas' far ends, where short lines show only
    // their background.
    int leftBlank() const { return window->separatorX - 10; }
    int rightBlank() const { return window->clientWidth - 10; }
    // The text column c of a pane whose text area starts at x0 (inline
    // stretch rectangles start 2 pixels into the area).
    int columnLeft(int x0, int c) const { return x0 + 2 + c * window->charWidth; }
    static COLORREF black() { return GetSysColor(COLOR_WINDOWTEXT); }
};

TEST_F(ViewPainterTest, RowsTakeTheirColoursFromTheirKindAndTheMark) {
    MainWindow& w = openTexts("same\r\nabc def\r\nend\r\n", "same\r\nabc xef\r\nend\r\n");
    ASSERT_EQ(w.rowCount, 3);
    const int cw = w.charWidth;
    const int rh = w.rowHeight;
    {
        SCOPED_TRACE("plain");
        auto c = capture();
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(0)), kNormBg);
        EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(0)), kNormBg);
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), kDiffBg);
        EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(1)), kDiffBg);
        EXPECT_TRUE(c->contains(1, rowTop(0), 1 + 6 * cw, rowTop(0) + rh, kNormFg));
        EXPECT_TRUE(c->contains(1, rowTop(1) + 1, 1 + 9 * cw, rowTop(1) + rh, kDiffFg));
        EXPECT_FALSE(c->contains(1, rowTop(1) + 1, w.separatorX - 2, rowTop(1) + rh, kInlineBg));
    }
    command(kCmdShowInline);
    {
        SCOPED_TRACE("inline");
        auto c = capture();
        for (int x0 : {1, w.separatorX + 3}) {
            // "d" and "x" differ; "abc " and "ef" match.
            const int top = rowTop(1) + 1;
            EXPECT_TRUE(c->all(columnLeft(x0, 4) + 1, top, columnLeft(x0, 5) - 1, top + 1, kInlineBg));
            EXPECT_TRUE(c->contains(columnLeft(x0, 4), top, columnLeft(x0, 5), top + rh - 1, kInlineFg));
            EXPECT_FALSE(c->contains(columnLeft(x0, 5), top, columnLeft(x0, 7), top + rh - 1, kInlineBg));
            EXPECT_FALSE(c->contains(x0, top, columnLeft(x0, 4), top + rh - 1, kInlineBg));
            EXPECT_TRUE(c->contains(columnLeft(x0, 5), top, columnLeft(x0, 7), top + rh - 1, kDiffFg));
        }
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), kDiffBg);
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(0)), kNormBg);
    }
    // A mark on the left reverses the colours of the marked pane only.
    doc().markAnchor = doc().markEnd = doc().cursorRow = 1;
    doc().markSides = 1;
    {
        SCOPED_TRACE("marked");
        auto c = capture();
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), kDiffFg);
        EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(1)), kDiffBg);
        const int top = rowTop(1) + 1;
        EXPECT_TRUE(c->all(columnLeft(1, 4) + 1, top, columnLeft(1, 5) - 1, top + 1, kInlineFg));
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(0)), kNormBg);
    }
    doc().markAnchor = doc().markEnd = 0;
    doc().markSides = 3;
    {
        SCOPED_TRACE("equal row marked on both sides");
        auto c = capture();
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(0)), kNormFg);
        EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(0)), kNormFg);
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), kDiffBg);
    }
}

TEST_F(ViewPainterTest, FilteredRowsAndMovedLinesTakeTheirOwnColours) {
    record->FilteredBackground = RGB(200, 201, 202);
    record->MovedBackground = RGB(150, 190, 250);
    record->filters.filters.push_back({FilterKind::Ignore, true, kFilterBoth, "^\\[\\d+\\]", ""});
    {
        MainWindow& w = openTexts("same\r\n[01] t1\r\nend\r\n", "same\r\n[02] t2\r\nend\r\n");
        ASSERT_EQ(w.rowCount, 3);
        EXPECT_TRUE(doc().pairs.getPair(1)->flags & kPairFiltered);
        EXPECT_EQ(1, doc().findings.ignoredLines / 2);
        auto c = capture();
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), RGB(200, 201, 202));
        EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(1)), RGB(200, 201, 202));
        EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(0)), kNormBg);
    }
    record->filters.filters.clear();
    const std::string block = "alpha one moved\r\nbeta two moved\r\ngamma three moved\r\n";
    const std::string middle = "middle 1\r\nmiddle 2\r\nmiddle 3\r\nmiddle 4\r\nmiddle 5\r\n";
    MainWindow& w = openTexts("head\r\n" + block + middle + "end\r\n", "head\r\n" + middle + block + "end\r\n");
    ASSERT_FALSE(doc().findings.moved.empty());
    int32_t leftRow = -1, rightRow = -1;
    for (int32_t i = 0; i < doc().pairs.pairCount; ++i) {
        if (doc().pairs.getPair(i)->left == 1) leftRow = i;
        if (doc().pairs.getPair(i)->right == 6) rightRow = i;
    }
    ASSERT_GE(leftRow, 0);
    ASSERT_GE(rightRow, 0);
    ASSERT_NE(leftRow, rightRow) << "the block is deleted in one place and inserted in another";
    auto c = capture();
    EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(leftRow)), RGB(150, 190, 250));
    EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(rightRow)), RGB(150, 190, 250));
    EXPECT_EQ(c->pixel(w.separatorX, rowMiddle(leftRow) - 2), RGB(150, 190, 250)) << "the middle band";
    // The jump to the other end: from the left line to its partner's row.
    doc().markAnchor = doc().markEnd = doc().cursorRow = leftRow;
    doc().markSides = 1;
    command(kCmdMovedOtherEnd);
    EXPECT_EQ(rightRow, doc().cursorRow);
    command(kCmdMovedOtherEnd);
    EXPECT_EQ(leftRow, doc().cursorRow) << "and back";
}

TEST_F(ViewPainterTest, AMissingLineLeavesAnInactiveBandFramedByLines) {
    record->Options &= ~kOptNoLineNumbers;
    MainWindow& w = openTexts("a\r\nc\r\n", "a\r\nb\r\nc\r\n");
    ASSERT_EQ(w.rowCount, 3);
    ASSERT_EQ(doc().pairs.getPair(1)->left, -1);
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    const int N = w.labelDigits * w.digitWidth + 7;
    auto c = capture();
    // No label cell on the empty side: the band starts at the pane's edge.
    EXPECT_EQ(c->pixel(2, rowMiddle(1)), inactive);
    EXPECT_EQ(c->pixel(leftBlank(), rowMiddle(1)), inactive);
    EXPECT_EQ(c->pixel(rightBlank(), rowMiddle(1)), kDiffBg);
    // The other rows keep their label cells on both sides.
    EXPECT_TRUE(c->contains(2, rowTop(0) + 1, N - 2, rowTop(0) + w.rowHeight - 1, GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(c->contains(w.separatorX + 4, rowTop(1) + 1, w.separatorX + 3 + N - 2, rowTop(1) + w.rowHeight - 1,
                            GetSysColor(COLOR_BTNFACE)));
    // Lines above and below the empty stretch.
    EXPECT_EQ(c->pixel(w.separatorX / 2, rowTop(1)), black());
    EXPECT_EQ(c->pixel(w.separatorX / 2, rowTop(2)), black());
    EXPECT_EQ(c->pixel(w.separatorX / 2, rowTop(1) + 1), inactive);

    // With inline display on, the lone right line takes the inline colours.
    command(kCmdShowInline);
    auto withInline = capture();
    EXPECT_EQ(withInline->pixel(rightBlank(), rowMiddle(1)), kInlineBg);
    EXPECT_EQ(withInline->pixel(leftBlank(), rowMiddle(1)), inactive);
}

TEST_F(ViewPainterTest, BlockLinesFollowWhatIsShown) {
    MainWindow& w = openTexts("a\r\nb\r\nX\r\nc\r\nd\r\ne\r\nY\r\nf\r\n", "a\r\nb\r\nx\r\nc\r\nd\r\ne\r\ny\r\nf\r\n");
    ASSERT_EQ(w.rowCount, 8);
    const int x = leftBlank();
    {
        SCOPED_TRACE("all rows shown");
        auto c = capture();
        for (int j = 1; j < 8; ++j) {
            SCOPED_TRACE(j);
            const bool line = j == 2 || j == 3 || j == 6 || j == 7;
            const COLORREF own = (j == 2 || j == 6) ? kDiffBg : kNormBg;
            EXPECT_EQ(c->pixel(x, rowTop(j)), line ? black() : own);
            EXPECT_EQ(c->pixel(rightBlank(), rowTop(j)), line ? black() : own);
        }
    }
    command(kCmdHideMatching);
    ASSERT_EQ(record->Options & kOptShowMatching, 0);
    {
        SCOPED_TRACE("matching areas hidden");
        auto c = capture();
        EXPECT_EQ(w.rowMap.pairAt(0), 2);
        EXPECT_EQ(w.rowMap.pairAt(1), 6);
        EXPECT_EQ(w.rowMap.pairAt(2), -1);
        EXPECT_EQ(c->pixel(x, rowMiddle(0)), kDiffBg);
        EXPECT_EQ(c->pixel(x, rowTop(1)), black());  // the two blocks meet
        EXPECT_EQ(c->pixel(x, rowMiddle(1)), kDiffBg);
        // Below the rows: the inactive fill under a closing line.
        EXPECT_EQ(c->pixel(x, rowTop(2)), black());
        EXPECT_EQ(c->pixel(x, rowMiddle(3)), GetSysColor(COLOR_INACTIVECAPTION));
    }
}

TEST_F(ViewPainterTest, ThePartialRepaintOfARowDrawsTheSameLines) {
    MainWindow& w = openTexts("a\r\nb\r\nX\r\nc\r\n", "a\r\nb\r\nx\r\nc\r\n");
    auto full = capture();
    // Only rows 2 and 3 painted: their lines come from rows above them that
    // are not drawn.
    wintest::Canvas part(w.clientWidth, w.clientHeight);
    RECT rows{0, rowTop(2), w.clientWidth, rowTop(4)};
    w.paintTo(part.dc(), rows);
    for (int j = 2; j <= 3; ++j)
        for (int x : {5, leftBlank(), w.separatorX + 5, rightBlank()})
            EXPECT_EQ(part.pixel(x, rowTop(j)), full->pixel(x, rowTop(j))) << j << " " << x;
    // Rows outside the update rectangle are not drawn at all.
    EXPECT_EQ(part.pixel(leftBlank(), rowMiddle(0)), RGB(0x12, 0x34, 0x56));
}

TEST_F(ViewPainterTest, DirectoryHeadersShowTheColumnsFromTheOffset) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\A.TXT"), "12345"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\A.TXT"), "123"));
    MainWindow& w = open("L", "R");
    ASSERT_TRUE(w.isDirectoryComparison());
    const int L = w.labelHeight;
    EXPECT_EQ(w.columnBandTop, L + 13);
    EXPECT_EQ(w.rowsTop, 2 * L + 19);
    const ColumnSpec* table = doc().columnTableOf(0, 0);
    ASSERT_NE(table, nullptr);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int cw = w.charWidth;
    const int T = L + 14;
    const int B = 2 * L + 18;
    const int mid = (T + B) / 2;

    // Inked columns of the cell interior between x0 and x1 (edges excluded).
    auto ink = [&](const wintest::Canvas& c, int x0, int x1, bool rightmost) {
        int found = -1;
        for (int px = x0 + 1; px < x1 - 1; ++px)
            for (int py = T + 1; py < B - 1; ++py)
                if (c.pixel(px, py) != face && (found < 0 || rightmost)) {
                    found = px;
                    break;
                }
        return found;
    };
    // Name 9, Ext 4, Size 10 columns; the first cell has half a column more
    // and shows only what is not scrolled out.
    struct Case {
        const char* description;
        int offset;
        int nameRight, extRight, sizeRight;
    } cases[] = {
        {"from the first column", 0, cw / 2 + 9 * cw, cw / 2 + 13 * cw, cw / 2 + 23 * cw},
        {"three columns scrolled out", 3, cw / 2 + 6 * cw, cw / 2 + 10 * cw, cw / 2 + 20 * cw},
        {"into the extension", 11, cw / 2 + 2 * cw, cw / 2 + 12 * cw, cw / 2 + 27 * cw},
    };
    ASSERT_STREQ(table[0].caption, "Name");
    ASSERT_STREQ(table[2].caption, "Size");
    ASSERT_TRUE(table[2].flags & kColumnRightAligned);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.description);
        w.setColumnOffset(k.offset);
        auto c = capture();
        EXPECT_EQ(c->pixel(k.nameRight, mid), black());
        EXPECT_EQ(c->pixel(k.extRight, mid), black());
        EXPECT_EQ(c->pixel(k.sizeRight, mid), black());
        EXPECT_NE(c->pixel(k.nameRight - 1, mid), black());
        if (k.offset == 0) {
            // "Name" starts 2 pixels into the interior, "Size" ends 3 pixels
            // before the interior's right edge (sizeRight - 2).
            const int nameInk = ink(*c, 1, k.nameRight, false);
            EXPECT_GE(nameInk, 1 + 1 + 2);
            EXPECT_LE(nameInk, 1 + 1 + 3);
            const int sizeInk = ink(*c, k.extRight + 1, k.sizeRight, true);
            EXPECT_LE(sizeInk, k.sizeRight - 2 - 3);
            EXPECT_GE(sizeInk, k.sizeRight - 2 - 6);
        }
        // The right pane's headers begin at the separator's right edge.
        EXPECT_EQ(c->pixel(w.separatorX + 3 + (k.nameRight - 1), mid), black());
    }
}

}  // namespace

namespace {

// The class has no background brush: a paint must cover every pixel of the
// client area, in every view, with and without line labels, over a row
// scrolled sideways past its end.
TEST_F(ViewPainterTest, EveryPixelOfTheClientAreaIsPainted) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\A.TXT"), "one\r\ntwo\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\A.TXT"), "one\r\n2\r\nthree\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\B.TXT"), "b"));
    const COLORREF unpainted = RGB(0x12, 0x34, 0x56);
    struct Case {
        const char* description;
        const char* left;
        const char* right;
        int splitMode;
        bool lineNumbers;
        int columnOffset;
    } cases[] = {
        {"text, split, labels", "L\\A.TXT", "R\\A.TXT", 0, true, 0},
        {"text, split, no labels", "L\\A.TXT", "R\\A.TXT", 0, false, 0},
        {"text, left file", "L\\A.TXT", "R\\A.TXT", 1, true, 0},
        {"text, right file", "L\\A.TXT", "R\\A.TXT", 2, false, 0},
        {"text, scrolled past the lines", "L\\A.TXT", "R\\A.TXT", 0, true, 3},
        {"directory, split, labels", "L", "R", 0, true, 0},
        {"directory, split, no labels", "L", "R", 0, false, 0},
        {"directory, left file", "L", "R", 1, true, 0},
        {"directory, right file", "L", "R", 2, false, 0},
        {"directory, scrolled into the size column", "L", "R", 0, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        if (c.lineNumbers)
            record->Options &= ~kOptNoLineNumbers;
        else
            record->Options |= kOptNoLineNumbers;
        MainWindow& w = open(c.left, c.right);
        ASSERT_GT(w.rowCount, 0);
        doc().splitMode = static_cast<int16_t>(c.splitMode);
        w.setColumnOffset(c.columnOffset);
        auto canvas = capture();
        ASSERT_TRUE(canvas->valid());
        int missed = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < canvas->height(); ++y)
            for (int x = 0; x < canvas->width(); ++x)
                if (canvas->pixel(x, y) == unpainted) {
                    if (missed++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
        EXPECT_EQ(missed, 0) << "first at (" << firstX << ", " << firstY << ")";
        closeWindow();
    }
}

// While a refresh runs (no rows yet) the rows area keeps what it showed; the
// bands are drawn.
TEST_F(ViewPainterTest, DuringARefreshTheRowsAreaIsNotPainted) {
    MainWindow& w = openTexts("a\r\nb\r\n", "a\r\nc\r\n");
    w.rowCount = 0;
    auto canvas = capture();
    const COLORREF unpainted = RGB(0x12, 0x34, 0x56);
    EXPECT_TRUE(canvas->all(0, w.rowsTop, w.clientWidth, w.clientHeight, unpainted));
    EXPECT_FALSE(canvas->contains(0, 0, w.clientWidth, w.rowsTop, unpainted));
}

}  // namespace

namespace {

// Hidden matching rows between two blocks: the lower block starts with a line
// across both panes, also where one side had no line on either row.
TEST_F(ViewPainterTest, ABlockAfterHiddenRowsIsLinedInBothPanes) {
    MainWindow& w = openTexts("e0\r\ne2\r\nL3\r\ne4\r\ne5\r\ne6\r\nend\r\n",
                              "e0\r\nR1\r\ne2\r\nR3\r\ne4\r\ne5\r\ne6\r\nR7\r\nend\r\n");
    command(kCmdHideMatching);
    auto c = capture();
    ASSERT_EQ(w.rowMap.pairAt(0), 1);
    ASSERT_EQ(w.rowMap.pairAt(1), 3);
    ASSERT_EQ(w.rowMap.pairAt(2), 7);
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    struct Case {
        const char* description;
        int row;
        int x;
        COLORREF below;
    } cases[] = {
        {"left pane, row 1", 1, leftBlank(), kDiffBg},
        {"right pane, row 1", 1, rightBlank(), kDiffBg},
        {"left pane, row 2", 2, leftBlank(), inactive},
        {"right pane, row 2", 2, rightBlank(), kDiffBg},
        {"right pane, row 2, near the separator", 2, w.separatorX + 4, kDiffBg},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.description);
        EXPECT_EQ(c->pixel(k.x, rowTop(k.row)), black());
        EXPECT_EQ(c->pixel(k.x, rowTop(k.row) + 1), k.below);
    }
}

}  // namespace

namespace {

// Glyph cells of Unicode lines: each cell of the painted row holds exactly
// what the view font draws for the character of that column, so a
// multi-byte sequence is never split into several cells, a wide character
// takes two, and a combining mark none.
class UnicodePaintTest : public ViewPainterTest {
protected:
    // The pixels of `cells` columns from column c of visible row j in the
    // pane whose text area starts at x0, rows 1 .. rowHeight - 1.
    std::vector<COLORREF> cellsOf(const wintest::Canvas& c, int x0, int j, int column, int cells) const {
        std::vector<COLORREF> pixels;
        const int cw = window->charWidth;
        for (int y = rowTop(j) + 1; y < rowTop(j) + window->rowHeight; ++y)
            for (int x = x0 + 2 + column * cw; x < x0 + 2 + (column + cells) * cw; ++x) pixels.push_back(c.pixel(x, y));
        return pixels;
    }
    // The same cells of a reference: the characters drawn alone in the view
    // font, in the normal colours, each advance given.
    std::vector<COLORREF> reference(const std::wstring& text, const std::vector<int>& advances, int cells) const {
        const int cw = window->charWidth;
        const int rh = window->rowHeight;
        wintest::Canvas c(cells * cw + 8, rh);
        HGDIOBJ old = SelectObject(c.dc(), window->viewFont.get());
        SetTextColor(c.dc(), kNormFg);
        SetBkColor(c.dc(), kNormBg);
        RECT all{0, 0, cells * cw + 8, rh};
        // As the view draws it: a character the face lacks comes from a
        // fallback face, in its own cells.
        FontFallback::instance().textOut(c.dc(), 2, 0, all, text.data(), static_cast<int>(text.size()),
                                         advances.data());
        SelectObject(c.dc(), old);
        std::vector<COLORREF> pixels;
        for (int y = 1; y < rh; ++y)
            for (int x = 2; x < 2 + cells * cw; ++x) pixels.push_back(c.pixel(x, y));
        return pixels;
    }
};

TEST_F(UnicodePaintTest, EachCellShowsTheGlyphOfItsCharacter) {
    // The same text as UTF-8 on the left and UTF-16 LE on the right.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e\r\n\xE6\x97\xA5" "ab\r\ne\xCC\x81x\r\n";
    const std::wstring units = L"Gr\u00FC\u00DFe\r\n\u65E5ab\r\ne\u0301x\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const wchar_t u : units) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>((u >> 8) & 0xFF);
    }
    MainWindow& w = openTexts(utf8, utf16);
    ASSERT_EQ(w.rowCount, 3);
    for (int r = 0; r < 3; ++r) ASSERT_EQ(doc().pairs.getPair(r)->flags & kPairDiffers, 0) << "row " << r;
    const int cw = w.charWidth;
    auto c = capture();
    struct Cell {
        const char* description;
        int row;
        int column;
        int cells;
        std::wstring text;
        std::vector<int> advances;
    };
    const Cell cells[] = {
        {"u with diaeresis in column 2", 0, 2, 1, L"\u00FC", {cw}},
        {"sharp s in column 3", 0, 3, 1, L"\u00DF", {cw}},
        {"e in column 4, right behind them", 0, 4, 1, L"e", {cw}},
        {"a wide character takes columns 0 and 1", 1, 0, 2, L"\u65E5", {2 * cw}},
        {"the letter after it is in column 2", 1, 2, 1, L"a", {cw}},
        // The mark is drawn behind its letter with no advance of its own (a
        // font without it draws its replacement there), and x follows in
        // column 1.
        {"a combining mark takes no column", 2, 0, 2, L"e\u0301x", {cw, 0, cw}},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.description);
        const std::vector<COLORREF> expected = reference(cell.text, cell.advances, cell.cells);
        EXPECT_EQ(cellsOf(*c, 1, cell.row, cell.column, cell.cells), expected);
        EXPECT_EQ(cellsOf(*c, w.separatorX + 3, cell.row, cell.column, cell.cells), expected);
    }
    // The reference tells glyphs apart: the first byte of the UTF-8 form,
    // as an ANSI view would draw it, looks different.
    EXPECT_NE(reference(L"\u00C3", {cw}, 1), reference(L"\u00FC", {cw}, 1));
    EXPECT_NE(cellsOf(*c, 1, 0, 2, 1), reference(L"\u00C3", {cw}, 1));
}

TEST_F(UnicodePaintTest, InlineStretchesCoverWholeCharacters) {
    // "Grüße" against "Grüsse": the differing stretch starts at column 3 on
    // both sides and covers the sharp s alone on the left.
    MainWindow& w = openTexts("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\n", "\xEF\xBB\xBFGr\xC3\xBCsse\r\n");
    ASSERT_EQ(w.rowCount, 1);
    command(kCmdShowInline);
    auto c = capture();
    const int top = rowTop(0) + 1;
    for (int x0 : {1, w.separatorX + 3}) {
        EXPECT_FALSE(c->contains(x0, top, columnLeft(x0, 3) - 1, top + w.rowHeight - 1, kInlineBg));
        EXPECT_TRUE(c->all(columnLeft(x0, 3) + 1, top, columnLeft(x0, 4) - 1, top + 1, kInlineBg));
    }
    // Behind the stretch the left line matches again: "e" in column 4.
    EXPECT_FALSE(c->contains(columnLeft(1, 4) + 1, top, columnLeft(1, 5) - 1, top + 1, kInlineBg));
}

}  // namespace

namespace {

// Whether two rows of the left pane show the same pixels.
bool sameRowPixels(const wintest::Canvas& c, int x0, int x1, int y0, int y1, int height) {
    for (int dy = 1; dy < height; ++dy)
        for (int x = x0; x < x1; ++x)
            if (c.pixel(x, y0 + dy) != c.pixel(x, y1 + dy)) return false;
    return true;
}

}  // namespace

// Control characters in lines are painted as the placeholder, not as
// whatever the font holds for them (or nothing).
TEST_F(ViewPainterTest, ControlCharactersArePaintedAsAVisiblePlaceholder) {
    record->Options |= kOptNoLineNumbers;
    const std::string placeholder(1, kControlPlaceholder);
    struct Case {
        const char* what;
        std::string control;
    } cases[] = {{"ESC", "\x1b"}, {"BEL", "\a"}, {"SOH", "\x01"}, {"DEL", "\x7f"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "a" + c.control + "b\r\na" + placeholder + "b\r\na b\r\n";
        MainWindow& w = openTexts(text, text);
        ASSERT_EQ(w.rowCount, 3);
        auto canvas = capture();
        const int right = 1 + 6 * w.charWidth;
        EXPECT_TRUE(sameRowPixels(*canvas, 1, right, rowTop(0), rowTop(1), w.rowHeight));
        EXPECT_FALSE(sameRowPixels(*canvas, 1, right, rowTop(0), rowTop(2), w.rowHeight));
        closeWindow();
    }
    char name[] = "x\x1b\ty\n\x7fz";
    showControlCharacters(name);
    EXPECT_EQ(std::string(name), "x" + placeholder + placeholder + "y" + placeholder + placeholder + "z");
}
