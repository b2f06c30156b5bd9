// A small Deflate writer for tests: stored blocks, fixed-code blocks and
// dynamic-code blocks with chosen code lengths, built from literals and
// (length, distance) matches, together with the output those operations
// mean. Everything follows RFC 1951; nothing here compresses well.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "tests/zip/MemoryIo.h"

namespace ziptest {

class DeflateWriter {
public:
    // --- the expected output of the operations written so far
    const Bytes& plain() const { return plain_; }
    const Bytes& bytes() { return bits_.bytes(); }
    BitWriter& bits() { return bits_; }

    // Stored block (3.2.4).
    DeflateWriter& stored(const Bytes& data, bool final) {
        bits_.bits(final, 1).bits(0, 2).align();
        bits_.bits(static_cast<uint32_t>(data.size()), 16).bits(~static_cast<uint32_t>(data.size()) & 0xFFFF, 16);
        for (uint8_t b : data) bits_.bits(b, 8);
        plain_.insert(plain_.end(), data.begin(), data.end());
        return *this;
    }

    // Starts a fixed-code block (3.2.6).
    DeflateWriter& fixedBlock(bool final) {
        bits_.bits(final, 1).bits(1, 2);
        litLengths_.assign(288, 0);
        for (int s = 0; s < 288; ++s) litLengths_[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        distLengths_.assign(30, 5);
        litCodes_ = canonical(litLengths_);
        distCodes_ = canonical(distLengths_);
        return *this;
    }

    // Starts a dynamic block (3.2.7) with the given code lengths (up to 15
    // bits; litLengths has 257..286 entries, distLengths 1..30). The lengths
    // are sent plainly, each with a 4-bit code length code.
    DeflateWriter& dynamicBlock(bool final, const std::vector<uint8_t>& litLengths,
                                const std::vector<uint8_t>& distLengths) {
        bits_.bits(final, 1).bits(2, 2);
        bits_.bits(static_cast<uint32_t>(litLengths.size() - 257), 5);
        bits_.bits(static_cast<uint32_t>(distLengths.size() - 1), 5);
        bits_.bits(19 - 4, 4);
        // Code length code: symbols 0..15 get 4 bits each, 16..18 none.
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int i = 0; i < 19; ++i) bits_.bits(order[i] < 16 ? 4 : 0, 3);
        for (uint8_t len : litLengths) bits_.code(len, 4);
        for (uint8_t len : distLengths) bits_.code(len, 4);
        litLengths_ = litLengths;
        distLengths_ = distLengths;
        litCodes_ = canonical(litLengths_);
        distCodes_ = canonical(distLengths_);
        return *this;
    }

    DeflateWriter& literal(uint8_t b) {
        symbol(b);
        plain_.push_back(b);
        return *this;
    }
    DeflateWriter& literals(const Bytes& data) {
        for (uint8_t b : data) literal(b);
        return *this;
    }
    // A match of 3..258 bytes from 1..32768 bytes back (3.2.5).
    DeflateWriter& match(int length, int distance) {
        static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        int lc = 28;
        while (lbase[lc] > length) --lc;
        assert(static_cast<size_t>(257 + lc) < litLengths_.size() && litLengths_[257 + lc] != 0);
        symbol(257 + lc);
        bits_.bits(static_cast<uint32_t>(length - lbase[lc]), lextra[lc]);
        int dc = 29;
        while (dbase[dc] > distance) --dc;
        assert(static_cast<size_t>(dc) < distLengths_.size() && distLengths_[dc] != 0);
        bits_.code(distCodes_[dc], distLengths_[dc]);
        bits_.bits(static_cast<uint32_t>(distance - dbase[dc]), dextra[dc]);
        for (int i = 0; i < length; ++i) plain_.push_back(plain_[plain_.size() - distance]);
        return *this;
    }
    // A literal/length symbol as it is, e.g. 256 (end of block) or 286.
    DeflateWriter& symbol(int s) {
        bits_.code(litCodes_[s], litLengths_[s]);
        return *this;
    }
    DeflateWriter& distanceSymbol(int s) {
        bits_.code(distCodes_[s], distLengths_[s]);
        return *this;
    }
    DeflateWriter& endBlock() { return symbol(256); }

    static std::vector<uint32_t> canonical(const std::vector<uint8_t>& lengths) {
        std::vector<uint32_t> codes(lengths.size());
        uint32_t code = 0;
        for (int len = 1; len <= 16; ++len) {
            for (size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == len) codes[s] = code++;
            code <<= 1;
        }
        return codes;
    }

private:
    BitWriter bits_;
    Bytes plain_;
    std::vector<uint8_t> litLengths_, distLengths_;
    std::vector<uint32_t> litCodes_, distCodes_;
};

}  // namespace ziptest
