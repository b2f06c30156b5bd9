// The matcher gives the same rows natively and in the Win32 build: the
// native build writes a checksum of the rows of many generated pairs
// (repetitive text through the minimal-difference step, the bounded search
// cut small, character rows of inline differences) into its own build tree,
// and the Win32 build compares its own with those of the native build tree
// it was configured with (TALVE_NATIVE_BUILD_DIR, by default build/native of
// the sources). ./test.sh runs the native suite before the Win32 one, so the
// run under Wine checks against rows of the same sources. Nothing is written
// into the source tree, so a build made anywhere passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineMatcher.h"
#include "engine/MinimalDiff.h"
#include "engine/PairList.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

using matchertest::Lines;

uint64_t digestOf(PairList& pairs) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (int32_t k = 0; k < pairs.pairCount; ++k) {
        const AlignedPair* p = pairs.getPair(k);
        mix(static_cast<uint32_t>(p->left));
        mix(static_cast<uint32_t>(p->right));
        mix(p->flags);
    }
    return h;
}

std::vector<std::string> digests() {
    static const char* const kWords[] = {"", "}", "{", "end", "x", "  y"};
    std::mt19937 random(77);
    std::vector<std::string> out;
    for (int round = 0; round < 120; ++round) {
        const unsigned vocabulary = 2 + static_cast<unsigned>(round % 5);
        std::vector<std::string> left, right;
        const int n = 50 + static_cast<int>(random() % 500);
        for (int k = 0; k < n; ++k) left.push_back(random() % 100 == 0 ? "u" + std::to_string(k) : kWords[random() % vocabulary]);
        for (const std::string& line : left) {
            const unsigned pick = random() % 20;
            if (pick == 0) continue;
            if (pick == 1) right.push_back(kWords[random() % vocabulary]);
            right.push_back(line);
        }
        setCommonLinesCostFloor(round % 3 == 0 ? 4 : 0);
        Lines a(left), b(right);
        PairList rows;
        const int status = compareLists(a, b, rows, nullptr, 0);
        setCommonLinesCostFloor(0);
        EXPECT_EQ(status, kMatchDone);
        std::string text;
        for (const std::string& line : left) text += line.empty() ? "." : line;
        std::string other;
        for (const std::string& line : right) other += line.empty() ? "." : line;
        TokenList ta(8, 0, text.c_str(), 0), tb(8, 0, other.c_str(), 0);
        PairList chars;
        EXPECT_EQ(compareTokens(ta, tb, chars, 3), 0);
        char line[64];
        std::snprintf(line, sizeof line, "%d %016llx %016llx", round, static_cast<unsigned long long>(digestOf(rows)),
                      static_cast<unsigned long long>(digestOf(chars)));
        out.push_back(line);
    }
    return out;
}

// Where this build writes its rows, and where the Win32 build reads the
// native build's.
std::string writtenRows() { return std::string(TALVE_BINARY_DIR) + "/matcher-rows.native"; }
std::string nativeRows() { return std::string(TALVE_NATIVE_BUILD_DIR) + "/matcher-rows.native"; }

TEST(MatcherPlatforms, SameRowsInBothBuilds) {
    const std::vector<std::string> mine = digests();
#ifndef _WIN32
    FILE* out = std::fopen(writtenRows().c_str(), "w");
    ASSERT_NE(out, nullptr);
    for (const std::string& line : mine) std::fprintf(out, "%s\n", line.c_str());
    ASSERT_EQ(std::fclose(out), 0);
#else
    FILE* f = std::fopen(nativeRows().c_str(), "r");
    if (!f) GTEST_SKIP() << "no rows of the native build to compare with";
    std::vector<std::string> theirs;
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        theirs.push_back(s);
    }
    std::fclose(f);
    ASSERT_EQ(theirs.size(), mine.size());
    for (size_t k = 0; k < mine.size(); ++k) EXPECT_EQ(mine[k], theirs[k]) << "pair " << k;
#endif
}

}  // namespace
