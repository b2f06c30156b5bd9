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

struct MergeLineCase {
    const char* description;
    const char* line;
    bool isMerge;
    const char* error;  // a part of the error text, nullptr for none
    std::vector<std::string> fields;  // base, left, right, output, label base, left, right
};

TEST(CommandLine, MergeLines) {
    const MergeLineCase cases[] = {
        {"a comparison is no merge", "a.txt b.txt", false, nullptr, {"", "", "", "", "", "", ""}},
        {"--merge elsewhere than first is a path", "a.txt --merge", false, nullptr, {"", "", "", "", "", "", ""}},
        {"git's form", "--merge \"B.txt\" L.txt \"R 1.txt\" -o \"out put.txt\"", true, nullptr,
         {"B.txt", "L.txt", "R 1.txt", "out put.txt", "", "", ""}},
        {"labels and --output anywhere", "--merge --label-left ours B --output O L --label-right theirs R --label-base base",
         true, nullptr, {"B", "L", "R", "O", "base", "ours", "theirs"}},
        {"no output", "--merge B L R", true, "-o OUTPUT", {"", "", "", "", "", "", ""}},
        {"two paths", "--merge B L -o O", true, "three paths", {"", "", "", "O", "", "", ""}},
        {"four paths", "--merge B L R X -o O", true, "three paths", {"", "", "", "O", "", "", ""}},
        {"an option without its value", "--merge B L R -o", true, "-o needs a value", {"", "", "", "", "", "", ""}},
        {"an unknown option", "--merge B L R -o O --diff3", true, "unknown option --diff3",
         {"", "", "", "O", "", "", ""}},
    };
    for (const MergeLineCase& c : cases) {
        SCOPED_TRACE(c.description);
        const MergeCommandLine m = mergeCommandLine(c.line);
        EXPECT_EQ(m.isMerge, c.isMerge);
        if (c.error)
            EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
        else
            EXPECT_EQ(m.error, "");
        EXPECT_EQ((std::vector<std::string>{m.base, m.left, m.right, m.output, m.labelBase, m.labelLeft, m.labelRight}),
                  c.fields);
    }
}

}  // namespace
