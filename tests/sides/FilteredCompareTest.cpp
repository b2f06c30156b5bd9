// Line and substitution filters through compareSides: the differing lines
// agree with GNU diff -I on generated pairs and on real program logs; a
// substitution on one side only; a hostile pattern ends at its limit with
// the lines compared unfiltered and a note.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/CompareFindings.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "sides/CompareSide.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

using testsupport::TempDir;

// The left and right lines (numbered from 1) of the differing rows.
struct Differing {
    // Sets, so the order in which lines are collected and any repeats don't affect a comparison. A
    // changed pair puts a number into both; a line that only one side has goes into that side's
    // set alone.
    std::set<int> left, right;
    bool operator==(const Differing& o) const { return left == o.left && right == o.right; }
};

// Lets gtest print a readable value when an EXPECT_EQ on two of these fails. The sizes count the
// full sets, while the line numbers after them are cut short so that a large mismatch stays
// readable.
std::ostream& operator<<(std::ostream& s, const Differing& d) {
    s << d.left.size() << " left lines, " << d.right.size() << " right lines:";
    int shown = 0;
    for (int l : d.left)
        if (shown++ < 12) s << " L" << l;
    for (int r : d.right)
        if (shown++ < 24) s << " R" << r;
    return s;
}

struct Result {
    Differing differing;
    CompareFindings findings;
    int filteredRows = 0;
};

// Compares two files and turns the rows into line numbers that can be held against gnuDiff's. The
// checks inside are EXPECT, not ASSERT, because gtest's fatal assertions return without a value
// and this function has to return a Result. A side that fails to open is therefore reported and
// the function carries on.
Result compareWithTalve(const std::string& a, const std::string& b, const LineFilterSet& filters,
                        int32_t options = kDefaultOptions) {
    Settings settings;
    settings.Options = options;
    settings.filters = filters;
    CompareSide left(a.c_str()), right(b.c_str());
    left.sideNumber = 1;
    right.sideNumber = 2;
    Result result;
    EXPECT_EQ(CompareSide::kOk, left.open(settings, nullptr));
    EXPECT_EQ(CompareSide::kOk, right.open(settings, nullptr));
    PairList rows;
    EXPECT_EQ(0, compareSides(left, right, rows, settings, nullptr, &result.findings));
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        // Counted before the differs check below, which leaves the loop body early: a filtered row
        // that no longer counts as a difference would otherwise be missed.
        if (p->flags & kPairFiltered) ++result.filteredRows;
        if (!(p->flags & kPairDiffers)) continue;
        if (p->left >= 0) result.differing.left.insert(p->left + 1);
        if (p->right >= 0) result.differing.right.insert(p->right + 1);
    }
    return result;
}

// The shell and the tools it starts want forward slashes. Every backslash is replaced, so this
// suits paths only, not patterns, whose backslashes have to survive.
std::string native(const std::string& dos) {
    std::string s = dos;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// One enabled ignore filter per pattern, applied to both sides. The last field, the replacement,
// matters for substitutions and stays empty here.
LineFilterSet ignoring(const std::vector<std::string>& patterns) {
    LineFilterSet set;
    for (const std::string& p : patterns) set.filters.push_back({FilterKind::Ignore, true, kFilterBoth, p, ""});
    return set;
}

#ifndef _WIN32
// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Patterns
// holding $, * or [ thus reach diff unexpanded.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The output of a shell command, or false when it could not run.
bool run(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    output.clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    // Exit status 1 counts as success because diff uses it for files that differ, and 2 for
    // trouble. A command the shell can't find gives 127 and one killed by a signal fails
    // WIFEXITED, so both return false. By then the output may already hold some text.
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) < 2;
}

