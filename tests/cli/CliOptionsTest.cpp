// The talve-cli command line, in process: what each option does to the
// settings the comparison runs with, the order in which edits apply, and the
// exact problem reported for every kind of bad command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "engine/Settings.h"

namespace {

// Feeds argument lists to parseCommandLine in process and checks the status, the filled CliOptions
// and the error text. parse() builds the argument array and gathers those three results in one
// Parsed. Options that change settings arrive as a list of edits, so effectOf() replays the list
// on a fresh Settings record and the tests compare the outcome, not the list. Two tables drive the
// parameterized suites, one for accepted settings and one for rejected command lines. The
// remaining tests cover paths, requests, merging, report formats and parseNumber directly.
struct Parsed {
    int status;
    CliOptions options;
    std::string error;
};

// Takes the vector by value, so that the program name can be put in front without changing the
// table row it came from. The array has no null pointer after its last element; the count passed
// along is its only end mark.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "talve-cli");
    // A new object for each call, so no option or error text carries over from an earlier parse.
    // The status has no value until the call below returns.
    Parsed parsed;
    parsed.status = parseCommandLine(static_cast<int>(args.size()), args.data(), parsed.options,
                                     parsed.error);
    return parsed;
}

// The settings a command line leads to, starting from the built-in defaults.
struct Effect {
    int32_t options;
    int32_t tabsize;
    int32_t sortMode;
    // Sixteen bits wide, in step with the 0 to 65535 range that the error table expects for
    // --dir-options.
    uint16_t dirOptions;
};

Effect effectOf(const CliOptions& options) {
    // Must start out with the built-in defaults: a command line without options yields no edits,
    // and its row then compares this untouched record with kDefaults.
    Settings record;
    applyEdits(options.edits, record);
    // The order follows the members of Effect. The first three have the same type, so a swap here
    // would still compile and make the checks compare the wrong settings.
    return {record.Options, record.Tabsize, record.SortMode, record.DirOptions};
}

struct SettingCase {
    const char* description;
    std::vector<const char*> args;  // the two paths are added
    Effect expected;
};

// Listed in the member order of Effect. The helpers below and the table rows read it while the
// table is being built, so it has to be defined ahead of them.
const Effect kDefaults = {kDefaultOptions, kDefaultTabsize, kDefaultSortMode, kDefaultDirOptions};

// Replaces the whole options word, so a row that expects one more flag has to write
// kDefaultOptions | flag itself. The other three settings stay at their defaults, which makes the
// row also check that the option leaves them alone.
Effect withOptions(int32_t options) {
    Effect e = kDefaults;
    e.options = options;
    return e;
}
// Replaces all the bits, for rows in which --dir-options sets the value outright; addDirOptions is
// for flags that build on the defaults.
Effect withDirOptions(uint16_t bits) {
    Effect e = kDefaults;
    e.dirOptions = bits;
    return e;
}
Effect addDirOptions(uint16_t bits) {
    Effect e = kDefaults;
    // The | is computed as int, so the result is converted back to 16 bits.
    e.dirOptions = uint16_t(e.dirOptions | bits);
    return e;
}
Effect withSort(int32_t mode) {
    Effect e = kDefaults;
    e.sortMode = mode;
    return e;
}
Effect withTabsize(int32_t size) {
    Effect e = kDefaults;
    e.tabsize = size;
    return e;
}

