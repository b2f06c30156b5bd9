// The real talve-cli program, run as a child process on fixtures made here:
// the report reproduces both files, hiding keeps exactly the differing
// rows, the width rule, the comparison options, directories, patterns,
// archives with --open (and their temporary files gone afterwards), the INI
// file, and every kind of trouble as exit status 2 with one line on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

#include "CliFixtures.h"
#include "ProgramRunner.h"
#include "tests/support/TempDir.h"

namespace {

using clitest::parseReport;
using clitest::ProgramResult;
using clitest::Report;
using clitest::ReportRow;
using clitest::RunSettings;
using clitest::runCli;
using clitest::systemPath;
using testsupport::TempDir;

// Line end the running system writes, CR LF or a bare LF. Expected texts are built with it, and
// its length is subtracted where a test asks for the last line end, so a check holds on both kinds
// of system without an #ifdef.
const std::string kEnd = clitest::lineEnd();

// Runs the program in dir with relative paths, so the header names are the
// texts given.
ProgramResult runIn(const TempDir& dir, std::vector<std::string> args) {
    // The working directory is the fixture, which is why the tests can compare header names with
    // plain texts such as "L.TXT" and name files relatively in the arguments.
    RunSettings settings;
    settings.workingDirectory = systemPath(dir.path());
    return runCli(args, settings);
}

// The last line gets its "\n" as well. An empty vector therefore gives a file of zero bytes, while
// a vector holding one empty string gives a file with one empty line; the two are different inputs
// for the program.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The rows give every line of the file on that side once, in order, with
// its number.
void expectSideReproduces(const Report& report, bool left, const std::vector<std::string>& lines) {
    // Rows without a line on this side are skipped, so the number expected next is always one more
    // than the lines collected so far. A repeated or reordered line breaks the number check, and a
    // line missing at the end is caught by the comparison of the whole lists. The report must be a
    // full one: with matching rows hidden, the numbers would have gaps.
    std::vector<std::string> seen;
    for (const ReportRow& row : report.rows) {
        const clitest::RowSide& side = left ? row.left : row.right;
        if (!side.present) continue;
        EXPECT_EQ(static_cast<int>(seen.size()) + 1, side.number) << (left ? "left" : "right");
        seen.push_back(side.text);
    }
    EXPECT_EQ(lines, seen) << (left ? "left" : "right") << " side";
}

// A row is marked as differing exactly when its two lines are not the same
// text (the fixtures here differ only in ways the default options see).
void expectMarkersMatchTexts(const Report& report) {
    // A row with a line on one side only has to carry '+', even when that line is empty; this is
    // why presence is tested before the texts. Use this only on text reports: a row for two
    // differing binary files has the same verdict on both sides and still a '+'.
    for (const ReportRow& row : report.rows) {
        const bool same = row.left.present && row.right.present && row.left.text == row.right.text;
        EXPECT_EQ(same ? '|' : '+', row.marker)
            << "left '" << row.left.text << "' right '" << row.right.text << "'";
    }
}

// Shared contract of the failing runs: status 2, nothing on stdout and one prefixed line on
// stderr. An ASSERT in this helper returns from the helper alone, so the calling test goes on with
// its remaining checks.
void expectOneErrorLine(const ProgramResult& result, const std::string& mustContain) {
    EXPECT_EQ(2, result.exitCode);
    EXPECT_EQ("", result.out);
    // Without this check, the subtractions below would wrap around for an error text shorter than
    // a line end.
    ASSERT_GE(result.err.size(), kEnd.size());
    EXPECT_EQ(kEnd, result.err.substr(result.err.size() - kEnd.size())) << result.err;
    // Holds when the first '\n' is also the last character. For "talve-cli: x\n", 13 characters
    // with an LF line end, the left side is 13 - 1 = 12 and the right side is 12 + 1 - 1 = 12. A
    // second line would make the text longer without moving the first '\n', and the two sides
    // would part.
    EXPECT_EQ(result.err.size() - kEnd.size(), result.err.find('\n') + 1 - kEnd.size()) << "more than one line: "
                                                                                         << result.err;
    EXPECT_EQ(0u, result.err.find("talve-cli: ")) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(mustContain)) << result.err;
}

// Lines are given without their line ends; joinLines adds them when the fixture files are written,
// and the same vectors then serve as the expected content of the report.
struct FilePairCase {
    const char* description;
    std::vector<std::string> left;
    std::vector<std::string> right;
};

// The test runs each pair in both directions, so there is no need to add a mirrored entry: "empty
// left" also covers an empty right file, and "lines inserted" also covers a deletion. New entries
// must not differ merely in trailing blanks or in tabs against blanks, since the default options
// ignore that and the marker check would fail.
const FilePairCase kFilePairs[] = {
    {"identical", {"one", "two", "three"}, {"one", "two", "three"}},
    {"one line changed", {"int a;", "int b;", "int c;", "int d;"}, {"int a;", "int B;", "int c;", "int d;"}},
    {"lines inserted", {"alpha", "omega"}, {"alpha", "beta", "gamma", "omega"}},
    {"lines deleted", {"head", "x1", "x2", "x3", "tail"}, {"head", "tail"}},
    {"block moved", {"m1", "m2", "a", "b", "c", "d"}, {"a", "b", "c", "d", "m1", "m2"}},
    {"empty left", {}, {"only", "right"}},
    {"empty lines", {"", "x", ""}, {"", "y", ""}},
    {"unrelated", {"apple", "pear"}, {"brick", "stone", "clay"}},
};

// GoogleTest finds this overload through the type's namespace and prints the description as the
// parameter. Without it, the struct would be shown as a dump of its bytes, pointers included.
void PrintTo(const FilePairCase& c, std::ostream* os) { *os << c.description; }

class FilePair : public ::testing::TestWithParam<FilePairCase> {};

// The full report is checked against the input lines first and then becomes the reference for a
// second run with --hide-matching. The second half therefore depends on the first having parsed.
TEST_P(FilePair, ReportReproducesBothFilesAndExitTellsDifference) {
    const FilePairCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), joinLines(c.left)));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), joinLines(c.right)));

    // Swapping exchanges the arguments, the expected lines and the expected header names together;
    // the files on disk stay as they are.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "sides swapped" : "sides as given");
        const std::vector<std::string>& leftLines = swapped ? c.right : c.left;
        const std::vector<std::string>& rightLines = swapped ? c.left : c.right;
        ProgramResult result = runIn(dir, swapped ? std::vector<std::string>{"R.TXT", "L.TXT"}
                                                  : std::vector<std::string>{"L.TXT", "R.TXT"});
        ASSERT_TRUE(result.started);
        EXPECT_EQ("", result.err);
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        EXPECT_EQ(swapped ? "R.TXT" : "L.TXT", report.leftName);
        EXPECT_EQ(swapped ? "L.TXT" : "R.TXT", report.rightName);
        expectSideReproduces(report, true, leftLines);
        expectSideReproduces(report, false, rightLines);
        expectMarkersMatchTexts(report);
        // Status 1 means that differences were found and is a normal result, so stderr has to be
        // empty in both outcomes. Status 2 is kept for trouble.
        EXPECT_EQ(leftLines == rightLines ? 0 : 1, result.exitCode);

        // Hiding matching areas keeps exactly the differing rows.
        ProgramResult hidden = runIn(dir, swapped ? std::vector<std::string>{"--hide-matching", "R.TXT", "L.TXT"}
                                                  : std::vector<std::string>{"--hide-matching", "L.TXT", "R.TXT"});
        EXPECT_EQ(result.exitCode, hidden.exitCode);
        Report shown = parseReport(hidden.out);
        ASSERT_TRUE(shown.ok) << shown.problem << "\n" << hidden.out;
        std::vector<std::string> expected, got;
        for (const ReportRow& row : report.rows) {
            if (row.marker == '+') expected.push_back(std::to_string(row.left.number) + "/" +
                                                      std::to_string(row.right.number));
        }
        for (const ReportRow& row : shown.rows) {
            got.push_back(std::to_string(row.left.number) + "/" + std::to_string(row.right.number));
        }
        EXPECT_EQ(expected, got);
    }
}

// A parameterized suite has no tests until it is instantiated, so the table has to be bound here.
// Each entry becomes a test of its own with its own temporary directory.
INSTANTIATE_TEST_SUITE_P(CliProgram, FilePair, ::testing::ValuesIn(kFilePairs));

TEST(CliProgram, LinesEndAsTheSystemWritesThem) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // CR LF in one file, LF in the other: the report is in the system's form
    // and no CR of the input is left in a line.
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "a\r\nb\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "a\nc\n"));
    ProgramResult result = runIn(dir, {"L.TXT", "R.TXT"});
    EXPECT_EQ(1, result.exitCode);
    // This walks the raw output before any parsing, because a CR left over from the input has to
    // be seen here. On a system with LF any CR fails. On a system with CR LF a leftover one would
    // give "\r\r\n", and the first CR fails because the next character is not '\n'.
    for (size_t i = 0; i < result.out.size(); ++i) {
        if (result.out[i] == '\n') {
            // The test i > 0 keeps the look at the previous character inside the string when the
            // output begins with a line end.
            EXPECT_EQ(kEnd == "\r\n", i > 0 && result.out[i - 1] == '\r') << "line end at " << i;
        } else if (result.out[i] == '\r') {
            EXPECT_TRUE(kEnd == "\r\n" && i + 1 < result.out.size() && result.out[i + 1] == '\n') << "CR at " << i;
        }
    }
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem;
    // "b\r\n" and "c\n" must arrive as "b" and "c", and the pair "a" must match although the two
    // files end it differently.
    expectSideReproduces(report, true, {"a", "b"});
    expectSideReproduces(report, false, {"a", "c"});
}

// Left lines "ab" and "cd" make the left part 8 wide ("00001 ab"); one right
// line of 44 characters makes the right part 50 wide.
struct WidthCase {
    int width;
    size_t leftWidth;   // L after fitting
    size_t rightWidth;  // R after fitting
};