// The changed lines of GNU diff's normal output ("3,5c4,6", "7a8", "9d8").
bool gnuDiff(const std::string& a, const std::string& b, const std::vector<std::string>& patterns,
             Differing& d) {
    // Lines are added to d without clearing it first, so callers pass a fresh Differing for each
    // run.
    std::string command = "diff";
    for (const std::string& p : patterns) command += " -I " + quoted(p);
    command += " " + quoted(native(a)) + " " + quoted(native(b)) + " 2>/dev/null";
    std::string out;
    if (!run(command, out)) return false;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        // Only the change commands start with a digit; the quoted lines start with < or >, and the
        // separator is ---.
        if (line.empty() || !(line[0] >= '0' && line[0] <= '9')) continue;
        int l1, l2, r1, r2;
        char op;
        const size_t opAt = line.find_first_of("acd");
        const std::string lhs = line.substr(0, opAt), rhs = line.substr(opAt + 1);
        op = line[opAt];
        // A single number makes sscanf return 1, and the range then begins and ends at that
        // number.
        if (std::sscanf(lhs.c_str(), "%d,%d", &l1, &l2) < 2) l2 = l1 = std::stoi(lhs);
        if (std::sscanf(rhs.c_str(), "%d,%d", &r1, &r2) < 2) r2 = r1 = std::stoi(rhs);
        if (op != 'a')
            for (int k = l1; k <= l2; ++k) d.left.insert(k);
        if (op != 'd')
            for (int k = r1; k <= r2; ++k) d.right.insert(k);
    }
    return true;
}

bool haveGnuDiff() {
    std::string out;
    return run("diff --version 2>/dev/null", out) && out.find("GNU") != std::string::npos;
}

// Pairs of unique lines (so that any two matchers align them alike) with
// timestamped lines among them, and edits of four kinds: a timestamp changed,
// a real change, lines deleted and lines inserted, each of timestamped or of
// other lines, also side by side in one difference. The patterns mean the
// same in GNU diff's basic syntax and in ours.
TEST(FilteredCompare, LineFiltersAgreeWithGnuDiffOnGeneratedPairs) {
    if (!haveGnuDiff()) GTEST_SKIP() << "GNU diff cannot be run";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<std::vector<std::string>> patternSets = {
        {"^\\[[0-9:.]*\\]"}, {"^\\[[0-9:.]*\\]", "^debug "}, {"tick$"}};
    // The seed settles the whole pair, so the one named in a failure message is enough to make the
    // same pair again with the same build.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        auto stamp = [&]() {
            char t[32];
            std::snprintf(t, sizeof t, "[%02u:%02u:%02u.%03u]", random() % 24, random() % 60, random() % 60,
                          random() % 1000);
            return std::string(t);
        };
        std::vector<std::string> a, b;
        for (int k = 0; k < 600; ++k) {
            // A quarter of the lines are timestamped, a quarter are debug lines and half are
            // plain. Each carries k, which keeps them unique.
            const unsigned kind = random() % 4;
            const std::string body = " event " + std::to_string(k);
            const std::string line = kind == 0   ? stamp() + body
                                     : kind == 1 ? "debug " + std::to_string(k) + " tick"
                                                 : "value" + body;
            a.push_back(line);
            // Seven lines in ten are copied unchanged and hold the alignment together. In case 0 a
            // timestamped line gets a new stamp but still matches its pattern, whereas "debug 5
            // tick" becomes "debug 5 tick changed", which tick$ no longer matches and so remains a
            // difference.
            switch (random() % 10) {
            case 0: b.push_back(line[0] == '[' ? stamp() + body : line + " changed"); break;
            case 1: break;  // deleted
            case 2:
                b.push_back(line);
                b.push_back(random() % 2 ? stamp() + " new " + std::to_string(k) : "inserted " + std::to_string(k));
                break;
            default: b.push_back(line);
            }
        }
        std::string ta, tb;
        for (const auto& l : a) ta += l + "\n";
        for (const auto& l : b) tb += l + "\n";
        const std::string fa = dir.file("A.TXT"), fb = dir.file("B.TXT");
        ASSERT_TRUE(TempDir::writeFile(fa, ta));
        ASSERT_TRUE(TempDir::writeFile(fb, tb));
        // The same alignment without filters: the precondition of comparing
        // what the filters leave.
        Differing plain;
        ASSERT_TRUE(gnuDiff(fa, fb, {}, plain));
        ASSERT_EQ(plain, compareWithTalve(fa, fb, LineFilterSet()).differing) << "seed " << seed;
        for (const auto& patterns : patternSets) {
            // diff -I drops a difference only if all its deleted and inserted lines match some
            // pattern. A timestamp next to a real change therefore stays in the expected set, and
            // the filters here must judge whole differences likewise.
            Differing expected;
            ASSERT_TRUE(gnuDiff(fa, fb, patterns, expected));
            const Result got = compareWithTalve(fa, fb, ignoring(patterns));
            EXPECT_EQ(expected, got.differing) << "seed " << seed << ", " << patterns.size() << " filters";
            // Guards against an agreement that proves nothing because no filter took effect.
            EXPECT_GT(got.filteredRows, 0) << "seed " << seed;
            EXPECT_GT(got.findings.ignoredLines, 0);
            EXPECT_NE(std::string::npos, got.findings.note().find("ignored by filters"));
        }
    }
}

