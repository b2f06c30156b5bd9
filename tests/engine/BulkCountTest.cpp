// Long ranges are counted a byte per value and packed once; the tables, the
// unique-common count, the noted positions and the uncounted flag must be
// exactly those of the line-by-line count into the packed table, also when
// the tables are used again for a short range afterwards.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/EntryList.h"
#include "engine/OccurrenceCount.h"

namespace {

struct Outcome {
    int32_t unique = 0;
    std::vector<int> tableA, tableB;
    std::vector<int32_t> positionsA, positionsB;
    bool allA = false, allB = false;
};

std::vector<int> valuesOf(const OccurrenceTable& t) {
    std::vector<int> v(65536);
    for (int h = 0; h < 65536; ++h) v[static_cast<size_t>(h)] = t.get(static_cast<uint16_t>(h));
    return v;
}

Outcome count(EntryList& a, EntryList& b, int32_t lo, int32_t hi) {
    Outcome out;
    out.positionsA.assign(65536, -7);
    out.positionsB.assign(65536, -7);
    CountSurvey surveyA, surveyB;
    surveyA.positions = out.positionsA.data();
    surveyB.positions = out.positionsB.data();
    OccurrenceTable* tb = countOccurrences(b, lo, hi, &surveyB);
    out.unique = countUniqueCommon(a, lo, hi, tb, &surveyA);
    out.tableA = valuesOf(*a.occurrenceTable());
    out.tableB = valuesOf(*b.occurrenceTable());
    out.allA = surveyA.allCounted;
    out.allB = surveyB.allCounted;
    return out;
}

void expectSame(const Outcome& bulk, const Outcome& single, const char* what) {
    EXPECT_EQ(bulk.unique, single.unique) << what;
    EXPECT_EQ(bulk.tableA, single.tableA) << what;
    EXPECT_EQ(bulk.tableB, single.tableB) << what;
    EXPECT_EQ(bulk.positionsA, single.positionsA) << what;
    EXPECT_EQ(bulk.positionsB, single.positionsB) << what;
    EXPECT_EQ(bulk.allA, single.allA) << what;
    EXPECT_EQ(bulk.allB, single.allB) << what;
}

struct Shape {
    const char* name;
    uint32_t alphabet;  // CRC-16 values drawn from 1..alphabet
    bool tokens;        // some entries uncounted (offset -1)
};

}  // namespace

TEST(BulkCount, ByteCountsGiveThePackedCountsResults) {
    const Shape shapes[] = {
        {"few values", 50, false},
        {"about as many values as lines", 40000, false},
        {"every value", 65535, false},
        {"with uncounted entries", 3000, true},
    };
    for (const Shape& shape : shapes) {
        std::mt19937 random(shape.alphabet);
        EntryList a, b;
        const int32_t n = 60000;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t offA = shape.tokens && random() % 5 == 0 ? -1 : k;
            const int32_t offB = shape.tokens && random() % 5 == 0 ? -1 : k;
            ASSERT_EQ(a.appendEntry(offA, 1, static_cast<uint16_t>(1 + random() % shape.alphabet), k), 0);
            ASSERT_EQ(b.appendEntry(offB, 1, static_cast<uint16_t>(1 + random() % shape.alphabet), k), 0);
        }
        for (const auto& range : {std::pair<int32_t, int32_t>{0, n}, {1234, 50000}, {59990, n}}) {
            setBulkCountThreshold(0);
            const Outcome bulk = count(a, b, range.first, range.second);
            // Short ranges after a packed table: its clearing must be whole.
            const Outcome shortAfterBulk = count(a, b, 100, 140);
            setBulkCountThreshold(1 << 30);
            const Outcome single = count(a, b, range.first, range.second);
            const Outcome shortAfterSingle = count(a, b, 100, 140);
            setBulkCountThreshold(32768);
            expectSame(bulk, single, shape.name);
            expectSame(shortAfterBulk, shortAfterSingle, shape.name);
        }
    }
}
