// Long ranges whose CRC-16 values are all taken more than once are matched
// by whole-line uniqueness. A line pair that agrees on the CRC-32 but not on
// the CRC-16 is not the same line and must not anchor.
#include <gtest/gtest.h>

#include "engine/EntryList.h"
#include "engine/LineMatcher.h"

namespace {

constexpr int32_t kLines = 70000;  // above the whole-line range length

// Line k: CRC-16 k % 30000 + 1 (each value taken at least twice), CRC-32 a
// distinct odd multiple.
uint16_t crc16Of(int32_t k) { return static_cast<uint16_t>(k % 30000 + 1); }
uint32_t crc32Of(int32_t k) { return static_cast<uint32_t>(k) * 2654435761u | 1u; }

}  // namespace

TEST(WholeLineMatch, SameCrc32WithOtherCrc16IsNoPartner) {
    for (int32_t odd : {0, 1234, 35000, kLines - 1}) {
        EntryList a, b;
        for (int32_t k = 0; k < kLines; ++k) {
            ASSERT_EQ(a.appendEntry(k, 1, crc16Of(k), crc32Of(k)), 0);
            // B's line `odd` collides with A's on the CRC-32 only.
            const uint16_t h = k == odd ? static_cast<uint16_t>(crc16Of(k) + 40000) : crc16Of(k);
            ASSERT_EQ(b.appendEntry(k, 1, h, crc32Of(k)), 0);
        }
        a.startMatching();
        b.startMatching();
        ASSERT_EQ(matchRange(a, b, 0, 0, kLines, kLines, 0, nullptr), 0);
        for (int32_t k = 0; k < kLines; ++k) {
            const int32_t key = a.entryAt(k)->key;
            if (k == odd) {
                EXPECT_LT(key, 0) << "colliding line " << odd << " stays unmatched";
                EXPECT_LT(b.entryAt(k)->key, 0) << odd;
            } else {
                ASSERT_EQ(key, k) << "line " << k << " with collision at " << odd;
                ASSERT_EQ(b.entryAt(k)->key, k) << odd;
            }
        }
    }
}
