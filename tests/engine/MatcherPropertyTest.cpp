// Properties of the aligned result on many generated pairs and on real text
// pairs found on the machine, with the sides swapped too: every line of each
// side appears once, in order; equal rows pair lines of equal text. And the
// indexed searches of large ranges give exactly the literal walks' result.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "tests/engine/MatcherTestLists.h"

namespace {

using matchertest::Lines;
using matchertest::Row;
using matchertest::rowsOf;
using matchertest::show;

// Checks the rows against the two sides' texts (already normalised).
void expectRowsCover(const std::vector<Row>& rows, const std::vector<std::string>& left,
                     const std::vector<std::string>& right, const std::string& what) {
    // These hold the next line number each side must show. A row without a line on one side, such
    // as (4,-1), leaves that side's counter alone, so a gap, a repeat or a swap fails at the first
    // wrong row.
    int32_t nextLeft = 0, nextRight = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        // An index below zero means the side has no line in this row; a row empty on both sides
        // would stand for nothing.
        ASSERT_FALSE(r.left < 0 && r.right < 0) << what << " row " << k;
        if (r.left >= 0) {
            ASSERT_EQ(r.left, nextLeft++) << what << " row " << k;
        }
        if (r.right >= 0) {
            ASSERT_EQ(r.right, nextRight++) << what << " row " << k;
        }
        // Only rows marked equal have their texts compared. A differing row may have one side or
        // both, and nothing is asked of its texts.
        if (!r.differs) {
            ASSERT_TRUE(r.left >= 0 && r.right >= 0) << what << " row " << k;
            ASSERT_EQ(left[static_cast<size_t>(r.left)], right[static_cast<size_t>(r.right)]) << what << " row " << k;
        }
    }
    // The loop can't notice lines missing at the end: with three left lines and rows showing just
    // 0 and 1, the counter stops at 2 and fails here.
    EXPECT_EQ(nextLeft, static_cast<int32_t>(left.size())) << what;
    EXPECT_EQ(nextRight, static_cast<int32_t>(right.size())) << what;
}

// A second side made from the first by random edits: changed, inserted and
// deleted lines and moved blocks.
std::vector<std::string> edited(const std::vector<std::string>& base, std::mt19937& random, int alphabet) {
    std::vector<std::string> out = base;
    const int edits = 1 + static_cast<int>(random() % 12);
    // Deletions can use up the list, and an empty list must end the loop because the position
    // below is drawn modulo its size. An empty base therefore comes back empty.
    for (int e = 0; e < edits && !out.empty(); ++e) {
        const size_t at = random() % out.size();
        switch (random() % 4) {
        // The new word comes from the same alphabet as the generated lines, so it may repeat a
        // line found elsewhere, or even the one it replaces.
        case 0: out[at] = "w" + std::to_string(random() % static_cast<unsigned>(alphabet)); break;
        case 1: out.insert(out.begin() + static_cast<long>(at), "new" + std::to_string(random() % 50)); break;
        case 2: out.erase(out.begin() + static_cast<long>(at)); break;
        default: {
            // The block is cut at the end of the list: with 10 lines, position 7 and a drawn
            // length of 15, it has 3 lines.
            const size_t length = std::min(out.size() - at, static_cast<size_t>(1 + random() % 20));
            std::vector<std::string> block(out.begin() + static_cast<long>(at),
                                           out.begin() + static_cast<long>(at + length));
            out.erase(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + length));
            // The target is drawn after the block is taken out, so it counts in the shortened
            // list. The added one lets the block land behind the last line.
            const size_t to = out.empty() ? 0 : random() % (out.size() + 1);
            out.insert(out.begin() + static_cast<long>(to), block.begin(), block.end());
        }
        }
    }
    return out;
}

// About a fifth of the lines are empty or a lone brace whatever the alphabet, so even a huge
// alphabet gives lines that repeat. A small one makes nearly every line a repeat.
std::vector<std::string> generated(std::mt19937& random, int lines, int alphabet) {
    std::vector<std::string> out;
    for (int k = 0; k < lines; ++k) {
        const unsigned pick = random() % 10;
        if (pick == 0) out.push_back("");
        else if (pick == 1) out.push_back("}");
        else out.push_back("w" + std::to_string(random() % static_cast<unsigned>(alphabet)));
    }
    return out;
}

// Carries the entries' keys as well as the rows, so that two runs can be compared by the state
// left in the lists and not just by the final alignment.
struct Result {
    std::vector<Row> rows;
    std::vector<int32_t> keysA, keysB;
};

// The threshold is set through a global call, so it is put back to 48 before returning. New lists
// are built for each run, which keeps anything a comparison writes into the entries out of the
// next one. The status is checked with EXPECT because ASSERT can't be used in a function that
// returns a value.
Result run(const std::vector<std::string>& left, const std::vector<std::string>& right, int32_t threshold) {
    setMatcherIndexThreshold(threshold);
    Lines a(left), b(right);
    PairList pairs;
    EXPECT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
    setMatcherIndexThreshold(48);
    Result r;
    r.rows = rowsOf(pairs);
    // The keys are read after compareLists, so they show the entries as the comparison left them.
    for (int32_t i = 0; i < a.lineCount(); ++i) r.keysA.push_back(a.entryAt(i)->key);
    for (int32_t i = 0; i < b.lineCount(); ++i) r.keysB.push_back(b.entryAt(i)->key);
    return r;
}

