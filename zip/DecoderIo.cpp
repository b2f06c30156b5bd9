// Buffers, byte reader, bit fill and output flushing of DecoderIo.
#include "zip/DecoderIo.h"

#include "zip/Crc32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// Moves one member's bytes from readInput through the input buffer to a decoder, and decoded bytes
// through the output buffer to writeOutput. allocate must succeed before beginMember, which resets
// the counters for each member. putBytes writes out only full buffers, so a last flushOutput is
// needed for the remainder. A failed write, the output limit and a requested stop all end up in
// outputFailed_, after which flushed bytes are dropped.
const uint32_t DecoderIo::kMask[17] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F,
                                       0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF,
                                       0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};

// Buffers from an earlier call are kept, while the work area is replaced, and only once everything
// needed exists.
bool DecoderIo::allocate() {
    std::unique_ptr<WorkArea> work(new (std::nothrow) WorkArea);
    if (!work) return false;
    if (!input_) input_.reset(new (std::nothrow) uint8_t[kBufferSize + 1]());
    if (!output_) output_.reset(new (std::nothrow) uint8_t[kBufferSize + 1]());
    if (!input_ || !output_) return false;
    work_ = std::move(work);
    return true;
}

void DecoderIo::beginMember(uint64_t compressedSize, uint64_t uncompressedSize) {
    readPointer_ = input_.get();
    available_ = 0;
    // Clamped because the counters are signed: 2^63 would turn negative and look like nothing left
    // to deliver.
    toDeliver_ = compressedSize <= uint64_t(INT64_MAX) ? static_cast<int64_t>(compressedSize) : INT64_MAX;
    toRead_ = toDeliver_;
    lastByte_ = 0;
    writePointer_ = output_.get();
    outputCount_ = 0;
    outputFailed_ = false;
    bitBuffer_ = 0;
    bitCount_ = 0;
    endOfInput_ = false;
    overran_ = false;
    uncompressedLeft_ =
        uncompressedSize <= uint64_t(INT64_MAX) ? static_cast<int64_t>(uncompressedSize) : INT64_MAX;
    limitReached_ = false;
    written_ = 0;
    crc_ = 0;
    segmentWritten_ = 0;
    segmentCrc_ = 0;
    segments_ = false;
    buffersSinceCheck_ = 0;
    stopped_ = false;
}

// Called per refill and per flush, so both count towards kStopInterval. Zeroing the input counts
// makes a stop look like the end of input to the reading side.
void DecoderIo::checkStop() {
    if (stopped_ || ++buffersSinceCheck_ < kStopInterval) return;
    buffersSinceCheck_ = 0;
    if (!stopRequested()) return;
    stopped_ = true;
    outputFailed_ = true;
    toDeliver_ = 0;
    toRead_ = 0;
    available_ = 0;
}

bool DecoderIo::refill() {
    checkStop();
    if (stopped_) return false;
    int32_t want = toRead_ < kBufferSize ? static_cast<int32_t>(toRead_) : kBufferSize;
    int32_t got = want > 0 ? readInput(input_.get(), want) : 0;
    toRead_ -= want;
    if (got <= 0) {
        // The archive has nothing more for this member: asking again would
        // only repeat the failed read for every remaining byte.
        toDeliver_ = 0;
        available_ = 0;
        return false;
    }
    readPointer_ = input_.get();
    available_ = got;
    return true;
}

void DecoderIo::fillBits() {
    // Cleared by the first byte that arrives, so it stays set only when this call adds none.
    endOfInput_ = true;
    // With at most 24 bits held, a further byte still fits the 32-bit buffer.
    while (bitCount_ < 25) {
        int b = nextByte();
        if (b < 0) break;
        bitBuffer_ |= static_cast<uint32_t>(b) << bitCount_;
        bitCount_ += 8;
        endOfInput_ = false;
    }
}

void DecoderIo::putBytes(const uint8_t* p, size_t n) {
    while (n > 0) {
        size_t room = static_cast<size_t>(kBufferSize - outputCount_);
        size_t piece = n < room ? n : room;
        std::memcpy(writePointer_, p, piece);
        writePointer_ += piece;
        outputCount_ += static_cast<int32_t>(piece);
        p += piece;
        n -= piece;
        // Flushing empties the buffer even after a failure, so room is never 0 here and the loop
        // ends.
        if (outputCount_ == kBufferSize) flushOutput();
    }
}

void DecoderIo::flushOutput() {
    if (outputCount_ > 0 && !outputFailed_) {
        uint64_t count = static_cast<uint64_t>(outputCount_);
        // With a limit of 100, 90 written and 20 buffered, 10 are still written and checksummed
        // before the failure is set. Reaching the limit exactly is no failure.
        if (count > outputLimit_ - written_) {
            count = outputLimit_ - written_;
            limitReached_ = true;
        }
        const int32_t n = static_cast<int32_t>(count);
        if (n > 0 && !writeOutput(output_.get(), n)) {
            outputFailed_ = true;
        } else {
            crc_ = Crc32::update(crc_, output_.get(), static_cast<size_t>(n));
            written_ += count;
            if (segments_) {
                segmentCrc_ = Crc32::update(segmentCrc_, output_.get(), static_cast<size_t>(n));
                segmentWritten_ += count;
            }
        }
        if (limitReached_) outputFailed_ = true;
    }
    writePointer_ = output_.get();
    outputCount_ = 0;
    checkStop();
}

bool DecoderIo::copyThrough() {
    while (toDeliver_ > 0 && !outputFailed_) {
        if (available_ <= 0 && !refill()) return false;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(available_, toDeliver_));
        putBytes(readPointer_, static_cast<size_t>(n));
        readPointer_ += n;
        available_ -= n;
        toDeliver_ -= n;
    }
    flushOutput();
    // A stop also zeroes toDeliver_, so outputFailed_ must be tested too.
    return toDeliver_ == 0 && !outputFailed_;
}
