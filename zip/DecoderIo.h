// The input and output machinery that the member decoders share: the byte
// reader over a member's compressed bytes, the least-significant-bit-first
// bit fill used by Shrink and Reduce, the output buffer written out in
// 16000-byte pieces, and the work area that holds a decoder's window and
// tables. ZipExtractor connects it to the archive and the destination file;
// tests and fuzz targets connect it to memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Shrink's tables: 8193 prefix codes (kFreeEntry marks a free entry), their
// suffix bytes, and the stack on which a string is decoded back to front.
struct ShrinkTables {
    int16_t prefix[8193];
    uint8_t suffix[8193];
    uint8_t stack[8192];
};

// Reduce's 16 KB window and the 256 follower sets of up to 64 bytes.
struct ReduceTables {
    uint8_t window[16384];
    uint8_t followers[256][64];
};

// One member's scratch memory. A decoder uses exactly one of the layouts
// for the whole member; Deflate and Implode use the 32 KB window, Deflate64
// the 64 KB one. BZip2 and LZMA allocate their own, larger state.
union WorkArea {
    uint8_t window[32768];
    uint8_t window64[65536];
    ShrinkTables shrink;
    ReduceTables reduce;
};
static_assert(sizeof(WorkArea) == 65536, "the work area holds the largest window and tables");

class DecoderIo {
public:
    static constexpr int32_t kBufferSize = 16000;  // bytes per input read and per output write

    DecoderIo() = default;
    virtual ~DecoderIo() = default;
    DecoderIo(const DecoderIo&) = delete;
    DecoderIo& operator=(const DecoderIo&) = delete;

    // Allocates the work area (not cleared) and, when they are not there yet,
    // the input and output buffers (16001 bytes each, zero-filled). Returns
    // false when any of them cannot be allocated; nothing else changes then.
    [[nodiscard]] bool allocate();

    // Prepares for one member: compressedSize bytes may be delivered (sizes
    // are 64-bit, as zip64 archives give them), the uncompressed size is the
    // count that Reduce and Implode work down, and the buffers, the bit state
    // and the failure flag start empty.
    void beginMember(uint64_t compressedSize, uint64_t uncompressedSize);

    // Byte reader: the next compressed byte (0..255), or -1 when the
    // member's compressed bytes are used up or the source gives no more.
    // Once the source has given nothing, the input stays ended.
    int nextByte() {
        if (toDeliver_ <= 0) return -1;
        --toDeliver_;
        if (available_ <= 0 && !refill()) return -1;
        --available_;
        lastByte_ = *readPointer_++;
        return static_cast<int>(lastByte_);
    }

    // Gives back the byte that nextByte has just delivered, so that the next
    // call delivers it again: a decoder's look ahead at what follows a
    // stream. Only once after each byte delivered.
    void unreadByte() {
        --readPointer_;
        ++available_;
        ++toDeliver_;
    }

    // Bit fill: while fewer than 25 bits are held and the byte reader gives
    // a byte, the byte goes above the held bits. endOfInput() is true after a
    // fill that could add nothing.
    void fillBits();

    // Takes k bits (0..16) from the low end of the bit buffer, filling first
    // when fewer than k are held. Bits that the input could not supply read
    // as 0 and make overran() true.
    uint32_t takeBits(int k) {
        if (bitCount_ < k) {
            fillBits();
            if (bitCount_ < k) {
                uint32_t v = bitBuffer_;  // the missing high bits are 0
                overran_ = true;
                bitBuffer_ = 0;
                bitCount_ = 0;
                return v & kMask[k];
            }
        }
        uint32_t v = bitBuffer_ & kMask[k];
        bitBuffer_ >>= k;
        bitCount_ -= k;
        return v;
    }

    bool endOfInput() const { return endOfInput_; }
    bool overran() const { return overran_; }

    // Compressed bytes of the member not yet delivered.
    int64_t compressedLeft() const { return toDeliver_; }
    // The byte most recently delivered by the byte reader.
    uint32_t lastByte() const { return lastByte_; }

    // Uncompressed bytes that Reduce and Implode still have to produce.
    int64_t uncompressedLeft() const { return uncompressedLeft_; }
    void countOutput(int64_t n) { uncompressedLeft_ = n < uncompressedLeft_ ? uncompressedLeft_ - n : 0; }