TEST(MatcherProperties, GeneratedPairsBothWays) {
    // The fixed seed repeats the same pairs on every run, so the round number in a failure message
    // is enough to find the pair again.
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        // The alphabet sets how often words repeat: round 4 gives 4 % 3 = 1 and so 40 words, while
        // 100000 words make most of them unique.
        const int alphabet = round % 3 == 0 ? 5 : round % 3 == 1 ? 40 : 100000;
        const std::vector<std::string> left = generated(random, static_cast<int>(random() % 300), alphabet);
        // Rounds 9, 19, 29 and so on compare two unrelated lists; the others compare a list with
        // an edited copy of itself.
        const std::vector<std::string> right =
            round % 10 == 9 ? generated(random, static_cast<int>(random() % 300), alphabet)
                            : edited(left, random, alphabet);
        const std::string what = "round " + std::to_string(round);
        expectRowsCover(run(left, right, 48).rows, left, right, what);
        expectRowsCover(run(right, left, 48).rows, right, left, what + " swapped");
    }
}

TEST(MatcherProperties, IndexedSearchesGiveTheWalksResult) {
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        const int alphabet = round % 4 == 0 ? 6 : round % 4 == 1 ? 60 : 1000000;
        const int lines = static_cast<int>(random() % 400);
        std::vector<std::string> left = generated(random, lines, alphabet);
        std::vector<std::string> right;
        // Besides unrelated and edited sides, one round in five compares a list with its own
        // reversal, where common lines cross each other instead of keeping their order.
        switch (round % 5) {
        case 0: right = generated(random, static_cast<int>(random() % 400), alphabet); break;
        case 1: right.assign(left.rbegin(), left.rend()); break;
        default: right = edited(left, random, alphabet);
        }
        for (int way = 0; way < 2; ++way) {
            // With the largest possible threshold the searches stay literal, which gives the
            // reference. It is computed again for the swapped sides, since swapping may change the
            // alignment and not just mirror it.
            const Result literal = run(left, right, INT32_MAX);
            const std::string what = "round " + std::to_string(round) + (way ? " swapped" : "");
            // Threshold 0 answers every candidate search by the cost index,
            // 4 scans short candidate stretches and indexes long ones.
            for (int32_t threshold : {0, 4}) {
                const Result indexed = run(left, right, threshold);
                // The rows are compared as text so that a failure prints both alignments in
                // readable form.
                ASSERT_EQ(show(indexed.rows), show(literal.rows)) << what << " threshold " << threshold;
                ASSERT_EQ(indexed.keysA, literal.keysA) << what << " threshold " << threshold;
                ASSERT_EQ(indexed.keysB, literal.keysB) << what << " threshold " << threshold;
            }
            std::swap(left, right);
        }
    }
}

TEST(MatcherProperties, ShuffledBlocksIndexedAndWalked) {
    // Many unique lines in shuffled blocks: the candidate-cost index is used.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> left;
        for (int k = 0; k < 1500; ++k) left.push_back("u" + std::to_string(k));
        std::vector<std::vector<std::string>> blocks;
        // 1500 lines in steps of 25 make 60 blocks. Order is kept inside a block, so each one is a
        // run of matching lines that has moved as a whole.
        for (size_t k = 0; k < left.size(); k += 25)
            blocks.emplace_back(left.begin() + static_cast<long>(k),
                                left.begin() + static_cast<long>(std::min(left.size(), k + 25)));
        // The order std::shuffle produces may differ between standard libraries even with the same
        // seed. That does no harm here, since both runs below work on the same lists and no fixed
        // result is expected.
        std::shuffle(blocks.begin(), blocks.end(), random);
        std::vector<std::string> right;
        for (const auto& b : blocks) right.insert(right.end(), b.begin(), b.end());
        const Result literal = run(left, right, INT32_MAX);
        const Result indexed = run(left, right, 0);
        ASSERT_EQ(indexed.keysA, literal.keysA) << round;
        ASSERT_EQ(show(indexed.rows), show(literal.rows)) << round;
        expectRowsCover(indexed.rows, left, right, "shuffled");
    }
}

