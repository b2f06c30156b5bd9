// Inline differences: tokens and their rounds, the character rows of two
// display texts, and reading the stretches back with nextChange.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineHasher.h"
#include "engine/PairCursor.h"
#include "engine/PairList.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

using matchertest::Row;
using matchertest::rowsOf;
using matchertest::show;

std::vector<Row> inlineRows(const char* left, const char* right, uint32_t options, int rounds) {
    TokenList a(8, options, left, 0), b(8, options, right, 0);
    PairList pairs;
    EXPECT_EQ(compareTokens(a, b, pairs, rounds), 0);
    return rowsOf(pairs);
}

std::vector<Row> diagonal(int n, bool differs) {
    std::vector<Row> rows;
    for (int k = 0; k < n; ++k) rows.push_back(Row{k, k, differs});
    return rows;
}

struct InlineCase {
    const char* description;
    const char* left;
    const char* right;
    uint32_t options;
    std::vector<Row> rows;
};

TEST(InlineDiff, CharacterRowsOfTheExamples) {
    const InlineCase cases[] = {
        {"a word differing in its first letter", "abc def", "abc xef", 0,
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, true}, {5, 5, false}, {6, 6, false}}},
        {"letters match in round 1, digits differ", "a1", "a2", 0, {{0, 0, false}, {1, 1, true}}},
        {"identical texts", "same text", "same text", 0, diagonal(9, false)},
        {"an empty side", "", "abc", 0, {{-1, 0, true}, {-1, 1, true}, {-1, 2, true}}},
        {"case ignored: equal from round 1 on", "Abc", "aBC", 0x08, diagonal(3, false)},
        {"case counts", "Abc", "aBC", 0, diagonal(3, true)},
        {"an inserted word", "one three", "one two three", 0,
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {-1, 4, true}, {-1, 5, true},
          {-1, 6, true}, {-1, 7, true}, {4, 8, false}, {5, 9, false}, {6, 10, false}, {7, 11, false},
          {8, 12, false}}},
    };
    for (const InlineCase& c : cases) {
        EXPECT_EQ(show(inlineRows(c.left, c.right, c.options, 3)), show(c.rows)) << c.description;
    }
}

// By words: a changed word differs as a whole, an underscore joins a word,
// every other character is a word of its own.
TEST(InlineDiff, WordModeMarksWholeWords) {
    struct Case {
        const char* description;
        const char* left;
        const char* right;
        const char* leftMarks;  // 'x' under each differing character of the left text
        const char* rightMarks;
    };
    const Case cases[] = {
        {"one letter changes the word", "abc def", "abc xef", "    xxx", "    xxx"},
        {"digits belong to the word", "a1 b", "a2 b", "xx  ", "xx  "},
        {"underscores join", "call foo_bar(1)", "call foo_baz(1)", "     xxxxxxx   ", "     xxxxxxx   "},
        {"punctuation is a word of its own", "f(a,b)", "f(a;b)", "   x  ", "   x  "},
        {"an inserted word", "one three", "one two three", "         ", "    xxxx     "},
        {"same", "same text", "same text", "         ", "         "},
    };
    for (const Case& c : cases) {
        TokenList a(8, 0, c.left, 0), b(8, 0, c.right, 0);
        a.words = b.words = true;
        PairList pairs;
        ASSERT_EQ(0, compareTokens(a, b, pairs, 3)) << c.description;
        std::string lm(std::strlen(c.left), ' '), rm(std::strlen(c.right), ' ');
        for (int32_t k = 0; k < pairs.pairCount; ++k) {
            const AlignedPair* p = pairs.getPair(k);
            if (!(p->flags & kPairDiffers)) continue;
            if (p->left >= 0) lm[static_cast<size_t>(p->left)] = 'x';
            if (p->right >= 0) rm[static_cast<size_t>(p->right)] = 'x';
        }
        EXPECT_EQ(c.leftMarks, lm) << c.description;
        EXPECT_EQ(c.rightMarks, rm) << c.description;
    }
}

