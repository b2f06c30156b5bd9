// CRC-64 of the xz format (ECMA-182 polynomial, reflected: 0xC96C5795D7870F42,
// initial and final value all ones), one of the integrity checks an xz
// stream may carry, computed a byte at a time from one table.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc64 {
public:
    // Continues a running checksum over n more bytes. Start with 0.
    static uint64_t update(uint64_t crc, const void* data, size_t n);
    static uint64_t of(const void* data, size_t n) { return update(0, data, n); }
};
