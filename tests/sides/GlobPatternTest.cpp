// The compiled glob against a literal reading of its rules (a backtracking
// matcher, fine for short texts), on generated patterns and names, and the
// bound of the table it keeps.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sides/GlobPattern.h"

namespace {

// The rules read literally: at a star try every length, at "**/" every
// later directory start. Exponential, so only for short texts.
bool classAt(const std::string& p, size_t i, unsigned char c, size_t& end) {
    bool negate = false;
    if (i < p.size() && (p[i] == '!' || p[i] == '^')) negate = true, ++i;
    bool found = false, first = true;
    while (i < p.size() && (first || p[i] != ']')) {
        first = false;
        unsigned char low = static_cast<unsigned char>(p[i]);
        if (low == '\\' && i + 1 < p.size()) low = static_cast<unsigned char>(p[++i]);
        unsigned char high = low;
        if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
            high = static_cast<unsigned char>(p[i + 2]);
            if (high == '\\' && i + 3 < p.size()) high = static_cast<unsigned char>(p[i + 3]), ++i;
            i += 2;
        }
        if (c >= low && c <= high) found = true;
        ++i;
    }
    if (i >= p.size()) return end = std::string::npos, false;
    end = i + 1;
    return found != negate;
}

bool literal(const std::string& p, size_t pi, const std::string& t, size_t ti) {
    if (pi == p.size()) return ti == t.size();
    const char c = p[pi];
    if (c == '*') {
        const bool start = pi == 0 || p[pi - 1] == '/';
        if (start && pi + 1 < p.size() && p[pi + 1] == '*' && (pi + 2 == p.size() || p[pi + 2] == '/')) {
            if (pi + 2 == p.size()) return true;
            if (literal(p, pi + 3, t, ti)) return true;
            for (size_t k = ti + 1; k <= t.size(); ++k)
                if (t[k - 1] == '/' && literal(p, pi + 3, t, k)) return true;
            return false;
        }
        size_t after = pi;
        while (after < p.size() && p[after] == '*') ++after;
        for (size_t k = ti;; ++k) {
            if (literal(p, after, t, k)) return true;
            if (k == t.size() || t[k] == '/') return false;
        }
    }
    if (ti == t.size()) return false;
    if (c == '?') return t[ti] != '/' && literal(p, pi + 1, t, ti + 1);
    if (c == '[') {
        size_t end = 0;
        const bool in = classAt(p, pi + 1, static_cast<unsigned char>(t[ti]), end);
        if (end != std::string::npos) return t[ti] != '/' && in && literal(p, end, t, ti + 1);
    }
    if (c == '\\' && pi + 1 < p.size()) return t[ti] == p[pi + 1] && literal(p, pi + 2, t, ti + 1);
    return t[ti] == c && literal(p, pi + 1, t, ti + 1);
}

}  // namespace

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
    for (int i = 0; i < 20000; ++i) longPattern += "*a";
    const GlobPattern walked(longPattern);
    EXPECT_FALSE(walked.matches(std::string(19999, 'a')));
    EXPECT_TRUE(walked.matches(std::string(20000, 'a')));
    EXPECT_EQ(walked.tableBytes(), 0u);
}