// With fewer rounds a token of several characters is the finest unit, and
// its characters share one hash. A pairing by those hashes must still pair
// each character with the same place of an equal token: a matching row is
// always the same character on both sides (a fuzzer's find, rounds 1).
TEST(InlineDiff, MatchingRowsPairTheSameCharactersWhateverTheRounds) {
    const struct {
        std::string left, right;
    } texts[] = {
        {"int main" + std::string(53, '4') + "ing lineint Main() " + std::string(43, '\xff') + "rn " +
             std::string(20, '4') + "ing lineint Main() " + std::string(44, '\xff'),
         "444ing lineint"},
        // A word twice on one side: its characters pair with one of the two, in place.
        {"int railing lnt rant railing lnt ", "railing "},
    };
    for (const auto& t : texts) {
        for (int rounds = 0; rounds <= 3; ++rounds) {
            for (uint32_t options : {0u, 0x08u, 0x10u}) {
                SCOPED_TRACE(t.right + ", rounds " + std::to_string(rounds) + ", options " + std::to_string(options));
                TokenList a(4, options, t.left.c_str(), 0), b(4, options, t.right.c_str(), 0);
                PairList pairs;
                ASSERT_EQ(compareTokens(a, b, pairs, rounds), 0);
                int equal = 0;
                for (const Row& r : rowsOf(pairs)) {
                    if (r.differs) continue;
                    ++equal;
                    ASSERT_GE(r.left, 0);
                    ASSERT_GE(r.right, 0);
                    EXPECT_EQ(t.left[static_cast<size_t>(r.left)], t.right[static_cast<size_t>(r.right)])
                        << "row " << r.left << "/" << r.right;
                }
                EXPECT_GE(equal, 7) << "the common word still matches";
            }
        }
    }
}

TEST(InlineDiff, TextsStartAtTheScrollColumnWithTabsExpanded) {
    TokenList list(4, 0, "a\tbc", 2);
    EXPECT_STREQ(list.text.str(), "  bc");
}

TEST(InlineDiff, TokensShareTheirChecksums) {
    TokenList list(8, 0, "ab  c!!", 0);
    ASSERT_EQ(list.tokenise(), 0);
    ASSERT_EQ(list.lineCount(), 7);
    const int32_t offsets[] = {0, -1, 2, 3, 4, 5, -1};  // a first character, then its place in the token
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(list.entryAt(i)->offset, offsets[i]) << i;
    EXPECT_EQ(list.entryAt(0)->key, list.entryAt(1)->key);
    EXPECT_EQ(list.entryAt(2)->key, list.entryAt(3)->key);  // two single spaces, same text
    EXPECT_EQ(list.entryAt(5)->lineCrc, list.entryAt(6)->lineCrc);
    EXPECT_NE(list.entryAt(4)->lineCrc, list.entryAt(5)->lineCrc);
    const uint32_t word = crc32Update(kCrc32Initial, "ab", 2);
    EXPECT_EQ(list.entryAt(0)->lineCrc, word);
    EXPECT_EQ(list.cachedHigh, 7);
    EXPECT_EQ(list.cachedRound, 0);
}

// Offsets: a token's first character holds its offset, the others their
// place in it as -1, -2, ...
struct RoundCase {
    const char* description;
    const char* text;
    uint32_t options;
    int round;
    std::vector<int32_t> offsets;
};

TEST(InlineDiff, RoundsMakeFinerTokens) {
    const RoundCase cases[] = {
        {"round 0: words of letters and digits", "ab12 x", 0, 0, {0, -1, -2, -3, 4, 5}},
        {"round 1: letters apart from digits", "ab12 x", 0, 1, {0, -1, 2, -1, 4, 5}},
        {"round 2: lower apart from upper case", "abCD9", 0, 2, {0, -1, 2, -1, 4}},
        {"round 2 ignoring case: single characters", "abCD", 0x08, 2, {0, 1, 2, 3}},
        {"round 3: single characters", "ab+-", 0, 3, {0, 1, 2, 3}},
        {"other bytes form runs", "a+-\xE9", 0, 1, {0, 1, -1, -2}},
    };
    for (const RoundCase& c : cases) {
        TokenList list(8, c.options, c.text, 0);
        ASSERT_EQ(list.tokenise(), 0);
        ASSERT_EQ(list.rehash(0, list.lineCount(), c.round), 0) << c.description;
        ASSERT_EQ(list.lineCount(), static_cast<int32_t>(c.offsets.size())) << c.description;
        for (int32_t i = 0; i < list.lineCount(); ++i)
            EXPECT_EQ(list.entryAt(i)->offset, c.offsets[static_cast<size_t>(i)]) << c.description << " at " << i;
    }
}

