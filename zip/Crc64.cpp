// CRC-64, table driven: the table holds the checksum of each byte value.
#include "zip/Crc64.h"

#include <array>

namespace {

constexpr uint64_t kPolynomial = 0xC96C5795D7870F42ull;

constexpr std::array<uint64_t, 256> makeTable() {
    std::array<uint64_t, 256> t{};
    for (uint64_t b = 0; b < 256; ++b) {
        uint64_t c = b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[b] = c;
    }
    return t;
}

constexpr std::array<uint64_t, 256> kTable = makeTable();

}  // namespace

uint64_t Crc64::update(uint64_t crc, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t c = ~crc;
    while (n-- > 0) c = kTable[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}