// Two real logs of one program a second apart: git's trace of a status in
// a scratch repository, its timestamped trace lines between the program's
// own output, with a file changed in between.
TEST(FilteredCompare, LineFiltersAgreeWithGnuDiffOnRealLogs) {
    if (!haveGnuDiff()) GTEST_SKIP() << "GNU diff cannot be run";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string repo = native(dir.file("repo"));
    std::string out;
    // The identity is given on the command line so that the commit works on a machine with no git
    // user configured.
    const std::string git = "git -c user.name=t -c user.email=t@t -C " + quoted(repo) + " ";
    if (!run("git init -q " + quoted(repo) + " && cd " + quoted(repo) +
                 " && for k in 1 2 3 4 5 6; do echo $k > f$k.txt; done && " + git + "add . && " + git +
                 "commit -qm one",
             out))
        GTEST_SKIP() << "git cannot be run";
    // These assignments hold for one command only, so they are repeated before each git call. The
    // trace goes to stderr, which is why the calls redirect it into the captured output.
    const std::string trace = "GIT_TRACE=1 GIT_TRACE_PERFORMANCE=1 GIT_TRACE_SETUP=1 ";
    const std::string a = dir.file("A.LOG"), b = dir.file("B.LOG");
    ASSERT_TRUE(run(trace + git + "status 2>&1; " + trace + git + "log --stat 2>&1", out));
    ASSERT_TRUE(TempDir::writeFile(a, out));
    // The pause makes the timestamps move on, while an edited f2.txt and an untracked f9.txt give
    // status something real to report.
    ASSERT_TRUE(run("sleep 1; echo changed >> " + quoted(repo + "/f2.txt") + "; echo new > " +
                        quoted(repo + "/f9.txt"),
                    out));
    ASSERT_TRUE(run(trace + git + "status 2>&1; " + trace + git + "log --stat 2>&1", out));
    ASSERT_TRUE(TempDir::writeFile(b, out));
    const std::vector<std::string> patterns = {"^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9]* "};
    Differing plain, expected;
    ASSERT_TRUE(gnuDiff(a, b, {}, plain));
    ASSERT_EQ(plain, compareWithTalve(a, b, LineFilterSet()).differing);
    ASSERT_TRUE(gnuDiff(a, b, patterns, expected));
    const Result got = compareWithTalve(a, b, ignoring(patterns));
    EXPECT_EQ(expected, got.differing);
    // Together with the next check this rules out both extremes: filters that swallow everything
    // and filters that do nothing.
    EXPECT_FALSE(got.differing.right.empty()) << "the real changes stay";
    EXPECT_LT(got.differing.right.size(), plain.right.size()) << "the timestamps go";
}
#endif

