// Splitting of the command line into tokens and the two paths.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const std::vector<DynString>& tokens) {
    std::vector<std::string> out;
    for (const DynString& token : tokens) out.emplace_back(token.str());
    return out;
}

struct SplitCase {
    const char* description;
    const char* line;
    std::vector<std::string> tokens;
};

TEST(CommandLine, SplitsAtSeparatorsAndKeepsQuotedBlanks) {
    const SplitCase cases[] = {
        {"empty line", "", {}},
        {"only separators", " \t\r\n ", {}},
        {"two paths", "a.txt b.txt", {"a.txt", "b.txt"}},
        {"every separator kind, repeated", "\t a \r\n b\n\nc  ", {"a", "b", "c"}},
        {"unquoted blank splits a path", "C:\\My Files\\a.txt", {"C:\\My", "Files\\a.txt"}},
        {"quoted path keeps its blank", "\"C:\\My Files\\a.txt\" b", {"C:\\My Files\\a.txt", "b"}},
        {"quotes inside a token", "C:\\\"My Files\"\\a.txt", {"C:\\My Files\\a.txt"}},
        {"quoted tab and line feed stay", "\"a\tb\nc\"", {"a\tb\nc"}},
        {"empty quoted token", "\"\" b", {"", "b"}},
        {"open quote runs to the end", "a \"b c", {"a", "b c"}},
        {"quote glued to the next token ends at the separator", "\"a\"b c", {"ab", "c"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(texts(splitCommandLine(c.line)), c.tokens);
    }
}

TEST(CommandLine, NullLineHasNoTokens) {
    EXPECT_TRUE(splitCommandLine(nullptr).empty());
    const CommandLinePaths paths = commandLinePaths(nullptr);
    EXPECT_EQ(paths.left, nullptr);
    EXPECT_EQ(paths.right, nullptr);
}

struct PathsCase {
    const char* description;
    const char* line;
    const char* left;   // nullptr: not given
    const char* right;
};

TEST(CommandLine, FirstTokenIsLeftSecondIsRightRestIgnored) {
    const PathsCase cases[] = {
        {"no arguments", "   ", nullptr, nullptr},
        {"one argument sets only the left", "left.txt", "left.txt", nullptr},
        {"two arguments", "l r", "l", "r"},
        {"a third argument is ignored", "l r third", "l", "r"},
        {"a blank in an unquoted path splits it", "my file.txt other", "my", "file.txt"},
        {"quoted paths", "\"a b\" \"c d\"", "a b", "c d"},
    };
    for (const PathsCase& c : cases) {
        SCOPED_TRACE(c.description);
        const CommandLinePaths paths = commandLinePaths(c.line);
        if (c.left) {
            ASSERT_NE(paths.left, nullptr);
            EXPECT_STREQ(paths.left->str(), c.left);
        } else {
            EXPECT_EQ(paths.left, nullptr);
        }
        if (c.right) {
            ASSERT_NE(paths.right, nullptr);
            EXPECT_STREQ(paths.right->str(), c.right);
        } else {
            EXPECT_EQ(paths.right, nullptr);
        }
    }
}

}  // namespace
