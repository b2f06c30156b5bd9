// Splitting of the command line into tokens and the two paths.
#include "shell/CommandLine.h"

#include "engine/Settings.h"

#include "document/CompareDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the tokens into standard strings, so that a whole list can be compared in one step, count
// and order included, and printed on a mismatch.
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
    // Quotes are dropped and only switch the separators off; they do not end a token. So "a"b c
    // gives ab and c, and a pair of quotes in the middle of a path joins its parts. An empty pair
    // still makes a token, unlike a run of separators.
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
    // A null line is treated like one without arguments: both paths come back as null pointers,
    // not as empty strings.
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
    // In the unquoted row, my file.txt other splits into three tokens: my becomes the left path,
    // file.txt the right one, and other is dropped.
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
            // ASSERT and not EXPECT, since the next line dereferences the pointer.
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

struct LabelCase {
    const char* description;
    const char* line;
    const char* left;        // nullptr: not given
    const char* right;
    // A null pointer and "" are different expectations here: no label at all, or a label that was
    // given but is empty.
    const char* leftLabel;   // nullptr: not given
    const char* rightLabel;
};

// Null in want demands a null text, while "" demands a text that is present and empty. A failed
// ASSERT leaves only this helper, so the calling test goes on to its next check.
void expectText(const DynStringPtr& text, const char* want) {
    if (want) {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->str(), want);
    } else {
        EXPECT_EQ(text, nullptr);
    }
}

TEST(CommandLine, LabelsAreTakenOutBeforeThePaths) {
    // A label option takes the token after it, or the text after '=', so neither is counted as a
    // path. An option at the end with nothing after it is dropped without a label. The name must
    // match as a whole, which is why --label-leftover ends up as the left path.
    const LabelCase cases[] = {
        {"no labels", "l r", "l", "r", nullptr, nullptr},
        {"both labels first", "--label-left a/x.c --label-right b/x.c l r", "l", "r", "a/x.c", "b/x.c"},
        {"labels between and after the paths", "l --label-right B r --label-left A", "l", "r", "A", "B"},
        {"with an equals sign", "--label-left=old --label-right=new l r", "l", "r", "old", "new"},
        {"a quoted label keeps its blanks", "--label-left \"my file.txt\" l r", "l", "r", "my file.txt",
         nullptr},
        {"an empty label", "--label-left \"\" l r", "l", "r", "", nullptr},
        {"a label without its name at the end", "l r --label-left", "l", "r", nullptr, nullptr},
        {"the later label wins", "--label-left a --label-left b l r", "l", "r", "b", nullptr},
        {"only one path", "--label-right R l", "l", nullptr, nullptr, "R"},
        {"a similar option is a path", "--label-leftover r", "--label-leftover", "r", nullptr, nullptr},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.description);
        const CommandLinePaths paths = commandLinePaths(c.line);
        expectText(paths.left, c.left);
        expectText(paths.right, c.right);
        expectText(paths.leftLabel, c.leftLabel);
        expectText(paths.rightLabel, c.rightLabel);
    }
}

TEST(CommandLine, LabelsReplaceOnlyTheShownNames) {
    CompareDocument document;
    const CommandLinePaths paths = commandLinePaths("--label-left a/x.c --label-right \"\" /tmp/1 /tmp/2");
    // Both paths stand on the line, so the pointers are used without a check. The paths are set
    // first and the labels laid over them.
    document.setSidePath(0, paths.left->str());
    document.setSidePath(1, paths.right->str());
    applyLabels(document, paths);
    EXPECT_STREQ(document.left.shownName(), "a/x.c");
    EXPECT_STREQ(document.left.path.str(), "/tmp/1");
    // An empty label keeps the path as the shown name.
    EXPECT_STREQ(document.right.shownName(), "/tmp/2");
}

struct MergeLineCase {
    const char* description;
    const char* line;
    // Stays true for a faulty merge line as well: --merge in first place decides it, and the fault
    // is reported in error alone.
    bool isMerge;
    const char* error;  // a part of the error text, nullptr for none
    std::vector<std::string> fields;  // base, left, right, output, label base, left, right
};

TEST(CommandLine, MergeLines) {
    // In the rows with an error the three paths stay empty, while an output that was read is kept.
    // For --merge B L -o O the result holds O and no paths, so a caller has to look at error
    // before it uses the fields.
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
        // Only a part of the message is looked for, so its other words may change. Without an
        // expected error the text must be empty.
        if (c.error)
            EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
        else
            EXPECT_EQ(m.error, "");
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces. The order must be that of the fields member.
        EXPECT_EQ((std::vector<std::string>{m.base, m.left, m.right, m.output, m.labelBase, m.labelLeft, m.labelRight}),
                  c.fields);
    }
}

