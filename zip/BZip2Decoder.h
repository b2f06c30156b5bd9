// Decoder of compression method 12: one bzip2 stream. The stream is a
// header ("BZh" and the block size 1-9, in units of 100,000 bytes), blocks
// and an end record; each block undoes, in order, Huffman coding with up to
// six tables switched every 50 symbols, a move-to-front transform with runs
// of the front symbol counted in a bijective base 2 (RUNA, RUNB), the
// Burrows-Wheeler transform, and a run-length step in which four equal bytes
// are followed by a count of further repeats. Every block and the stream
// carry a CRC (the big-endian CRC-32 with polynomial 0x04C11DB7), which is
// checked. Bits are read most significant first.
#pragma once

#include <cstdint>
#include <memory>

#include "zip/DecoderIo.h"

// Results of decodeMember, listed once.
enum BZip2Status : int {
    kBZip2Ok = 0,            // the end record was read and every CRC matched
    kBZip2BadHeader = 1,     // not "BZh" followed by '1'..'9'
    kBZip2BadTables = 2,     // a block's symbol map, table count, selectors or code lengths
                             // are not valid (no symbols, 2..6 tables, 1..18002 selectors,
                             // lengths 1..20 forming no over-subscribed code)
    kBZip2BadData = 3,       // a bad block signature, a code no table assigns, a block longer
                             // than the stream's block size, an empty block, a start
                             // pointer outside the block, or a repeat count past the block
    kBZip2BadCrc = 4,        // a block's or the stream's CRC does not match
    kBZip2Truncated = 5,     // the compressed bytes ran out before the end record
    kBZip2NoMemory = 6,      // the block buffer could not be allocated
    kBZip2OutputFailed = 7,  // writing the output failed
    kBZip2Randomised = 8,    // a block uses the obsolete randomisation, not supported
};

class BZip2Decoder {
public:
    // io must have been allocated and begun for the member.
    explicit BZip2Decoder(DecoderIo& io);
    ~BZip2Decoder();
    BZip2Decoder(const BZip2Decoder&) = delete;
    BZip2Decoder& operator=(const BZip2Decoder&) = delete;

    // Decodes the stream's blocks up to its end record. A block is read in
    // full before any of its output is written, so a cut block adds nothing
    // and the blocks before it stand; its CRC is checked after its output.
    // Bytes after the end record are not looked at. Returns a BZip2Status.
    [[nodiscard]] int decodeMember();

private:
    struct Tables;

    bool need(int n);
    bool take(int n, uint32_t& value);
    int readBlock(uint32_t& blockCrc);
    int readTables(Tables& t, int& alphaSize);
    int unRunLength(uint32_t length, uint32_t origin, uint32_t expectedCrc);

    DecoderIo& io_;
    uint64_t bits_ = 0;  // held bits; the next one is bit (count_ - 1)
    int count_ = 0;      // bits held, 0..64
    uint32_t blockLimit_ = 0;            // block size of the stream in bytes
    std::unique_ptr<uint32_t[]> tt_;     // the block: byte in bits 0-7, link in bits 8-31
};
