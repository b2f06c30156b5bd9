// A UTF-8 display text in the form the wide GDI functions draw it in the
// fixed pitch: used by the comparison view and the merge window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TextEncoding.h"

// The placeholder as a character of a wide text (the currency sign).
inline constexpr uint32_t kControlPlaceholderChar = 0xA4;

inline bool isControlCharacter(uint32_t c) { return c < 0x20 || c == 0x7F; }

// A display text of a Unicode line as the wide GDI functions take it: its
// UTF-16 units with one advance each (the character's display columns
// times the pitch on its first unit, 0 on a low surrogate and for a
// combining mark), and the column where each character starts.
struct WideLine {
    std::wstring units;
    std::vector<int> advances;
    std::vector<int> columnOf;  // by character index; one more entry: the end
    int columns = 0;

    WideLine(const char* utf8, int pitch) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
        const size_t n = std::char_traits<char>::length(reinterpret_cast<const char*>(p));
        size_t i = 0;
        while (i < n) {
            size_t used;
            uint32_t cp = decodeUtf8(p + i, n - i, used);
            i += used;
            columnOf.push_back(columns);
            if (isControlCharacter(cp)) cp = kControlPlaceholderChar;
            const int width = displayWidth(cp);
            if (cp >= 0x10000) {
                units += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
                units += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                advances.push_back(width * pitch);
                advances.push_back(0);
            } else {
                units += static_cast<wchar_t>(cp);
                advances.push_back(width * pitch);
            }
            columns += width;
        }
        columnOf.push_back(columns);
    }
    // The column of character index k (the end for k past the last).
    int column(int k) const {
        if (k < 0) return 0;
        return k < static_cast<int>(columnOf.size()) ? columnOf[static_cast<size_t>(k)] : columns;
    }
};

