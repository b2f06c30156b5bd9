// PaintContext drawing into a DIB section: fixed-pitch text through the
// advance array, opaque fills, lines, frames, and what a borrowed device
// context looks like afterwards.
#include "framework/PaintContext.h"

#include <gtest/gtest.h>

#include "framework/Handle.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

using guitest::Canvas;

// The tests draw through a PaintContext into a Canvas in memory, or take the device context of a
// real window, and judge the outcome by reading pixels back or asking GDI about the device
// context. The text tests share TextCanvas, whose prepare has to run between making the context
// and calling textOut. A canvas is declared before the context that borrows it, so the context
// ends first and can still give objects back to a live device context.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// All three channels have to be below 128: grey 127 counts as dark, while pure red with its 255
// does not.
bool isDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

// Whether any pixel in columns [x0, x1) is dark.
bool darkInColumns(const Canvas& canvas, int x0, int x1) {
    // The canvas width also ends the loop, so x1 may lie beyond the right edge; x0 is not checked
    // and must not be negative.
    for (int x = x0; x < x1 && x < canvas.width(); ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (isDark(canvas.pixel(x, y))) return true;
    return false;
}

struct TextCanvas {
    Canvas canvas{120, 30};
    FontHandle font{CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                FIXED_PITCH | FF_MODERN, "Courier New")};
    void prepare(PaintContext& context) {
        context.selectFont(font.get());
        SetTextColor(canvas.dc(), RGB(0, 0, 0));
        // textOut fills its rectangle with this colour, so a cleared area reads as not dark.
        SetBkColor(canvas.dc(), kWhite);
    }
    RECT all() const { return RECT{0, 0, canvas.width(), canvas.height()}; }
};

TEST(PaintContext, TextOutPlacesCharactersAtCharAdvance) {
    TextCanvas t;
    ASSERT_TRUE(t.canvas.valid());
    PaintContext context(nullptr, t.canvas.dc());
    t.prepare(context);
    // 40 is far wider than a character of this font, so the second "l" starts at x = 40 and
    // columns 20 to 39 stay empty.
    context.charAdvance = 40;
    const RECT all = t.all();
    context.textOut(0, 0, all, "ll", 0);
    EXPECT_TRUE(darkInColumns(t.canvas, 0, 20)) << "first character";
    EXPECT_FALSE(darkInColumns(t.canvas, 20, 40)) << "gap of the fixed pitch";
    EXPECT_TRUE(darkInColumns(t.canvas, 40, 60)) << "second character one pitch on";
}

TEST(PaintContext, TextOutFollowsAChangedCharAdvance) {
    TextCanvas t;
    ASSERT_TRUE(t.canvas.valid());
    PaintContext context(nullptr, t.canvas.dc());
    t.prepare(context);
    const RECT all = t.all();
    context.charAdvance = 40;
    context.textOut(0, 0, all, "ll", 0);  // fills the advance array with 40
    // The second run has to land at x = 12. An advance array still holding 40 would put it at x =
    // 40, inside the columns 30 to 119 that must be free of dark pixels.
    context.charAdvance = 12;
    context.textOut(0, 0, all, "ll", 0);  // the opaque fill clears the first run
    EXPECT_TRUE(darkInColumns(t.canvas, 12, 24));
    EXPECT_FALSE(darkInColumns(t.canvas, 30, 120));
}

TEST(PaintContext, WholeTextFlagUsesTheFontsOwnSpacing) {
    TextCanvas t;
    ASSERT_TRUE(t.canvas.valid());
    PaintContext context(nullptr, t.canvas.dc());
    t.prepare(context);
    context.charAdvance = 40;
    const RECT all = t.all();
    context.textOut(0, 0, all, "ll", PaintContext::kWholeText);
    const int width = context.textWidth("ll");
    ASSERT_GT(width, 0);
    // With a width of 40 or more, the last check would skip column 40, where a run spaced by
    // charAdvance puts its second character.
    ASSERT_LT(width, 40);
    EXPECT_FALSE(darkInColumns(t.canvas, width + 1, 120));
}

TEST(PaintContext, EmptyTextOnlyFillsTheRectangle) {
    Canvas canvas(30, 30);
    ASSERT_TRUE(canvas.valid());
    PaintContext context(nullptr, canvas.dc());
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    const RECT box{10, 10, 20, 20};
    context.textOut(12, 12, box, "", 0);
    context.textOut(12, 12, box, nullptr, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The right and bottom edges are outside the fill, so the box from 10 to 20 covers
            // pixels 10 to 19 in both directions.
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(canvas.pixel(x, y), inside ? RGB(255, 0, 0) : kWhite) << x << "," << y;
        }
}

