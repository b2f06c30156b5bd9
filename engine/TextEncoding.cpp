// Detection, UTF-8 and UTF-16 decoding and encoding, and the character
// tables. The tables are generated from the Unicode character database by
// scripts/gen-unicode-tables.py; lookups are binary searches over ranges.
#include "engine/TextEncoding.h"

#include <algorithm>
#include <cstring>

#include "platform/Platform.h"

namespace {

// A run covers first, first + stride, and so on, count code points in all, so count is not the
// width of the span. With first 0x100, count 3 and stride 2 it covers 0x100, 0x102 and 0x104, and
// foldCase leaves 0x101 and 0x103 alone.
struct CaseFoldRun {
    uint32_t first;   // first code point of the run
    uint32_t count;   // code points in the run
    int32_t delta;    // folded = code point + delta
    uint32_t stride;  // 1: every code point; 2: every second one
};
struct CodeRange {
    uint32_t low;
    uint32_t high;  // inclusive
};

#include "engine/UnicodeTables.inc"

// The table must be sorted by low with ranges that do not overlap: the search finds the first
// range starting above cp, so only the one before it can hold cp. When cp lies below the first
// range there is none before it, and the answer is false.
template <size_t N>
bool inRanges(const CodeRange (&table)[N], uint32_t cp) {
    const CodeRange* end = table + N;
    const CodeRange* r = std::upper_bound(table, end, cp, [](uint32_t c, const CodeRange& x) { return c < x.low; });
    return r != table && cp <= r[-1].high;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// A byte order mark settles the encoding without a look at the text behind it. An empty head falls
// through to the end and comes back as ANSI with asciiOnly set.
Detection detectEncoding(const unsigned char* head, size_t n, bool atEnd) {
    Detection d;
    if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        d.encoding = {TextEncoding::Utf8, true};
        d.bomLength = 3;
        return d;
    }
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        d.encoding = {TextEncoding::Utf16Le, true};
        d.bomLength = 2;
        return d;
    }
    if (n >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        d.encoding = {TextEncoding::Utf16Be, true};
        d.bomLength = 2;
        return d;
    }
    bool multiByte = false;
    size_t i = 0;
    while (i < n) {
        if (head[i] < 0x80) {
            ++i;
            continue;
        }
        size_t used = 0;
        bool incomplete = false;
        const uint32_t cp = decodeUtf8(head + i, n - i, used, &incomplete);
        // With a head ending in E2 82, the sequence may go on beyond the window, so it counts
        // neither for nor against UTF-8. If all before it was ASCII, multiByte is still false and
        // the result is asciiOnly.
        if (incomplete && !atEnd) break;  // cut by the window: judged by what came before
        // U+FFFD is also a character that a file may really contain, as EF BF BD, so the code
        // point alone does not prove an error. Testing used < 3 first keeps the reads of head[i +
        // 1] and head[i + 2] inside the head.
        if (cp == kReplacementChar && (incomplete || used < 3 || head[i] != 0xEF || head[i + 1] != 0xBF ||
                                       head[i + 2] != 0xBD))
            return d;  // ill-formed: ANSI
        multiByte = true;
        i += used;
    }
    // asciiOnly is set only here; the early return for ill-formed bytes leaves it false, which
    // tells the two ANSI results apart.
    if (multiByte) d.encoding = {TextEncoding::Utf8, false};
    else d.asciiOnly = true;
    return d;
}

const char* encodingName(FileEncoding e) {
    switch (e.encoding) {
    case TextEncoding::Ansi: return nullptr;
    case TextEncoding::Utf8: return e.bom ? "UTF-8 BOM" : "UTF-8";
    case TextEncoding::Utf16Le: return e.bom ? "UTF-16 LE BOM" : "UTF-16 LE";
    case TextEncoding::Utf16Be: return e.bom ? "UTF-16 BE BOM" : "UTF-16 BE";
    }
    return nullptr;
}

