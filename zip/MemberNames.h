// How a member's stored name and extra fields become what the listing
// shows: the name in UTF-8 (general purpose bit 11 says the stored bytes are
// UTF-8; otherwise they are code page 437, the format's own rule, and are
// converted; an Info-ZIP Unicode path field 0x7075 whose CRC matches the
// stored name wins), and the modification time from the extended timestamp
// (0x5455) or NTFS (0x000A) fields when one is present. The zip64 extended
// information field (0x0001) gives the sizes and offset that the fixed
// fields mark with 0xFFFFFFFF (ZIP format note, 4.5.3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "strings/DirEntry.h"

namespace membernames {

constexpr uint16_t kFlagUtf8 = 0x0800;  // general purpose bit 11

// The stored bytes as UTF-8: code page 437 converted, bytes below 0x80 kept.
std::string cp437ToUtf8(const char* bytes, size_t n);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isUtf8(const char* bytes, size_t n);

// The facts that the extra fields of one header give.
struct ExtraFields {
    bool hasUncompressedSize = false;
    bool hasCompressedSize = false;
    bool hasLocalOffset = false;
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
    uint64_t localOffset = 0;
    bool hasUnicodeName = false;  // a 0x7075 field whose CRC matches the stored name
    std::string unicodeName;
    bool hasTime = false;         // 0x000A or 0x5455 gave a modification time
    int64_t unixTime = 0;         // seconds since 1970, UTC
};

// Reads the extra fields of a header. The zip64 field holds only the
// values whose fixed field is 0xFFFFFFFF, in the order uncompressed size,
// compressed size, local header offset; the want flags say which those are.
// A field that runs past the end of the extra data ends the reading; what
// was read before stands.
ExtraFields readExtraFields(const uint8_t* extra, size_t n, const char* storedName, size_t nameLength,
                            bool wantUncompressed, bool wantCompressed, bool wantOffset);

// How a NUL byte of a stored name is shown: U+2400, the symbol for NUL.
constexpr const char* kNulSymbol = "\xE2\x90\x80";

// The name to show: the Unicode path field, else the stored bytes as
// UTF-8 (bit 11 with well-formed UTF-8) or converted from code page 437;
// every '/' made a backslash and every NUL kNulSymbol.
std::string displayName(const char* stored, size_t n, uint16_t flags, const ExtraFields& extra);

// The DOS stamp (local time) of a Unix time; the given stamp when the time
// lies outside what a DOS stamp holds (1980-2107).
DosStamp dosStampOf(int64_t unixTime, DosStamp fallback);

}  // namespace membernames
