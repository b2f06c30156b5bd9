// Escapes of control characters.
#include "strings/ControlEscapes.h"

#include <cstdint>
#include <cstring>

size_t escapeControl(unsigned char c, char* out) {
    out[0] = '\\';
    if (c == '\n' || c == '\r') {
        out[1] = c == '\n' ? 'n' : 'r';
        return 2;
    }
    static const char kHex[] = "0123456789abcdef";
    out[1] = 'x';
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return 4;
}

std::string escapedControls(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escape[4];
        if (isEscapedControl(c))
            out.append(escape, escapeControl(c, escape));
        else
            out += static_cast<char>(c);
    }
    return out;
}

size_t plainPrefix(const char* text, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    size_t i = 0;
    // Eight bytes at a time: a word may hold an escaped byte when it has a
    // byte below 0x20 or a byte 0x7F (a zero byte of w ^ 0x7F7F..); such a
    // word (a tab is one too) is looked at byte by byte.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        const uint64_t del = w ^ (0x7F * kOnes);
        if (((((w - 0x20 * kOnes) & ~w) | ((del - kOnes) & ~del)) & kHighs) == 0) continue;
        for (size_t k = i; k < i + 8; ++k)
            if (isEscapedControl(static_cast<unsigned char>(text[k]))) return k;
    }
    while (i < n && !isEscapedControl(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

bool holdsControls(const char* text, size_t n) { return plainPrefix(text, n) < n; }
