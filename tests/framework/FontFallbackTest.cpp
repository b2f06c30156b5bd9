// Font fallback into a DIB section: characters the selected face lacks are
// found through its character map, drawn in a face that has them inside
// their own cells, and the cells around them do not move; the view font's
// default record stands for a scalable fixed-pitch face.
#include "framework/FontFallback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Handle.h"
#include "framework/ViewFont.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

using guitest::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Column width in pixels. The tests pass it as the advance, so a cell's position does not depend
// on the widths of the glyphs in either face.
constexpr int kPitch = 10;

// All three channels must be below half, so lightly smoothed glyph edges and coloured pixels do
// not count as ink.
bool isDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

// Counts over the full height for the columns x0 up to but not including x1, so neighbouring cells
// do not overlap.
int darkIn(const Canvas& canvas, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (isDark(canvas.pixel(x, y))) ++n;
    return n;
}

// Wine's own scalable fixed-pitch face: Latin only.
FontHandle latinFont() {
    return FontHandle(CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0,
                                  FIXED_PITCH | FF_MODERN, "Courier"));
}

// A canvas of twelve columns, 120 by 24 pixels, with the Latin face selected. Two of these are
// drawn in the same way apart from the fallback, so a differing pixel comes from the fallback
// alone.
struct Drawing {
    Canvas canvas{12 * kPitch, 24};
    FontHandle font = latinFont();
    Drawing() {
        SelectObject(canvas.dc(), font.get());
        SetTextColor(canvas.dc(), RGB(0, 0, 0));
        SetBkColor(canvas.dc(), kWhite);
    }
    // units drawn at kPitch a column; wide characters take two columns.
    void draw(const std::wstring& units, const std::vector<int>& advances, bool fallback) {
        // The whole canvas is the opaque rectangle, so the background is filled too and pixels
        // without text can be compared.
        RECT all{0, 0, canvas.width(), canvas.height()};
        if (fallback)
            FontFallback::instance().textOut(canvas.dc(), 0, 2, all, units.c_str(), static_cast<int>(units.size()),
                                             advances.data());
        else
            ExtTextOutW(canvas.dc(), 0, 2, ETO_CLIPPED | ETO_OPAQUE, &all, units.c_str(),
                        static_cast<UINT>(units.size()), advances.data());
    }
};

TEST(FontFallback, CharacterMapAnswersForBothPlanes) {
    Drawing d;
    ASSERT_TRUE(d.canvas.valid());
    EXPECT_TRUE(FontFallback::hasGlyph(d.canvas.dc(), 'A'));
    EXPECT_FALSE(FontFallback::hasGlyph(d.canvas.dc(), 0x65E5)) << "a CJK ideograph in a Latin face";
    // This code point lies above FFFF and does not fit in one UTF-16 unit, so the lookup has to
    // take a full code point.
    EXPECT_FALSE(FontFallback::hasGlyph(d.canvas.dc(), 0x1F600)) << "an emoji in a Latin face";
}