TEST(FilteredCompare, SubstitutionsMakeLinesEqualOnTheirSideOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string a = dir.file("A.TXT"), b = dir.file("B.TXT");
    ASSERT_TRUE(TempDir::writeFile(a, "start\nptr 0x7ffd10 held\nid=17 x\nend\n"));
    ASSERT_TRUE(TempDir::writeFile(b, "start\nptr 0xab held\nID=99 x\nend\n"));
    LineFilterSet set;
    set.filters.push_back({FilterKind::Substitute, true, kFilterBoth, "0x[0-9a-f]+", "0x"});
    EXPECT_TRUE(compareWithTalve(a, b, set).differing.left == std::set<int>{3});
    // id= on the left, ID= on the right: one substitution a side.
    set.filters.push_back({FilterKind::Substitute, true, kFilterLeft, "id=\\d+", "N"});
    EXPECT_TRUE(compareWithTalve(a, b, set).differing.left == std::set<int>{3}) << "the right side keeps ID=99";
    set.filters.push_back({FilterKind::Substitute, true, kFilterRight, "ID=(\\d)\\d", "N"});
    const Result both = compareWithTalve(a, b, set);
    EXPECT_TRUE(both.differing.left.empty());
    EXPECT_TRUE(both.differing.right.empty());
    // Switched off, a filter does nothing.
    for (Filter& f : set.filters) f.enabled = false;
    EXPECT_EQ(2u, compareWithTalve(a, b, set).differing.left.size());
}

TEST(FilteredCompare, HostilePatternEndsAtItsLimitAndComparesUnfiltered) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string a = dir.file("A.TXT"), b = dir.file("B.TXT");
    // After the run of a's comes "!", so $ can't match, and a backtracking matcher tries a huge
    // number of ways to split the run before giving up.
    const std::string hostile = std::string(100000, 'a') + "!";
    ASSERT_TRUE(TempDir::writeFile(a, "same\n" + hostile + "\nend\n"));
    ASSERT_TRUE(TempDir::writeFile(b, "same\n" + hostile + "?\nend\n"));
    const Result ignored = compareWithTalve(a, b, ignoring({"(a+)+$"}));
    EXPECT_TRUE(ignored.differing.left == std::set<int>{2}) << "compared as if unfiltered";
    EXPECT_GT(ignored.findings.limitLines, 0);
    EXPECT_NE(std::string::npos, ignored.findings.note().find("match limit")) << ignored.findings.note();
    LineFilterSet set;
    set.filters.push_back({FilterKind::Substitute, true, kFilterBoth, "(a+)+$", "x"});
    const Result substituted = compareWithTalve(a, b, set);
    EXPECT_TRUE(substituted.differing.left == std::set<int>{2});
    EXPECT_GT(substituted.findings.limitLines, 0);
}

TEST(FilteredCompare, ABadStoredPatternIsReportedAndNotUsed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string a = dir.file("A.TXT"), b = dir.file("B.TXT");
    ASSERT_TRUE(TempDir::writeFile(a, "x 1\n"));
    ASSERT_TRUE(TempDir::writeFile(b, "x 2\n"));
    // The first pattern has an unclosed group. The second is valid and matches both lines, yet the
    // line must still differ: one bad pattern keeps the good one from being applied as well.
    const Result r = compareWithTalve(a, b, ignoring({"x (", "^x"}));
    EXPECT_EQ(1u, r.differing.left.size());
    EXPECT_NE(std::string::npos, r.findings.note().find("is not a valid regular expression")) << r.findings.note();
}

TEST(FilteredCompare, DirectoryContentComparisonOfTextFilesSeesTheFilters) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\A.LOG"), "x\n[01] t\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R\\A.LOG"), "x\n[02] t\n"));
    // Both pairs of files have equal sizes, so a difference has to come from their contents.
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\B.TXT"), "same\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R\\B.TXT"), "sane\n"));
    for (const bool filtered : {false, true}) {
        Settings settings;
        settings.DirOptions = static_cast<uint16_t>(settings.DirOptions | kDirCompareContents);
        if (filtered) settings.filters = ignoring({"^\\["});
        CompareSide left(dir.file("L").c_str()), right(dir.file("R").c_str());
        ASSERT_EQ(CompareSide::kOk, left.open(settings, nullptr));
        ASSERT_EQ(CompareSide::kOk, right.open(settings, nullptr));
        PairList rows;
        ASSERT_EQ(0, compareSides(left, right, rows, settings, nullptr));
        ASSERT_EQ(2, rows.pairCount);
        EXPECT_EQ(!filtered, (rows.getPair(0)->flags & kPairDiffers) != 0) << "A.LOG, filtered " << filtered;
        EXPECT_TRUE(rows.getPair(1)->flags & kPairDiffers) << "B.TXT differs either way";
    }
}

}  // namespace
