// Font fallback for the fixed-pitch views. GDI draws a character its font
// lacks as that font's box; here such characters are found (the font's
// character map), drawn again in a face that has them, and kept in their
// own cells so that the line's columns do not move.
#include "framework/FontFallback.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// Faces that cover what a fixed-pitch face usually lacks, in order of
// preference: fixed-pitch CJK faces first (their Latin letters line up),
// then the systems' CJK faces, broad faces, and the symbol and emoji faces.
const wchar_t* const kCandidateFaces[] = {
    L"Noto Sans Mono CJK JP", L"Noto Sans Mono CJK SC", L"MS Gothic", L"NSimSun", L"Noto Sans CJK JP",
    L"Yu Gothic", L"Meiryo", L"Microsoft YaHei", L"SimSun", L"Malgun Gothic", L"Gulim", L"MingLiU",
    L"DejaVu Sans Mono", L"DejaVu Sans", L"Arial Unicode MS", L"Lucida Sans Unicode", L"Segoe UI Symbol",
    L"Segoe UI Emoji", L"Symbola", L"Noto Emoji", L"Tahoma",
};

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool faceExists(HDC dc, const wchar_t* name) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

constexpr DWORD kCmapTag = 0x70616D63;  // 'cmap' as GetFontData takes it

// The glyph a format 12 subtable (groups of start, end, first glyph) maps
// c to, 0 for none.
uint32_t format12Glyph(const std::vector<unsigned char>& t, size_t at, uint32_t c) {
    if (at + 16 > t.size()) return 0;
    const uint32_t groups = be32(&t[at + 12]);
    if (groups > (t.size() - at - 16) / 12) return 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const unsigned char* p = &t[at + 16 + g * 12];
        if (c >= be32(p) && c <= be32(p + 4)) return be32(p + 8) + (c - be32(p));
    }
    return 0;
}

// Whether a format 4 subtable (segments of the BMP) maps c to a glyph
// other than 0.
bool format4Has(const std::vector<unsigned char>& t, size_t at, uint32_t c) {
    if (c > 0xFFFF || at + 14 > t.size()) return false;
    const size_t segments = be16(&t[at + 6]) / 2;
    const size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 ranges = deltas + 2 * segments;
    if (ranges + 2 * segments > t.size()) return false;
    for (size_t s = 0; s < segments; ++s) {
        if (be16(&t[ends + 2 * s]) < c) continue;
        const uint16_t start = be16(&t[starts + 2 * s]);
        if (start > c) return false;
        const uint16_t delta = be16(&t[deltas + 2 * s]);
        const uint16_t range = be16(&t[ranges + 2 * s]);
        if (range == 0) return static_cast<uint16_t>(c + delta) != 0;
        const size_t glyphAt = ranges + 2 * s + range + 2 * (c - start);
        if (glyphAt + 2 > t.size()) return false;
        const uint16_t glyph = be16(&t[glyphAt]);
        return glyph != 0 && static_cast<uint16_t>(glyph + delta) != 0;
    }
    return false;
}

}  // namespace

FontFallback& FontFallback::instance() {
    static FontFallback fallback;
    return fallback;
}