TEST(FontFallback, MissingCharactersAreDrawnInAFaceThatHasThemInTheirCells) {
    struct Case {
        const char* description;
        std::wstring units;
        std::vector<int> advances;  // per unit
        int firstCell, cells;       // columns of the character that falls back
    } cases[] = {
        {"a CJK ideograph, two columns", L"a\x65E5" L"b", {kPitch, 2 * kPitch, kPitch}, 1, 2},
        {"Cyrillic, one column", L"a\x0416" L"b", {kPitch, kPitch, kPitch}, 1, 1},
        {"an emoji, a surrogate pair of two columns", L"a\xD83D\xDE00" L"b", {kPitch, 2 * kPitch, 0, kPitch}, 1, 2},
    };
    int fellBack = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Four units mean that the middle character is a surrogate pair: D83D DE00 stands for
        // 1F600. In the three-unit cases unit 1 is the code point itself.
        const uint32_t cp = c.units.size() == 4 ? 0x1F600u : static_cast<uint32_t>(c.units[1]);
        Drawing plain, fallback;
        ASSERT_TRUE(plain.canvas.valid() && fallback.canvas.valid());
        if (FontFallback::hasGlyph(plain.canvas.dc(), cp)) continue;  // the face has it: nothing falls back
        const std::string face = FontFallback::instance().faceFor(fallback.canvas.dc(), cp);
        if (face.empty()) {
            // Recorded as a failure without ending the test, so the remaining characters are still
            // tried.
            ADD_FAILURE() << "no face of this system has U+" << std::hex << cp
                          << " (scripts/install-deps.sh installs Noto CJK and Symbola)";
            continue;
        }
        // The reference: the same text with a blank in the character's
        // cells, so that the neighbours can be compared pixel by pixel.
        std::wstring blanked = c.units;
        std::vector<int> blankedAdvances = c.advances;
        blanked[1] = L' ';
        if (c.units.size() == 4) {
            // The second surrogate goes together with its advance of 0, to keep one advance per
            // unit: {10, 20, 0, 10} becomes {10, 20, 10}, and "b" still starts at x = 30.
            blanked.erase(2, 1);
            blankedAdvances.erase(blankedAdvances.begin() + 2);
        }
        plain.draw(blanked, blankedAdvances, false);
        fallback.draw(c.units, c.advances, true);
        // For the ideograph this is 10 to 30: one column in, two columns wide.
        const int x0 = c.firstCell * kPitch, x1 = x0 + c.cells * kPitch;
        // The neighbours are the same pixels, so the columns stayed.
        for (int x = 0; x < plain.canvas.width(); ++x) {
            if (x >= x0 && x < x1) continue;
            for (int y = 0; y < plain.canvas.height(); ++y)
                ASSERT_EQ(plain.canvas.pixel(x, y), fallback.canvas.pixel(x, y)) << face << " at " << x << "," << y;
        }
        // Inside its cells the glyph of the fallback face.
        bool changed = false;
        for (int x = x0; x < x1 && !changed; ++x)
            for (int y = 0; y < plain.canvas.height() && !changed; ++y)
                changed = plain.canvas.pixel(x, y) != fallback.canvas.pixel(x, y);
        EXPECT_TRUE(changed) << face;
        // A difference alone could be a mere change of background, so some dark pixels are
        // required as well.
        EXPECT_GT(darkIn(fallback.canvas, x0, x1), 4) << face << " drew the character";
        std::printf("U+%04X falls back to %s\n", static_cast<unsigned>(cp), face.c_str());
        ++fellBack;
    }
    // Cases whose character the face already has are skipped. Without this check the test would
    // pass even if all of them were.
    EXPECT_GT(fellBack, 0) << "the Latin face lacks each of these";
}

// With a null advance array the cells are unknown, so textOut has to give the same pixels as a
// plain ExtTextOutW, including whatever the face draws for the character it lacks.
TEST(FontFallback, WithoutAdvancesNothingFallsBack) {
    Drawing plain, fallback;
    const std::wstring text = L"a\x65E5";
    RECT all{0, 0, plain.canvas.width(), plain.canvas.height()};
    ExtTextOutW(plain.canvas.dc(), 0, 2, ETO_CLIPPED | ETO_OPAQUE, &all, text.c_str(), 2, nullptr);
    FontFallback::instance().textOut(fallback.canvas.dc(), 0, 2, all, text.c_str(), 2, nullptr);
    for (int x = 0; x < plain.canvas.width(); ++x)
        for (int y = 0; y < plain.canvas.height(); ++y) ASSERT_EQ(plain.canvas.pixel(x, y), fallback.canvas.pixel(x, y));
}

// Face and height decide together: "Fixedsys" with height 0 is the default, with -12 it is a
// chosen font, and "Courier" is a chosen font even at height 0.
TEST(ViewFont, TheStoredDefaultStandsForAScalableFixedPitchFace) {
    struct Case {
        const char* description;
        const char* face;
        LONG height;
        bool isDefault;
    } cases[] = {
        {"a new installation's record", "Fixedsys", 0, true},
        {"no face at all", "", 0, true},
        {"Fixedsys chosen in the Font dialog", "Fixedsys", -12, false},
        {"another face", "Courier", 0, false},
    };
    Canvas canvas(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Zeroed first, because the memcmp below compares every byte, including those after the
        // end of the face name.
        LOGFONTA stored{};
        std::strcpy(stored.lfFaceName, c.face);
        stored.lfHeight = c.height;
        EXPECT_EQ(isDefaultViewFont(stored), c.isDefault);
        const LOGFONTA request = viewFontRequest(canvas.dc(), stored);
        if (!c.isDefault) {
            EXPECT_EQ(std::memcmp(&request, &stored, sizeof stored), 0) << "a chosen font is used as it is";
            continue;
        }
        EXPECT_LT(request.lfHeight, 0) << "a point size";
        // Declared before `select`, so it is destroyed after it and the font outlives its
        // selection.
        FontHandle font(CreateFontIndirectA(&request));
        ScopedSelect select(canvas.dc(), font.get());
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
        EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0) << "scalable: " << request.lfFaceName;
        // The name of this flag is misleading: GDI sets the bit for variable pitch, so a
        // fixed-pitch face has it clear.
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "fixed pitch: " << request.lfFaceName;
        char face[LF_FACESIZE] = {};
        // Asks which face GDI really selected. If the requested one were not installed, the font
        // mapper would have put another in its place and the names would differ.
        GetTextFaceA(canvas.dc(), LF_FACESIZE, face);
        EXPECT_STREQ(face, request.lfFaceName) << "the face exists";
    }
}

}  // namespace