uint32_t decodeUtf8(const unsigned char* p, size_t n, size_t& used, bool* incomplete) {
    if (incomplete) *incomplete = false;
    // Set before any return, so that loops stepping by used move on even over a byte that cannot
    // start a sequence.
    used = 1;
    const unsigned char c = p[0];
    if (c < 0x80) return c;
    // Well-formed sequences (Unicode, table 3-7): the second byte's range
    // depends on the first byte, which excludes overlong forms, surrogates
    // and values above 0x10FFFF.
    size_t length;
    uint32_t cp;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        // The limits in numbers: E0 A0 starts at 0x800 and F0 90 at 0x10000, the first values that
        // need three and four bytes; ED 9F ends at 0xD7FF, just before the surrogates, and F4 8F
        // at 0x10FFFF.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return kReplacementChar;
    }
    for (size_t k = 1; k < length; ++k) {
        // Reached only when the bytes present so far fit, so a wrong byte is reported as
        // ill-formed rather than incomplete.
        if (k >= n) {
            if (incomplete) *incomplete = true;
            used = n;
            return kReplacementChar;
        }
        const unsigned char b = p[k];
        if (k == 1 ? (b < low || b > high) : !isContinuation(b)) {
            // The byte that did not fit is not consumed; the next call starts with it. E2 41 gives
            // U+FFFD with used 1, and then the letter A.
            used = k;
            return kReplacementChar;
        }
        // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    used = length;
    return cp;
}

bool isValidUtf8(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t used;
        bool incomplete;
        const uint32_t cp = decodeUtf8(p + i, n - i, used, &incomplete);
        // An ill-formed sequence led by EF takes at most two bytes, and a cut one sets incomplete,
        // so a three-byte result led by EF is a real U+FFFD and passes.
        if (cp == kReplacementChar && (incomplete || used != 3 || p[i] != 0xEF)) return false;
        i += used;
    }
    return true;
}

bool isUtf8Name(const char* p, size_t n) {
    bool high = false;
    // Stops at the first byte above ASCII. An empty or pure ASCII name gives false without being
    // decoded.
    for (size_t k = 0; k < n && !high; ++k) high = static_cast<unsigned char>(p[k]) >= 0x80;
    return high && isValidUtf8(p, n);
}

void appendUtf8(std::string& out, uint32_t cp) {
    // Replacing here means callers can pass on whatever they decoded; the replacement is then
    // written as three bytes, EF BF BD.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string sanitizeUtf8(const char* text, size_t n) {
    std::string out;
    // Only a starting size: a single bad byte grows to the three bytes of U+FFFD, so the result
    // can be longer than n.
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        size_t used;
        appendUtf8(out, decodeUtf8(p + i, n - i, used));
        i += used;
    }
    return out;
}

std::u16string utf8ToUtf16(const char* text, size_t n) {
    std::u16string out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        size_t used;
        const uint32_t cp = decodeUtf8(p + i, n - i, used);
        i += used;
        // Above 0xFFFF a character takes two units. For U+1F600 the remainder is 0xF600, whose
        // upper ten bits give 0xD83D and lower ten 0xDE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = p[i];
        // Both halves must be there and in order. A high surrogate at the end of the text, or one
        // followed by something else, stays single and only its own unit is consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
            ++i;
        }
        appendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

// Only the ANSI case can clear ok; the Unicode forms turn ill-formed input into U+FFFD and still
// report success.
std::string encodeText(const char* utf8, size_t n, TextEncoding encoding, bool& ok) {
    ok = true;
    switch (encoding) {
    case TextEncoding::Ansi: return utf8ToAnsi(utf8, n, ok);
    case TextEncoding::Utf8: return sanitizeUtf8(utf8, n);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const std::u16string units = utf8ToUtf16(utf8, n);
        std::string out;
        out.reserve(units.size() * 2);
        const bool little = encoding == TextEncoding::Utf16Le;
        for (const char16_t u : units) {
            // The bytes are taken by value, not from memory, so the output does not depend on the
            // host's byte order: U+20AC is written AC 20 in little endian and 20 AC in big endian.
            const char lo = static_cast<char>(u & 0xFF);
            const char hi = static_cast<char>(u >> 8);
            out += little ? lo : hi;
            out += little ? hi : lo;
        }
        return out;
    }
    }
    return std::string(utf8, n);
}