TEST(CliProgram, WidthTakesHalfTheExcessFromTheLeft) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // 44 characters plus the 6 of "00002 " make the right part 50 wide, the unfitted R of the
    // table below.
    const std::string longLine(44, 'r');
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "ab\ncd\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "ab\n" + longLine + "\n"));
    // The excess is L + R + 2 - width. At width 50 that is 8 + 50 + 2 - 50 = 10, so the left drops
    // to 3 and the right to 45. At width 4 it is 56; half would be 28, but the left has just 8 to
    // give, so it falls to 0 and the right gives the other 48, leaving 2.
    const WidthCase cases[] = {
        {0, 8, 50},    // no limit
        {60, 8, 50},   // L + R + 2 fits exactly
        {59, 8, 49},   // excess 1: nothing from the left (1 / 2 = 0)
        {50, 3, 45},   // excess 10: 5 and 5
        {40, 0, 38},   // excess 20: the left gives all its 8, the right the rest
        {4, 0, 2},     // the right gives what the left cannot
    };
    for (const WidthCase& c : cases) {
        ProgramResult result = runIn(dir, {"--width", std::to_string(c.width), "L.TXT", "R.TXT"});
        EXPECT_EQ(1, result.exitCode) << "width " << c.width;
        Report report = parseReport(result.out, true);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        EXPECT_EQ(c.leftWidth, report.leftWidth) << "width " << c.width;
        EXPECT_EQ(c.rightWidth, report.rightWidth) << "width " << c.width;
        for (const std::string& line : report.lines) {
            // The 2 stands for the marker and the blank after it, which sit between the two parts.
            // The check is "at most" because a short right part need not be filled up to its
            // column.
            EXPECT_LE(line.size(), c.leftWidth + 2 + c.rightWidth) << "width " << c.width << ": " << line;
            if (c.width > 0) {
                // Width 0 means no limit, so the total is compared with the option's value for
                // positive widths alone.
                EXPECT_LE(line.size(), static_cast<size_t>(c.width)) << line;
            }
        }
        // The long right line is cut to R, never wrapped: its row is the
        // only one whose right part is that long.
        size_t longest = 0;
        // The upper bounds above would also hold if the program cut too much. Looking for the
        // longest right part shows that the space allowed by the width is really used, down to 2
        // characters at width 4.
        for (const ReportRow& row : report.rows) longest = std::max(longest, row.rightPart.size());
        EXPECT_EQ(c.rightWidth, longest) << "width " << c.width;
    }
}

// exitCode also gives the expected marker: 0 goes with a '|' row and 1 with a '+' row. Both files
// must have exactly one line, because the test expects a single row.
struct OptionCase {
    const char* description;
    const char* left;
    const char* right;
    std::vector<std::string> options;
    int exitCode;
};

// Most options come as a pair of entries, one with the default outcome and one where the option
// reverses it, so an option without effect is noticed. By default "\tx" equals eight blanks and an
// x; with --tabsize 4 it equals four. The -w entry with tabs adds --no-expand-tabs so that the
// tabs reach the comparison as tabs and not as blanks.
const OptionCase kOptionCases[] = {
    {"letter case counts by default", "Total = 1\n", "TOTAL = 1\n", {}, 1},
    {"-i ignores letter case", "Total = 1\n", "TOTAL = 1\n", {"-i"}, 0},
    {"--options with 0x08 ignores case", "Total = 1\n", "TOTAL = 1\n", {"--options", "0x6e"}, 0},
    {"inner blanks count by default", "a = b\n", "a=b\n", {}, 1},
    {"-w ignores blanks", "a = b\n", "a=b\n", {"-w"}, 0},
    {"-w ignores tabs too", "a\t=\tb\n", "a=b\n", {"-w", "--no-expand-tabs"}, 0},
    {"trailing blanks are ignored by default", "end;   \n", "end;\n", {}, 0},
    {"--no-trailing-blanks compares them", "end;   \n", "end;\n", {"--no-trailing-blanks"}, 1},
    {"a tab equals blanks to the next stop", "\tx\n", "        x\n", {}, 0},
    {"--tabsize moves the stop", "\tx\n", "        x\n", {"--tabsize", "4"}, 1},
    {"--tabsize 4 matches four blanks", "\tx\n", "    x\n", {"--tabsize", "4"}, 0},
    {"--no-expand-tabs compares the tab itself", "\tx\n", "        x\n", {"--no-expand-tabs"}, 1},
    {"identical texts with only matching areas shown", "same\n", "same\n", {"--options", "4"}, 0},
    {"a changed line with only matching areas shown", "same\n", "Same\n", {"--options", "4"}, 1},
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.description; }

class ComparisonOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ComparisonOption, DecidesWhetherLinesDiffer) {
    const OptionCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), c.left));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), c.right));
    // Options go before the two paths. c.options is copied because the table entry is const and
    // shared.
    std::vector<std::string> args = c.options;
    args.push_back("L.TXT");
    args.push_back("R.TXT");
    ProgramResult result = runIn(dir, args);
    EXPECT_EQ(c.exitCode, result.exitCode) << c.description << "\n" << result.out << result.err;
    EXPECT_EQ("", result.err) << c.description;
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << c.description << ": " << report.problem;
    // The two lines have to share one row even when they differ, not appear as a deletion and an
    // insertion. It also guards the access to rows[0] below.
    ASSERT_EQ(1u, report.rows.size()) << c.description;
    EXPECT_EQ(c.exitCode == 0 ? '|' : '+', report.rows[0].marker) << c.description;
}

INSTANTIATE_TEST_SUITE_P(CliProgram, ComparisonOption, ::testing::ValuesIn(kOptionCases));

// The two files differ in letter case alone, so the exit status tells directly whether the bit for
// ignoring case was in force: 110 is 102 + 8, and 102 is the default set without it.
TEST(CliProgram, IniFileGivesTheStartingSettings) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "Alpha\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "ALPHA\n"));
    // Options 110 = the defaults plus case-insensitive comparison.
    ASSERT_TRUE(TempDir::writeFile(dir.file("case.ini"), "[TALVE]\r\nOptions=110\r\n"));
    // The first entry shows that a case.ini merely lying in the working directory is not picked
    // up; it has to be named. The next two name it relatively and by its full path. In the last,
    // 102 takes the case bit away again although --options stands before --ini.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"L.TXT", "R.TXT"}, 1},
        {{"--ini", "case.ini", "L.TXT", "R.TXT"}, 0},
        {{"--ini", systemPath(dir.file("case.ini")), "L.TXT", "R.TXT"}, 0},
        // Options on the command line apply after the file, wherever they stand.
        {{"--options", "102", "--ini", "case.ini", "L.TXT", "R.TXT"}, 1},
    };
    for (const Case& c : cases) {
        ProgramResult result = runIn(dir, c.args);
        // The message prints args[0] and args[1], so an entry needs at least two arguments; the
        // two paths alone already meet that.
        EXPECT_EQ(c.exitCode, result.exitCode) << c.args[0] << " " << c.args[1] << "\n" << result.err;
        EXPECT_EQ("", result.err);
    }
}

// A tab size from an INI file is held to what --tabsize accepts: a tab
// stop every 2,000,000,000 columns would cost that much per tab.
TEST(CliProgram, IniTabSizesAreHeldToTheCommandLinesRange) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), std::string(100, '\t') + "x\n\ty\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "\tz\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("huge.ini"), "[TALVE]\r\nTabsize=2000000000\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("zero.ini"), "[TALVE]\r\nTabsize=0\r\n"));
    struct Case {
        const char* ini;
        size_t blanks;  // before "y": one tab at the tab size in force
    } cases[] = {{"huge.ini", 99}, {"zero.ini", 8}};
    for (const Case& c : cases) {
        ProgramResult result = runIn(dir, {"--ini", c.ini, "--hide-matching", "L.TXT", "R.TXT"});
        EXPECT_EQ(1, result.exitCode) << c.ini << ": " << result.err;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << c.ini << ": " << report.problem;
        bool found = false;
        for (const ReportRow& row : report.rows) {
            if (row.left.present && row.left.number == 2) {
                EXPECT_EQ(std::string(c.blanks, ' ') + "y", row.left.text) << c.ini;
                found = true;
            }
        }
        EXPECT_TRUE(found) << c.ini << "\n" << result.out;
    }
}

// The filter options: exit statuses, the row marks, the patch that leaves
// out hunks of filtered lines, the INI file's filters, and the messages of
// bad filters (status 2, one line).
TEST(CliProgram, FiltersDecideWhatCountsAndBadOnesAreTrouble) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The two changes lie more than twice the context apart: the filtered
    // one is a hunk of its own, which the patch leaves out (as diff -u -I).
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "a\n[01:00] t1\nb\nc\nd\ne\nf\ng\nh\ni\nj\nkeep 1\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "a\n[02:00] t2\nb\nc\nd\ne\nf\ng\nh\ni\nj\nkeep 2\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("F.TXT"), "# both\nignore: ^\\[\nsubstitute: keep \\d=>keep\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("f.ini"), "[TALVE]\r\nFilterCount=1\r\nFilter1=\"ignore: keep\"\r\n"));
    struct Case {
        const char* description;
        std::vector<std::string> args;
        int exitCode;
        const char* out;  // a part of standard output, or of standard error for status 2
    } cases[] = {
        {"no filter", {"L.TXT", "R.TXT"}, 1, "+ 00002 [02:00] t2"},
        {"a line filter marks its rows", {"-I", "^\\[", "L.TXT", "R.TXT"}, 1, "~ 00002 [02:00] t2"},
        {"every difference filtered", {"-I", "^\\[", "--ignore-matching-lines", "keep", "L.TXT", "R.TXT"}, 0, "~"},
        {"a substitution", {"--substitute", "\\[.*\\] t\\d=>T", "L.TXT", "R.TXT"}, 1, "| 00002 [02:00] t2"},
        {"a filter file", {"--filters", "F.TXT", "L.TXT", "R.TXT"}, 0, "| 00012 keep 2"},
        {"brief with filters", {"-q", "--filters", "F.TXT", "L.TXT", "R.TXT"}, 0, ""},
        {"brief, filters from the INI file", {"-q", "--ini", "f.ini", "-I", "^\\[", "L.TXT", "R.TXT"}, 0, ""},
        {"the patch leaves out the filtered hunk", {"-u", "-I", "^\\[", "L.TXT", "R.TXT"}, 1, "@@ -9,4 +9,4 @@"},
        {"invalid", {"-I", "(a", "L.TXT", "R.TXT"}, 2,
         "talve-cli: --ignore-matching-lines: \"(a\" is not a valid regular expression: missing closing parenthesis at 2"},
        {"every line", {"-I", ".*", "L.TXT", "R.TXT"}, 2, "matches the empty string"},
        {"empty", {"-I", "", "L.TXT", "R.TXT"}, 2, "empty regular expression"},
        {"missing group", {"--substitute", "a=>$1", "L.TXT", "R.TXT"}, 2, "names group 1"},
        {"no arrow", {"--substitute", "abc", "L.TXT", "R.TXT"}, 2, "is not RE=>TEXT"},
        {"no filter file", {"--filters", "NONE.TXT", "L.TXT", "R.TXT"}, 2, "cannot be read"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runIn(dir, c.args);
        EXPECT_EQ(c.exitCode, result.exitCode) << c.description << "\n" << result.err;
        const std::string& text = c.exitCode == 2 ? result.err : result.out;
        EXPECT_NE(std::string::npos, text.find(c.out)) << c.description << "\n" << text;
        if (c.exitCode != 2) EXPECT_EQ("", result.err) << c.description;
    }
    const ProgramResult patch = runIn(dir, {"-u", "-I", "^\\[", "L.TXT", "R.TXT"});
    EXPECT_EQ(std::string::npos, patch.out.find("[02:00]")) << "no hunk of filtered lines only:\n" << patch.out;
}

