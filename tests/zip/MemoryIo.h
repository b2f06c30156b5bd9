// Test and fuzzing helpers for the ZIP decoders: a DecoderIo over bytes in
// memory, and a writer of least-significant-bit-first bit streams for
// composing compressed data by hand. Header only, no GoogleTest.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zip/DecoderIo.h"

namespace ziptest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads input from a vector, optionally at most readLimit bytes per read;
// collects the output, and can make the nth write (1 = first) fail.
class MemoryIo : public DecoderIo {
public:
    explicit MemoryIo(Bytes input) : input_(std::move(input)) {}

    // Allocates and begins a member of input().size() compressed bytes
    // (or compressedSize, when given) and the given uncompressed size.
    bool start(uint32_t uncompressedSize = 0, int64_t compressedSize = -1) {
        if (!allocate()) return false;
        beginMember(compressedSize < 0 ? static_cast<uint32_t>(input_.size())
                                       : static_cast<uint32_t>(compressedSize),
                    uncompressedSize);
        return true;
    }

    const Bytes& output() const { return output_; }
    int reads() const { return reads_; }
    int writes() const { return writes_; }
    void failWrite(int nth) { failWrite_ = nth; }

protected:
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        ++reads_;
        size_t left = input_.size() - readAt_;
        size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
        if (n > 0) std::memcpy(buffer, input_.data() + readAt_, n);
        readAt_ += n;
        return static_cast<int32_t>(n);
    }
    bool writeOutput(const uint8_t* data, int32_t count) override {
        if (++writes_ == failWrite_) return false;
        output_.insert(output_.end(), data, data + count);
        return true;
    }

private:
    Bytes input_;
    size_t readAt_ = 0;
    Bytes output_;
    int reads_ = 0;
    int writes_ = 0;
    int failWrite_ = 0;
};

// Appends values of a given width least significant bit first, as Deflate,
// Shrink, Reduce and Implode send them.
class BitWriter {
public:
    // The low `width` bits of value, lowest first.
    BitWriter& bits(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bit((value >> i) & 1);
        return *this;
    }
    // A prefix code of `length` bits, its most significant bit first
    // (RFC 1951, 3.1.1).
    BitWriter& code(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
        return *this;
    }
    BitWriter& bit(uint32_t b) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>((b & 1) << (count_ % 8));
        ++count_;
        return *this;
    }
    // Pads with zero bits to a byte boundary.
    BitWriter& align() {
        while (count_ % 8) bit(0);
        return *this;
    }
    BitWriter& byte(uint8_t b) { return align().bits(b, 8); }
    const Bytes& bytes() const { return bytes_; }
    size_t bitCount() const { return count_; }

private:
    Bytes bytes_;
    size_t count_ = 0;
};

}  // namespace ziptest
