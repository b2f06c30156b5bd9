// Regular expressions and the filter list: compiling and its messages, the
// limits on a hostile pattern, the text form of filters and filter files,
// and a table of substitutions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/LineFilterSet.h"
#include "engine/Regex.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

// Drives the filter code from the bottom up: a single pattern, the text form of one filter, the
// check of a list, and the matcher built from it. A Regex is compiled first and then searched, and
// its groups are read after a search that matched. A LineFilterSet is filled by hand or from a
// file, and a FilterMatcher is built from it for one side before it is asked about lines. Calls
// answer with a code and put their reason into a string argument, so the tests compare the code
// and then look for a part of the message.
TEST(Regex, InvalidPatternNamesItselfTheReasonAndTheOffset) {
    Regex r;
    std::string error;
    EXPECT_EQ(Regex::kInvalid, r.compile("ab(c", false, error));
    EXPECT_FALSE(r.compiled());
    EXPECT_EQ(0u, error.find("\"ab(c\" is not a valid regular expression: ")) << error;
    EXPECT_NE(std::string::npos, error.find("missing closing parenthesis")) << error;
    // The pattern has four bytes, at offsets 0 to 3; that the parenthesis stays open shows only at
    // its end, so the offset is 4.
    EXPECT_NE(std::string::npos, error.find(" at 4")) << error;
    EXPECT_EQ(Regex::kEmptyPattern, r.compile("", false, error));
    EXPECT_FALSE(error.empty());
}

TEST(Regex, Utf8AndCaselessMatching) {
    Regex r;
    std::string error;
    ASSERT_EQ(Regex::kOk, r.compile("^\xC3\xA9t\xC3\xA9.$", true, error)) << error;  // ^été.$
    // Lengths are in bytes: 2 + 1 + 2 for the three letters and 3 for the euro sign. The dot must
    // take all three bytes for $ to hold at 8.
    EXPECT_EQ(1, r.search("\xC3\x89T\xC3\x89\xE2\x82\xAC", 8));  // ÉTÉ€: one character for the dot
    // Ignoring case does not ignore accents: a plain e is no match for the accented one.
    EXPECT_EQ(0, r.search("ete!", 4));
    // Ill-formed bytes neither fail the search nor match a character.
    ASSERT_EQ(Regex::kOk, r.compile("a.b", false, error));
    // The literal is split because a hex escape takes in every hex digit behind it, and b is one.
    EXPECT_EQ(0, r.search("a\xFF" "b", 3));
    EXPECT_EQ(1, r.search("\xFF" "axb", 4));
    size_t b = 0, e = 0;
    ASSERT_TRUE(r.group(0, b, e));
    // Group 0 is the whole match. Its offsets count bytes, the ill-formed one included, and the
    // end is exclusive: axb covers 1 to 3, so the pair is 1 and 4.
    EXPECT_EQ(1u, b);
    EXPECT_EQ(4u, e);
    EXPECT_FALSE(r.group(1, b, e));  // no such group
}

TEST(Regex, CatastrophicBacktrackingStopsAtTheLimit) {
    Regex r;
    std::string error;
    ASSERT_EQ(Regex::kOk, r.compile("(a+)+$", false, error));
    std::string line(100000, 'a');
    // The last b keeps $ from holding behind the run, so a backtracking search tries every way to
    // share the a's among the nested repeats. Four a's can be shared in 8 ways, and each further
    // one doubles that.
    line += 'b';
    const auto start = std::chrono::steady_clock::now();
    // Giving up has a result of its own, so a caller can tell it from 0, a completed search
    // without a match.
    EXPECT_EQ(Regex::kLimit, r.search(line.data(), line.size()));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A bound far above the limit's cost, far below an unbounded search's.
    EXPECT_LT(seconds, 30.0);
}

TEST(Regex, CopiesShareThePatternAndMatchApart) {
    Regex a;
    std::string error;
    ASSERT_EQ(Regex::kOk, a.compile("(\\d+)", false, error));
    Regex b = a;
    ASSERT_EQ(1, a.search("x12", 3));
    // Both searches run before any group is read. If the copies shared their match offsets, this
    // search would replace a's group, 1 to 3, by 0 to 3.
    ASSERT_EQ(1, b.search("345y", 4));
    size_t s = 0, e = 0;
    ASSERT_TRUE(a.group(1, s, e));
    EXPECT_EQ(1u, s);
    ASSERT_TRUE(b.group(1, s, e));
    EXPECT_EQ(0u, s);
    EXPECT_EQ(3u, e);
}

