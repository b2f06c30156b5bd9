// CRC-64 with slicing-by-8: table k holds the CRC of a byte followed by k
// zero bytes, so eight lookups advance the checksum by eight bytes.
#include "zip/Crc64.h"

#include <array>

namespace {

constexpr uint64_t kPolynomial = 0xC96C5795D7870F42ull;

using SliceTables = std::array<std::array<uint64_t, 256>, 8>;

constexpr SliceTables makeTables() {
    SliceTables t{};
    for (uint64_t b = 0; b < 256; ++b) {
        uint64_t c = b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][b] = c;
    }
    for (uint64_t b = 0; b < 256; ++b)
        for (int k = 1; k < 8; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

constexpr SliceTables kTables = makeTables();

}  // namespace

uint64_t Crc64::update(uint64_t crc, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t c = ~crc;
    while (n >= 8) {
        // Assembled little-endian: the same on every host and alignment.
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
        c ^= v;
        c = kTables[7][c & 0xFF] ^ kTables[6][(c >> 8) & 0xFF] ^ kTables[5][(c >> 16) & 0xFF] ^
            kTables[4][(c >> 24) & 0xFF] ^ kTables[3][(c >> 32) & 0xFF] ^ kTables[2][(c >> 40) & 0xFF] ^
            kTables[1][(c >> 48) & 0xFF] ^ kTables[0][c >> 56];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) c = kTables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}