    // Output: bytes go into the output buffer; each time it holds 16000
    // bytes it is written out and emptied. After a failed write the rest of
    // the output is dropped and outputFailed() is true.
    void putByte(uint8_t b) {
        *writePointer_++ = b;
        if (++outputCount_ == kBufferSize) flushOutput();
    }
    void putBytes(const uint8_t* p, size_t n);
    // Writes out what the output buffer holds (the final flush).
    void flushOutput();
    bool outputFailed() const { return outputFailed_; }

    // At most limit bytes are written for the member (the default is no
    // limit): output beyond it is dropped, limitReached() becomes true and
    // the output counts as failed, which stops every decoder.
    void setOutputLimit(uint64_t limit) { outputLimit_ = limit; }
    bool limitReached() const { return limitReached_; }
    // Bytes written for the member so far, and their CRC-32.
    uint64_t outputCount() const { return written_; }
    uint32_t outputCrc() const { return crc_; }
    // The same since the last startSegment (a gzip member of several):
    // flushOutput first, so that everything decoded has been counted.
    void startSegment() {
        segments_ = true;
        segmentWritten_ = 0;
        segmentCrc_ = 0;
    }
    uint64_t segmentCount() const { return segmentWritten_; }
    uint32_t segmentCrc() const { return segmentCrc_; }

    // The extraction was stopped (stopRequested answered true): the input
    // then ends and the output counts as failed, which stops every decoder.
    bool stopped() const { return stopped_; }

    // Moves the member's compressed bytes unchanged to the output (a
    // stored member). True when all of them came and were written.
    [[nodiscard]] bool copyThrough();

    // The work area; valid after a successful allocate().
    WorkArea& work() { return *work_; }

protected:
    // Reads up to count bytes of compressed data from where the previous read
    // ended. Returns the number read, 0 at the end, -1 on an error.
    virtual int32_t readInput(uint8_t* buffer, int32_t count) = 0;
    // Writes count bytes of output. Returns true when all were written.
    virtual bool writeOutput(const uint8_t* data, int32_t count) = 0;
    // Asked every kStopInterval buffers read or written: true stops the
    // extraction. Base: never.
    virtual bool stopRequested() { return false; }
    static constexpr int kStopInterval = 16;  // about 256 KB

private:
    // Counts a buffer read or written and asks stopRequested now and then.
    void checkStop();
    int buffersSinceCheck_ = 0;
    bool stopped_ = false;

    static const uint32_t kMask[17];  // kMask[k] has the low k bits set

    bool refill();

    std::unique_ptr<uint8_t[]> input_;   // 16001 bytes
    std::unique_ptr<uint8_t[]> output_;  // 16001 bytes
    std::unique_ptr<WorkArea> work_;

    const uint8_t* readPointer_ = nullptr;  // next byte to deliver, within input_
    int32_t available_ = 0;                 // bytes of input_ not yet delivered
    int64_t toDeliver_ = 0;                 // compressed bytes the decoders may still take
    int64_t toRead_ = 0;                    // compressed bytes not yet read from the source
    uint32_t lastByte_ = 0;

    uint8_t* writePointer_ = nullptr;  // next free byte of output_
    int32_t outputCount_ = 0;          // bytes in output_, 0 <= outputCount_ < kBufferSize
    bool outputFailed_ = false;

    uint32_t bitBuffer_ = 0;  // bits not yet taken, least significant first
    int bitCount_ = 0;        // valid bits in bitBuffer_, 0..32
    bool endOfInput_ = false;
    bool overran_ = false;

    int64_t uncompressedLeft_ = 0;

    uint64_t outputLimit_ = UINT64_MAX;
    bool limitReached_ = false;
    uint64_t written_ = 0;  // bytes written since beginMember
    uint32_t crc_ = 0;      // CRC-32 of those bytes
    uint64_t segmentWritten_ = 0;  // bytes written since startSegment
    uint32_t segmentCrc_ = 0;      // their CRC-32
    bool segments_ = false;        // startSegment was called: keep the segment's CRC
};