TEST(LineFilterSet, TextFormRoundTrips) {
    const std::vector<std::string> lines = {
        "ignore: ^#",        "off ignore: x+",        "substitute: \\d+=>N",
        "substitute-left: (a)(b)=>$2$1", "off substitute-right: 0x[0-9a-f]+=>0x",
    };
    for (const std::string& line : lines) {
        Filter f;
        std::string message;
        ASSERT_EQ(LineFilterSet::kOk, LineFilterSet::parse(line, f, message)) << line;
        // Comparing text with text means the table must hold lines exactly as format() writes
        // them, with "off " in front and one blank behind the colon.
        EXPECT_EQ(line, LineFilterSet::format(f));
    }
    // One Filter takes all the parses below, so a field left from an earlier line would show:
    // replacement still holds "y" when "a=>" has to empty it.
    Filter f;
    std::string message;
    ASSERT_EQ(LineFilterSet::kOk, LineFilterSet::parse("^\\s*//", f, message));
    EXPECT_EQ(FilterKind::Ignore, f.kind);  // a bare pattern is a line filter
    EXPECT_EQ("^\\s*//", f.pattern);
    // The lookbehind holds an arrow of its own at offset 3. Splitting there would leave the broken
    // pattern "(?<"; the arrow at offset 7 gives the pattern and "y".
    ASSERT_EQ(LineFilterSet::kOk, LineFilterSet::parse("substitute: (?<=>)x=>y", f, message));
    EXPECT_EQ("(?<=>)x", f.pattern);  // the last "=>" splits
    EXPECT_EQ("y", f.replacement);
    ASSERT_EQ(LineFilterSet::kOk, LineFilterSet::parse("substitute-right: a=>", f, message));
    EXPECT_EQ(kFilterRight, f.sides);
    EXPECT_EQ("", f.replacement);
    // An empty text behind the arrow is a valid substitution that deletes the match, but the arrow
    // itself must be there.
    EXPECT_EQ(LineFilterSet::kBad, LineFilterSet::parse("substitute: abc", f, message));
    EXPECT_NE(std::string::npos, message.find("=>")) << message;
}

TEST(LineFilterSet, BadFiltersGiveClearMessages) {
    struct Case {
        const char* description;
        // The rows brace it as kind, enabled, sides, pattern, replacement.
        Filter filter;
        const char* expected;  // a part of the message
    };
    // The rows fail at three stages: the pattern does not compile, it can match without taking a
    // character, or the replacement refers to a group wrongly. Being switched off does not exempt
    // a filter from the check.
    const Case cases[] = {
        {"empty line filter", {FilterKind::Ignore, true, kFilterBoth, "", ""}, "empty regular expression"},
        {"empty substitution", {FilterKind::Substitute, true, kFilterBoth, "", "x"}, "empty regular expression"},
        {"invalid", {FilterKind::Ignore, true, kFilterBoth, "[a-", ""}, "is not a valid regular expression"},
        {"invalid, switched off", {FilterKind::Ignore, false, kFilterBoth, "*x", ""},
         "\"*x\" is not a valid regular expression: quantifier does not follow a repeatable item at 0"},
        {"line filter matching every line", {FilterKind::Ignore, true, kFilterBoth, "x*", ""},
         "matches the empty string"},
        {"line filter of a bare anchor", {FilterKind::Ignore, true, kFilterBoth, "^", ""}, "ignore every line"},
        {"substitution matching empty", {FilterKind::Substitute, true, kFilterBoth, "\\d*", "N"},
         "matches the empty string"},
        {"missing group", {FilterKind::Substitute, true, kFilterBoth, "(a)(b)", "$3"},
         "names group 3, but the expression has only 2 groups"},
        {"group without groups", {FilterKind::Substitute, true, kFilterBoth, "ab", "${1}"},
         "names group 1, but the expression has no groups"},
        {"bare dollar", {FilterKind::Substitute, true, kFilterBoth, "ab", "x$"}, "names no group"},
        {"unclosed brace", {FilterKind::Substitute, true, kFilterBoth, "(a)", "${1"}, "unclosed"},
    };
    for (const Case& c : cases) {
        // A fresh set with one filter per row, so that the message can only be about that row.
        LineFilterSet set;
        set.filters.push_back(c.filter);
        std::string message;
        EXPECT_EQ(LineFilterSet::kBad, set.check(false, message)) << c.description;
        EXPECT_NE(std::string::npos, message.find(c.expected)) << c.description << ": " << message;
    }
    // Patterns that match the empty line only, or need a character, pass.
    for (const char* ok : {"^$", "^\\s*$", "a+", "^#"}) {
        LineFilterSet set;
        // A trial on the empty string alone could not decide this: both "^$" and the rejected "x*"
        // match it, but "x*" also matches in every other line.
        set.filters.push_back({FilterKind::Ignore, true, kFilterBoth, ok, ""});
        std::string message;
        EXPECT_EQ(LineFilterSet::kOk, set.check(false, message)) << ok << ": " << message;
    }
}

