// The 30-byte local file header that precedes each member's name, extra
// field and data in a ZIP archive (ZIP format note, 4.3.7). All integers are
// little-endian in the file.
#pragma once

#include <cstdint>

struct LocalFileHeader {
    static constexpr uint32_t kSignature = 0x04034B50;  // "PK", 3, 4
    static constexpr int kSize = 30;
    static constexpr uint16_t kFlagDataDescriptor = 0x0008;  // sizes follow the data

    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;           // general purpose bits; Implode reads bits 1 and 2
    uint16_t method = 0;          // compression method
    uint16_t time = 0;            // last modification time, DOS format
    uint16_t date = 0;            // last modification date, DOS format
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;      // n: name bytes after the header
    uint16_t extraLength = 0;     // m: extra field bytes after the name

    // The fields of the 30 bytes as stored.
    static LocalFileHeader fromBytes(const uint8_t* bytes);

    bool hasSignature() const { return signature == kSignature; }
};