TEST(MatcherProperties, LongRangesWithoutUniqueChecksumStillFindAnchors) {
    // Lines chosen so that every CRC-16 value of the file is taken at least
    // twice: no value is unique-common, so anchors must come from the lines
    // themselves.
    std::vector<std::vector<std::string>> buckets(65536);
    // Lines are sorted into one bucket per CRC-16 value, and a value hit just once is dropped with
    // its line. What stays shares its checksum with at least one other line of different text.
    for (int k = 0; k < 100000; ++k) {
        const std::string line = "line " + std::to_string(k);
        buckets[crc16Update(kCrc16Initial, line.data(), line.size())].push_back(line);
    }
    std::vector<std::string> left;
    for (const auto& bucket : buckets)
        if (bucket.size() >= 2) left.insert(left.end(), bucket.begin(), bucket.end());
    std::mt19937 random(17);
    // Without the shuffle, lines with the same checksum would stand next to each other in the
    // list.
    std::shuffle(left.begin(), left.end(), random);
    ASSERT_GT(left.size(), 65536u);
    std::vector<std::string> right = left;
    // A changed line may leave its old checksum with a single line on the right, but the left side
    // still has two or more, so the value does not become unique-common.
    for (size_t k = 0; k < right.size(); k += 97) right[k] = "changed " + std::to_string(k);
    for (int move = 0; move < 5; ++move) {
        // Keeping the start below size minus 500 makes the whole block fit; the target is then
        // drawn from the list without the block.
        const size_t from = random() % (right.size() - 500);
        std::vector<std::string> block(right.begin() + static_cast<long>(from), right.begin() + static_cast<long>(from + 500));
        right.erase(right.begin() + static_cast<long>(from), right.begin() + static_cast<long>(from + 500));
        const size_t to = random() % right.size();
        right.insert(right.begin() + static_cast<long>(to), block.begin(), block.end());
    }
    for (int way = 0; way < 2; ++way) {
        Lines a(way ? right : left), b(way ? left : right);
        // Checks the premise for both directions: if a single checksum were unique on both sides,
        // the matcher could find an anchor from it and the test would no longer cover this case.
        ASSERT_EQ(countUniqueCommon(a, 0, a.lineCount(), countOccurrences(b, 0, b.lineCount())), 0);
        PairList pairs;
        ASSERT_EQ(compareLists(a, b, pairs, nullptr, 0), 0);
        const std::vector<Row> rows = rowsOf(pairs);
        expectRowsCover(rows, way ? right : left, way ? left : right, way ? "saturated, swapped" : "saturated");
        // The bound of 95% leaves room for every moved line to stay unpaired: 2500 of more than
        // 65536 lines is under 3.9%, and one changed line in 97 adds about 1.1%.
        size_t equal = 0;
        for (const Row& r : rows) equal += !r.differs;
        // About 1% changed and five blocks moved: nearly everything pairs up.
        EXPECT_GT(equal, left.size() * 95 / 100) << (way ? "swapped" : "");
    }
}

// The text a line compares by under the options 0x66: tabs expanded to
// stops of 8, trailing blanks dropped.
std::string normalised(const std::string& line) {
    // The output's length serves as the current column, so a tab after "ab" adds six spaces, and
    // one at column 8 adds eight. Blanks made from trailing tabs are dropped at the end like typed
    // ones.
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            do out += ' ';
            while (out.size() % 8);
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string localPath(const char* posix) {
#ifdef _WIN32
    std::string p = std::string("Z:") + posix;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
#else
    return posix;
#endif
}

TEST(MatcherProperties, RealTextPairsBothWays) {
    const char* pairs[][2] = {
        {"/usr/share/common-licenses/LGPL-2", "/usr/share/common-licenses/LGPL-2.1"},
        {"/usr/share/common-licenses/GFDL-1.2", "/usr/share/common-licenses/GFDL-1.3"},
        {"/usr/share/common-licenses/GPL-2", "/usr/share/common-licenses/GPL-3"},
        {"/usr/include/stdio.h", "/usr/share/mingw-w64/include/stdio.h"},
        {"/usr/include/c++/12/bits/stl_vector.h", "/usr/include/c++/12/bits/stl_deque.h"},
    };
    int compared = 0;
    for (const auto& pair : pairs) {
        for (int way = 0; way < 2; ++way) {
            // A pair is passed over if either file can't be loaded, as these files depend on the
            // packages installed. The options must stay in step with normalised(), or rows rightly
            // found equal would fail the text check.
            TextContent a, b;
            if (a.loadFile(localPath(pair[way]).c_str(), CompareOptions(0x66, 8), nullptr) != 0 ||
                b.loadFile(localPath(pair[1 - way]).c_str(), CompareOptions(0x66, 8), nullptr) != 0)
                continue;
            std::vector<std::string> left, right;
            for (int32_t i = 0; i < a.lineCount(); ++i) left.push_back(normalised(a.lineText(i)->str()));
            for (int32_t i = 0; i < b.lineCount(); ++i) right.push_back(normalised(b.lineText(i)->str()));
            PairList rows;
            ASSERT_EQ(compareLists(a, b, rows, nullptr, 0), 0);
            expectRowsCover(rowsOf(rows), left, right, pair[way]);
            ++compared;
        }
    }
    // Without this the test would pass on a machine where no pair was compared at all.
    if (compared == 0) GTEST_SKIP() << "none of the text pairs exists on this machine";
}

}  // namespace
