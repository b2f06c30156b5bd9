// CRC-32: the published check value, agreement with a plain bit-by-bit
// computation at every length and alignment, and chaining.
#include <gtest/gtest.h>

#include <random>

#include "tests/zip/MemoryIo.h"
#include "zip/Crc32.h"

namespace {

// The CRC one bit at a time, straight from the definition (reflected
// polynomial 0xEDB88320, register preset to all ones and inverted at the end).
uint32_t bitwiseCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

}  // namespace

TEST(Crc32, CheckValueOfTheDigits) {
    // The check value that CRC catalogues give for this CRC.
    EXPECT_EQ(Crc32::of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::of("", 0), 0u);
}

TEST(Crc32, AgreesWithBitwiseDefinitionAtEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    ziptest::Bytes data(200);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (size_t start = 0; start < 8; ++start)
        for (size_t n = 0; start + n <= data.size(); ++n)
            ASSERT_EQ(Crc32::of(data.data() + start, n), bitwiseCrc(data.data() + start, n))
                << "start " << start << " length " << n;
}

TEST(Crc32, UpdateInPiecesEqualsWhole) {
    std::mt19937 rng(11);
    ziptest::Bytes data(5000);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const uint32_t whole = Crc32::of(data.data(), data.size());
    for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(999), size_t(4999)}) {
        uint32_t c = Crc32::update(0, data.data(), cut);
        c = Crc32::update(c, data.data() + cut, data.size() - cut);
        EXPECT_EQ(c, whole) << "cut " << cut;
    }
}