TEST(CliProgram, MovedMarksTheRowsOfMovedBlocks) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string head, block, tail;
    for (int k = 0; k < 10; ++k) head += "head line number " + std::to_string(k) + "\n";
    for (int k = 0; k < 4; ++k) block += "moved line number " + std::to_string(k) + "\n";
    for (int k = 0; k < 10; ++k) tail += "tail line number " + std::to_string(k) + "\n";
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), block + head + tail));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), head + tail + block));
    const ProgramResult plain = runIn(dir, {"L.TXT", "R.TXT"});
    EXPECT_EQ(std::string::npos, plain.out.find(" M ")) << "marked only when asked";
    const ProgramResult moved = runIn(dir, {"--moved", "L.TXT", "R.TXT"});
    EXPECT_EQ(1, moved.exitCode);
    // The marker stands in the column of the header's '|'.
    const size_t column = moved.out.find('|');
    ASSERT_NE(std::string::npos, column);
    size_t marks = 0;
    for (size_t at = 0; at < moved.out.size();) {
        size_t end = moved.out.find('\n', at);
        if (end == std::string::npos) end = moved.out.size();
        if (end - at > column && moved.out[at + column] == 'M') ++marks;
        at = end + 1;
    }
    EXPECT_EQ(8u, marks) << "both ends of the block\n" << moved.out;
}

// Two directories: A.TXT the same on both, B.TXT only left, C.TXT only right,
// SUB on both with X.TXT differing.
class CliDirectoryPair : public ::testing::Test {
protected:
    // Both sides get the same time stamps, so that no row differs through its date. What differs
    // is then down to names and sizes: X.TXT has 8 bytes on the left and 10 on the right.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        const std::time_t when = clitest::localTime(2020, 1, 1, 12, 0);
        for (const char* side : {"L", "R"}) {
            const std::string root = std::string(side) + "\\";
            ASSERT_TRUE(dir.makeDir(side));
            ASSERT_TRUE(dir.makeDir(root + "SUB"));
            ASSERT_TRUE(TempDir::writeFile(dir.file(root + "A.TXT"), "same\n"));
            ASSERT_TRUE(TempDir::writeFile(dir.file(root + (side[0] == 'L' ? "B.TXT" : "C.TXT")), "single\n"));
            ASSERT_TRUE(TempDir::writeFile(dir.file(root + "SUB\\X.TXT"),
                                           side[0] == 'L' ? "one\ntwo\n" : "one\nthree\n"));
            // The times are set after the files have been written, because creating X.TXT inside
            // SUB changes the directory's own modification time. The existence test skips B.TXT on
            // the right and C.TXT on the left.
            for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "SUB\\X.TXT", "SUB"}) {
                if (TempDir::exists(dir.file(root + name))) {
                    ASSERT_TRUE(clitest::setFileTime(dir.file(root + name), when)) << name;
                }
            }
        }
    }

    // The entries of the report's rows, each with '+' or '|'.
    static std::vector<std::string> entries(const Report& report) {
        std::vector<std::string> names;
        for (const ReportRow& row : report.rows) {
            const std::string left = row.left.present ? clitest::entryOfRow(row.left.text) : "-";
            const std::string right = row.right.present ? clitest::entryOfRow(row.right.text) : "-";
            names.push_back(std::string(1, row.marker) + left + "/" + right);
        }
        return names;
    }

    TempDir dir;
};

// SUB counts as matching although the X.TXT files inside it differ, since without --recursive the
// contents of a directory are not looked at; this is why --ignore-single ends with status 0.
// Hiding takes away the '|' rows but leaves the status at 1. The value 3 for --dir-options gives
// the same rows as ignoring both single entries and subdirectories.
TEST_F(CliDirectoryPair, RowsPairEntriesByName) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> rows;
        int exitCode;
    } cases[] = {
        {{"--sort", "name"}, {"|SUB/SUB", "|A.TXT/A.TXT", "+B.TXT/-", "+-/C.TXT"}, 1},
        {{"--sort", "name", "--ignore-single"}, {"|SUB/SUB", "|A.TXT/A.TXT"}, 0},
        {{"--sort", "name", "--ignore-subdirs"}, {"|A.TXT/A.TXT", "+B.TXT/-", "+-/C.TXT"}, 1},
        {{"--sort", "name", "--hide-matching"}, {"+B.TXT/-", "+-/C.TXT"}, 1},
        {{"--sort", "name", "--dir-options", "3"}, {"|A.TXT/A.TXT"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("L");
        args.push_back("R");
        ProgramResult result = runIn(dir, args);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.exitCode, result.exitCode) << result.out;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        EXPECT_EQ(c.rows, entries(report)) << result.out;
    }
}

// A separator of either kind at the end and a different letter case must all lead to the same row.
// The header is expected to contain "SUB" even when "sub" was asked for, so the name shown is the
// entry's own and not the text of the argument.
TEST_F(CliDirectoryPair, OpenNamesASubdirectoryInEverySpelling) {
    for (const char* name : {"SUB", "SUB/", "SUB\\", "sub"}) {
        ProgramResult result = runIn(dir, {"--open", name, "L", "R"});
        EXPECT_EQ("", result.err) << name;
        EXPECT_EQ(1, result.exitCode) << name;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << name << ": " << report.problem << "\n" << result.out;
        EXPECT_EQ((std::vector<std::string>{"+X.TXT/X.TXT"}), entries(report)) << name;
        EXPECT_NE(std::string::npos, report.leftName.find("SUB")) << report.leftName;
    }
}