TEST(FilterMatcher, SubstitutionTable) {
    struct Case {
        const char* description;
        std::vector<Filter> filters;
        // 1 is the left side and 2 the right, as the rows with one-sided filters show.
        int side;
        const char* line;
        const char* expected;  // nullptr: unchanged
    };
    auto sub = [](const char* re, const char* text, uint8_t sides = kFilterBoth, bool on = true) {
        return Filter{FilterKind::Substitute, on, sides, re, text};
    };
    // In a replacement $$ gives one dollar sign and $0 the whole match, so "$$$0" turns 12 into
    // $12. Braces end a group number before a digit that is plain text. "$123" is read as group
    // 12, the letter l, and then a 3.
    const Case cases[] = {
        {"timestamp", {sub("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d", "<time>")}, 1,
         "at 2027-01-05 02:45:34 start", "at <time> start"},
        {"every match", {sub("0x[0-9a-f]+", "0x")}, 2, "p=0x7ffd1 q=0xab", "p=0x q=0x"},
        {"no match", {sub("0x[0-9a-f]+", "0x")}, 1, "nothing here", nullptr},
        {"groups swapped", {sub("(\\w+)=(\\w+)", "$2=$1")}, 1, "a=b c=d", "b=a d=c"},
        {"braced group and digits behind", {sub("(\\d)", "${1}0")}, 1, "x1y2", "x10y20"},
        {"whole match and a dollar", {sub("\\d+", "$$$0")}, 1, "cost 12", "cost $12"},
        {"group that took no part", {sub("(a)|(b)", "[$1$2]")}, 1, "ab", "[a][b]"},
        {"in order, the second sees the first", {sub("cat", "dog"), sub("dog", "bird")}, 1, "cat dog",
         "bird bird"},
        {"left only, on the left", {sub("x", "y", kFilterLeft)}, 1, "xx", "yy"},
        {"left only, on the right", {sub("x", "y", kFilterLeft)}, 2, "xx", nullptr},
        {"right only, on the right", {sub("x", "y", kFilterRight)}, 2, "axb", "ayb"},
        {"switched off", {sub("x", "y", kFilterBoth, false)}, 1, "x", nullptr},
        {"to nothing", {sub("\\s+$", "")}, 1, "trail   ", "trail"},
        {"UTF-8 character class", {sub("[\xC3\xA9\xC3\xA8]", "e")}, 1, "caf\xC3\xA9 cr\xC3\xA8me", "cafe creme"},
        {"three-digit reference is a group and a digit", {sub("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "$123")},
         1, "abcdefghijkl", "l3"},
    };
    for (const Case& c : cases) {
        LineFilterSet set;
        set.filters = c.filters;
        FilterMatcher m;
        std::string message;
        ASSERT_EQ(LineFilterSet::kOk, m.build(set, c.side, false, message)) << c.description << ": " << message;
        // A marker that no row expects as its result: after kNo it must still be there, since
        // substitute() may write to out only when something changed.
        std::string out = "untouched";
        const int r = m.substitute(c.line, std::strlen(c.line), out);
        if (c.expected) {
            EXPECT_EQ(FilterMatcher::kYes, r) << c.description;
            EXPECT_EQ(c.expected, out) << c.description;
        } else {
            EXPECT_EQ(FilterMatcher::kNo, r) << c.description;
            EXPECT_EQ("untouched", out) << c.description;
        }
    }
}

TEST(FilterMatcher, LineFiltersCaselessAndLimited) {
    LineFilterSet set;
    set.filters.push_back({FilterKind::Ignore, true, kFilterBoth, "^debug:", ""});
    set.filters.push_back({FilterKind::Ignore, false, kFilterBoth, "^info:", ""});
    set.filters.push_back({FilterKind::Ignore, true, kFilterBoth, "(a+)+$", ""});
    FilterMatcher m;
    std::string message;
    // The third argument asks for caseless matching, which lets "^debug:" match "DEBUG:" below.
    ASSERT_EQ(LineFilterSet::kOk, m.build(set, 1, true, message)) << message;
    EXPECT_EQ(FilterMatcher::kYes, m.ignores("DEBUG: x", 8));
    EXPECT_EQ(FilterMatcher::kNo, m.ignores("info: x", 7));  // switched off
    std::string hostile(100000, 'a');
    hostile += '!';
    EXPECT_EQ(FilterMatcher::kLimit, m.ignores(hostile.data(), hostile.size()));
    EXPECT_EQ(1, m.limitLines());
    // After enough limited lines the filter is passed over: the cost of a
    // hostile pattern is bounded for the whole comparison.
    for (int k = 1; k < FilterMatcher::kLimitedLinesPerFilter; ++k)
        EXPECT_EQ(FilterMatcher::kLimit, m.ignores(hostile.data(), hostile.size()));
    const auto start = std::chrono::steady_clock::now();
    // The call above and the loop have used up the allowance of "(a+)+$". The filter is now
    // skipped, so the answer is kNo instead of kLimit, and the time shows that no long search ran.
    EXPECT_EQ(FilterMatcher::kNo, m.ignores(hostile.data(), hostile.size()));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    // Only the filter that used up its allowance is passed over; the others still decide.
    EXPECT_EQ(FilterMatcher::kYes, m.ignores("debug: still", 12));
}

TEST(LineFilterSet, FilterFilesLoadLargeAndReportBadLines) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // A byte order mark, a comment and an empty line come first and must yield no filter, so the
    // substitution gets index 0. Its line ends in CR LF, and the CR must not end up in the
    // replacement.
    std::string text = "\xEF\xBB\xBF# filters of the build logs\r\n\r\nsubstitute: \\d+ ms=>N ms\r\n";
    for (int k = 0; k < 100000; ++k) text += "^line " + std::to_string(k) + " done$\n";
    text += "off ignore: last";  // no line end
    ASSERT_TRUE(TempDir::writeFile(dir.file("F.TXT"), text));
    LineFilterSet set;
    std::string message;
    ASSERT_EQ(LineFilterSet::kOk, set.readFile(dir.file("F.TXT").c_str(), message)) << message;
    // One substitution, 100000 generated patterns and the unterminated last line. The pattern for
    // k stands at index k + 1, hence 99999 at 100000. ASSERT stops the test before a short list is
    // indexed.
    ASSERT_EQ(100002u, set.filters.size());
    EXPECT_EQ(FilterKind::Substitute, set.filters[0].kind);
    EXPECT_EQ("N ms", set.filters[0].replacement);
    EXPECT_EQ("^line 99999 done$", set.filters[100000].pattern);
    EXPECT_FALSE(set.filters.back().enabled);
    EXPECT_EQ(LineFilterSet::kOk, set.check(false, message)) << message;
    FilterMatcher m;
    ASSERT_EQ(LineFilterSet::kOk, m.build(set, 1, false, message)) << message;
    EXPECT_EQ(FilterMatcher::kYes, m.ignores("line 5 done", 11));

    ASSERT_TRUE(TempDir::writeFile(dir.file("BAD.TXT"), "ignore: a\nsubstitute: no arrow\n"));
    LineFilterSet bad;
    EXPECT_EQ(LineFilterSet::kBad, bad.readFile(dir.file("BAD.TXT").c_str(), message));
    EXPECT_NE(std::string::npos, message.find("line 2")) << message;
    EXPECT_TRUE(bad.filters.empty());
    EXPECT_EQ(LineFilterSet::kReadFailed, bad.readFile(dir.file("NONE.TXT").c_str(), message));
}

}  // namespace
