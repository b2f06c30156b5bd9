// Inline differences: the characters of two differing display texts become
// token lists whose entries share their token's checksums, and the line
// matcher aligns them one row per character, trying coarser or finer tokens
// in successive rounds.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/EntryList.h"
#include "strings/DynString.h"

class Settings;
class PairList;
class PairCursor;

// The most characters of a display text that inline differences compare,
// from the start column on: wider than any screen.
constexpr int32_t kInlineColumns = 8192;

// One display text as a list of character entries.
class TokenList : public EntryList {
public:
    // text = textFromColumn(tabSize, lineText, startColumn), cut after
    // kInlineColumns characters; nothing hashed yet. Case folding follows
    // Options bit 0x08.
    TokenList(const Settings& settings, const char* lineText, int32_t startColumn);
    TokenList(int32_t tabSize, uint32_t options, const char* lineText, int32_t startColumn);
    // With utf8 the line is UTF-8 text: one entry per character (code
    // point), the display text cut in display columns (textFromColumnUtf8),
    // letters and digits of every script in the word classes, the Unicode
    // blanks as spaces, case folded by simple case folding.
    TokenList(int32_t tabSize, uint32_t options, const char* lineText, int32_t startColumn, bool utf8);
    // The same with the comparison's options: what makes lines equal also
    // decides which characters are equal (ignore case).
    TokenList(const CompareOptions& compare, const char* lineText, int32_t startColumn, bool utf8);
    // The same, by words when the settings' Options ask for it
    // (kOptInlineWords).
    TokenList(const Settings& settings, const CompareOptions& compare, const char* lineText, int32_t startColumn,
              bool utf8);
    ~TokenList() override;

    // One entry per character, grouped into round-0 tokens (words of letters
    // and digits, runs of other bytes, single spaces), hashed as they are.
    // Records the whole text as hashed for round 0. Returns 0 (1 when memory
    // ran out; the list is then incomplete).
    int tokenise();
    // Rehashes entries low..high-1 with the tokens of the round (0 words,
    // 1 letters/digits apart, 2 case classes apart or single characters when
    // folding case, 3 single characters), folding case when Options bit 0x08
    // is set. 0 after hashing (or when that range and round are already
    // hashed), 1 for a round above 3.
    [[nodiscard]] int rehash(int32_t low, int32_t high, int round) override;
    // The characters of a multi-character token share its hash.
    bool groupsEntries() const override { return true; }
    // Tokenises again, so that a second matching starts as the first did.
    void startMatching() override;

    int32_t cachedLow = 0;    // first index of the range last hashed
    int32_t cachedHigh = 0;   // end of that range (exclusive)
    int16_t cachedRound = 0;  // round of that hashing
    DynString text;           // the display text (tabs expanded)
    uint32_t options = 0;     // Options bits (0x08 folds case)
    bool utf8 = false;        // text is UTF-8: entries are code points
    // Tokens are words (letters, digits and '_') and single other
    // characters in every round, so that a changed word differs as a whole.
    bool words = false;

private:
    void decode();
    std::vector<uint32_t> chars_;  // the characters of text: bytes, or code points with utf8
};

// Tokenises both lists and aligns them into pairs (a new, empty PairList)
// without monitor, trying up to `rounds` rounds: 3 for a file comparison's
// row, 2 for a directory comparison's. Returns 0, or kMatchNoMemory (with
// pairs empty) when the tokens, the matcher's indexes or a row could not be
// allocated.
[[nodiscard]] int compareTokens(TokenList& left, TokenList& right, PairList& pairs, int rounds);

// From the cursor on, the character index on `side` (1 left, 2 right) of the
// first row whose index on that side is 0 or more and whose differs bit
// (0x01) equals `state` (0 or 1); -1 when the rows run out or the cursor is
// off the list. The cursor is left on the row after the one found.
int nextChange(PairCursor& cursor, int side, int state);