TEST(InlineDiff, RehashFoldsCaseAndKnowsItsRounds) {
    TokenList lower(8, 0x08, "abc", 0), upper(8, 0x08, "ABC", 0);
    ASSERT_EQ(lower.tokenise(), 0);
    ASSERT_EQ(upper.tokenise(), 0);
    // The tokeniser hashes as written.
    EXPECT_NE(lower.entryAt(0)->lineCrc, upper.entryAt(0)->lineCrc);
    ASSERT_EQ(lower.rehash(0, 3, 1), 0);
    ASSERT_EQ(upper.rehash(0, 3, 1), 0);
    EXPECT_EQ(lower.entryAt(0)->lineCrc, upper.entryAt(0)->lineCrc);
    EXPECT_EQ(lower.entryAt(0)->key, upper.entryAt(0)->key);
    EXPECT_EQ(lower.rehash(0, 3, 4), 1);
    EXPECT_EQ(lower.rehash(0, 3, 4), 1);  // never "already hashed"
    // A part of a range already hashed for the round is left alone.
    lower.entryAt(1)->key = 12345;
    EXPECT_EQ(lower.rehash(1, 2, 1), 0);
    EXPECT_EQ(lower.entryAt(1)->key, 12345);
}

TEST(InlineDiff, PartOfTheRangeRehashedStartsATokenThere) {
    TokenList list(8, 0, "abcdef", 0);
    ASSERT_EQ(list.tokenise(), 0);
    ASSERT_EQ(list.rehash(2, 5, 1), 0);
    EXPECT_EQ(list.cachedLow, 2);
    EXPECT_EQ(list.cachedRound, 1);
    EXPECT_EQ(list.entryAt(2)->offset, 2);
    EXPECT_EQ(list.entryAt(3)->offset, -1);
    EXPECT_EQ(list.entryAt(5)->offset, -5);  // beyond the range: unchanged, its place in the whole word
    EXPECT_NE(list.entryAt(2)->lineCrc, list.entryAt(5)->lineCrc);
}

TEST(InlineDiff, NextChangeFindsTheStretches) {
    TokenList a(8, 0, "abc def", 0), b(8, 0, "abc xef", 0);
    PairList pairs;
    ASSERT_EQ(compareTokens(a, b, pairs, 3), 0);
    for (int side = 1; side <= 2; ++side) {
        PairCursor cursor;
        ASSERT_EQ(cursor.init(&pairs, 0), 0);
        EXPECT_EQ(nextChange(cursor, side, 1), 4);
        EXPECT_EQ(nextChange(cursor, side, 0), 5);
        EXPECT_EQ(nextChange(cursor, side, 1), -1);
    }
    // A side without characters in the rows has no stretch.
    TokenList empty(8, 0, "", 0), text(8, 0, "xy", 0);
    PairList onesided;
    ASSERT_EQ(compareTokens(empty, text, onesided, 2), 0);
    PairCursor cursor;
    ASSERT_EQ(cursor.init(&onesided, 0), 0);
    EXPECT_EQ(nextChange(cursor, 1, 1), -1);
    ASSERT_EQ(cursor.init(&onesided, 0), 0);
    EXPECT_EQ(nextChange(cursor, 2, 1), 0);
    // Off the list.
    EXPECT_NE(cursor.init(&onesided, 5), 0);
    EXPECT_EQ(nextChange(cursor, 2, 1), -1);
}

TEST(InlineDiff, ComparingAgainRetokenises) {
    TokenList a(8, 0, "abc def", 0), b(8, 0, "abc xef", 0);
    PairList first, second;
    ASSERT_EQ(compareTokens(a, b, first, 3), 0);
    ASSERT_EQ(compareTokens(a, b, second, 3), 0);
    EXPECT_EQ(show(rowsOf(second)), show(rowsOf(first)));
}

TEST(InlineDiff, AHugeLineIsComparedUpToTheWidestDisplay) {
    // A line of megabytes (a minified file, a dump) compares only what a
    // display can show from the scroll column on.
    std::string left(3 << 20, 'a'), right = left;
    right[100] = 'b';
    right[kInlineColumns + 100] = 'c';  // beyond what is compared
    for (int32_t column : {0, 50}) {
        TokenList a(8, 0, left.c_str(), column), b(8, 0, right.c_str(), column);
        EXPECT_EQ(a.text.length(), kInlineColumns);
        PairList pairs;
        ASSERT_EQ(compareTokens(a, b, pairs, 3), 0);
        int32_t differing = 0, at = -1;
        for (int32_t k = 0; k < pairs.pairCount; ++k) {
            const AlignedPair* p = pairs.getPair(k);
            if (!(p->flags & kPairDiffers)) continue;
            differing += (p->left >= 0) + (p->right >= 0);
            if (p->right >= 0) at = p->right;
        }
        EXPECT_EQ(differing, 2) << "column " << column;
        EXPECT_EQ(at, 100 - column) << "column " << column;
    }
}

}  // namespace