// Edits apply in command-line order. With "--options 0 --trailing-blanks -i" the word becomes 0
// and then gains two flags, so just those two are expected. With "-i --options 0X20" the number
// comes last and wipes out the -i, leaving 0x20 alone. The same holds for --dir-options: 0x0C
// stands for ignoring dates and sizes, and a later --long-names adds its bit, while
// "--dir-options=2" after --ignore-subdirs drops that flag.
const SettingCase kSettingCases[] = {
    {"no option keeps the defaults", {}, kDefaults},
    {"-i sets case-insensitive", {"-i"}, withOptions(kDefaultOptions | kOptIgnoreCase)},
    {"--ignore-case is -i", {"--ignore-case"}, withOptions(kDefaultOptions | kOptIgnoreCase)},
    {"-w sets ignore blanks", {"-w"}, withOptions(kDefaultOptions | kOptIgnoreBlanks)},
    {"grouped -iw sets both", {"-iw"}, withOptions(kDefaultOptions | kOptIgnoreCase | kOptIgnoreBlanks)},
    {"--no-trailing-blanks clears 0x20", {"--no-trailing-blanks"},
     withOptions(kDefaultOptions & ~kOptIgnoreTrailing)},
    {"--no-expand-tabs clears 0x40", {"--no-expand-tabs"}, withOptions(kDefaultOptions & ~kOptExpandTabs)},
    {"--hide-matching clears 0x04", {"--hide-matching"}, withOptions(kDefaultOptions & ~kOptShowMatching)},
    {"--options in decimal", {"--options", "8"}, withOptions(8)},
    {"--options in hex with =", {"--options=0x108"}, withOptions(0x108)},
    {"flags after --options change its value", {"--options", "0", "--trailing-blanks", "-i"},
     withOptions(kOptIgnoreTrailing | kOptIgnoreCase)},
    {"--options after a flag replaces it", {"-i", "--options", "0X20"}, withOptions(kOptIgnoreTrailing)},
    {"a clearing flag undoes a setting one", {"--expand-tabs", "--no-expand-tabs"},
     withOptions(kDefaultOptions & ~kOptExpandTabs)},
    {"--tabsize lowest", {"--tabsize", "1"}, withTabsize(1)},
    {"--tabsize highest", {"--tabsize=99"}, withTabsize(99)},
        {"--sort ext", {"--sort=ext"}, withSort(kSortExtension)},
    {"--sort size", {"--sort", "size"}, withSort(kSortSize)},
    {"--sort date", {"--sort", "name", "--sort", "date"}, withSort(kSortDate)},
    {"--sort name after date", {"--sort", "date", "--sort", "name"}, withSort(kSortName)},
    {"--sort-right", {"--sort-right"}, addDirOptions(kDirSortRight)},
    {"--ignore-dates", {"--ignore-dates"}, addDirOptions(kDirIgnoreDates)},
    {"--ignore-sizes", {"--ignore-sizes"}, addDirOptions(kDirIgnoreSizes)},
    {"--ignore-single", {"--ignore-single"}, addDirOptions(kDirIgnoreSingles)},
    {"--ignore-subdirs", {"--ignore-subdirs"}, addDirOptions(kDirIgnoreSubdirs)},
    {"--long-names", {"--long-names"}, addDirOptions(kDirLongNames)},
    {"--content", {"--content"}, addDirOptions(kDirCompareContents)},
    {"--recursive", {"--recursive"}, addDirOptions(kDirWholeTree)},
    {"--gitignore", {"--gitignore"}, addDirOptions(kDirGitignore)},
    {"--dir-options then a flag", {"--dir-options", "0x0C", "--long-names"},
     withDirOptions(kDirIgnoreDates | kDirIgnoreSizes | kDirLongNames)},
    {"a flag then --dir-options", {"--ignore-subdirs", "--dir-options=2"}, withDirOptions(kDirIgnoreSingles)},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.description; }

class SettingEffect : public ::testing::TestWithParam<SettingCase> {};

// The paths go after the row's options. A flag that wrongly took a value would swallow L.TXT and
// leave one path too few, so the status check would fail.
TEST_P(SettingEffect, GivesTheSettingsOfTheCommandLine) {
    const SettingCase& c = GetParam();
    // A copy, because the parameter is const and the paths have to be appended.
    std::vector<const char*> args = c.args;
    args.push_back("L.TXT");
    args.push_back("R.TXT");
    Parsed parsed = parse(args);
    // Stops the test here, since the options of a failed parse say nothing about the row.
    ASSERT_EQ(kParseOk, parsed.status) << c.description << ": " << parsed.error;
    Effect got = effectOf(parsed.options);
    // Compared member by member, so that a failure tells which setting is off; Effect has no
    // comparison operator.
    EXPECT_EQ(c.expected.options, got.options) << c.description;
    EXPECT_EQ(c.expected.tabsize, got.tabsize) << c.description;
    EXPECT_EQ(c.expected.sortMode, got.sortMode) << c.description;
    EXPECT_EQ(c.expected.dirOptions, got.dirOptions) << c.description;
    EXPECT_EQ("L.TXT", parsed.options.left) << c.description;
    EXPECT_EQ("R.TXT", parsed.options.right) << c.description;
}

