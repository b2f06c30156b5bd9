// The real merges of the shared fixtures (base, both parents, the committed
// merge and git merge-file's result, read at test time): where git merges
// cleanly the result is clean with the same bytes, and where git finds
// conflicts the result has conflicts too unless it is the committed merge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

using testsupport::TempDir;

const std::string kFixtures = std::string(TALVE_SHARED_FIXTURES) + "/merge3/";

struct Case {
    std::string name;
    bool gitClean = false;
};

// The cases listed in CASES.tsv; none when the fixtures are absent.
std::vector<Case> listCases() {
    std::vector<Case> cases;
    std::string table;
    if (!TempDir::readFile(kFixtures + "CASES.tsv", table)) return cases;
    size_t at = table.find('\n');
    while (at != std::string::npos && at + 1 < table.size()) {
        const size_t end = table.find('\n', at + 1);
        const std::string line = table.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        Case c;
        c.name = line.substr(0, tab);
        c.gitClean = line.substr(line.rfind('\t') + 1) == "clean";
        cases.push_back(c);
    }
    return cases;
}

TEST(RealMerges, AgreeWithGitMergeFile) {
    const std::vector<Case> cases = listCases();
    if (cases.empty()) GTEST_SKIP() << "no fixtures at " << kFixtures;
    for (const Case& c : cases) {
        const std::string dir = kFixtures + c.name + "/";
        MergeText base, left, right;
        ASSERT_EQ(MergeText::kLoaded, base.load((dir + "base").c_str(), CompareOptions(0, 8))) << c.name;
        ASSERT_EQ(MergeText::kLoaded, left.load((dir + "left").c_str(), CompareOptions(0, 8))) << c.name;
        ASSERT_EQ(MergeText::kLoaded, right.load((dir + "right").c_str(), CompareOptions(0, 8))) << c.name;
        std::string gitResult, committed;
        ASSERT_TRUE(TempDir::readFile(dir + "git-merge-file", gitResult)) << c.name;
        ASSERT_TRUE(TempDir::readFile(dir + "merged-commit", committed)) << c.name;
        ThreeWayMerge merge;
        ASSERT_EQ(ThreeWayMerge::kMerged, merge.run(base, left, right, true, nullptr)) << c.name;
        MergeOutputStats stats;
        const std::string text =
            formatMerge(merge, base, left, right, {"left", "base", "right"}, ConflictStyle::Merge, &stats);
        if (c.gitClean) {
            EXPECT_EQ(0, stats.conflicts) << c.name << " is clean for git";
            EXPECT_TRUE(text == gitResult) << c.name << ": not the bytes git merge-file writes";
        } else if (stats.conflicts == 0) {
            EXPECT_TRUE(text == committed) << c.name << ": clean, but not the committed merge";
        } else {
            EXPECT_NE(std::string::npos, text.find("\n=======\n")) << c.name;
        }
    }
}

#ifndef _WIN32
// git merge-file's output for the case in the given style, run now; false
// when git cannot be run.
bool runGit(const std::string& dir, bool diff3, std::string& output) {
    const std::string command = std::string("git merge-file -p ") + (diff3 ? "--diff3 " : "") +
                                "-L left -L base -L right '" + dir + "left' '" + dir + "base' '" + dir +
                                "right' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    output.clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int status = pclose(pipe);
    // 0 clean, 1..127 conflicts; anything else means git did not run.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) < 128;
}

// With git at hand, the conflicts too come out as git writes them, in both
// styles: the same stretches, the same refinement, the same markers.
TEST(RealMerges, ConflictTextsAreGitsInBothStyles) {
    const std::vector<Case> cases = listCases();
    if (cases.empty()) GTEST_SKIP() << "no fixtures at " << kFixtures;
    std::string probe;
    if (!runGit(kFixtures + cases.front().name + "/", false, probe)) GTEST_SKIP() << "git cannot be run";
    for (const Case& c : cases) {
        const std::string dir = kFixtures + c.name + "/";
        MergeText base, left, right;
        ASSERT_EQ(MergeText::kLoaded, base.load((dir + "base").c_str(), CompareOptions(0, 8))) << c.name;
        ASSERT_EQ(MergeText::kLoaded, left.load((dir + "left").c_str(), CompareOptions(0, 8))) << c.name;
        ASSERT_EQ(MergeText::kLoaded, right.load((dir + "right").c_str(), CompareOptions(0, 8))) << c.name;
        for (const ConflictStyle style : {ConflictStyle::Merge, ConflictStyle::Diff3}) {
            std::string gitResult;
            ASSERT_TRUE(runGit(dir, style == ConflictStyle::Diff3, gitResult)) << c.name;
            ThreeWayMerge merge;
            ASSERT_EQ(ThreeWayMerge::kMerged, merge.run(base, left, right, style == ConflictStyle::Merge, nullptr));
            const std::string text =
                formatMerge(merge, base, left, right, {"left", "base", "right"}, style, nullptr);
            EXPECT_TRUE(text == gitResult) << c.name << (style == ConflictStyle::Diff3 ? " (diff3)" : "");
        }
    }
}
#endif

}  // namespace
