// talve-cli --merge, the real program run as a child process: the result on
// standard output or in -o OUTPUT, the exit status (0 clean, 1 conflicts,
// 2 trouble), the names in the markers, and the refusals, after which the
// output file is as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "platform/Platform.h"
#include "tests/support/TempDir.h"

namespace {

using clitest::ProgramResult;
using clitest::RunSettings;
using clitest::runCli;
using clitest::systemPath;
using testsupport::TempDir;

// Runs the program inside the scratch folder, so tests can pass bare names such as LEFT and expect
// those same names in markers and messages.
ProgramResult runIn(const TempDir& dir, std::vector<std::string> args) {
    RunSettings settings;
    settings.workingDirectory = systemPath(dir.path());
    return runCli(args, settings);
}

// A scratch folder with the three inputs BASE, LEFT and RIGHT.
struct Inputs {
    TempDir dir;
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function, which a
    // constructor does not allow. A failed setup is therefore reported, but the test goes on.
    Inputs(const std::string& base, const std::string& left, const std::string& right) {
        EXPECT_TRUE(dir.ok());
        EXPECT_TRUE(TempDir::writeFile(dir.file("BASE"), base));
        EXPECT_TRUE(TempDir::writeFile(dir.file("LEFT"), left));
        EXPECT_TRUE(TempDir::writeFile(dir.file("RIGHT"), right));
    }
};

TEST(CliMerge, CleanMergeGoesToStandardOutputWithStatus0) {
    // The sides change different lines, b and d, with the unchanged c between them, so both
    // changes can be taken.
    Inputs in("a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nc\nD\n");
    const ProgramResult result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT"});
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ("a\nB\nc\nD\n", result.out);
    EXPECT_EQ("", result.err);
}

TEST(CliMerge, ConflictsAreMarkedWithThePathsOrLabelsAndGiveStatus1) {
    // Both sides change line b differently, which leaves exactly one conflict between the
    // untouched lines a and c.
    Inputs in("a\nb\nc\n", "a\nX\nc\n", "a\nY\nc\n");
    const ProgramResult named = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT"});
    EXPECT_EQ(1, named.exitCode) << named.err;
    EXPECT_EQ("a\n<<<<<<< LEFT\nX\n=======\nY\n>>>>>>> RIGHT\nc\n", named.out);

    const ProgramResult labelled =
        runIn(in.dir, {"--diff3", "--label-left", "ours", "--label-base=common", "--label-right",
                       "theirs", "BASE", "--merge", "LEFT", "RIGHT"});
    EXPECT_EQ(1, labelled.exitCode) << labelled.err;
    // The labels replace the paths, and --diff3 adds the base's line b between the two sides. The
    // call also mixes both ways to give an option its value and puts --merge among the paths.
    EXPECT_EQ("a\n<<<<<<< ours\nX\n||||||| common\nb\n=======\nY\n>>>>>>> theirs\nc\n", labelled.out);
}

TEST(CliMerge, OutputFileIsWrittenWholeWithABackupAndNeverOverAnInput) {
    Inputs in("a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nc\nD\n");
    ProgramResult result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT", "-o", "OUT.TXT"});
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ("", result.out);
    EXPECT_EQ("a\nB\nc\nD\n", TempDir::readAll(in.dir.file("OUT.TXT")));
    // Again: the first result becomes the backup.
    ASSERT_TRUE(TempDir::writeFile(in.dir.file("OUT.TXT"), "edited by hand\n"));
    result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT", "-o", "OUT.TXT"});
    EXPECT_EQ(0, result.exitCode) << result.err;
    // The backup holds what stood in the output just before this run, here the hand-edited text,
    // and takes the place of the extension: OUT.TXT gives OUT.BAK.
    EXPECT_EQ("edited by hand\n", TempDir::readAll(in.dir.file("OUT.BAK")));

    // "-" is standard output.
    result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT", "-o", "-"});
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ("a\nB\nc\nD\n", result.out);
    // A program that took "-" for a file name would have left such a file in its working
    // directory.
    EXPECT_FALSE(TempDir::exists(in.dir.file("-")));

    // A device is written where it stands, never replaced.
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT", "-o", device});
    EXPECT_EQ(0, result.exitCode) << result.err;
    platform::FileStatus status;
    // Had the output been put in place by renaming a new file over it, the path would now be a
    // regular file and no longer special.
    EXPECT_TRUE(platform::native().fileStatus(device.c_str(), status) && status.isSpecial);
#ifndef _WIN32
    // (On Windows every NUL.* names the device itself.)
    EXPECT_FALSE(TempDir::exists(device + ".BAK"));
#endif
    // Nothing new beside the inputs: no backup, no temporary.
    platform::FoundItem item;
    int entries = 0;
    // A negative result means that nothing was found; then neither findNext nor findClose may be
    // given it. The loop also sees "." and "..", which are not counted.
    const long search = platform::native().findFirst(in.dir.file("*").c_str(), item);
    for (bool more = search >= 0; more; more = platform::native().findNext(search, item))
        if (std::string(item.name) != "." && std::string(item.name) != "..") ++entries;
    if (search >= 0) platform::native().findClose(search);
    // A fixed count catches leftovers under any name, including temporaries whose names the test
    // does not know.
    EXPECT_EQ(entries, 5) << "BASE, LEFT, RIGHT, OUT.TXT, OUT.BAK";

    // The output is never one of the inputs: refused, the input unchanged.
    result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT", "--output=LEFT"});
    EXPECT_EQ(2, result.exitCode) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("LEFT")) << result.err;
    // LEFT still has its own text, not the merge result, and the missing LEFT.BAK shows that the
    // refusal came before any backup was made.
    EXPECT_EQ("a\nB\nc\nd\n", TempDir::readAll(in.dir.file("LEFT")));
    EXPECT_FALSE(TempDir::exists(in.dir.file("LEFT.BAK")));
}