// Opens apply in the order given, each to the comparison the one before it produced: SUB turns the
// directory pair into a listing of its contents, and X.TXT is then looked up in that listing. The
// final report is a plain text comparison.
TEST_F(CliDirectoryPair, OpenTwiceComparesTheFilesInside) {
    ProgramResult result = runIn(dir, {"--open", "SUB", "--open", "X.TXT", "L", "R"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    expectSideReproduces(report, true, {"one", "two"});
    expectSideReproduces(report, false, {"one", "three"});
    expectMarkersMatchTexts(report);
}

TEST_F(CliDirectoryPair, OpenFindsRowsThatHidingLeavesOut) {
    // A.TXT is equal, so --hide-matching does not show its row; it can still
    // be opened, and its comparison shows no row either.
    ProgramResult result = runIn(dir, {"--hide-matching", "--open", "A.TXT", "L", "R"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    // With no rows to look at, the header names below are the proof that A.TXT was opened; an
    // empty report alone could also come from some other comparison.
    EXPECT_TRUE(report.rows.empty()) << result.out;
    EXPECT_NE(std::string::npos, report.leftName.find("A.TXT")) << report.leftName;
    EXPECT_NE(std::string::npos, report.rightName.find("A.TXT")) << report.rightName;
}

// There is no B.TXT on the right, so the right side stays the directory itself and its entries are
// compared as lines. None of them equals "single", hence '+' on every row and status 1.
TEST_F(CliDirectoryPair, OpenOneSidedRowComparesItWithTheOtherDirectory) {
    ProgramResult result = runIn(dir, {"--open", "B.TXT", "L", "R"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    // The file's one line against the right directory's entries, row by row.
    ASSERT_FALSE(report.rows.empty());
    EXPECT_EQ("single", report.rows[0].left.text);
    for (const ReportRow& row : report.rows) EXPECT_EQ('+', row.marker);
}

TEST_F(CliDirectoryPair, PatternsListOnlyMatchingEntries) {
    // Without the pattern this file would add a row "+MAKE.BAT/-". SUB is missing from the
    // expected rows for the same reason: its name does not match *.TXT.
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\MAKE.BAT"), "rem\n"));
    ProgramResult result = runIn(dir, {"--sort", "name", systemPath("L\\*.TXT"), systemPath("R\\*.TXT")});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    EXPECT_EQ((std::vector<std::string>{"|A.TXT/A.TXT", "+B.TXT/-", "+-/C.TXT"}), entries(report));
}

// Two clones of one tree with a few edits: the whole-tree comparison by
// content lists exactly the files that differ or are on one side, each
// once, and nothing for files whose dates alone differ or which the default
// patterns leave out.
TEST(CliProgram, RecursiveContentListsEveryDifferenceOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct File {
        const char* path;
        const char* left;   // none: not on the left
        const char* right;  // none: not on the right
        int minute;         // the right copy is this many minutes younger
    } files[] = {
        {"README.md", "same", "same", 3},
        {"src\\main.c", "int a;", "int b;", 0},
        {"src\\util\\str.c", "same", "same", 7},
        {"src\\util\\deep\\er\\x.h", "one", "two!", 0},
        {"src\\util\\deep\\er\\y.h", "kept", "kept", 0},
        {"docs\\old.txt", "gone", nullptr, 0},
        {"docs\\new\\added.txt", nullptr, "new", 0},
        {".git\\HEAD", "ref: a", "ref: b", 0},
        {"src\\.git\\packed", "x", "y", 0},
    };
    const std::time_t when = clitest::localTime(2022, 3, 4, 10, 0);
    for (const File& f : files) {
        for (int side = 0; side < 2; ++side) {
            const char* bytes = side == 0 ? f.left : f.right;
            if (!bytes) continue;
            std::string path = std::string(side == 0 ? "L" : "R");
            if (!TempDir::exists(dir.file(path))) ASSERT_TRUE(dir.makeDir(path));
            const std::string relative = f.path;
            for (size_t slash = relative.find('\\'); slash != std::string::npos; slash = relative.find('\\', slash + 1)) {
                const std::string parent = path + "\\" + relative.substr(0, slash);
                if (!TempDir::exists(dir.file(parent))) ASSERT_TRUE(dir.makeDir(parent));
            }
            ASSERT_TRUE(TempDir::writeFile(dir.file(path + "\\" + relative), bytes));
            ASSERT_TRUE(clitest::setFileTime(dir.file(path + "\\" + relative), when + (side ? 60 * f.minute : 0)));
        }
    }
    ProgramResult result = runIn(dir, {"--recursive", "--content", "--hide-matching", "L", "R"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode) << result.out;
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    std::vector<std::string> rows;
    for (const ReportRow& row : report.rows) {
        const std::string left = row.left.present ? clitest::entryOfRow(row.left.text) : "-";
        const std::string right = row.right.present ? clitest::entryOfRow(row.right.text) : "-";
        rows.push_back(std::string(1, row.marker) + left + "/" + right);
    }
    std::sort(rows.begin(), rows.end());
    const std::vector<std::string> expected = {
        "+-/docs\\new", "+docs\\old.txt/-", "+src\\main.c/src\\main.c",
        "+src\\util\\deep\\er\\x.h/src\\util\\deep\\er\\x.h"};
    EXPECT_EQ(expected, rows) << result.out;

    // With nothing but dates apart, the clones are equal; the header says
    // what was left out.
    ProgramResult same = runIn(dir, {"--recursive", "--content", "--exclude", "main.c", "--exclude", "er",
                                     "--exclude", "docs", "L", "R"});
    EXPECT_EQ(0, same.exitCode) << same.out;
    Report filtered = parseReport(same.out);
    ASSERT_TRUE(filtered.ok) << filtered.problem << "\n" << same.out;
    EXPECT_NE(std::string::npos, filtered.leftName.find(" filtered)")) << filtered.leftName;
}

// Complements the test that opens SUB as "sub": a name in another letter case is accepted, but a
// row spelled exactly as asked comes first. If the first match without regard to case won, both
// runs would open the same row.
TEST(CliProgram, OpenPrefersTheNameWrittenExactly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\readme.txt"), "lower\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R\\README.TXT"), "upper\n"));
    // With long names the two differ in letter case only and are two rows;
    // each spelling opens its own row (against the whole other side).
    struct Case {
        const char* name;
        bool left;
        const char* text;
    } cases[] = {{"readme.txt", true, "lower"}, {"README.TXT", false, "upper"}};
    for (const Case& c : cases) {
        ProgramResult result = runIn(dir, {"--long-names", "--open", c.name, "L", "R"});
        EXPECT_EQ("", result.err) << c.name;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        ASSERT_FALSE(report.rows.empty()) << c.name;
        // The opened file is on one side only, so its text is looked for on that side; the other
        // side of the row belongs to the opposite directory's listing.
        EXPECT_EQ(c.text, c.left ? report.rows[0].left.text : report.rows[0].right.text) << c.name;
    }
}

TEST(CliProgram, SortKeyOrdersTheRows) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The contents and times are the same on both sides, so every file is paired and the status is
    // 0. This allows the order to be read from the left side alone.
    struct File {
        const char* name;
        size_t size;
        int day;
    } files[] = {{"A.Z", 10, 2}, {"B.X", 30, 1}, {"C.Y", 20, 3}};
    for (const char* side : {"L", "R"}) {
        ASSERT_TRUE(dir.makeDir(side));
        for (const File& f : files) {
            const std::string path = dir.file(std::string(side) + "\\" + f.name);
            ASSERT_TRUE(TempDir::writeFile(path, std::string(f.size, 'x')));
            ASSERT_TRUE(clitest::setFileTime(path, clitest::localTime(2021, 6, f.day, 9, 30)));
        }
    }
    // Names and extensions go up, while sizes and dates go down: 30, 20, 10 bytes, and day 3, 2,
    // 1. None of the other keys gives the order of "name", so a key that is ignored in favour of
    // the name order would be noticed.
    struct Case {
        const char* key;
        std::vector<std::string> order;
    } cases[] = {
        {"name", {"A.Z", "B.X", "C.Y"}},
        {"ext", {"B.X", "C.Y", "A.Z"}},
        {"size", {"B.X", "C.Y", "A.Z"}},
        {"date", {"C.Y", "A.Z", "B.X"}},
    };
    for (const Case& c : cases) {
        ProgramResult result = runIn(dir, {"--sort", c.key, "L", "R"});
        EXPECT_EQ(0, result.exitCode) << c.key << "\n" << result.out << result.err;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem;
        std::vector<std::string> order;
        for (const ReportRow& row : report.rows) order.push_back(clitest::entryOfRow(row.left.text));
        EXPECT_EQ(c.order, order) << c.key;
    }
}

TEST(CliProgram, SavedListingsCompareAsDirectories) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The opening lines of a DIR listing for a DOS volume. The files are plain text, yet the runs
    // below must yield directory rows and not compare them line by line.
    const std::string head = " Volume in drive C is WORK\r\n\r\n Directory of C:\\WORK\r\n\r\n";
    // The entries mix the forms a listing can have: name and extension in columns or joined by a
    // dot, sizes with or without a thousands separator, day-first and month-first dates, and
    // 24-hour or am/pm times. The summary line stands in this listing alone and must not turn into
    // a row of its own.
    ASSERT_TRUE(TempDir::writeFile(dir.file("OLD.DIR"), head +
                                   "SUB          <DIR>        15.01.96  9:30\r\n"
                                   "README   TXT      1,234 01-15-96  10:05p\r\n"
                                   "NOTES.TXT 512 15.01.96 09:30\r\n"
                                   "        3 file(s)      1,746 bytes\r\n"));
    // README differs in its size, 1,300 against 1,234, and in nothing else. That is why
    // --ignore-sizes is enough to make the listings equal.
    ASSERT_TRUE(TempDir::writeFile(dir.file("NEW.DIR"), head +
                                   "SUB          <DIR>        15.01.96  9:30\r\n"
                                   "README   TXT      1,300 01-15-96  10:05p\r\n"
                                   "NOTES.TXT 512 15.01.96 09:30\r\n"));
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> rows;
        int exitCode;
    } cases[] = {
        {{"--sort", "name"}, {"|SUB", "|NOTES.TXT", "+README.TXT"}, 1},
        {{"--sort", "name", "--ignore-sizes"}, {"|SUB", "|NOTES.TXT", "|README.TXT"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("OLD.DIR");
        args.push_back("NEW.DIR");
        ProgramResult result = runIn(dir, args);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.exitCode, result.exitCode) << result.out;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        std::vector<std::string> rows;
        for (const ReportRow& row : report.rows) {
            // Every entry must be recognized on both sides. A line that was parsed in one listing
            // and not in the other would show up here as a row with one side missing.
            EXPECT_TRUE(row.left.present && row.right.present) << result.out;
            EXPECT_EQ(clitest::entryOfRow(row.left.text), clitest::entryOfRow(row.right.text));
            rows.push_back(std::string(1, row.marker) + clitest::entryOfRow(row.left.text));
        }
        EXPECT_EQ(c.rows, rows) << result.out;
    }
}

// Two archives: A.TXT differs, SUB/B.TXT is the same.
class CliArchivePair : public ::testing::Test {
protected:
    // The members of A.TXT differ in content and size while SUB/B.TXT is identical, so the tests
    // can reach both a differing and an equal comparison. The tmp directory has to exist before
    // the program is started, because run() points the program's temporary files at it.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(TempDir::writeFile(
            dir.file("L.ZIP"), clitest::makeStoredZip({{"A.TXT", "red\ngreen\n"}, {"SUB/B.TXT", "same\n"}})));
        ASSERT_TRUE(TempDir::writeFile(
            dir.file("R.ZIP"), clitest::makeStoredZip({{"A.TXT", "red\nblue\nwhite\n"}, {"SUB/B.TXT", "same\n"}})));
        ASSERT_TRUE(dir.makeDir("tmp"));
    }

    // The program with its temporary-file directory inside the fixture.
    ProgramResult run(std::vector<std::string> args) {
        RunSettings settings;
        settings.workingDirectory = systemPath(dir.path());
#ifdef _WIN32
        // Windows looks at TMP before TEMP when it is asked for the temporary directory. Setting
        // both keeps a value inherited from the test's own environment from leading elsewhere.
        settings.environment = {{"TMP", dir.file("tmp")}, {"TEMP", dir.file("tmp")}};
#else
        settings.environment = {{"TMPDIR", systemPath(dir.file("tmp"))}};
#endif
        return runCli(args, settings);
    }

    // Nothing is left in the temporary-file directory or beside the archives.
    void expectNoTemporaryFiles() {
        platform::FoundItem item;
        // The second pattern looks beside the archives, for names whose extension begins with 0.
        // The archives themselves end in .ZIP and do not match it.
        for (const std::string& pattern : {dir.file("tmp\\*"), dir.file("*.0*")}) {
            long search = platform::native().findFirst(pattern.c_str(), item);
            bool leftover = false;
            // A negative handle means that nothing matched, and then there is no search to close.
            // The loop tests at its end because findFirst has already filled in the first item.
            if (search >= 0) {
                do {
                    const std::string name = item.name;
                    // A search for "*" may return the directory's own entries "." and "..", which
                    // do not count as leftovers.
                    if (name != "." && name != "..") {
                        leftover = true;
                        ADD_FAILURE() << "left behind: " << name;
                    }
                } while (platform::native().findNext(search, item));
                platform::native().findClose(search);
            }
            EXPECT_FALSE(leftover) << pattern;
        }
    }

    TempDir dir;
};

// The member SUB/B.TXT appears at the top level as its folder SUB, which comes before the files.
// The folder's row matches, so status 1 comes from A.TXT.
TEST_F(CliArchivePair, ListsMembersAsADirectory) {
    ProgramResult result = run({"--sort", "name", "L.ZIP", "R.ZIP"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    ASSERT_EQ(2u, report.rows.size()) << result.out;
    EXPECT_EQ("SUB", clitest::entryOfRow(report.rows[0].left.text));
    EXPECT_EQ('|', report.rows[0].marker);
    EXPECT_EQ("A.TXT", clitest::entryOfRow(report.rows[1].left.text));
    EXPECT_EQ('+', report.rows[1].marker);
}

TEST_F(CliArchivePair, OpenExtractsMembersAndRemovesThemAfterwards) {
    ProgramResult result = run({"--open", "A.TXT", "L.ZIP", "R.ZIP"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    expectSideReproduces(report, true, {"red", "green"});
    expectSideReproduces(report, false, {"red", "blue", "white"});
    // The members are shown by their place in the archive, not by the
    // temporary file.
    EXPECT_NE(std::string::npos, report.leftName.find("L.ZIP\\A.TXT")) << report.leftName;
    EXPECT_NE(std::string::npos, report.rightName.find("R.ZIP\\A.TXT")) << report.rightName;
    expectNoTemporaryFiles();
}

// The second name is looked up inside the folder opened by the first, as with real directories.
// Equal members still appear as rows here, because nothing asks for matching rows to be hidden.
TEST_F(CliArchivePair, OpenFolderThenMember) {
    ProgramResult result = run({"--open", "SUB", "--open", "B.TXT", "L.ZIP", "R.ZIP"});
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    expectSideReproduces(report, true, {"same"});
    expectSideReproduces(report, false, {"same"});
    expectNoTemporaryFiles();
}

// The first --open succeeds and needs the members as files; the second then meets a text
// comparison, where no name can be opened. The run thus fails after extraction. The error check
// also demands an empty stdout, so the report of the first step must not have been printed.
TEST_F(CliArchivePair, FailedOpenAfterExtractionStillRemovesTemporaryFiles) {
    ProgramResult result = run({"--open", "A.TXT", "--open", "NOTHING", "L.ZIP", "R.ZIP"});
    expectOneErrorLine(result, "not a directory comparison");
    expectNoTemporaryFiles();
}

TEST(CliProgram, VersionAndHelp) {
    ProgramResult version = runCli({"--version"});
    EXPECT_EQ(0, version.exitCode);
    // The whole output is compared, so the version text here has to change together with the
    // program's. For the help only the usage line at the start is fixed, and the rest of the text
    // may change freely.
    EXPECT_EQ("talve-cli 1.49" + kEnd, version.out);
    EXPECT_EQ("", version.err);

    ProgramResult help = runCli({"--help"});
    EXPECT_EQ(0, help.exitCode);
    EXPECT_EQ(0u, help.out.find("usage: talve-cli [OPTIONS] LEFT RIGHT" + kEnd)) << help.out;
    EXPECT_EQ("", help.err);
}

// mustContain is a part of the message and not the whole of it. The fixed frame around it, the
// prefix and the single line, is checked by expectOneErrorLine.
struct TroubleCase {
    const char* description;
    std::vector<std::string> args;
    const char* mustContain;
};

const TroubleCase kTroubleCases[] = {
    {"unknown option", {"--frobnicate", "L.TXT", "R.TXT"}, "unknown option '--frobnicate'"},
    {"one path", {"L.TXT"}, "the right path is missing"},
    {"bad number", {"--tabsize", "0", "L.TXT", "R.TXT"}, "--tabsize"},
    {"left names nothing", {"NOPE.TXT", "R.TXT"}, "'NOPE.TXT': no such file, directory or pattern"},
    {"right names nothing", {"L.TXT", "NOPE.TXT"}, "'NOPE.TXT': no such file, directory or pattern"},
    {"missing directory", {"L.TXT", "NODIR\\"}, "NODIR"},
    {"pattern in a missing directory", {"NODIR\\*.TXT", "R.TXT"}, "NODIR"},
    {"open in a text comparison", {"--open", "L.TXT", "L.TXT", "R.TXT"}, "not a directory comparison"},
    {"open a name no row has", {"--open", "NONE.TXT", "D1", "D2"}, "--open 'NONE.TXT': no row has that name"},
    {"ini file missing", {"--ini", "none.ini", "L.TXT", "R.TXT"}, "--ini 'none.ini': no such file"},
    // An empty argument is never the current directory.
    {"empty left path", {"", "R.TXT"}, "the left path is missing"},
    {"empty right path", {"L.TXT", ""}, "the right path is missing"},
    {"empty left path before two", {"", "L.TXT", "R.TXT"}, "the left path is missing"},
    {"empty brief path", {"-q", "", "R.TXT"}, "the left path is missing"},
#ifdef _WIN32
    // A drive that does not exist must not bring up a system box either.
    {"drive without a disk", {"Q:\\NOPE.TXT", "R.TXT"}, "'Q:\\NOPE.TXT': no such file, directory or pattern"},
#endif
};

void PrintTo(const TroubleCase& c, std::ostream* os) { *os << c.description; }

class Trouble : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(Trouble, ExitsWithTwoAndOneLine) {
    const TroubleCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "l\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "r\n"));
    ASSERT_TRUE(dir.makeDir("D1"));
    ASSERT_TRUE(dir.makeDir("D2"));
    // This gives D1 against D2 one row, so that --open NONE.TXT fails because the name does not
    // match and not because the listing is empty.
    ASSERT_TRUE(TempDir::writeFile(dir.file("D1\\F.TXT"), "f\n"));
    std::vector<std::string> args;
    // The table writes paths with backslashes; each argument is brought into the running system's
    // form before it is passed on.
    for (const std::string& arg : c.args) args.push_back(systemPath(arg));
    ProgramResult result = runIn(dir, args);
    ASSERT_TRUE(result.started);
    SCOPED_TRACE(c.description);
    expectOneErrorLine(result, c.mustContain);
}

INSTANTIATE_TEST_SUITE_P(CliProgram, Trouble, ::testing::ValuesIn(kTroubleCases));

}  // namespace

// A UTF-8 file against the same text in UTF-16: equal rows, printed as
// UTF-8 with the columns lined up by display width; an ANSI file's bytes
// are printed as UTF-8 on POSIX.
TEST(CliProgram, UnicodeFilesArePrintedAsUtf8InDisplayColumns) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The literal is split before the "e" on purpose. A hex escape takes in every hex digit that
    // follows, so "\x9Fe" would be read as one escape too large for a char.
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\r\nGr\xC3\xBC\xC3\x9F" "e\r\n";
    const std::u16string units = u"\u65E5\u672C\r\nGr\u00FC\u00DFe\r\n";
    // The file starts with the byte order mark FF FE, so the loop below has to write the low byte
    // of each unit first. U+65E5 becomes E5 65.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t u : units) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    }
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), utf8));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), utf16));
    ProgramResult result = runIn(dir, {"L.TXT", "R.TXT"});
    EXPECT_EQ(0, result.exitCode) << result.err;
    // The left column is 11 wide: "00002 Grüße" has 11 characters in 15
    // bytes, "00001 日本" 10 columns in 12 bytes.
    EXPECT_EQ(result.out, "L.TXT      | R.TXT" + kEnd +
                              "-----------+------------" + kEnd +
                              "00001 \xE6\x97\xA5\xE6\x9C\xAC | 00001 \xE6\x97\xA5\xE6\x9C\xAC" + kEnd +
                              "00002 Gr\xC3\xBC\xC3\x9F" "e| 00002 Gr\xC3\xBC\xC3\x9F" "e" + kEnd);
