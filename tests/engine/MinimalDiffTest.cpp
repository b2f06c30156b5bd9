// The minimal-difference step on its own (against a dynamic-programming
// longest common subsequence) and inside the matcher: on generated pairs,
// both ways round, the rows are a valid alignment, never show more differing
// lines than the greedy pairing, keep the greedy rows where those are
// already minimal, and are minimal where no line is unique.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineMatcher.h"
#include "engine/MinimalDiff.h"
#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

using matchertest::Lines;
using matchertest::Row;
using matchertest::rowsOf;
using matchertest::show;
using Text = std::vector<std::string>;

// Reference answer by dynamic programming, keeping two rows instead of the whole table. After the
// pass for i, row[j] is the longest common length of a from i on and b from j on. For "ab" and "b"
// the pass for 'b' gives 1, the pass for 'a' carries it over, and the result is 1. An empty side
// gives 0.
template <typename T>
int32_t lcsLength(const std::vector<T>& a, const std::vector<T>& b) {
    // The extra last element stands for the end of b. It is never written and stays 0, so the last
    // value of b needs no special case.
    std::vector<int32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

// Checks that the partners pair equal values in increasing order; returns
// their number.
int32_t checkedPairs(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
                     const std::vector<int32_t>& partner, const std::string& what) {
    // Starting last at -1 lets the first partner be 0.
    int32_t count = 0, last = -1;
    for (size_t x = 0; x < a.size(); ++x) {
        const int32_t y = partner[x];
        // A negative partner means that the value has no counterpart.
        if (y < 0) continue;
        EXPECT_GT(y, last) << what << " line " << x;
        EXPECT_LT(y, static_cast<int32_t>(b.size())) << what << " line " << x;
        // The expectations above do not stop the function, so it leaves here before b is read out
        // of range. The result -1 cannot equal a common length, so the caller's comparison fails
        // too.
        if (y <= last || y >= static_cast<int32_t>(b.size())) return -1;
        EXPECT_EQ(a[x], b[static_cast<size_t>(y)]) << what << " line " << x;
        last = y;
        ++count;
    }
    return count;
}

// The smaller the alphabet, the more values repeat; with 1 they are all equal. It must not be 0,
// as it is the divisor. A fixed seed repeats the same values on each run.
std::vector<uint64_t> draws(std::mt19937& random, size_t n, unsigned alphabet) {
    std::vector<uint64_t> v(n);
    for (uint64_t& x : v) x = random() % alphabet;
    return v;
}

// b made from a by a few edits, so that the difference is small.
std::vector<uint64_t> editedValues(const std::vector<uint64_t>& a, std::mt19937& random, unsigned alphabet) {
    std::vector<uint64_t> b = a;
    const int edits = static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
        // An empty b has no position to draw, so at is 0 and the step below can only insert.
        const size_t at = b.empty() ? 0 : random() % b.size();
        if (random() % 2 && !b.empty()) b.erase(b.begin() + static_cast<long>(at));
        else b.insert(b.begin() + static_cast<long>(at), random() % alphabet);
    }
    return b;
}

// The floor is a setting outside the test, so the destructor sets it to 0 again even when a failed
// assertion leaves the test early.
struct CostFloor {
    explicit CostFloor(int32_t edits) { setCommonLinesCostFloor(edits); }
    ~CostFloor() { setCommonLinesCostFloor(0); }
};

// Checks two things that together prove a longest common subsequence: the partners are a valid
// increasing pairing, and their number equals the reference length. Swapping the sides tests both
// directions on the same values.
TEST(MinimalDiff, FindsALongestCommonSubsequenceBothWays) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const unsigned alphabet = 1 + static_cast<unsigned>(round % 6);
        std::vector<uint64_t> a = draws(random, random() % 120, alphabet);
        // Every third round compares a lightly edited copy, with at most 7 edits; the others
        // compare two independent draws, where the difference is large.
        std::vector<uint64_t> b = round % 3 == 0 ? editedValues(a, random, alphabet) : draws(random, random() % 120, alphabet);
        // Values on one side only (the search leaves them out first).
        if (round % 4 == 1)
            for (int k = 0; k < 30; ++k) {
                std::vector<uint64_t>& side = k % 2 ? a : b;
                // Values from 1000 up lie outside the alphabet and each k is used once, so 15
                // values go into each side that have no partner. They must not change the longest
                // length.
                side.insert(side.begin() + static_cast<long>(random() % (side.size() + 1)), 1000 + k);
            }
        for (int way = 0; way < 2; ++way) {
            const std::string what = "round " + std::to_string(round) + (way ? " swapped" : "");
            std::vector<int32_t> partner(a.size(), -7);
            ASSERT_EQ(findCommonLines(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                      static_cast<int32_t>(b.size()), partner.data(), nullptr),
                      kCommonDone)
                << what;
            ASSERT_EQ(checkedPairs(a, b, partner, what), lcsLength(a, b)) << what;
            std::swap(a, b);
        }
    }
}