// base is the content of BASE, varied so that one case can hold a NUL byte. mustSay is a part of
// the message that shows the right trouble was reported.
struct TroubleCase {
    const char* description;
    std::string base;
    std::vector<std::string> arguments;
    const char* mustSay;
};

TEST(CliMerge, TroubleGivesStatus2OneLineAndLeavesTheOutputAlone) {
    // The binary text needs its explicit length, as the string would otherwise end at the NUL.
    // Every case names OUT or a path ending in it, so a wrong write could show up there.
    const TroubleCase cases[] = {
        {"a binary input", std::string("a\0b\n", 4), {"--merge", "BASE", "LEFT", "RIGHT", "-o", "OUT"},
         "binary"},
        {"a missing input", "a\n", {"--merge", "NONE", "LEFT", "RIGHT", "-o", "OUT"}, "NONE"},
        {"an output in a missing folder", "a\n",
         {"--merge", "BASE", "LEFT", "RIGHT", "-o", systemPath("NODIR\\OUT")}, "OUT"},
        {"two paths only", "a\n", {"--merge", "BASE", "LEFT", "-o", "OUT"}, "three paths"},
    };
    for (const TroubleCase& c : cases) {
        // Each case gets a folder of its own, so nothing a previous run left can affect the next.
        Inputs in(c.base, "a\nl\n", "a\nr\n");
        // OUT exists beforehand, so the check below would notice it being emptied, replaced or
        // removed.
        ASSERT_TRUE(TempDir::writeFile(in.dir.file("OUT"), "untouched\n"));
        const ProgramResult result = runIn(in.dir, c.arguments);
        EXPECT_EQ(2, result.exitCode) << c.description;
        EXPECT_EQ("", result.out) << c.description;
        EXPECT_EQ(0u, result.err.find("talve-cli: ")) << c.description << ": " << result.err;
        // The first line feed must be the last character, which means exactly one line. For an
        // empty message both sides would be npos and agree; the prefix check above is what fails
        // then.
        EXPECT_EQ(result.err.size() - 1, result.err.find('\n')) << c.description << ": " << result.err;
        EXPECT_NE(std::string::npos, result.err.find(c.mustSay)) << c.description << ": " << result.err;
        EXPECT_EQ("untouched\n", TempDir::readAll(in.dir.file("OUT"))) << c.description;
        EXPECT_FALSE(TempDir::exists(in.dir.file("NODIR"))) << c.description;
    }
}

TEST(CliMerge, MarkersAlreadyInTheInputsAreNotedButDoNotCountAsConflicts) {
    // The ======= line is common to all three inputs and separates the two changes, so the merge
    // itself is clean.
    Inputs in("a\n=======\nb\n", "a\n=======\nB\n", "A\n=======\nb\n");
    const ProgramResult result = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("A\n=======\nB\n", result.out);
    // The note goes to standard error although the status is 0, so a clean exit does not imply an
    // empty error stream.
    EXPECT_NE(std::string::npos, result.err.find("look like conflict markers")) << result.err;
}

TEST(CliMerge, ComparisonIsExactUnlessAnOptionRelaxesIt) {
    // The right side only changed trailing blanks of line b; the left changed d.
    Inputs in("a\nb\nc\nd\n", "a\nb\nc\nD\n", "a\nb  \nc\nd\n");
    const ProgramResult exact = runIn(in.dir, {"--merge", "BASE", "LEFT", "RIGHT"});
    EXPECT_EQ(0, exact.exitCode) << exact.err;
    // Exactly compared, the blanks behind b are a change made by the right side alone, so they are
    // taken over along with D.
    EXPECT_EQ("a\nb  \nc\nD\n", exact.out);
    const ProgramResult relaxed = runIn(in.dir, {"--merge", "--trailing-blanks", "BASE", "LEFT", "RIGHT"});
    EXPECT_EQ(0, relaxed.exitCode) << relaxed.err;
    // With trailing blanks ignored the right side changed nothing, so b comes out without them and
    // only the left side's D is merged.
    EXPECT_EQ("a\nb\nc\nD\n", relaxed.out);
}

}  // namespace
