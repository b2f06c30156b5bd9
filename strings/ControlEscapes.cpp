// Escapes of control characters.
#include "strings/ControlEscapes.h"

#include "platform/Platform.h"

namespace {

// The digits are lower case, so byte 0x1B comes out as "\x1b".
const char kHex[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence at p (n bytes available) and
// its code point; 0 when the bytes there are ill-formed, and -1 when they
// are a prefix of a sequence that the end of the n bytes cut.
long sequenceAt(const unsigned char* p, size_t n, unsigned long& cp) {
    const unsigned char lead = p[0];
    size_t length;
    // These bounds hold for the second byte only; the bytes after it need no more than the
    // 10xxxxxx form.
    unsigned long low = 0x80;
    unsigned long high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // After E0 a second byte below A0 would spell a value below 0x800, which two bytes already
        // hold; the F0 bound below does the same for values under 0x10000.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        // F4 followed by more than 8F would pass U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A continuation byte (80 to BF), C0, C1 and F5 upwards can't start a sequence.
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        // The end is tested byte by byte, so a wrong byte before the cut still counts as
        // ill-formed: E0 80 gives 0, while E0 A0 gives -1.
        if (k >= n) return -1;
        const unsigned char c = p[k];
        if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 80 8E goes 0x02, 0x80, 0x200E.
        cp = (cp << 6) | (c & 0x3F);
    }
    return static_cast<long>(length);
}

// Four digits hold values up to 0xFFFF, enough for the escaped set, which ends at U+2069. Needs
// room for 6 bytes and writes no NUL.
size_t escapeCodePoint(unsigned long cp, char* out) {
    if (cp < 0x80) return escapeControl(static_cast<unsigned char>(cp), out);
    out[0] = '\\';
    out[1] = 'u';
    for (int k = 0; k < 4; ++k) out[2 + k] = kHex[(cp >> (12 - 4 * k)) & 15];
    return 6;
}

// Whether the ANSI code page reads byte c (0x80 and above) as a character
// that UTF-8 text escapes; asked once per byte of the code page.
bool ansiByteIsControl(unsigned char c) {
    // Built on the first call and kept, so later calls cost one lookup.
    static const struct Table {
        bool control[128];
        Table() : control() {
            for (int b = 0x80; b < 0x100; ++b) {
                const char byte = static_cast<char>(b);
                const std::string text = platform::native().ansiToUtf8(&byte, 1);
                unsigned long cp = 0;
                const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                // The byte counts only when its conversion is exactly one code point. The empty
                // result is turned away first because sequenceAt reads p[0] without looking at n.
                control[b - 0x80] = !text.empty() && sequenceAt(p, text.size(), cp) == static_cast<long>(text.size()) &&
                                    isEscapedCodePoint(cp);
            }
        }
    } table;
    // The range test must come first, since a smaller c would index before the table.
    return c >= 0x80 && table.control[c - 0x80];
}

}  // namespace

bool isEscapedAnsiByte(unsigned char c) { return isEscapedControl(c) || ansiByteIsControl(c); }

size_t escapeControl(unsigned char c, char* out) {
    out[0] = '\\';
    if (c == '\n' || c == '\r') {
        out[1] = c == '\n' ? 'n' : 'r';
        return 2;
    }
    out[1] = 'x';
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return 4;
}

bool isEscapedCodePoint(unsigned long cp) {
    if (cp < 0x80) return isEscapedControl(static_cast<unsigned char>(cp));
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string escapedControls(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escape[4];
        if (isEscapedAnsiByte(c))
            out.append(escape, escapeControl(c, escape));
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool holdsControls(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (isEscapedAnsiByte(static_cast<unsigned char>(text[i]))) return true;
    return false;
}

// With more = false the result is at least 1, which is what lets the loops over a whole text end.
size_t nextUtf8Unit(const unsigned char* p, size_t n, bool more, char* out, size_t& escapeLength) {
    escapeLength = 0;
    unsigned long cp = 0;
    const long length = sequenceAt(p, n, cp);
    if (length < 0) {
        if (more) return 0;
        // Only the first byte is used up; the next call judges the rest. A final E2 80 becomes
        // "\xe2\x80".
        escapeLength = escapeControl(p[0], out);  // a sequence the text's end cut
        return 1;
    }
    if (length == 0) {
        // Using up one byte keeps a good character behind a bad lead: E2 41 gives "\xe2" and then
        // "A".
        escapeLength = escapeControl(p[0], out);
        return 1;
    }
    if (isEscapedCodePoint(cp)) escapeLength = escapeCodePoint(cp, out);
    return static_cast<size_t>(length);
}

std::string escapedControlsUtf8(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        char escape[8];
        size_t escapeLength = 0;
        const size_t used = nextUtf8Unit(p + i, n - i, false, escape, escapeLength);
        if (escapeLength > 0)
            out.append(escape, escapeLength);
        else
            out.append(text + i, used);
        i += used;
    }
    return out;
}

bool holdsControlsUtf8(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        // Printable ASCII is never escaped, so it skips the decoding; the tab takes the longer way
        // and passes there.
        if (p[i] >= 0x20 && p[i] < 0x7F) {
            ++i;
            continue;
        }
        char escape[8];
        size_t escapeLength = 0;
        i += nextUtf8Unit(p + i, n - i, false, escape, escapeLength);
        if (escapeLength > 0) return true;
    }
    return false;
}