TEST(MinimalDiff, BoundedSearchStaysValidAndNearlyMinimal) {
    // A floor of 16 edits makes most parts of these pairs too expensive, so
    // that the cuts of the bounded search are exercised on small inputs.
    CostFloor floor(16);
    std::mt19937 random(11);
    int64_t found = 0, longest = 0;
    for (int round = 0; round < 200; ++round) {
        const unsigned alphabet = 2 + static_cast<unsigned>(round % 5);
        std::vector<uint64_t> a = draws(random, 100 + random() % 500, alphabet);
        std::vector<uint64_t> b = draws(random, 100 + random() % 500, alphabet);
        for (int way = 0; way < 2; ++way) {
            const std::string what = "round " + std::to_string(round) + (way ? " swapped" : "");
            std::vector<int32_t> partner(a.size());
            ASSERT_EQ(findCommonLines(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                      static_cast<int32_t>(b.size()), partner.data(), nullptr),
                      kCommonDone);
            const int32_t pairs = checkedPairs(a, b, partner, what);
            const int32_t best = lcsLength(a, b);
            // With the bounded search a shorter pairing is allowed, but it must still be valid and
            // can never beat the reference.
            ASSERT_LE(pairs, best) << what;
            // Sums over all rounds are compared at the end, since a single small pair may lose
            // more than its share. With 1000 as the longest sum, at least 800 pairs have to be
            // found.
            found += pairs;
            longest += best;
            std::swap(a, b);
        }
    }
    // Near-minimal: with a cost limit this small the cuts lose some pairs,
    // but a cut in the wrong place would lose most of them.
    EXPECT_GE(found * 100, longest * 80) << found << " of " << longest;
}

// Lets the given number of steps pass and cancels from the next one on: with 2 the third step
// returns 1, with 0 the very first. Cancelling comes through step alone, as pollCancel returns 0.
class CancelAfter : public ProgressMonitor {
public:
    explicit CancelAfter(int polls) : left_(polls) {}
    void setCaption(const char*) override {}
    int pollCancel() override { return 0; }
    int step(int32_t, int32_t) override { return --left_ < 0 ? 1 : 0; }
    int polls() const { return left_; }

private:
    int left_;
};

TEST(MinimalDiff, CancelStopsALongSearch) {
    std::mt19937 random(3);
    // Two long independent draws from 8 values differ in very many places, which keeps the search
    // busy long enough to report a step.
    const std::vector<uint64_t> a = draws(random, 200000, 8), b = draws(random, 200000, 8);
    std::vector<int32_t> partner(a.size());
    CancelAfter cancel(0);
    EXPECT_EQ(findCommonLines(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                              partner.data(), &cancel),
              kCommonCancelled);
}

// The rows of a comparison, with the minimal-difference step on or off.
std::vector<Row> compared(const Text& left, const Text& right, bool minimal, int32_t threshold = 48) {
    // Both settings outlive the call, so they are set before the comparison and put back to true
    // and 48 right after it. The status is checked last, when other tests can no longer be
    // affected.
    setMatcherMinimalStep(minimal);
    setMatcherIndexThreshold(threshold);
    Lines a(left), b(right);
    PairList pairs;
    const int status = compareLists(a, b, pairs, nullptr, 0);
    setMatcherMinimalStep(true);
    setMatcherIndexThreshold(48);
    EXPECT_EQ(status, kMatchDone);
    return rowsOf(pairs);
}

// Counts lines, not rows: a differing row with a line on both sides counts 2, with a line on one
// side 1. This makes the number comparable with the total lines minus twice the common length.
int32_t differingLines(const std::vector<Row>& rows) {
    int32_t n = 0;
    for (const Row& r : rows)
        if (r.differs) n += (r.left >= 0) + (r.right >= 0);
    return n;
}

// Walks both sides with a counter each. As each line must equal its counter and the counters must
// end at the list sizes, no line can be missing, doubled or out of order.
void expectValidAlignment(const std::vector<Row>& rows, const Text& left, const Text& right, const std::string& what) {
    int32_t nextLeft = 0, nextRight = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        ASSERT_FALSE(r.left < 0 && r.right < 0) << what << " row " << k;
        if (r.left >= 0) ASSERT_EQ(r.left, nextLeft++) << what << " row " << k;
        if (r.right >= 0) ASSERT_EQ(r.right, nextRight++) << what << " row " << k;
        // Equal rows need a line on both sides with the same text. The text of differing rows is
        // not compared.
        if (!r.differs) {
            ASSERT_TRUE(r.left >= 0 && r.right >= 0) << what << " row " << k;
            ASSERT_EQ(left[static_cast<size_t>(r.left)], right[static_cast<size_t>(r.right)]) << what << " row " << k;
        }
    }
    ASSERT_EQ(nextLeft, static_cast<int32_t>(left.size())) << what;
    ASSERT_EQ(nextRight, static_cast<int32_t>(right.size())) << what;
}