#ifndef _WIN32
    // F6 cannot begin a valid UTF-8 sequence, so this file cannot be taken for UTF-8. Its byte has
    // to come out as C3 B6, the UTF-8 form of the same letter.
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "K\xF6ln\r\n"));
    ProgramResult ansi = runIn(dir, {"A.TXT", "A.TXT"});
    EXPECT_EQ(0, ansi.exitCode) << ansi.err;
    EXPECT_NE(ansi.out.find("00001 K\xC3\xB6ln| 00001 K\xC3\xB6ln" + kEnd), std::string::npos) << ansi.out;
#endif
}

namespace {

// Hostile inputs: binary files, lines of any width, names with control
// characters, read-once inputs, program files without version information.
// Each runs with its temporary-file directory inside the fixture, which must
// be empty afterwards.
class CliHostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.makeDir("tmp"));
    }
    ProgramResult run(std::vector<std::string> args) {
        RunSettings settings;
        settings.workingDirectory = systemPath(dir.path());
#ifdef _WIN32
        settings.environment = {{"TMP", dir.file("tmp")}, {"TEMP", dir.file("tmp")}};
#else
        settings.environment = {{"TMPDIR", systemPath(dir.file("tmp"))}};
#endif
        return runCli(args, settings);
    }
    // Lets the tests write a fixture file in one short line. The ASSERT leaves this helper alone:
    // a failed write marks the test as failed, but the test body runs on.
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(TempDir::writeFile(dir.file(name), bytes));
    }
    void expectNoTemporaryFiles() {
        platform::FoundItem item;
        // Here the temporary directory alone is searched. A negative handle means nothing was
        // found, which is the good outcome and leaves nothing to close.
        const long search = platform::native().findFirst(dir.file("tmp\\*").c_str(), item);
        if (search < 0) return;
        do {
            const std::string name = item.name;
            if (name != "." && name != "..") ADD_FAILURE() << "left behind: " << name;
        } while (platform::native().findNext(search, item));
        platform::native().findClose(search);
    }
    TempDir dir;
};

