// The compiled glob against a literal reading of its rules (a backtracking
// matcher, fine for short texts), on generated patterns and names, and the
// bound of the table it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "sides/GlobPattern.h"
#include "tests/support/GlobReference.h"

using globreference::literal;

TEST(GlobPattern, AgreesWithTheRulesReadLiterally) {
    std::mt19937 random(20270105);
    const char patternBytes[] = "ab/*?[]!^-\\*/ab";
    const char textBytes[] = "ab/]-!\\*[";
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern, text;
        const int pn = int(random() % 9), tn = int(random() % 9);
        for (int i = 0; i < pn; ++i) pattern += patternBytes[random() % (sizeof patternBytes - 1)];
        for (int i = 0; i < tn; ++i) text += textBytes[random() % (sizeof textBytes - 1)];
        const GlobPattern glob(pattern);
        const bool expected = literal(pattern, 0, text, 0);
        ASSERT_EQ(glob.matches(text), expected) << "'" << pattern << "' on '" << text << "'";
        // A second match of the same text reads the kept table.
        ASSERT_EQ(glob.matches(text), expected) << "'" << pattern << "' again on '" << text << "'";
        matched += expected;
    }
    EXPECT_GT(matched, 300) << "the generated cases should match often enough to mean something";
}

TEST(GlobPattern, OneObjectMatchesManyNames) {
    const GlobPattern glob("src/**/*.[ch]");
    struct Case {
        const char* text;
        bool matches;
    } cases[] = {
        {"src/a.c", true},   {"src/x/y/b.h", true}, {"src/a.cc", false}, {"lib/a.c", false},
        {"src/x/.c", true},  {"src/a/", false},     {"src/a.h", true},   {"src//a.c", true},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) EXPECT_EQ(glob.matches(c.text), c.matches) << c.text;
}

TEST(GlobPattern, TheKeptTableStaysBounded) {
    // A star followed by 14 single characters has a set for every pattern
    // of a's and b's in the last 14 bytes: far more than the table holds.
    std::string pattern = "*a";
    for (int i = 0; i < 14; ++i) pattern += '?';
    const GlobPattern glob(pattern);
    std::mt19937 random(7);
    int matched = 0;
    for (int name = 0; name < 300; ++name) {
        std::string text;
        for (int i = 0; i < 200; ++i) text += random() % 2 ? 'a' : 'b';
        const bool expected = text[text.size() - 15] == 'a';
        ASSERT_EQ(glob.matches(text), expected) << text;
        matched += expected;
        ASSERT_LE(glob.tableBytes(), GlobPattern::kTableLimit);
    }
    EXPECT_GT(matched, 50);
    EXPECT_LT(matched, 250);

    // A pattern too long for the table is walked without one.
    std::string longPattern;
    for (int i = 0; i < 70000; ++i) longPattern += "*a";
    const GlobPattern walked(longPattern);
    EXPECT_FALSE(walked.matches(std::string(69999, 'a')));
    EXPECT_TRUE(walked.matches(std::string(70000, 'a')));
    EXPECT_FALSE(walked.matches(std::string(70000, 'a') + "b"));
    EXPECT_EQ(walked.tableBytes(), 0u);

    // So is one with so many kinds of bytes and steps that its masks would
    // be too large: its sets are walked a byte per step.
    std::string literal;
    while (literal.size() < 12000)
        for (int c = 1; c < 256; ++c)
            if (!std::strchr("/*?[\\", c)) literal += char(c);
    const GlobPattern wide(literal + "*");
    EXPECT_TRUE(wide.matches(literal + "tail"));
    std::string changed = literal;
    changed[6000] = changed[6000] == 'q' ? 'r' : 'q';
    EXPECT_FALSE(wide.matches(changed + "tail"));
    EXPECT_FALSE(wide.matches(literal.substr(0, 100)));
    EXPECT_EQ(wide.tableBytes(), 0u);
}
