// Inline differences: token lists over display texts, their rounds of
// coarser and finer tokens, and reading the character rows back.
//
// Round 0 takes words (letters and digits together), runs of other bytes
// and single spaces; round 1 splits letters from digits; round 2 splits
// lower from upper case (or, when case is ignored, takes single characters);
// round 3 takes single characters. The matcher tries the rounds in order on
// each range and falls back to the finest for its greedy step.
#include "engine/InlineDiff.h"

#include <string>

#include "engine/RowLayout.h"
#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairCursor.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"

namespace {

enum CharClass : int { kSpace, kWord, kLower, kUpper, kDigit, kLetter, kOther };

// Class of a character for a round; -1 makes every character a token of
// its own.
// On an ANSI side every byte above 0x7F is "other"; on a Unicode side the
// letters and digits of every script join words, and a letter is upper case
// when case folding changes it.
// By words (kOptInlineWords) every round takes the same tokens: a word of
// letters, digits and underscores, or one other character.
int classOf(uint32_t c, int round, bool foldCase, bool unicode, bool words = false) {
    if (c == ' ' || (unicode && isUnicodeBlank(c))) return kSpace;
    if (words) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '_' || (unicode && c >= 0x80 && (isLetter(c) || isDigit(c)));
        return wordChar ? kWord : -1;
    }
    bool lower = c >= 'a' && c <= 'z';
    bool upper = c >= 'A' && c <= 'Z';
    bool digit = c >= '0' && c <= '9';
    if (unicode && c >= 0x80) {
        digit = isDigit(c);
        const bool letter = !digit && isLetter(c);
        upper = letter && ::foldCase(c) != c;
        lower = letter && !upper;
    }
    switch (round) {
    case 0: return lower || upper || digit ? kWord : kOther;
    case 1: return lower || upper ? kLetter : digit ? kDigit : kOther;
    case 2:
        if (foldCase) return -1;
        return lower ? kLower : upper ? kUpper : digit ? kDigit : kOther;
    default: return -1;
    }
}

}  // namespace

TokenList::TokenList(const Settings& settings, const char* lineText, int32_t startColumn)
    : TokenList(settings.Tabsize, static_cast<uint32_t>(settings.Options), lineText, startColumn) {}

TokenList::TokenList(int32_t tabSize, uint32_t opts, const char* lineText, int32_t startColumn)
    : TokenList(tabSize, opts, lineText, startColumn, false) {}

TokenList::TokenList(const CompareOptions& compare, const char* lineText, int32_t startColumn, bool isUtf8)
    : TokenList(compare.tabSize, compare.bits(), lineText, startColumn, isUtf8) {}

TokenList::TokenList(const Settings& settings, const CompareOptions& compare, const char* lineText,
                     int32_t startColumn, bool isUtf8)
    : TokenList(compare, lineText, startColumn, isUtf8) {
    words = (settings.Options & kOptInlineWords) != 0;
}

TokenList::TokenList(int32_t tabSize, uint32_t opts, const char* lineText, int32_t startColumn, bool isUtf8)
    : options(opts), utf8(isUtf8) {
    text.adopt(textFromColumn(tabSize, lineText, startColumn, utf8));
    // No display shows more columns than this from the scroll column on; a
    // line of megabytes would otherwise cost its whole length at every paint.
    // A UTF-8 text is cut after that many characters, never inside one.
    if (text.text() && text.length() > kInlineColumns) {
        size_t cut = static_cast<size_t>(kInlineColumns);
        if (utf8) {
            const auto* p = reinterpret_cast<const unsigned char*>(text.str());
            const size_t n = static_cast<size_t>(text.length());
            size_t i = 0;
            for (int32_t count = 0; i < n && count < kInlineColumns; ++count) {
                size_t used;
                decodeUtf8(p + i, n - i, used);
                i += used;
            }
            cut = i;
        }
        if (cut < static_cast<size_t>(text.length())) text.text()[cut] = '\0';
    }
    decode();
}

void TokenList::decode() {
    chars_.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.str());
    const size_t n = text.length() > 0 ? static_cast<size_t>(text.length()) : 0;
    chars_.reserve(n);
    for (size_t i = 0; i < n;) {
        if (!utf8) {
            chars_.push_back(p[i++]);
            continue;
        }
        size_t used;
        chars_.push_back(decodeUtf8(p + i, n - i, used));
        i += used;
    }
}