// Something like a bitmap: NUL-ended "lines" of up to 165,000 bytes.
std::string bitmapLike(char fill) {
    std::string bytes = "BM";
    // The run before each NUL grows by 4000 bytes, from 10 to 156,010, and the total comes to a
    // little over 3 MB. Adding the character '\0' appends a real NUL byte, whereas a string
    // literal "\0" would append nothing.
    for (int k = 0; k < 40; ++k) bytes += std::string(size_t(k) * 4000 + 10, fill) + '\0';
    return bytes;
}

TEST_F(CliHostileInput, BinaryFilesAreOneRowThatSaysWhereTheyDiffer) {
    std::string changed = bitmapLike('\x7f');
    // Index 123456 counts from 0 and the program counts bytes from 1, hence "byte 123457" below.
    // The new value is neither the fill byte nor NUL, so it is a difference wherever it falls.
    changed[123456] = '\x01';
    write("A.BMP", bitmapLike('\x7f'));
    write("B.BMP", bitmapLike('\x7f'));
    write("C.BMP", changed);
    // Shares the first two bytes "BM" with the bitmaps and has a blank where they have the fill
    // byte, so the first difference is at byte 3. One binary side is enough for the pair to be
    // compared as bytes.
    write("T.TXT", "BM text\r\n");
    struct Case {
        const char* left;
        const char* right;
        int exitCode;
        const char* verdict;
    } cases[] = {
        {"A.BMP", "B.BMP", 0, "Binary files are identical"},
        {"A.BMP", "C.BMP", 1, "Binary files differ at byte 123457"},
        {"C.BMP", "A.BMP", 1, "Binary files differ at byte 123457"},
        {"T.TXT", "A.BMP", 1, "Binary files differ at byte 3"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run({c.left, c.right});
        EXPECT_EQ("", result.err) << c.left << " " << c.right;
        EXPECT_EQ(c.exitCode, result.exitCode) << c.left << " " << c.right;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        ASSERT_EQ(1u, report.rows.size()) << result.out;
        // Both sides carry the same verdict even when the files differ; the marker and the exit
        // status are what tells the cases apart.
        EXPECT_EQ(c.verdict, report.rows[0].left.text);
        EXPECT_EQ(c.verdict, report.rows[0].right.text);
        EXPECT_EQ(c.exitCode == 0 ? '|' : '+', report.rows[0].marker);
        // Header, separator and one row fit well below this bound. Any run of raw content printed
        // from the files would go beyond it, as most of the runs are thousands of bytes long.
        EXPECT_LT(result.out.size(), 400u);
    }
    expectNoTemporaryFiles();
}

TEST_F(CliHostileInput, WideLinesAreCutUnlessAWidthIsGiven) {
    // A minified line among many short ones would pad every row to its width.
    std::string text, other;
    for (int k = 0; k < 500; ++k) text += "line " + std::to_string(k) + "\n";
    other = text;
    const std::string wide(30000, 'w');
    text += wide + "\n";
    other += wide + "v\n";
    write("L.JS", text);
    write("R.JS", other);
    ProgramResult cut = run({"L.JS", "R.JS"});
    EXPECT_EQ(1, cut.exitCode) << cut.err;
    // Each side's part holds at most the limit: lines stay near 2 KB.
    Report report = parseReport(cut.out, true);
    ASSERT_TRUE(report.ok) << report.problem;
    for (const std::string& line : report.lines) EXPECT_LE(line.size(), 2u * 1024 + 2) << line.substr(0, 40);
    EXPECT_LT(cut.out.size(), 10 * (text.size() + other.size()));
    const ReportRow& last = report.rows.back();
    EXPECT_EQ('+', last.marker);
    ASSERT_GE(last.leftPart.size(), 2u);
    EXPECT_EQ("..", last.leftPart.substr(last.leftPart.size() - 2));
    EXPECT_EQ("..", last.rightPart.substr(last.rightPart.size() - 2));
    // --width 0 asks for every line whole; the rows are still padded only
    // to a column bounded by the mean row, so the wide row runs past it.
    ProgramResult whole = run({"--width", "0", "L.JS", "R.JS"});
    EXPECT_EQ(1, whole.exitCode);
    EXPECT_LT(whole.out.size(), 10 * (text.size() + other.size()));
    Report full = parseReport(whole.out);
    ASSERT_TRUE(full.ok) << full.problem;
    EXPECT_TRUE(full.rows.back().overflow);
    expectSideReproduces(full, true, [&] {
        std::vector<std::string> lines;
        for (int k = 0; k < 500; ++k) lines.push_back("line " + std::to_string(k));
        lines.push_back(wide);
        return lines;
    }());
}

// One wide line against many short ones: every row pads its left part to
// the left column, which stays near the mean row, whatever --width asks.
TEST_F(CliHostileInput, PaddingIsBoundedByTheInputsEvenWithoutALimit) {
    const std::string wide(50000, 'w');
    std::string many;
    for (int k = 0; k < 3000; ++k) many += "short line " + std::to_string(k) + "\n";
    write("WIDE.TXT", wide + "\n");
    write("MANY.TXT", many);
    const size_t inputs = wide.size() + many.size();
    struct Case {
        std::vector<std::string> args;
        bool wholeLine;  // the wide line is written whole
    } cases[] = {
        {{"--width", "0", "WIDE.TXT", "MANY.TXT"}, true},
        {{"--width", "0", "MANY.TXT", "WIDE.TXT"}, true},
        {{"--width", "2000000000", "WIDE.TXT", "MANY.TXT"}, true},
        {{"WIDE.TXT", "MANY.TXT"}, false},
        {{"--hide-matching", "--width", "0", "WIDE.TXT", "MANY.TXT"}, true},
    };
    for (const Case& c : cases) {
        const std::string what = c.args[c.args.size() - 2] + " " + c.args.back() + (c.wholeLine ? " whole" : " cut");
        ProgramResult result = run(c.args);
        EXPECT_EQ(1, result.exitCode) << what << ": " << result.err;
        EXPECT_LT(result.out.size(), 10 * inputs) << what;
        EXPECT_EQ(c.wholeLine, result.out.find(wide) != std::string::npos) << what;
        Report report = parseReport(result.out, true);
        ASSERT_TRUE(report.ok) << what << ": " << report.problem;
        EXPECT_EQ(3000u, report.rows.size()) << what;
    }
}

// Hiding the matching rows keeps ordinary lines whole: a 95-character line
// among rows that hold little on the left is not cut to keep the column.
TEST_F(CliHostileInput, HiddenMatchesKeepOrdinaryLinesWhole) {
    const std::string code =
        "    if (document.pairs.anyFlag(kPairDiffers) && options.format == Format::Unified) { return 1;}";
    ASSERT_EQ(95u, code.size());
    std::string left = "int a;\n" + code + "\nint b;\n";
    std::string right = "int a;\n" + code + " // changed\n";
    for (int k = 0; k < 40; ++k) right += "x" + std::to_string(k) + "\n";
    right += "int b;\n";
    write("L.C", left);
    write("R.C", right);
    for (const char* tab : {"8", "99"}) {
        ProgramResult result = run({"--hide-matching", "--tabsize", tab, "L.C", "R.C"});
        EXPECT_EQ(1, result.exitCode) << result.err;
        Report report = parseReport(result.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
        bool seen = false;
        for (const ReportRow& row : report.rows) {
            EXPECT_FALSE(row.overflow) << row.leftPart;
            if (row.left.present && row.left.number == 2) {
                EXPECT_EQ(code, row.left.text);
                EXPECT_EQ(code + " // changed", row.right.text);
                seen = true;
            }
        }
        EXPECT_TRUE(seen) << result.out;
    }
}

TEST_F(CliHostileInput, ControlCharactersInNamesAreEscaped) {
    // The names hold an escape sequence, a bell, a bare LF and a CR LF. The first is in both
    // archives with equal content and gives a matching row; the other two are on the left alone
    // and give the differences.
    write("L.ZIP", clitest::makeStoredZip({{"A\x1b[31mB.TXT", "x\n"}, {"C\aD\nE.TXT", "y\n"}, {"F\r\nG.TXT", "z\n"}}));
    write("R.ZIP", clitest::makeStoredZip({{"A\x1b[31mB.TXT", "x\n"}}));
    ProgramResult result = run({"--sort", "name", "--long-names", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, result.exitCode) << result.err;
    EXPECT_EQ(std::string::npos, result.out.find_first_of(std::string("\x1b\a\x7f", 3))) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("A\\x1b[31mB")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("C\\x07D\\nE")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("F\\r\\nG")) << result.out;
    // Header, separator and one line per entry: no name split a line, not
    // even with CR LF, and the escapes are laid out with the columns.
    EXPECT_EQ(5, std::count(result.out.begin(), result.out.end(), '\n')) << result.out;
    std::vector<std::string> lines;
    // Splits the output by hand and accepts a last line without '\n': find then returns npos,
    // substr takes the rest, and the loop ends.
    for (size_t at = 0; at < result.out.size();) {
        const size_t end = result.out.find('\n', at);
        lines.push_back(result.out.substr(at, end - at));
        at = end == std::string::npos ? result.out.size() : end + 1;
    }
    ASSERT_GE(lines.size(), 2u);
    // The '+' in the separator line marks the column where every other line has its marker. If the
    // width were computed from the raw names and the longer escaped ones were printed, the markers
    // would shift. Byte offsets can serve as columns because the escaped names are plain ASCII.
    const size_t column = lines[1].find('+');
    ASSERT_NE(std::string::npos, column) << lines[1];
    for (const std::string& line : lines) {
        // Makes sure that the line reaches the marker column before it is indexed.
        ASSERT_GT(line.size(), column) << line;
        EXPECT_TRUE(line[column] == '|' || line[column] == '+') << "marker out of place: " << line;
    }
    // The brief report quotes the same names escaped, one line each.
    ProgramResult brief = run({"--brief", "--long-names", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, brief.exitCode) << brief.err;
    EXPECT_EQ(std::string::npos, brief.out.find_first_of(std::string("\x1b\a", 2))) << brief.out;
    EXPECT_NE(std::string::npos, brief.out.find("C\\x07D\\nE.TXT")) << brief.out;
    // One line each for the two members found only in L.ZIP; the member that is equal in both
    // archives adds none.
    EXPECT_EQ(2, std::count(brief.out.begin(), brief.out.end(), '\n')) << brief.out;
    // An --open of such a name quotes it escaped on stderr too.
    ProgramResult missing = run({"--open", "X\x1b[2J", "L.ZIP", "R.ZIP"});
    expectOneErrorLine(missing, "'X\\x1b[2J'");
    expectNoTemporaryFiles();
}

// A member's UTF-8 name in a brief report: its letters, not its bytes read
// through the code page.
TEST_F(CliHostileInput, BriefReportsWriteUtf8NamesAsTheyAre) {
    write("L.ZIP", clitest::makeStoredZip({{"Gr\xC3\xBC\xC3\x9F" "e.TXT", "x\n", 0x0800}}));
    write("R.ZIP", clitest::makeStoredZip({{"OTHER.TXT", "x\n"}}));
    ProgramResult brief = run({"--brief", "--long-names", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, brief.exitCode) << brief.err;
    EXPECT_NE(std::string::npos, brief.out.find("Only in L.ZIP: Gr\xC3\xBC\xC3\x9F" "e.TXT")) << brief.out;
}

// A text as a command-line argument: UTF-8 natively; on Windows the test
// starts the program with an ANSI command line, so the Latin-1 letters of
// these tests are given in the code page.
std::string argument(const std::string& utf8) {
#ifdef _WIN32
    std::string ansi;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            ansi += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            ansi += static_cast<char>(c);
        }
    }
    return ansi;
#else
    return utf8;
#endif
}

bool validUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Text in one encoding: UTF-8, or without any UTF-8 sequence (ANSI).
bool oneEncoding(const std::string& text) {
    if (validUtf8(text)) return true;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC2 && c <= 0xF4 && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) return false;
    }
    return true;
}