std::string encodeLineEnd(const char* lineEnd, TextEncoding encoding) {
    bool ok;
    const std::string text(lineEnd);
    if (encoding == TextEncoding::Ansi) return text;
    // In UTF-16 each character of the line end takes two bytes: "\r\n" becomes 0D 00 0A 00 in
    // little endian.
    return encodeText(text.data(), text.size(), encoding, ok);
}

size_t asciiPrefix(const char* p, size_t n) {
    size_t i = 0;
    // Eight bytes at a time: a word holds a byte above ASCII when one of its
    // high bits is set.
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, since p + i need not be aligned.
        std::memcpy(&word, p + i, 8);
        // Leaves i at the start of the word that holds the high byte; the loop below then finds
        // its exact place, and also handles a tail shorter than eight bytes.
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

std::string ansiToUtf8(const char* p, size_t n) {
    // Every ANSI code page keeps ASCII as it is, and an ASCII byte is a
    // character of its own in each (a double-byte lead is above ASCII), so
    // the ASCII front of a text is copied and only the rest is mapped.
    const size_t ascii = asciiPrefix(p, n);
    if (ascii == n) return std::string(p, n);
    std::string out(p, ascii);
    out += platform::os().ansiToUtf8(p + ascii, n - ascii);
    return out;
}

std::string utf8ToAnsi(const char* p, size_t n, bool& ok) { return platform::os().utf8ToAnsi(p, n, ok); }

uint32_t foldCase(uint32_t cp) {
    constexpr size_t n = sizeof kCaseFoldRanges / sizeof kCaseFoldRanges[0];
    const CaseFoldRun* end = kCaseFoldRanges + n;
    const CaseFoldRun* r = std::upper_bound(kCaseFoldRanges, end, cp,
                                            [](uint32_t c, const CaseFoldRun& x) { return c < x.first; });
    if (r != kCaseFoldRanges) {
        const CaseFoldRun& run = r[-1];
        const uint32_t k = cp - run.first;
        // The remainder test skips the code points between the members of a stride 2 run, and the
        // quotient is the index checked against count. delta can be negative, hence the signed
        // addition.
        if (k % run.stride == 0 && k / run.stride < run.count) cp = static_cast<uint32_t>(static_cast<int32_t>(cp) + run.delta);
    }
    // Runs on the folded value, so it also catches characters outside ASCII that fold to a letter:
    // U+212A, the Kelvin sign, folds to k and ends as K.
    if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
    return cp;
}

bool isUnicodeBlank(uint32_t cp) {
    return cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

int displayWidth(uint32_t cp) {
    // Answers for the most common text without a table search; control characters, tabs included,
    // get their one column here.
    if (cp < 0x300) return 1;
    // Tested before the wide ranges, so a code point found in both tables would take no column.
    if (inRanges(kZeroWidthRanges, cp)) return 0;
    if (inRanges(kWideRanges, cp)) return 2;
    return 1;
}

bool isLetter(uint32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    return inRanges(kLetterRanges, cp);
}

bool isDigit(uint32_t cp) {
    if (cp < 0x80) return cp >= '0' && cp <= '9';
    return inRanges(kDigitRanges, cp);
}

std::vector<Utf8Character> utf8Characters(const char* utf8, size_t n) {
    std::vector<Utf8Character> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t k = 0; k < n;) {
        size_t used;
        // The offset is stored before k moves on, so offsets rise strictly from 0. Bytes that are
        // ill-formed get the width of U+FFFD.
        out.push_back({k, displayWidth(decodeUtf8(p + k, n - k, used))});
        k += used;
    }
    return out;
}

// Adds up the same widths that utf8Characters lists, without building the list. A tab adds one
// column here, so tab stops are left to the caller.
size_t displayColumns(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t columns = 0;
    size_t i = 0;
    while (i < n) {
        size_t used;
        columns += static_cast<size_t>(displayWidth(decodeUtf8(p + i, n - i, used)));
        i += used;
    }
    return columns;
}
