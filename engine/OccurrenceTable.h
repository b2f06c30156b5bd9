// The matcher's scratch table of one list: a 2-bit count for each of the
// 65536 CRC-16 values, four to a byte, 16 KB in all.
#pragma once

#include <cstdint>
#include <cstring>

struct OccurrenceTable {
    static constexpr int kBytes = 16384;

    // The value of h sits at bit 6 - 2 * (h mod 4) of byte h / 4.
    int get(uint16_t h) const { return (bits[h >> 2] >> (6 - 2 * (h & 3))) & 3; }
    void set(uint16_t h, int value) {
        const int shift = 6 - 2 * (h & 3);
        bits[h >> 2] = static_cast<uint8_t>((bits[h >> 2] & ~(3 << shift)) | ((value & 3) << shift));
    }
    void clear() { std::memset(bits, 0, sizeof bits); }

    uint8_t bits[kBytes] = {};
};