const std::string kEte = "\xC3\xA9t\xC3\xA9";  // "été" in UTF-8

// Names outside ASCII in the header: a name typed or found is written once,
// in UTF-8, whatever the files hold; no byte of the code page stands raw in
// UTF-8 output.
TEST_F(CliHostileInput, NonAsciiNamesAreWrittenOnceInTheHeader) {
    ASSERT_TRUE(dir.makeDir("d1"));
    ASSERT_TRUE(dir.makeDir("d2"));
    write("d1\\" + kEte + ".txt", "a\n");
    write("d2\\" + kEte + ".txt", "b\n");
    const std::string sep = clitest::lineEnd()[0] == '\r' ? "\\" : "/";
    struct Case {
        std::vector<std::string> args;
        const char* leftName;
    };
    const std::string left = "d1" + sep + kEte + ".txt";
    const std::string rightPath = "d2" + sep + kEte + ".txt";
    const Case cases[] = {
        {{argument(left), argument(rightPath)}, nullptr},
        {{"--label-left", argument(kEte), argument(left), argument(rightPath)}, "label"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.args);
        EXPECT_EQ(1, result.exitCode) << result.err;
        // The columns count characters, not bytes: the header is read as text.
        const std::vector<std::string> lines = clitest::splitLines(result.out);
        ASSERT_EQ(3u, lines.size()) << result.out;
        // As typed: UTF-8 natively; on Windows the ANSI text, in ANSI output.
        const std::string leftName = argument(c.leftName ? kEte : left);
        const std::string right = argument(rightPath);
        EXPECT_EQ(leftName, lines[0].substr(0, leftName.size())) << lines[0];
        EXPECT_EQ(lines[0].find("| "), lines[0].find_first_not_of(' ', leftName.size())) << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find("| " + right)) << lines[0];
        EXPECT_TRUE(oneEncoding(result.out)) << result.out;
    }
}

// --open with a name outside ASCII finds a member whose name is UTF-8 (the
// archive's flag 0x0800), as typed on any system; the header names it in
// UTF-8, with the archive's own name, also outside ASCII, read right.
TEST_F(CliHostileInput, OpenFindsUtf8MembersByTheirNameAsTyped) {
    const std::string member = kEte + ".txt";
    write("r" + kEte + ".zip", clitest::makeStoredZip({{member, "one\ntwo\n", 0x0800}}));
    write("R.ZIP", clitest::makeStoredZip({{member, "one\nthree\n", 0x0800}}));
    ProgramResult result = run({"--open", argument(member), argument("r" + kEte + ".zip"), "R.ZIP"});
    ASSERT_EQ(1, result.exitCode) << result.err;
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = clitest::splitLines(result.out);
    ASSERT_EQ(4u, lines.size()) << result.out;
    const size_t bar = lines[0].find("| ");
    ASSERT_NE(std::string::npos, bar) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].substr(0, bar).find("r" + kEte + ".zip")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].substr(0, bar).find(member)) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(member, bar)) << lines[0];
    EXPECT_TRUE(validUtf8(result.out)) << result.out;
    EXPECT_NE(std::string::npos, lines[3].find("00002 two")) << result.out;
    // The patch and the brief answer name the member the same way.
    ProgramResult patch = run({"-u", "--open", argument(member), argument("r" + kEte + ".zip"), "R.ZIP"});
    EXPECT_EQ(1, patch.exitCode) << patch.err;
    EXPECT_NE(std::string::npos, patch.out.find("+++ R.ZIP/" + member + "\t")) << patch.out;
    expectNoTemporaryFiles();
}