TEST(PaintContext, LinesLeaveOutTheirEndPointAndFramesAreOnePixel) {
    Canvas canvas(30, 30);
    ASSERT_TRUE(canvas.valid());
    PaintContext context(nullptr, canvas.dc());
    context.selectObject(context.pen(0).setPen(PS_SOLID, RGB(0, 0, 255)));
    // Runs down column 3 from y = 2 and stops before y = 8, so y = 7 is the last blue pixel.
    context.verticalLine(3, 2, 8);
    context.horizontalLine(5, 20, 9);
    EXPECT_EQ(canvas.pixel(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(canvas.pixel(3, 7), RGB(0, 0, 255));
    EXPECT_EQ(canvas.pixel(3, 8), kWhite);
    EXPECT_EQ(canvas.pixel(5, 20), RGB(0, 0, 255));
    EXPECT_EQ(canvas.pixel(8, 20), RGB(0, 0, 255));
    EXPECT_EQ(canvas.pixel(9, 20), kWhite);

    // The frame's last column is 19 and its last row 15, as right and bottom are exclusive. Pixel
    // (11, 11) staying white shows that the border is one pixel thick and the inside is not
    // filled.
    const RECT frame{10, 10, 20, 16};
    context.frameRect(frame, BLACK_BRUSH);
    EXPECT_EQ(canvas.pixel(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(canvas.pixel(19, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.pixel(11, 11), kWhite);
    EXPECT_EQ(canvas.pixel(20, 10), kWhite);
}

TEST(PaintContext, BorrowedDCGetsItsObjectsBackAndPensAreDeleted) {
    Canvas canvas(10, 10);
    ASSERT_TRUE(canvas.valid());
    HGDIOBJ originalPen = GetCurrentObject(canvas.dc(), OBJ_PEN);
    HGDIOBJ originalFont = GetCurrentObject(canvas.dc(), OBJ_FONT);
    FontHandle font(CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    HPEN pens[PaintContext::kPenSlots] = {};
    {
        PaintContext context(nullptr, canvas.dc());
        for (int slot = 0; slot < PaintContext::kPenSlots; ++slot)
            pens[slot] = context.pen(slot).setPen(PS_SOLID, RGB(slot, 0, 0));
        // GDI does not delete a pen that is selected into a device context, so the context has to
        // select the original pen again before it deletes this one. The last loop would find pen 2
        // alive if that order were reversed.
        context.selectObject(pens[2]);
        context.selectFont(font.get());
        // setPen replaces: the first pen of a slot is deleted at once.
        HPEN replaced = pens[0];
        // The new handle takes the old one's place in the array, so the loop at the end checks the
        // replacement too.
        pens[0] = context.pen(0).setPen(PS_DOT, RGB(1, 2, 3));
        EXPECT_EQ(GetObjectType(replaced), 0u);
    }
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), originalPen);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), originalFont);
    for (HPEN pen : pens) EXPECT_EQ(GetObjectType(pen), 0u) << "pen still exists";
}

TEST(PaintContext, SelectFontSharesOneMetricsRecord) {
    Canvas canvas(10, 10);
    PaintContext context(nullptr, canvas.dc());
    FontHandle small(CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    FontHandle large(CreateFontA(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    const TEXTMETRICA& first = context.selectFont(small.get());
    // The height has to be copied before the next selectFont, because both returned references
    // name the same record and the second call overwrites it.
    const LONG smallHeight = first.tmHeight;
    const TEXTMETRICA& second = context.selectFont(large.get());
    EXPECT_EQ(&first, &second);
    EXPECT_GT(second.tmHeight, smallHeight);
}

TEST(PaintContext, TextWidthWithoutTextOrDeviceContextIsZero) {
    Canvas canvas(10, 10);
    PaintContext borrowed(nullptr, canvas.dc());
    EXPECT_EQ(borrowed.textWidth(nullptr), 0);
    EXPECT_GT(borrowed.textWidth("abc"), 0);
    // Without a window or a device context there is nothing to measure with, and the width is 0
    // even for real text.
    PaintContext empty(nullptr);
    EXPECT_EQ(empty.textWidth("abc"), 0);
}

class DrawingWindow : public Window {
public:
    DrawingWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~DrawingWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

TEST(PaintContext, GetDCAndReleaseDCOutsidePainting) {
    DrawingWindow window;
    ASSERT_NE(guitest::createTestWindow(&window), nullptr);
    PaintContext context(&window);
    EXPECT_EQ(context.dc(), nullptr);
    HDC dc = context.getDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(context.getDC(), dc) << "a second getDC keeps the context held";
    EXPECT_FALSE(context.isPainting());
    context.endPaint();  // not painting: nothing happens
    EXPECT_EQ(context.dc(), dc);
    // One release ends the hold although getDC was called twice, so the calls are not counted.
    context.releaseDC();
    EXPECT_EQ(context.dc(), nullptr);
}

}  // namespace
