// Wildcard matching with the rules of the Windows directory search.
#include "platform/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wildcard, WindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*", "", true},
        {"*.*", "README", true},          // also names without a dot
        {"*.*", "a.b.c", true},
        {"*.*", ".profile", true},
        {"*.TXT", "note.txt", true},      // letters match in any case
        {"*.txt", "NOTE.TXT", true},
        {"*.TXT", "A.B.TXT", true},
        {"*.TXT", "NOTE.TXT.BAK", false},
        {"*.TXT", "NOTETXT", false},
        {"*.", "README", true},           // "*." names names without extension
        {"*.", "READ.ME", false},
        {"README.*", "README", true},
        {"README.*", "README.TXT", true},
        {"README.*", "READMEX", false},
        {"A?.C", "AB.C", true},
        {"A?.C", "A.C", true},            // a '?' before a dot may match nothing
        {"A?.C", "ABC.C", false},
        {"A??", "A", true},               // ... and at the end
        {"A??", "ABC", true},
        {"A??", "ABCD", false},
        {"A?B", "A.B", false},            // '?' does not match the dot
        {"A?B", "AXB", true},
        {"NOTE.TXT", "note.TXT", true},
        {"NOTE.TXT", "NOTE.TX", false},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbx", false},
        {"*.T*", "A.TX", true},
        {"\xE4*", "\xE4x", true},         // bytes above 127 compare exactly
        {"\xE4*", "\xC4x", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::matchesWildcard(c.pattern, c.name), c.matches)
            << "pattern '" << c.pattern << "' name '" << c.name << "'";
    }
    EXPECT_FALSE(platform::matchesWildcard(nullptr, "a"));
    EXPECT_FALSE(platform::matchesWildcard("*", nullptr));
}

TEST(Wildcard, HostilePatternsStayCheap) {
    // Backtracking matchers take exponential time on these; the table does not.
    const std::string name(250, 'a');
    std::string pattern;
    for (int i = 0; i < 60; ++i) pattern += "*a";
    pattern += "*b";
    EXPECT_FALSE(platform::matchesWildcard(pattern.c_str(), name.c_str()));
    EXPECT_TRUE(platform::matchesWildcard(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str()));
}

TEST(Wildcard, HasWildcard) {
    EXPECT_TRUE(platform::hasWildcard("*.TXT"));
    EXPECT_TRUE(platform::hasWildcard("A?"));
    EXPECT_FALSE(platform::hasWildcard("A.TXT"));
    EXPECT_FALSE(platform::hasWildcard(""));
    EXPECT_FALSE(platform::hasWildcard(nullptr));
}

}  // namespace
