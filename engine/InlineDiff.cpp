// Inline differences: token lists over display texts, their rounds of
// coarser and finer tokens, and reading the character rows back.
//
// Round 0 takes words (letters and digits together), runs of other bytes
// and single spaces; round 1 splits letters from digits; round 2 splits
// lower from upper case (or, when case is ignored, takes single characters);
// round 3 takes single characters. The matcher tries the rounds in order on
// each range and falls back to the finest for its greedy step.
#include "engine/InlineDiff.h"

#include "engine/RowLayout.h"
#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairCursor.h"
#include "engine/PairList.h"
#include "engine/Settings.h"

namespace {

enum CharClass : int { kSpace, kWord, kLower, kUpper, kDigit, kLetter, kOther };

// Class of a character for a round; -1 makes every character a token of
// its own.
int classOf(unsigned char c, int round, bool foldCase) {
    if (c == ' ') return kSpace;
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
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
    : options(opts) {
    text.adopt(textFromColumn(tabSize, lineText, startColumn));
    // No display shows more columns than this from the scroll column on; a
    // line of megabytes would otherwise cost its whole length at every paint.
    if (text.text() && text.length() > kInlineColumns) text.text()[kInlineColumns] = '\0';
}

TokenList::~TokenList() = default;

int TokenList::tokenise() {
    clearEntries();
    const char* s = text.str();
    int32_t start = 0;
    for (int32_t i = 0;; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The token from start ends before i at the end, at a class change
        // and after a space.
        if (i > start) {
            const int previous = classOf(static_cast<unsigned char>(s[i - 1]), 0, false);
            if (c == 0 || previous == kSpace || classOf(c, 0, false) != previous) {
                uint16_t crc16 = kCrc16Initial;
                uint32_t crc32 = kCrc32Initial;
                crcUpdate(crc16, crc32, s + start, static_cast<size_t>(i - start));
                for (int32_t k = start; k < i; ++k)
                    if (appendEntry(k == start ? start : -1, 0, crc16, crc32) != 0) return 1;
                start = i;
            }
        }
        if (c == 0) break;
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
    const bool fold = (options & kOptionIgnoreCase) != 0;
    const char* s = text.str();
    auto folded = [&](int32_t k) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        if (fold && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        return c;
    };
    char token[64];
    int32_t start = low;
    while (start < high) {
        const int cls = classOf(folded(start), round, fold);
        int32_t end = start + 1;
        if (cls != kSpace && cls >= 0)
            while (end < high && classOf(folded(end), round, fold) == cls) ++end;
        uint16_t crc16 = kCrc16Initial;
        uint32_t crc32 = kCrc32Initial;
        for (int32_t k = start; k < end;) {
            int n = 0;
            while (k < end && n < static_cast<int>(sizeof token)) token[n++] = static_cast<char>(folded(k++));
            crcUpdate(crc16, crc32, token, static_cast<size_t>(n));
        }
        for (int32_t k = start; k < end; ++k) {
            LineEntry* e = entryAt(k);
            e->offset = k == start ? start : -1;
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