namespace {

// Appends a character's bytes as the token checksums take them: the byte on
// an ANSI side, the UTF-8 form on a Unicode side.
int putChar(char* out, uint32_t c, bool utf8) {
    if (!utf8 || c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    std::string bytes;
    appendUtf8(bytes, c);
    for (size_t k = 0; k < bytes.size(); ++k) out[k] = bytes[k];
    return static_cast<int>(bytes.size());
}

}  // namespace

TokenList::~TokenList() = default;

int TokenList::tokenise() {
    clearEntries();
    const int32_t count = static_cast<int32_t>(chars_.size());
    char token[64];
    int32_t start = 0;
    for (int32_t i = 0; i <= count; ++i) {
        // The token from start ends before i at the end, at a class change
        // and after a space.
        if (i > start) {
            const int previous = classOf(chars_[i - 1], 0, false, utf8, words);
            if (i == count || previous == kSpace || previous < 0 ||
                classOf(chars_[i], 0, false, utf8, words) != previous) {
                uint16_t crc16 = kCrc16Initial;
                uint32_t crc32 = kCrc32Initial;
                for (int32_t k = start; k < i;) {
                    int n = 0;
                    while (k < i && n <= static_cast<int>(sizeof token) - 4) n += putChar(token + n, chars_[k++], utf8);
                    crcUpdate(crc16, crc32, token, static_cast<size_t>(n));
                }
                for (int32_t k = start; k < i; ++k)
                    if (appendEntry(k == start ? start : start - k, 0, crc16, crc32) != 0) return 1;
                start = i;
            }
        }
    }
    cachedLow = 0;
    cachedHigh = entryCount;
    cachedRound = 0;
    return 0;
}

int TokenList::rehash(int32_t low, int32_t high, int round) {
    // No round above 3 exists; answering that first keeps a later call for
    // such a round from reading as "already hashed".
    if (round > 3 || round < 0) return 1;
    if (low >= cachedLow && cachedHigh >= high && round == cachedRound) return 0;
    cachedLow = low;
    cachedHigh = high;
    cachedRound = static_cast<int16_t>(round);
    if (low < 0) low = 0;
    if (high > entryCount) high = entryCount;
    const bool fold = (options & kOptIgnoreCase) != 0;
    auto folded = [&](int32_t k) {
        uint32_t c = chars_[static_cast<size_t>(k)];
        if (!fold) return c;
        if (utf8) return foldCase(c);
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        return c;
    };
    char token[64];
    int32_t start = low;
    while (start < high) {
        const int cls = classOf(folded(start), round, fold, utf8, words);
        int32_t end = start + 1;
        if (cls != kSpace && cls >= 0)
            while (end < high && classOf(folded(end), round, fold, utf8, words) == cls) ++end;
        uint16_t crc16 = kCrc16Initial;
        uint32_t crc32 = kCrc32Initial;
        for (int32_t k = start; k < end;) {
            int n = 0;
            while (k < end && n <= static_cast<int>(sizeof token) - 4) n += putChar(token + n, folded(k++), utf8);
            crcUpdate(crc16, crc32, token, static_cast<size_t>(n));
        }
        for (int32_t k = start; k < end; ++k) {
            LineEntry* e = entryAt(k);
            // The first character holds the token's offset; the others
            // their place in it, as -1, -2, ..., so that equal tokens pair
            // character by character (sameLine).
            e->offset = k == start ? start : start - k;
            e->key = keyOfCrc16(crc16);
            e->lineCrc = crc32;
        }
        start = end;
    }
    return 0;
}

void TokenList::startMatching() { (void)tokenise(); }

int compareTokens(TokenList& left, TokenList& right, PairList& pairs, int rounds) {
    if (left.tokenise() != 0 || right.tokenise() != 0) {
        pairs.clear();
        return kMatchNoMemory;
    }
    return compareLists(left, right, pairs, nullptr, rounds);
}

int nextChange(PairCursor& cursor, int side, int state) {
    const uint8_t wanted = state ? kPairDiffers : 0;
    while (AlignedPair* row = cursor.next()) {
        const int32_t index = side == 1 ? row->left : row->right;
        if (index >= 0 && (row->flags & kPairDiffers) == wanted) return index;
    }
    return -1;
}
