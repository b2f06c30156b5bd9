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
        const int byte = h >> 2;
        const int shift = 6 - 2 * (h & 3);
        if (bits[byte] == 0 && value != 0) {
            if (touchedCount < kTouchedMax) touched[touchedCount++] = static_cast<uint16_t>(byte);
            else touchedOverflow = true;
        }
        bits[byte] = static_cast<uint8_t>((bits[byte] & ~(3 << shift)) | ((value & 3) << shift));
    }
    // Every value 0. A table filled from a small range is cleared byte by
    // byte: the matcher clears two tables for every gap, and most gaps are a
    // few lines long.
    void clear() {
        if (touchedOverflow) {
            std::memset(bits, 0, sizeof bits);
        } else {
            for (int k = 0; k < touchedCount; ++k) bits[touched[k]] = 0;
        }
        touchedCount = 0;
        touchedOverflow = false;
    }

    // The bulk form of a long count: every value one byte, 65536 of them.
    void unpack(uint8_t* values) const {
        for (int byte = 0; byte < kBytes; ++byte) {
            const uint8_t b = bits[byte];
            values[4 * byte] = static_cast<uint8_t>(b >> 6);
            values[4 * byte + 1] = static_cast<uint8_t>((b >> 4) & 3);
            values[4 * byte + 2] = static_cast<uint8_t>((b >> 2) & 3);
            values[4 * byte + 3] = static_cast<uint8_t>(b & 3);
        }
    }
    // Takes every value (0 to 3) from values; the next clear clears all.
    void pack(const uint8_t* values) {
        for (int byte = 0; byte < kBytes; ++byte)
            bits[byte] = static_cast<uint8_t>(values[4 * byte] << 6 | values[4 * byte + 1] << 4 |
                                              values[4 * byte + 2] << 2 | values[4 * byte + 3]);
        touchedCount = 0;
        touchedOverflow = true;
    }

    uint8_t bits[kBytes] = {};

private:
    static constexpr int kTouchedMax = 1024;
    uint16_t touched[kTouchedMax] = {};  // bytes made nonzero since the last clear
    int touchedCount = 0;
    bool touchedOverflow = false;        // more than kTouchedMax: clear them all
};
