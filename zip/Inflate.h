// Decoder of compression method 8: a raw Deflate stream (RFC 1951), with no
// zlib or gzip wrapper, and of method 9, Deflate64 (the same format with a
// 64 KB window, two more distance codes and a length code of 16 extra
// bits). Output goes through a 32 KB (64 KB) window in the work area into
// the DecoderIo's output buffer.
#pragma once

#include "zip/BitStream.h"
#include "zip/DecoderIo.h"
#include "zip/SlidingWindow.h"

class HuffmanTable;

// Results of inflateMember, listed once.
enum InflateStatus : int {
    kInflateOk = 0,            // the final block was decoded
    kInflateBadData = 1,       // stored length check failed; too many length or distance codes;
                               // a repeat past the end of the lengths; an incomplete code set
                               // (but a single 1-bit code); an invalid code; a length code in a
                               // block without distance codes; a distance before the first byte
    kInflateBadBlock = 2,      // block type 3; an over-subscribed code set
    kInflateNoMemory = 3,      // a decoding table could not be allocated
    kInflateTruncated = 4,     // the compressed bytes ran out before the final block ended
    kInflateOutputFailed = 5,  // writing the output failed
};

class Inflate {
public:
    // io must have been allocated and begun for the member. deflate64
    // selects method 9.
    explicit Inflate(DecoderIo& io, bool deflate64 = false);

    // Decodes blocks until the block marked final, then flushes the window.
    // Returns an InflateStatus: the first failure ends decoding (what was
    // decoded up to it is still flushed). Bytes after the final block are
    // not looked at, and the output length is not compared with any size.
    [[nodiscard]] int inflateMember();

    // After inflateMember: the next byte behind the Deflate data (bits read
    // ahead first, then the input), or -1 at the end of the input.
    int byteAfter() { return in_.takeByte(); }

private:
    int stored();
    int fixed();
    int dynamic();
    int codes(const HuffmanTable& lengthCodes, const HuffmanTable& distanceCodes);
    const uint16_t* lengthBase() const;
    const uint8_t* lengthExtra() const;

    DecoderIo& io_;
    BitStream in_;
    SlidingWindow window_;
    bool deflate64_;
};