// Mostly draws from the first words of the table, so lines repeat heavily, with about
// uniquePerMille of 1000 lines made from a random number instead. The vocabulary must lie between
// 1 and 8, the size of the table.
Text repetitive(std::mt19937& random, int lines, int vocabulary, int uniquePerMille) {
    static const char* const kWords[] = {"", "}", "{", "end", "  }", "return;", "x", "y"};
    Text out;
    for (int k = 0; k < lines; ++k) {
        if (static_cast<int>(random() % 1000) < uniquePerMille) out.push_back("u" + std::to_string(random()));
        else out.push_back(kWords[random() % static_cast<unsigned>(vocabulary)]);
    }
    return out;
}

Text editedText(const Text& base, std::mt19937& random, int vocabulary) {
    static const char* const kWords[] = {"", "}", "{", "end", "  }", "return;", "x", "y"};
    Text out;
    for (const std::string& line : base) {
        // Of 25 equally likely picks, 0 drops the line, 1 puts a word in front of it, 2 replaces
        // it and the other 22 keep it.
        const unsigned pick = random() % 25;
        if (pick == 0) continue;
        if (pick == 1) out.push_back(kWords[random() % static_cast<unsigned>(vocabulary)]);
        out.push_back(pick == 2 ? std::string(kWords[random() % static_cast<unsigned>(vocabulary)]) : line);
    }
    return out;
}

TEST(MinimalMatching, NeverMoreDifferingLinesThanGreedyAndGreedyRowsKeptWhereMinimal) {
    std::mt19937 random(2025);
    int improved = 0, kept = 0;
    for (int round = 0; round < 300; ++round) {
        // Runs from 2 to 8, which is the whole word table at most.
        const int vocabulary = 2 + round % 7;
        // Every fourth round has no unique lines at all; the others have about 5 or 40 in 1000,
        // which gives the matcher some anchors.
        const int uniques = round % 4 == 0 ? 0 : round % 4 == 1 ? 5 : 40;
        Text left = repetitive(random, static_cast<int>(random() % 400), vocabulary, uniques);
        Text right = round % 5 == 4 ? repetitive(random, static_cast<int>(random() % 400), vocabulary, uniques)
                                    : editedText(left, random, vocabulary);
        for (int way = 0; way < 2; ++way) {
            const std::string what = "round " + std::to_string(round) + (way ? " swapped" : "");
            // Each pair is compared under both index thresholds, and the greedy and minimal runs
            // share the same one, so that the step is their only difference.
            for (int32_t threshold : {48, 0}) {
                const std::vector<Row> greedy = compared(left, right, false, threshold);
                const std::vector<Row> rows = compared(left, right, true, threshold);
                expectValidAlignment(rows, left, right, what);
                const int32_t before = differingLines(greedy), after = differingLines(rows);
                ASSERT_LE(after, before) << what;
                // The greedy rows are minimal exactly when nothing improves;
                // then they stay as they were.
                if (after == before) {
                    // An equal count is not enough here: among several alignments of the same cost
                    // the greedy one must stay. Comparing the printed rows also shows them when
                    // they differ.
                    ASSERT_EQ(show(rows), show(greedy)) << what;
                    ++kept;
                } else {
                    ++improved;
                }
            }
            std::swap(left, right);
        }
    }
    // Both branches of the choice were exercised.
    EXPECT_GT(improved, 0);
    EXPECT_GT(kept, 0);
}

