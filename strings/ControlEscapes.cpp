// Escapes of control characters.
#include "strings/ControlEscapes.h"

// Turns control bytes into printable text: escapedControls walks a counted byte range and has
// escapeControl spell each control byte into a small local buffer, while holdsControls stops at
// the first such byte.
size_t escapeControl(unsigned char c, char* out) {
    out[0] = '\\';
    if (c == '\n' || c == '\r') {
        out[1] = c == '\n' ? 'n' : 'r';
        return 2;
    }
    static const char kHex[] = "0123456789abcdef";
    out[1] = 'x';
    // Byte 0x1B splits into 1 and 11, giving "1b".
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

bool holdsControls(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (isEscapedControl(static_cast<unsigned char>(text[i]))) return true;
    return false;
}
