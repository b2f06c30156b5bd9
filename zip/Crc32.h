// CRC-32 of the ZIP format (the reflected polynomial 0xEDB88320, initial and
// final value 0xFFFFFFFF), computed eight bytes at a time with slicing
// tables. The archive code itself never checks a member's CRC; the checksum
// serves callers that want to know whether two byte streams are the same.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    // Continues a running checksum over n more bytes. Start with 0; the
    // result after the last call is the CRC-32 of all bytes given.
    static uint32_t update(uint32_t crc, const void* data, size_t n);

    // The CRC-32 of one buffer.
    static uint32_t of(const void* data, size_t n) { return update(0, data, n); }
};