// Without unique lines the result has to reach the true minimum, not just be no worse than the
// greedy rows.
TEST(MinimalMatching, MinimalWhereNoLineIsUnique) {
    std::mt19937 random(31);
    for (int round = 0; round < 200; ++round) {
        const int vocabulary = 2 + round % 5;
        Text left = repetitive(random, static_cast<int>(random() % 300), vocabulary, 0);
        Text right = round % 2 ? editedText(left, random, vocabulary)
                               : repetitive(random, static_cast<int>(random() % 300), vocabulary, 0);
        // Every line twice on each side: no anchor anywhere.
        static const char* const kWords[] = {"", "}", "{", "end", "  }", "return;", "x", "y"};
        // The words go to the end of the left side and to the start of the right side, so each
        // word occurs at least twice on both sides without adding a shared tail that would be easy
        // to pair.
        for (int w = 0; w < vocabulary; ++w)
            for (int twice = 0; twice < 2; ++twice) {
                left.push_back(kWords[w]);
                right.insert(right.begin(), kWords[w]);
            }
        for (int way = 0; way < 2; ++way) {
            const std::string what = "round " + std::to_string(round) + (way ? " swapped" : "");
            const std::vector<Row> rows = compared(left, right, true);
            expectValidAlignment(rows, left, right, what);
            // Each common line saves one line on both sides: with 10 and 12 lines and a common
            // length of 8, 22 - 16 leaves 6 differing lines.
            const int32_t minimal =
                static_cast<int32_t>(left.size() + right.size()) - 2 * lcsLength(left, right);
            ASSERT_EQ(differingLines(rows), minimal) << what;
            std::swap(left, right);
        }
    }
}

TEST(MinimalMatching, RepetitiveFileWithAnchorsShowsOnlyItsEdits) {
    // Closing lines repeated hundreds of times with a unique line now and
    // then: each edit costs its own lines, not the rest of the block.
    std::mt19937 random(5);
    const Text left = repetitive(random, 20000, 4, 2);
    Text right = left;
    int edits = 0;
    for (size_t at = 37; at < right.size(); at += 997, ++edits) right[at] = "changed " + std::to_string(at);
    for (int way = 0; way < 2; ++way) {
        const Text& l = way ? right : left;
        const Text& r = way ? left : right;
        const std::vector<Row> rows = compared(l, r, true);
        expectValidAlignment(rows, l, r, way ? "swapped" : "as given");
        EXPECT_EQ(differingLines(rows), 2 * edits) << (way ? "swapped" : "as given");
    }
}

// Compares two strings inside one line and counts as differingLines does, so a changed character
// counts 2 and an added one 1.
int32_t differingCharacters(const std::string& left, const std::string& right) {
    TokenList a(8, 0, left.c_str(), 0), b(8, 0, right.c_str(), 0);
    PairList pairs;
    // An expectation is used because ASSERT_ macros need a function returning void.
    EXPECT_EQ(compareTokens(a, b, pairs, 3), 0);
    int32_t n = 0;
    for (const Row& r : rowsOf(pairs))
        if (r.differs) n += (r.left >= 0) + (r.right >= 0);
    return n;
}

// Long runs offer many equally good partners for each character, so a shifted choice is easy to
// make. With one dot changed, 17 characters on each side share 16, and 34 - 32 leaves 2.
TEST(MinimalMatching, InlineRoundsOfRepeatedCharactersAreMinimal) {
    struct Case {
        const char* what;
        const char* left;
        const char* right;
    } const cases[] = {
        {"one character changed in a run", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaabaaaaaaaaaa"},
        {"one character more in a run", "------------------------", "-------------------------"},
        {"alternating characters shifted", "abababababababababab", "babababababababababa"},
        {"one dot changed between runs", "........x........", "........y........"},
        {"runs of two characters", "aabbaabbaabbaabb", "abbaabbaabbaabba"},
    };
    for (const Case& c : cases) {
        const std::string l = c.left, r = c.right;
        // The strings are copied into vectors because the reference function takes those.
        const std::vector<char> lv(l.begin(), l.end()), rv(r.begin(), r.end());
        const int32_t minimal = static_cast<int32_t>(l.size() + r.size()) - 2 * lcsLength(lv, rv);
        EXPECT_EQ(differingCharacters(l, r), minimal) << c.what;
        EXPECT_EQ(differingCharacters(r, l), minimal) << c.what << " swapped";
    }
}

TEST(MinimalMatching, IdenticalSidesArePairedLineByLine) {
    struct Case {
        const char* what;
        Text lines;
    } const cases[] = {
        {"only empty lines", Text(700, "")},
        {"two repeated lines", [] {
             Text t;
             // Gives the repeating pattern of one empty line and two braces.
             for (int k = 0; k < 900; ++k) t.push_back(k % 3 ? "}" : "");
             return t;
         }()},
        {"unique lines", [] {
             Text t;
             for (int k = 0; k < 600; ++k) t.push_back("line " + std::to_string(k));
             return t;
         }()},
        {"one line", Text{"x"}},
    };
    for (const Case& c : cases) {
        const std::vector<Row> rows = compared(c.lines, c.lines, true);
        ASSERT_EQ(rows.size(), c.lines.size()) << c.what;
        for (size_t k = 0; k < rows.size(); ++k) {
            const int32_t i = static_cast<int32_t>(k);
            ASSERT_TRUE(rows[k] == (Row{i, i, false})) << c.what << " row " << k;
        }
    }
}

}  // namespace