// The generated test names end in the row's index, so a row inserted in the middle renumbers those
// after it. The CliOptions prefix is used again for the error suite; the fixture name keeps the
// two apart.
INSTANTIATE_TEST_SUITE_P(CliOptions, SettingEffect, ::testing::ValuesIn(kSettingCases));

TEST(CliOptions, PathsOptionsAndOpensInAnyOrder) {
    Parsed parsed = parse({"LEFT", "--open", "SUB\\", "--width", "72", "RIGHT", "--open=A.TXT", "--ini",
                           "my.ini"});
    ASSERT_EQ(kParseOk, parsed.status) << parsed.error;
    EXPECT_EQ("LEFT", parsed.options.left);
    EXPECT_EQ("RIGHT", parsed.options.right);
    EXPECT_EQ(72, parsed.options.width);
    // Repeated --open options add up in the order given, whichever way the value is attached. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"SUB\\", "A.TXT"}), parsed.options.opens);
    EXPECT_EQ("my.ini", parsed.options.iniFile);
    EXPECT_EQ(CliOptions::Request::Compare, parsed.options.request);
}

// Both arguments after "--" are spelled like real options, and --width would otherwise complain
// about its missing value.
TEST(CliOptions, DoubleDashMakesTheRestPaths) {
    Parsed parsed = parse({"--", "-i", "--width"});
    ASSERT_EQ(kParseOk, parsed.status) << parsed.error;
    EXPECT_EQ("-i", parsed.options.left);
    EXPECT_EQ("--width", parsed.options.right);
    // Shows that -i was not applied as an option besides being stored as a path.
    EXPECT_TRUE(parsed.options.edits.empty());
}

TEST(CliOptions, LoneDashIsAPath) {
    Parsed parsed = parse({"-", "B"});
    ASSERT_EQ(kParseOk, parsed.status) << parsed.error;
    EXPECT_EQ("-", parsed.options.left);
}

// A help or version request succeeds with no path or just one. The last row shows that --version
// also ends the checking: the unknown --bogus after it is not reported. In "-ih" the request is
// found inside a group of letters.
TEST(CliOptions, HelpAndVersionNeedNoPaths) {
    struct Case {
        std::vector<const char*> args;
        CliOptions::Request request;
    } cases[] = {
        {{"--help"}, CliOptions::Request::Help},
        {{"-h"}, CliOptions::Request::Help},
        {{"-ih"}, CliOptions::Request::Help},
        {{"--version"}, CliOptions::Request::Version},
        {{"LEFT", "--version", "--bogus"}, CliOptions::Request::Version},
    };
    // The checks do not stop the loop, so one bad row does not hide the others. Rows need at least
    // one argument, because the messages use args[0] as their label.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.args);
        EXPECT_EQ(kParseOk, parsed.status) << c.args[0] << ": " << parsed.error;
        EXPECT_EQ(c.request, parsed.options.request) << c.args[0];
    }
}

