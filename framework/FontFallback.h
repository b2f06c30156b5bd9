// Text drawn in one font whose characters that font lacks are drawn in
// another face that has them (CJK, emoji, symbols), each in the cells the
// fixed pitch gives it, so that the columns of a line stay where they are.
// The faces tried are looked up once among the fonts the system has.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class FontFallback {
public:
    // The process-wide fallback (its fonts live as long as the process).
    static FontFallback& instance();

    // ExtTextOutW of n UTF-16 units at (x, y), filling and clipped to rect,
    // one advance per unit (the second unit of a surrogate pair and a
    // combining mark advance 0); then every character the font selected in
    // dc lacks is drawn again in the first fallback face that has it: its
    // cells (its advance) are filled with the background colour and the
    // glyph is put in them, centred, on the selected font's baseline and
    // clipped to the cells. A character no face has keeps the selected
    // font's box, one per character. Without advances the text is drawn
    // proportionally and nothing falls back.
    void textOut(HDC dc, int x, int y, const RECT& rect, const wchar_t* text, int n, const int* advances);

    // The name of the first fallback face that has code point c, or the
    // empty text when none has it (checked on dc, whose font is kept).
    std::string faceFor(HDC dc, uint32_t c);
    // Whether the font selected in dc has a glyph for code point c (read
    // from its character map, so code points above U+FFFF count too).
    static bool hasGlyph(HDC dc, uint32_t c);
    // The glyph of a code point above U+FFFF in the font selected in dc,
    // from its character map; 0 when it has none.
    static uint32_t supplementaryGlyph(HDC dc, uint32_t c);

private:
    FontFallback() = default;
    struct Face {
        std::wstring name;
        // The font of this face made for one character height and weight.
        struct Sized {
            int height;
            int weight;
            bool italic;
            HFONT font;
        };
        std::vector<Sized> fonts;
    };
    void findFaces(HDC dc);
    // Draws glyph of the selected font centred in the cell at left, on the
    // baseline of a font of that ascent drawn at y, clipped to the cell.
    static void drawGlyph(HDC dc, WORD glyph, int left, int cell, int y, const RECT& rect, int ascent);
    // Index into faces_ of the face that has c at this size, or -1.
    int faceIndexFor(HDC dc, uint32_t c, int height, int weight, bool italic);
    HFONT fontOf(Face& face, int height, int weight, bool italic);

    bool looked_ = false;
    std::vector<Face> faces_;  // the candidates the system has, in order of preference
    // Code points already looked up: (c, face index or -1), for the last
    // size asked for; cleared when the size changes.
    std::vector<std::pair<uint32_t, int>> known_;
    int knownHeight_ = 0, knownWeight_ = 0;
    bool knownItalic_ = false;
};
