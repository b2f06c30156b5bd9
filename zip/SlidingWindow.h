// The circular history window of the LZ77-style decoders (Deflate, Reduce,
// Implode). Bytes are written at the position; when the position reaches
// the window's end the whole window goes to the output and writing starts
// again at 0, so a back reference of up to the window size can always be
// served from the window.
#pragma once

#include <cstdint>

class DecoderIo;

class SlidingWindow {
public:
    // memory must hold size bytes and outlive the window; size is a power of
    // two. The memory is not cleared: nothing reads a byte before it is
    // written (see copy).
    SlidingWindow(uint8_t* memory, uint32_t size, DecoderIo& io)
        : memory_(memory), size_(size), io_(io) {}

    void put(uint8_t b) {
        memory_[position_++] = b;
        if (position_ == size_) flush();
    }

    // True when a back reference of this distance would reach before the
    // first byte of the member.
    bool reachesBeforeStart(uint32_t distance) const {
        return !wrapped_ && distance > position_;
    }

    // Appends length bytes copied from distance bytes back (1 <= distance <=
    // size). The copy goes in pieces that stop at the window's end; a piece
    // whose source and destination do not overlap is copied as a block,
    // otherwise byte by byte, so that a distance shorter than the length
    // repeats the recent bytes. Bytes before the member's first byte read as
    // zeros.
    void copy(uint32_t distance, uint32_t length);

    // Sends the filled part of the window to the output (after the last byte).
    void flushRest();

    // Bytes written since the last flush.
    uint32_t position() const { return position_; }

private:
    void flush();

    uint8_t* memory_;
    uint32_t size_;
    DecoderIo& io_;
    uint32_t position_ = 0;  // next byte to write, 0 <= position_ < size_
    bool wrapped_ = false;   // the window has been flushed at least once: every byte is history
};