// Paths fill base, left and right in that order, even though B comes before --merge here: its role
// must not be fixed as "left" when it is read. The value of -o may be joined to the letter, as in
// -oOUT.TXT, or be the next argument.
TEST(CliOptions, MergeTakesThreePathsAnOutputAndLabels) {
    Parsed parsed = parse({"B", "--label-base", "common", "--merge", "L", "-oOUT.TXT", "--diff3", "R",
                           "--label-left=ours", "--label-right", "theirs", "-i"});
    ASSERT_EQ(kParseOk, parsed.status) << parsed.error;
    EXPECT_EQ(CliOptions::Request::Merge, parsed.options.request);
    EXPECT_EQ("B", parsed.options.merge.base);
    EXPECT_EQ("L", parsed.options.merge.left);
    EXPECT_EQ("R", parsed.options.merge.right);
    EXPECT_EQ("OUT.TXT", parsed.options.merge.output);
    EXPECT_TRUE(parsed.options.merge.diff3);
    EXPECT_EQ("ours", parsed.options.labelLeft);
    EXPECT_EQ("common", parsed.options.labelBase);
    EXPECT_EQ("theirs", parsed.options.labelRight);
    // Only -i is a settings edit; the labels, the output name and the merge switches are stored in
    // members of their own.
    ASSERT_EQ(1u, parsed.options.edits.size());

    Parsed spaced = parse({"--merge", "B", "L", "R", "-o", "OUT", "--output", "LAST"});
    ASSERT_EQ(kParseOk, spaced.status) << spaced.error;
    // -o and --output set the same member, and the later one wins.
    EXPECT_EQ("LAST", spaced.options.merge.output);
    EXPECT_FALSE(spaced.options.merge.diff3);
}

// Unlike in SettingCase, args is the complete command line, paths included, since many rows are
// about missing, empty or surplus paths.
struct ErrorCase {
    const char* description;
    std::vector<const char*> args;
    const char* expectedError;
};

