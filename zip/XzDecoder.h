// Decoder of the xz container: one or more streams, each a 12-byte header
// (magic FD 37 7A 58 5A 00, the flags naming the integrity check, their
// CRC-32), blocks, an index and a 12-byte footer, and between streams
// padding of zero bytes in fours. A block is a header (its size, flags,
// optional compressed and uncompressed sizes, the filter chain, a CRC-32),
// the filtered data, padding to a multiple of four and the check of its
// uncompressed bytes (none, CRC-32, CRC-64 or SHA-256). The index repeats
// every block's sizes; the footer repeats the flags and gives the index's
// size. Everything that is repeated is compared, every check is verified.
// The one filter supported is LZMA2 (Lzma2Decoder).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zip/DecoderIo.h"

// Results of decodeMember, listed once.
enum XzStatus : int {
    kXzOk = 0,
    kXzBadHeader = 1,          // no xz magic, a damaged stream header, reserved flags set
    kXzUnsupportedCheck = 2,   // an integrity check other than none, CRC-32, CRC-64, SHA-256
    kXzUnsupportedFilter = 3,  // a filter other than LZMA2 (a branch converter, delta, ...)
    kXzBadData = 4,            // a damaged block header, LZMA2 data, padding, index or footer, or
                               // sizes that disagree with the index
    kXzBadCheck = 5,           // a block's check does not match its data
    kXzTruncated = 6,          // the input ended inside a stream
    kXzNoMemory = 7,
    kXzDictionaryTooLarge = 8,  // the dictionary is larger than Lzma2Decoder::kMaxDictionary
    kXzOutputFailed = 9,        // writing failed or reached the output limit
};

class XzDecoder {
public:
    // io must have been allocated and begun over the whole file.
    explicit XzDecoder(DecoderIo& io);

    // Decodes every stream of the input. Returns an XzStatus; what was
    // decoded before a failure has been output.
    [[nodiscard]] int decodeMember();

    // After kXzUnsupportedCheck or kXzUnsupportedFilter: the check or
    // filter ID that was refused, and what it is.
    uint64_t unsupportedId() const { return unsupportedId_; }
    std::string unsupportedName() const;

    // The check type of the last stream read (0, 1, 4 or 10).
    int checkType() const { return checkType_; }

private:
    class CheckingSink;

    int byte(uint32_t& value);
    int stream(uint32_t firstByte);
    int block(uint32_t headerSizeByte, uint64_t& unpadded, uint64_t& uncompressed);
    int index(uint64_t& indexSize);

    DecoderIo& io_;
    int checkType_ = 0;
    uint64_t unsupportedId_ = 0;
    bool unsupportedIsFilter_ = false;
    // The blocks of the current stream: unpadded and uncompressed sizes.
    std::vector<std::pair<uint64_t, uint64_t>> blocks_;
};