// talve.exe takes talve-cli's comparison options, in the same spellings.
TEST(CommandLine, ComparisonOptionsOfTheCliAreTaken) {
    // The starting values let both setting and clearing show. 102 is 0x66, so it lacks the bits
    // 0x18 that -iw sets and holds the bit 0x40 that --no-expand-tabs clears, giving 38. Likewise
    // --recursive turns 0x10 into 0x90. Grouped letters count as one edit each, so -iw makes two.
    struct Case {
        const char* description;
        const char* line;
        const char* left;
        const char* right;
        size_t edits;
        int32_t options;     // Options after the edits, from 102
        uint16_t dirOptions; // DirOptions after the edits, from 0x10
        int32_t tabsize;
        const char* error;   // part of the error; nullptr: none
    } cases[] = {
        {"--recursive is no path", "--recursive a b", "a", "b", 1, 102, 0x90, 8, nullptr},
        {"grouped one-letter flags", "-iw a b", "a", "b", 2, 102 | 0x18, 0x10, 8, nullptr},
        {"-r among the paths", "a -r b", "a", "b", 1, 102, 0x90, 8, nullptr},
        {"a value after the option", "--tabsize 4 a b", "a", "b", 1, 102, 0x10, 4, nullptr},
        {"a value after '='", "--tabsize=3 --no-expand-tabs a b", "a", "b", 2, 102 & ~0x40, 0x10, 3, nullptr},
        {"exclusions and the sort key", "--exclude *.o --sort size a b", "a", "b", 2, 102, 0x10, 8, nullptr},
        {"-- ends the options", "-- -r b", "-r", "b", 0, 102, 0x10, 8, nullptr},
        {"an unknown option stays a path", "--recursve b", "--recursve", "b", 0, 102, 0x10, 8, nullptr},
        {"a bad number", "--tabsize 0 a b", nullptr, nullptr, 0, 102, 0x10, 8, "--tabsize: '0' is not a number"},
        {"a missing value", "a b --sort", nullptr, nullptr, 0, 102, 0x10, 8, "--sort needs a value"},
        {"a flag with a value", "--recursive=1 a b", nullptr, nullptr, 0, 102, 0x10, 8, "takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const CommandLinePaths paths = commandLinePaths(c.line);
        if (c.error) {
            EXPECT_NE(paths.error.find(c.error), std::string::npos) << paths.error;
            // After an error the remaining columns of the row are not looked at.
            continue;
        }
        EXPECT_EQ(paths.error, "");
        expectText(paths.left, c.left);
        expectText(paths.right, c.right);
        EXPECT_EQ(paths.edits.size(), c.edits);
        // Tabsize is not set here, so the rows without --tabsize rely on 8 being the value in a
        // new Settings.
        Settings record;
        record.Options = 102;
        record.DirOptions = 0x10;
        // Parsing only collects the edits; the record changes here. Settings that no option names
        // keep their values.
        applyEdits(paths.edits, record);
        EXPECT_EQ(record.Options, c.options);
        EXPECT_EQ(record.DirOptions, c.dirOptions);
        EXPECT_EQ(record.Tabsize, c.tabsize);
    }
    // The sort key and the exclusions have no column in the table, where only their number of
    // edits is checked, so their effect is checked here.
    const CommandLinePaths sorted = commandLinePaths("--sort size --exclude *.o a b");
    Settings record;
    applyEdits(sorted.edits, record);
    EXPECT_EQ(record.SortMode, kSortSize);
    // The pattern is searched for and not compared, so the list may hold other patterns too.
    EXPECT_NE(std::string(record.ExcludePatterns.str()).find("*.o"), std::string::npos);
}

// A merge line takes them too, so that the merge window can be asked to
// ignore case as talve-cli --merge can.
TEST(CommandLine, MergeLinesTakeComparisonOptions) {
    // The options stand before, between and after the paths. --tabsize takes the 4 with it, so
    // exactly three paths remain, and they keep their order as base, left and right.
    const MergeCommandLine m = mergeCommandLine("--merge -i B L --tabsize 4 R -o O");
    EXPECT_EQ(m.error, "");
    EXPECT_EQ((std::vector<std::string>{m.base, m.left, m.right, m.output}),
              (std::vector<std::string>{"B", "L", "R", "O"}));
    Settings record;
    record.Options = 102;
    applyEdits(m.edits, record);
    // The other bits of 102 must survive, so the whole value is compared and not just the new
    // flag.
    EXPECT_EQ(record.Options, 102 | kOptIgnoreCase);
    EXPECT_EQ(record.Tabsize, 4);
}

}  // namespace