bool FontFallback::hasGlyph(HDC dc, uint32_t c) {
    if (c <= 0xFFFF) {
        const wchar_t unit = static_cast<wchar_t>(c);
        WORD glyph = 0xFFFF;
        if (GetGlyphIndicesW(dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
        return glyph != 0xFFFF;
    }
    return supplementaryGlyph(dc, c) != 0;
}

uint32_t FontFallback::supplementaryGlyph(HDC dc, uint32_t c) {
    const DWORD size = GetFontData(dc, kCmapTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size < 4 || size > (16u << 20)) return 0;
    std::vector<unsigned char> table(size);
    if (GetFontData(dc, kCmapTag, 0, table.data(), size) != size) return 0;
    const size_t count = be16(&table[2]);
    for (size_t i = 0; i < count && 4 + 8 * i + 8 <= table.size(); ++i) {
        const unsigned char* record = &table[4 + 8 * i];
        const uint32_t offset = be32(record + 4);
        if (offset + 2 > table.size()) continue;
        if (be16(&table[offset]) != 12) continue;
        if (const uint32_t glyph = format12Glyph(table, offset, c); glyph != 0 && glyph <= 0xFFFF) return glyph;
    }
    return 0;
}

void FontFallback::findFaces(HDC dc) {
    looked_ = true;
    for (const wchar_t* name : kCandidateFaces) {
        if (faceExists(dc, name)) faces_.push_back(Face{name, {}});
    }
}

HFONT FontFallback::fontOf(Face& face, int height, int weight, bool italic) {
    for (const Face::Sized& s : face.fonts)
        if (s.height == height && s.weight == weight && s.italic == italic) return s.font;
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    wcsncpy(lf.lfFaceName, face.name.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    // The fonts live as long as the process: a handful of faces and sizes.
    if (font != nullptr) face.fonts.push_back({height, weight, italic, font});
    return font;
}

int FontFallback::faceIndexFor(HDC dc, uint32_t c, int height, int weight, bool italic) {
    if (!looked_) findFaces(dc);
    if (height != knownHeight_ || weight != knownWeight_ || italic != knownItalic_) {
        known_.clear();
        knownHeight_ = height;
        knownWeight_ = weight;
        knownItalic_ = italic;
    }
    for (const auto& k : known_)
        if (k.first == c) return k.second;
    int found = -1;
    HGDIOBJ kept = GetCurrentObject(dc, OBJ_FONT);
    for (size_t i = 0; i < faces_.size() && found < 0; ++i) {
        HFONT font = fontOf(faces_[i], height, weight, italic);
        if (font == nullptr) continue;
        SelectObject(dc, font);
        if (hasGlyph(dc, c)) found = static_cast<int>(i);
    }
    SelectObject(dc, kept);
    // A bounded memory of answers: a text of many scripts asks again.
    if (known_.size() >= 4096) known_.clear();
    known_.emplace_back(c, found);
    return found;
}

std::string FontFallback::faceFor(HDC dc, uint32_t c) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int index = faceIndexFor(dc, c, std::max<int>(tm.tmHeight - tm.tmInternalLeading, 1), tm.tmWeight,
                                   tm.tmItalic != 0);
    if (index < 0) return std::string();
    std::string name;
    for (wchar_t w : faces_[static_cast<size_t>(index)].name) name += static_cast<char>(w < 0x80 ? w : '?');
    return name;
}

void FontFallback::drawGlyph(HDC dc, WORD glyph, int left, int cell, int y, const RECT& rect, int ascent) {
    TEXTMETRICW fm{};
    GetTextMetricsW(dc, &fm);
    SIZE extent{};
    GetTextExtentPointI(dc, &glyph, 1, &extent);
    RECT box{std::max<LONG>(left, rect.left), rect.top, std::min<LONG>(left + cell, rect.right), rect.bottom};
    const int gx = left + std::max(0, (cell - static_cast<int>(extent.cx)) / 2);
    ExtTextOutW(dc, gx, y + ascent - fm.tmAscent, ETO_CLIPPED | ETO_OPAQUE | ETO_GLYPH_INDEX, &box,
                reinterpret_cast<const wchar_t*>(&glyph), 1, nullptr);
}

void FontFallback::textOut(HDC dc, int x, int y, const RECT& rect, const wchar_t* text, int n,
                           const int* advances) {
    if (text == nullptr || n < 0) n = 0;
    if (n == 0 || advances == nullptr) {
        ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, n > 0 ? text : L"", static_cast<UINT>(n),
                    n > 0 ? advances : nullptr);
        return;
    }
    // The first pass draws a character beyond U+FFFF as a blank of its
    // width: its two units would each show a box, the second one in the
    // next character's cell. It is drawn below by its glyph.
    std::wstring plain(text, static_cast<size_t>(n));
    std::vector<int> plainAdvances(advances, advances + n);
    bool pairs = false;
    for (int i = 0; i + 1 < n; ++i) {
        if (plain[i] >= 0xD800 && plain[i] <= 0xDBFF && plain[i + 1] >= 0xDC00 && plain[i + 1] <= 0xDFFF) {
            plain[i] = L' ';
            plain[i + 1] = L'\0';
            pairs = true;
        }
    }
    if (pairs) {
        std::wstring kept;
        std::vector<int> keptAdvances;
        for (int i = 0; i < n; ++i) {
            if (plain[i] == L'\0' && i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                keptAdvances.back() += plainAdvances[i];
                continue;
            }
            kept += plain[i];
            keptAdvances.push_back(plainAdvances[i]);
        }
        plain.swap(kept);
        plainAdvances.swap(keptAdvances);
    }
    ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, plain.c_str(), static_cast<UINT>(plain.size()),
                plainAdvances.data());

    std::vector<WORD> glyphs(static_cast<size_t>(n), 0);
    if (GetGlyphIndicesW(dc, text, n, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return;
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm)) return;
    const int height = std::max<int>(tm.tmHeight - tm.tmInternalLeading, 1);
    HGDIOBJ mainFont = GetCurrentObject(dc, OBJ_FONT);

    int left = x;
    for (int i = 0; i < n; left += advances[i], ++i) {
        const int cell = advances[i];
        if (cell <= 0 || left >= rect.right) continue;  // combining marks stay with their base
        uint32_t c = text[i];
        int units = 1;
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            units = 2;
            // The text functions take a surrogate pair as two characters on
            // some systems: a character beyond U+FFFF is always drawn here,
            // by its glyph, in the face that has it.
            if (const uint32_t own = supplementaryGlyph(dc, c); own != 0) {
                drawGlyph(dc, static_cast<WORD>(own), left, cell, y, rect, tm.tmAscent);
                continue;
            }
        } else if (glyphs[static_cast<size_t>(i)] != 0xFFFF || c < 0x20) {
            continue;
        }
        if (left + cell <= rect.left) continue;
        const int index = faceIndexFor(dc, c, height, tm.tmWeight, tm.tmItalic != 0);
        if (index < 0) continue;
        HFONT font = fontOf(faces_[static_cast<size_t>(index)], height, tm.tmWeight, tm.tmItalic != 0);
        if (font == nullptr) continue;
        SelectObject(dc, font);
        if (pair) {
            const uint32_t glyph = supplementaryGlyph(dc, c);
            if (glyph != 0) drawGlyph(dc, static_cast<WORD>(glyph), left, cell, y, rect, tm.tmAscent);
            SelectObject(dc, mainFont);
            continue;
        }
        TEXTMETRICW fm{};
        GetTextMetricsW(dc, &fm);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text + i, units, &extent);
        RECT box{std::max<LONG>(left, rect.left), rect.top, std::min<LONG>(left + cell, rect.right), rect.bottom};
        const int gx = left + std::max(0, (cell - static_cast<int>(extent.cx)) / 2);
        const int gy = y + tm.tmAscent - fm.tmAscent;
        ExtTextOutW(dc, gx, gy, ETO_CLIPPED | ETO_OPAQUE, &box, text + i, static_cast<UINT>(units), nullptr);
        SelectObject(dc, mainFont);
    }
}