// Some rows pin down which problem is reported or how it is named. With "", "B", "C" the empty
// left path is reported, not the surplus one. "-ix" names just the unknown letter, as '-x', and
// "--colour=red" is quoted without its value. "-qu" is answered with the long option names. Range
// rows sit right beside the limits: tab sizes 0 and 100 around 1 to 99, and 0x10000, which is
// 65536, one above the 16-bit maximum.
const ErrorCase kErrorCases[] = {
    {"no paths", {}, "talve-cli: no paths given (usage: talve-cli [OPTIONS] LEFT RIGHT)"},
    {"one path", {"A"}, "talve-cli: the right path is missing (usage: talve-cli [OPTIONS] LEFT RIGHT)"},
    {"three paths", {"A", "B", "C"}, "talve-cli: more than two paths given ('C')"},
    {"empty left path", {"", "B"}, "talve-cli: the left path is missing (an empty argument names nothing)"},
    {"empty right path", {"A", ""}, "talve-cli: the right path is missing (an empty argument names nothing)"},
    {"empty left path before two more", {"", "B", "C"},
     "talve-cli: the left path is missing (an empty argument names nothing)"},
    {"empty path after the options end", {"--", "", "B"},
     "talve-cli: the left path is missing (an empty argument names nothing)"},
    {"empty merge base", {"--merge", "", "L", "R"},
     "talve-cli: the base path is missing (an empty argument names nothing)"},
    {"empty merge right", {"--merge", "B", "L", ""},
     "talve-cli: the right path is missing (an empty argument names nothing)"},
    {"unknown long option", {"--colour", "A", "B"}, "talve-cli: unknown option '--colour'"},
    {"unknown long option with a value", {"--colour=red", "A", "B"}, "talve-cli: unknown option '--colour'"},
    {"prefix of an option is not the option", {"--ign", "A", "B"}, "talve-cli: unknown option '--ign'"},
    {"unknown letter in a group", {"-ix", "A", "B"}, "talve-cli: unknown option '-x'"},
    {"value missing at the end", {"A", "B", "--width"}, "talve-cli: --width needs a value"},
    {"flag given a value", {"--hide-matching=1", "A", "B"}, "talve-cli: --hide-matching takes no value"},
    {"tabsize 0", {"--tabsize", "0", "A", "B"}, "talve-cli: --tabsize: '0' is not a number from 1 to 99"},
    {"tabsize 100", {"--tabsize", "100", "A", "B"}, "talve-cli: --tabsize: '100' is not a number from 1 to 99"},
    {"negative width", {"--width", "-1", "A", "B"},
     "talve-cli: --width: '-1' is not a number from 0 to 2147483647"},
    {"options not a number", {"--options", "ten", "A", "B"},
     "talve-cli: --options: 'ten' is not a number from 0 to 4294967295"},
    {"dir options beyond 16 bits", {"--dir-options", "0x10000", "A", "B"},
     "talve-cli: --dir-options: '0x10000' is not a number from 0 to 65535"},
    {"unknown sort key", {"--sort", "Name", "A", "B"},
     "talve-cli: --sort: 'Name' is not one of name, ext, date, size"},
    {"empty open name", {"--open=", "A", "B"}, "talve-cli: --open needs the name of a row"},
    {"empty ini name", {"--ini", "", "A", "B"}, "talve-cli: --ini needs a file name"},
    {"unified and brief", {"-u", "A", "B", "--brief"}, "talve-cli: --unified and --brief cannot be combined"},
    {"brief and unified grouped", {"-qu", "A", "B"}, "talve-cli: --unified and --brief cannot be combined"},
    {"unified context not a number", {"--unified=three", "A", "B"},
     "talve-cli: --unified: 'three' is not a number of context lines"},
    {"unified context negative", {"--unified=-1", "A", "B"},
     "talve-cli: --unified: '-1' is not a number of context lines"},
    {"empty html name", {"--html=", "A", "B"}, "talve-cli: --html needs a file name"},
    {"label without its name", {"A", "B", "--label-left"}, "talve-cli: --label-left needs a value"},
    {"brief given a value", {"--brief=1", "A", "B"}, "talve-cli: --brief takes no value"},
    {"merge with a report", {"--merge", "-u", "A", "B", "C"},
     "talve-cli: --merge cannot be combined with --unified, --brief or --html"},
    {"merge with two paths", {"--merge", "A", "B"},
     "talve-cli: --merge needs three paths (usage: talve-cli --merge [OPTIONS] BASE LEFT RIGHT)"},
    {"merge with four paths", {"--merge", "A", "B", "C", "D"}, "talve-cli: more than three paths given ('D')"},
    {"output without a name at the end", {"--merge", "A", "B", "C", "-o"}, "talve-cli: --output needs a value"},
    {"empty output name", {"--merge", "A", "B", "C", "--output="}, "talve-cli: --output needs a file name"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.description; }

class CommandLineError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineError, IsReportedInOneLine) {
    const ErrorCase& c = GetParam();
    Parsed parsed = parse(c.args);
    EXPECT_EQ(kParseError, parsed.status) << c.description;
    // Compares the whole text, prefix included and without a line end, so rewording a message
    // means changing its row too. One side is a std::string, so the characters are compared, not
    // the pointers.
    EXPECT_EQ(c.expectedError, parsed.error) << c.description;
}

INSTANTIATE_TEST_SUITE_P(CliOptions, CommandLineError, ::testing::ValuesIn(kErrorCases));