// Names of archive members from elsewhere: "..", "." and a leading slash
// never reach a patch header or a brief line, so no patch tool is led out
// of the tree.
TEST_F(CliHostileInput, MemberPathsAreNormalisedInReports) {
    write("L.ZIP", clitest::makeStoredZip({{"../../../../x/evil.txt", "a\n"}, {"/abs/y.txt", "a\n"},
                                           {"./dot/./z.txt", "a\n"}, {"ok/../w.txt", "a\n"}}));
    write("R.ZIP", clitest::makeStoredZip({{"../../../../x/evil.txt", "b\n"}, {"/abs/y.txt", "b\n"},
                                           {"./dot/./z.txt", "b\n"}, {"ok/../w.txt", "b\n"}}));
    ProgramResult patch = run({"-r", "-u", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, patch.exitCode) << patch.err;
    ProgramResult brief = run({"-r", "-q", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, brief.exitCode) << brief.err;
    std::vector<std::string> headers;
    for (const std::string& line : clitest::splitLines(patch.out))
        if (line.compare(0, 4, "--- ") == 0 || line.compare(0, 4, "+++ ") == 0) headers.push_back(line);
    EXPECT_EQ(8u, headers.size()) << patch.out;
    for (const std::string& text : {patch.out, brief.out}) {
        EXPECT_EQ(std::string::npos, text.find("..")) << text;
        EXPECT_EQ(std::string::npos, text.find("/./")) << text;
        EXPECT_EQ(std::string::npos, text.find("//")) << text;
    }
    for (const char* name : {"L.ZIP/x/evil.txt\t", "R.ZIP/abs/y.txt\t", "L.ZIP/dot/z.txt\t", "R.ZIP/ok/w.txt\t"})
        EXPECT_NE(std::string::npos, patch.out.find(name)) << name << "\n" << patch.out;
    EXPECT_NE(std::string::npos, brief.out.find("Files L.ZIP/x/evil.txt and R.ZIP/x/evil.txt differ")) << brief.out;
    expectNoTemporaryFiles();
}

// C1 controls (CSI, OSC), bidirectional overrides and stray bytes in names
// and lines are escaped in the rows and the brief answer, as C0 controls
// are, and quoted in patch headers as GNU diff quotes them; the patch's
// lines keep their bytes.
TEST_F(CliHostileInput, C1AndBidirectionalControlsAreEscaped) {
    const std::string csi = "\xC2\x9B", osc = "\xC2\x9D", rlo = "\xE2\x80\xAE";
    const std::string name = "n" + csi + "2J" + osc + "0;t" + rlo + "gpj.txt";
    write("L.ZIP", clitest::makeStoredZip({{name, "same\n" + csi + "31m red " + rlo + "\n", 0x0800}}));
    write("R.ZIP", clitest::makeStoredZip({{name, "same\n" + osc + "2;title\n", 0x0800}}));
    auto expectClean = [&](const std::string& text, const std::string& what) {
        for (const std::string& bad : {csi, osc, rlo, std::string("\x9B")})
            EXPECT_EQ(std::string::npos, text.find(bad)) << what << ": " << text;
    };
    ProgramResult listing = run({"--long-names", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, listing.exitCode) << listing.err;
    expectClean(listing.out, "listing");
    EXPECT_NE(std::string::npos, listing.out.find("n\\u009b2J\\u009d0;t\\u202egpj.txt")) << listing.out;
    write("L.TXT", "same\n" + csi + "31m red " + rlo + "\n");
    write("R.TXT", "same\n" + osc + "2;title\n");
    ProgramResult rows = run({"L.TXT", "R.TXT"});
    EXPECT_EQ(1, rows.exitCode) << rows.err;
    expectClean(rows.out, "rows");
    EXPECT_NE(std::string::npos, rows.out.find("\\u009b31m red \\u202e")) << rows.out;
    EXPECT_NE(std::string::npos, rows.out.find("\\u009d2;title")) << rows.out;
    Report report = parseReport(rows.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << rows.out;
    ProgramResult brief = run({"-q", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, brief.exitCode) << brief.err;
    expectClean(brief.out, "brief");
    EXPECT_NE(std::string::npos, brief.out.find("n\\u009b2J")) << brief.out;
    ProgramResult patch = run({"-u", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(1, patch.exitCode) << patch.err;
    EXPECT_NE(std::string::npos, patch.out.find("--- \"L.ZIP/n\\302\\2332J\\302\\2350;t\\342\\200\\256gpj.txt\"\t"))
        << patch.out;
    // The lines of the patch are the files' bytes: a patch must apply.
    EXPECT_NE(std::string::npos, patch.out.find("\n-" + csi + "31m red " + rlo + "\n")) << patch.out;
    // A message quoting such a name escapes it too.
    ProgramResult missing = run({"--open", "x" + csi + "y", "L.ZIP", "R.ZIP"});
    EXPECT_EQ(2, missing.exitCode);
    expectClean(missing.err, "message");
    expectNoTemporaryFiles();
}

// These files have the extension of programs but hold plain text, so there is no version
// information to compare. Equal files must still be equal and different ones different, which the
// size and checksum in the report provide.
TEST_F(CliHostileInput, ProgramFilesWithoutVersionInformationDifferByTheirBytes) {
    write("T1.EXE", "first text\n");
    write("T2.EXE", "second text\n");
    write("T3.EXE", "first text\n");
    ProgramResult differ = run({"T1.EXE", "T2.EXE"});
    EXPECT_EQ(1, differ.exitCode) << differ.err;
    // "first text" and its line end make 11 bytes. The checksum's value is left open, so only its
    // label is expected.
    EXPECT_NE(std::string::npos, differ.out.find("NO VERSION INFORMATION 11 bytes, CRC-32 ")) << differ.out;
    ProgramResult same = run({"T1.EXE", "T3.EXE"});
    EXPECT_EQ(0, same.exitCode) << same.err << same.out;
}

#ifndef _WIN32
TEST_F(CliHostileInput, FifosAreReadOnceAndComparedByTheirLines) {
    const std::string fifo = systemPath(dir.file("IN.FIFO"));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    write("R.TXT", "a\nc\n");
    // Opening a FIFO for writing waits until someone opens it for reading, and run() does not
    // return before the program has ended. The writer therefore needs its own thread, started
    // before the program.
    std::thread writer([&]() {
        std::FILE* f = std::fopen(fifo.c_str(), "w");
        if (!f) return;
        std::fputs("a\nb\n", f);
        std::fclose(f);
    });
    ProgramResult result = run({"IN.FIFO", "R.TXT"});
    // Joined before any ASSERT can leave the test: destroying a thread object that is still
    // joinable ends the whole test program.
    writer.join();
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.exitCode);
    Report report = parseReport(result.out);
    ASSERT_TRUE(report.ok) << report.problem << "\n" << result.out;
    // The header must show the name that was given, whatever the program does internally to read
    // the input just once.
    EXPECT_EQ("IN.FIFO", report.leftName);
    expectSideReproduces(report, true, {"a", "b"});
    expectSideReproduces(report, false, {"a", "c"});
    expectNoTemporaryFiles();
}

// POSIX names may hold a backslash, '*' or '?', which the core's path form
// escapes inside: every report, patch header and --open use the name as the
// listing shows it.
TEST_F(CliHostileInput, NamesWithBackslashesAndWildcardsAreShownAsTheyAre) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    const std::vector<std::string> names = {"back\\slash.txt", "star*.txt", "what?.txt"};
    for (const std::string& name : names) {
        for (const char* side : {"L", "R"}) {
            const std::string path = systemPath(dir.file(side)) + "/" + name;
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(nullptr, f);
            std::fputs(side[0] == 'L' ? "left\n" : "right\n", f);
            std::fclose(f);
        }
    }
    ProgramResult brief = run({"-q", "L", "R"});
    EXPECT_EQ(1, brief.exitCode) << brief.err;
    ProgramResult patch = run({"-u", "L", "R"});
    EXPECT_EQ(1, patch.exitCode) << patch.err;
    EXPECT_EQ(std::string::npos, brief.out.find("\\x01")) << brief.out;
    EXPECT_EQ(std::string::npos, patch.out.find('\x01')) << patch.out;
    for (const std::string& name : names) {
        EXPECT_NE(std::string::npos, brief.out.find("Files L/" + name + " and R/" + name + " differ")) << brief.out;
        EXPECT_NE(std::string::npos, patch.out.find("--- L/" + name + "\t")) << patch.out;
        EXPECT_NE(std::string::npos, patch.out.find("+++ R/" + name + "\t")) << patch.out;
        ProgramResult opened = run({"--open", name, "L", "R"});
        EXPECT_EQ(1, opened.exitCode) << name << ": " << opened.err;
        Report report = parseReport(opened.out);
        ASSERT_TRUE(report.ok) << report.problem << "\n" << opened.out;
        expectSideReproduces(report, true, {"left"});
        EXPECT_NE(std::string::npos, report.leftName.find(name)) << report.leftName;
    }
}

// A raw 0x9B (the 8-bit CSI) in a file name never reaches the output as it
// is: the name is read through the code page in the rows and quoted in a
// patch header.
TEST_F(CliHostileInput, StrayHighBytesInFileNamesNeverReachTheTerminal) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    const std::string name = "r\x9b" "2Jx";
    for (const char* side : {"L", "R"}) {
        const std::string path = systemPath(dir.file(side)) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(side, f);
        std::fclose(f);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--long-names", "L", "R"}, {"-q", "L", "R"}, {"-u", "L", "R"}}) {
        ProgramResult result = run(args);
        EXPECT_NE(2, result.exitCode) << args[0] << ": " << result.err;
        EXPECT_FALSE(result.out.empty()) << args[0];
        EXPECT_EQ(std::string::npos, result.out.find('\x9b')) << args[0] << ": " << result.out;
    }
    ProgramResult patch = run({"-u", "L", "R"});
    EXPECT_NE(std::string::npos, patch.out.find("--- \"L/r\\2332Jx\"\t")) << patch.out;
}

TEST_F(CliHostileInput, ControlCharactersInFileNamesAreEscaped) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    // Such names are possible on POSIX, where a file name may hold any byte except '/' and NUL, so
    // this test is not built for Windows. The LF would split a row in two if it were printed as it
    // is.
    const std::string name = "a\x1b[31m\nb\a";
    for (const char* side : {"L", "R"}) {
        const std::string path = systemPath(dir.file(side)) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        // Each file holds the letter of its side. The exit status is not checked, since the
        // fixture does not set the files' times; the test is about the printed name.
        std::fputs(side, f);
        std::fclose(f);
    }
    ProgramResult result = run({"--long-names", "L", "R"});
    EXPECT_EQ(std::string::npos, result.out.find_first_of(std::string("\x1b\a", 2))) << result.out;
    // Header, separator and the single row: the LF in the name adds no line.
    EXPECT_EQ(3, std::count(result.out.begin(), result.out.end(), '\n')) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("a\\x1b[31m")) << result.out;
}
#endif

}  // namespace

namespace {

// A file of size bytes that costs no disk: a hole and one NUL at its end.
bool writeSparse(const std::string& path, long size) {
    platform::Platform& os = platform::native();
    // An older and longer file of this name would keep its length, so it is removed first. The
    // result is ignored because normally there is nothing to remove.
    os.removeFile(path.c_str());
    const int h = os.openFile(path.c_str(), platform::kOpenReadWrite);
    if (h <= 0) return false;
    // Seeks to the last position and writes the single NUL that ends the empty literal. Everything
    // before it reads as NULs without having been written.
    const bool ok = os.seekFile(h, size - 1, platform::kSeekSet) == size - 1 && os.writeFile(h, "", 1) == 1;
    // The file is closed first, whatever happened before, so the handle is not lost when the seek
    // or the write failed.
    return os.closeFile(h) == 0 && ok;
}

// Large inputs that once exhausted memory (60 MB of NULs against itself
// allocated gigabytes in the matcher) are compared as bytes, in any build.
TEST_F(CliHostileInput, LargeFilesOfNulsAreComparedAsBytes) {
    ASSERT_TRUE(writeSparse(dir.file("Z60.DAT"), 60L << 20));
    // 1900 << 20 is 1,992,294,400, still below the 2,147,483,647 that a 32-bit long can hold, as
    // on Windows. A size of 2048 << 20 would overflow there.
    ASSERT_TRUE(writeSparse(dir.file("Z1900.DAT"), 1900L << 20));
    write("T.TXT", "text\n");
    struct Case {
        const char* left;
        const char* right;
        int exitCode;
        const char* verdict;
    } cases[] = {
        {"Z60.DAT", "Z60.DAT", 0, "Binary files are identical"},
        {"Z1900.DAT", "T.TXT", 1, "Binary files differ at byte 1"},
        {"Z60.DAT", "Z1900.DAT", 1, "Binary files differ at byte 62914561"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run({c.left, c.right});
        EXPECT_EQ("", result.err) << c.left << " " << c.right;
        EXPECT_EQ(c.exitCode, result.exitCode) << c.left << " " << c.right;
        EXPECT_NE(std::string::npos, result.out.find(c.verdict)) << result.out;
        // Hiding the matching rows leaves the one row only when it differs.
        ProgramResult hidden = run({"--hide-matching", c.left, c.right});
        EXPECT_EQ(c.exitCode, hidden.exitCode) << c.left << " " << c.right;
        // Compares two truth values: the verdict must be present for a differing pair and absent
        // for an identical one. The exit status stays the same with and without hiding.
        EXPECT_EQ(c.exitCode == 1, hidden.out.find(c.verdict) != std::string::npos) << hidden.out;
    }
    expectNoTemporaryFiles();
}

}  // namespace

// Members that cannot be extracted (a damaged one) and members whose names
// the system would take as a device ("CON .txt", "CONIN$", "con..x"): the
// damaged one fails with its reason, the others are extracted under a name
// of their own, and no file or folder is left in the temporary directory.
TEST_F(CliHostileInput, MembersThatFailOrNameDevicesLeaveNoFolder) {
    std::string damaged = clitest::makeStoredZip({{"BAD.TXT", "bad\n"}, {"OK.TXT", "ok\n"}});
    damaged[0] = 'X';  // the first local header no longer is one
    write("DAMAGED.ZIP", damaged);
    write("DEVICES.ZIP", clitest::makeStoredZip({{"CON .txt", "console\n"}, {"CONIN$", "input\n"}, {"con..x", "x\n"}}));
    write("A.TXT", "console\n");

    ProgramResult result = run({"--open", "BAD.TXT", "DAMAGED.ZIP", "DAMAGED.ZIP"});
    EXPECT_EQ(2, result.exitCode) << result.out;
    EXPECT_NE(std::string::npos, result.err.find("damaged")) << result.err;
    expectNoTemporaryFiles();

    for (const char* member : {"CON .txt", "CONIN$", "con..x"}) {
        result = run({"--open", member, "DEVICES.ZIP", "DEVICES.ZIP"});
        EXPECT_EQ(0, result.exitCode) << member << ": " << result.err << result.out;
        EXPECT_EQ("", result.err) << member;
        expectNoTemporaryFiles();
    }
}
