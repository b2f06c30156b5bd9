// The bit input of Deflate and Implode: bytes from the byte reader are added
// one at a time above the bits held, and bits are taken from the low end
// (RFC 1951, 3.1.1). Running out of input is reported, never papered over:
// a decoder may look at bits the input does not have (they read as 0), but
// taking them fails.
#pragma once

#include <cstdint>

#include "zip/DecoderIo.h"
#include "zip/HuffmanTable.h"

class BitStream {
public:
    explicit BitStream(DecoderIo& io) : io_(io) {}

    // Makes n bits (n <= 25) available. False when the input ended first;
    // the bits that did come are kept.
    bool need(int n) {
        while (count_ < n) {
            int b = io_.nextByte();
            if (b < 0) return false;
            buffer_ |= static_cast<uint32_t>(b) << count_;
            count_ += 8;
        }
        return true;
    }

    // Removes n held bits; false (and nothing removed) when fewer are held.
    bool drop(int n) {
        if (n > count_) return false;
        buffer_ >>= n;
        count_ -= n;
        return true;
    }

    // Takes n bits (n <= 25) into value; false when the input ended first.
    bool take(int n, uint32_t& value) {
        if (!need(n)) return false;
        value = buffer_ & ((1u << n) - 1);
        buffer_ >>= n;
        count_ -= n;
        return true;
    }

    // Drops the bits up to the next byte boundary (RFC 1951, 3.2.4).
    void alignToByte() { drop(count_ & 7); }

    // The next whole byte after the bits up to the byte boundary: one held
    // already, else one from the byte reader; -1 at the end of the input.
    // What follows a Deflate stream (a gzip trailer) is read this way.
    int takeByte() {
        alignToByte();
        if (count_ >= 8) {
            const int b = static_cast<int>(buffer_ & 0xFF);
            buffer_ >>= 8;
            count_ -= 8;
            return b;
        }
        return io_.nextByte();
    }

    // Decodes the next code with a non-empty table and returns its entry,
    // or null when the input ended inside the code. invert is 0 for Deflate
    // and all ones for Implode, whose codes are the complements of the
    // canonical ones.
    const HuffmanEntry* decode(const HuffmanTable& table, uint32_t invert) {
        int bits = table.lookupBits();
        need(bits);  // at the end of input the missing bits read as 0
        const HuffmanEntry* e = &table.root((buffer_ ^ invert) & ((1u << bits) - 1));
        if (e->op > kOpLiteral && e->op <= kOpLiteral + HuffmanTable::kMaxLength) {
            if (!drop(bits)) return nullptr;
            int subBits = e->op - kOpLiteral;
            need(subBits);
            e = &table.sub(*e, (buffer_ ^ invert) & ((1u << subBits) - 1));
        }
        if (!drop(e->bits)) return nullptr;
        return e;
    }

private:
    DecoderIo& io_;
    uint32_t buffer_ = 0;  // held bits, the next one lowest
    int count_ = 0;        // bits held, 0..32
};