// Checks how the report options choose the format, and that the paths are still A and B wherever
// the options stand.
TEST(CliOptions, ReportOptions) {
    using Format = CliOptions::Format;
    struct Case {
        const char* description;
        std::vector<const char*> args;
        Format format;
        // Stays 3 unless --unified=N gives a number, also for formats other than unified.
        int32_t context;
        const char* html;
        const char* leftLabel;   // nullptr: not given (empty)
        const char* rightLabel;
    };
    // A bare --unified must leave the next argument alone, or A would be taken as its count; a
    // number has to be joined with "=", in decimal or hex, so 0x10 gives 16. --label-left does the
    // opposite and takes whatever follows: in "--label-left -u" the -u becomes the label and the
    // format stays Rows. --html on its own turns the printed report off, and together with -u both
    // are produced.
    const Case cases[] = {
        {"no report option", {"A", "B"}, Format::Rows, 3, "", nullptr, nullptr},
        {"-u", {"-u", "A", "B"}, Format::Unified, 3, "", nullptr, nullptr},
        {"--unified takes no separate value", {"--unified", "A", "B"}, Format::Unified, 3, "", nullptr, nullptr},
        {"--unified=0", {"A", "--unified=0", "B"}, Format::Unified, 0, "", nullptr, nullptr},
        {"--unified=0x10", {"--unified=0x10", "A", "B"}, Format::Unified, 16, "", nullptr, nullptr},
        {"-u grouped with -w", {"-wu", "A", "B"}, Format::Unified, 3, "", nullptr, nullptr},
        {"-q", {"-q", "A", "B"}, Format::Brief, 3, "", nullptr, nullptr},
        {"--html alone prints nothing", {"--html", "r.html", "A", "B"}, Format::None, 3, "r.html", nullptr,
         nullptr},
        {"--html with -u", {"--html=r.html", "-u", "A", "B"}, Format::Unified, 3, "r.html", nullptr, nullptr},
        {"labels", {"--label-left", "a/x.c", "--label-right=b/x.c", "A", "B"}, Format::Rows, 3, "", "a/x.c",
         "b/x.c"},
        {"a label that looks like an option", {"--label-left", "-u", "A", "B"}, Format::Rows, 3, "", "-u",
         nullptr},
        {"an empty label", {"--label-right", "", "A", "B"}, Format::Rows, 3, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Adds the row's description to any failure below, so the checks need not repeat it.
        SCOPED_TRACE(c.description);
        Parsed parsed = parse(c.args);
        // Ends the whole test, not just this row, so later rows are not tried after a failed
        // parse.
        ASSERT_EQ(parsed.status, kParseOk) << parsed.error;
        EXPECT_EQ(parsed.options.format, c.format);
        EXPECT_EQ(parsed.options.unifiedContext, c.context);
        EXPECT_EQ(parsed.options.htmlFile, c.html);
        // A null pointer must not reach the string comparison, so it is replaced by "". A label
        // given as empty and one not given therefore look the same here.
        EXPECT_EQ(parsed.options.labelLeft, c.leftLabel ? c.leftLabel : "");
        EXPECT_EQ(parsed.options.labelRight, c.rightLabel ? c.rightLabel : "");
        EXPECT_EQ(parsed.options.left, "A");
        EXPECT_EQ(parsed.options.right, "B");
    }
}

// The whole text has to be digits, with 0x or 0X for hex; signs, blanks and trailing letters are
// refused, and so is a bare "0x". 4294967296 is 2 to the power 32, which would wrap to 0 in 32
// bits, and the twenty nines do not fit in 64 bits either. "100" is well formed and fails only
// because its limit is 99.
TEST(CliOptions, NumbersInDecimalAndHex) {
    struct Case {
        const char* text;
        uint32_t maxValue;
        bool ok;
        // Read only when ok is true; in the failing rows the 0 is a filler.
        uint32_t value;
    } cases[] = {
        {"0", 99, true, 0},
        {"102", 0xFFFFFFFFu, true, 102},
        {"0x66", 0xFFFFFFFFu, true, 0x66},
        {"0XaF", 0xFFFFFFFFu, true, 0xAF},
        {"4294967295", 0xFFFFFFFFu, true, 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu, false, 0},
        {"0x100000000", 0xFFFFFFFFu, false, 0},
        {"99999999999999999999", 0xFFFFFFFFu, false, 0},
        {"100", 99, false, 0},
        {"", 99, false, 0},
        {"0x", 99, false, 0},
        {"+1", 99, false, 0},
        {" 1", 99, false, 0},
        {"1 ", 99, false, 0},
        {"0x1g", 0xFFFFFFFFu, false, 0},
        {"12a", 0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a success that stores nothing and a failure that
        // stores something both show up.
        uint32_t value = 12345;
        EXPECT_EQ(c.ok, parseNumber(c.text, c.maxValue, value)) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(c.value, value) << "'" << c.text << "'";
        } else {
            // On failure the caller's variable must keep what it held before the call.
            EXPECT_EQ(12345u, value) << "'" << c.text << "' changed the value on failure";
        }
    }
}

}  // namespace
