// LZMA decoding. A range decoder turns adaptive bit probabilities (11-bit,
// moved by 1/32 of the distance to certainty after each bit) into bits.
// Each step first decodes whether a literal or a match follows, in the
// context of a 12-value state that remembers the last few kinds of step and
// of the low pb bits of the position. Literals are coded with 8-bit trees
// chosen by the low lp bits of the position and the high lc bits of the
// byte before; after a match, a literal is coded against the byte at the
// last distance until the two differ. Matches reuse one of the last four
// distances (rep0..rep3; a "short rep" is one byte at rep0) or give a new
// one as a 6-bit slot followed by reversed or direct bits, and a length of
// 2..273 from a length coder of three ranges.
#include "zip/LzmaDecoder.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kStates = 12;
constexpr int kPosStatesMax = 16;  // pb <= 4
constexpr int kEndPosModel = 14;   // distance slots from here on use direct bits
constexpr int kFullDistances = 128;
constexpr int kAlignBits = 4;
constexpr uint32_t kProbInit = 1024;  // half of 2048
constexpr uint32_t kMinDictionary = 4096;

// One length coder: choice bits, then 3-bit trees per position state for
// 2..9 and 10..17, or an 8-bit tree for 18..273.
constexpr int kChoice = 0;
constexpr int kChoice2 = 1;
constexpr int kLow = 2;
constexpr int kMid = kLow + kPosStatesMax * 8;
constexpr int kHigh = kMid + kPosStatesMax * 8;
constexpr int kLengthCoder = kHigh + 256;

}  // namespace

struct LzmaDecoder::Probabilities {
    uint16_t isMatch[kStates * kPosStatesMax];
    uint16_t isRep[kStates];
    uint16_t isRepG0[kStates];
    uint16_t isRepG1[kStates];
    uint16_t isRepG2[kStates];
    uint16_t isRep0Long[kStates * kPosStatesMax];
    uint16_t slot[4][64];
    uint16_t special[kFullDistances - kEndPosModel];
    uint16_t align[1 << kAlignBits];
    uint16_t matchLength[kLengthCoder];
    uint16_t repLength[kLengthCoder];
};

LzmaDecoder::LzmaDecoder(DecoderIo& io, uint64_t size) : io_(io), size_(size) {}

LzmaDecoder::~LzmaDecoder() = default;

uint32_t LzmaDecoder::byte() {
    int b = io_.nextByte();
    if (b < 0) {
        truncated_ = true;
        return 0;
    }
    return static_cast<uint32_t>(b);
}

// One bit with probability p of a 0 (out of 2048); the range is renewed
// with a byte of input whenever it has fallen below 2^24.
inline uint32_t LzmaDecoder::bit(uint16_t& p) {
    if (range_ < (1u << 24)) {
        range_ <<= 8;
        code_ = code_ << 8 | byte();
    }
    const uint32_t bound = (range_ >> 11) * p;
    if (code_ < bound) {
        range_ = bound;
        p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        return 0;
    }
    range_ -= bound;
    code_ -= bound;
    p = static_cast<uint16_t>(p - (p >> 5));
    return 1;
}

// A bit tree, most significant bit first.
uint32_t LzmaDecoder::tree(uint16_t* probs, int bits) {
    uint32_t m = 1;
    for (int i = 0; i < bits; ++i) m = m << 1 | bit(probs[m]);
    return m - (1u << bits);
}

// A bit tree read least significant bit first.
uint32_t LzmaDecoder::reverseTree(uint16_t* probs, int bits) {
    uint32_t m = 1, value = 0;
    for (int i = 0; i < bits; ++i) {
        const uint32_t b = bit(probs[m]);
        m = m << 1 | b;
        value |= b << i;
    }
    return value;
}

// Bits of probability one half.
uint32_t LzmaDecoder::directBits(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        if (range_ < (1u << 24)) {
            range_ <<= 8;
            code_ = code_ << 8 | byte();
        }
        range_ >>= 1;
        uint32_t b = 0;
        if (code_ >= range_) {
            code_ -= range_;
            b = 1;
        }
        value = value << 1 | b;
    }
    return value;
}

// A match length minus 2 (0..271).
uint32_t LzmaDecoder::length(uint16_t* coder, uint32_t posState) {
    if (!bit(coder[kChoice])) return tree(coder + kLow + posState * 8, 3);
    if (!bit(coder[kChoice2])) return 8 + tree(coder + kMid + posState * 8, 3);
    return 16 + tree(coder + kHigh, 8);
}

// A new distance minus 1: the slot (by the length, 2, 3, 4 or more), then
// for slots 4..13 reversed tree bits and for higher slots direct bits and
// four reversed alignment bits. 0xFFFFFFFF is the end marker.
uint32_t LzmaDecoder::distance(uint32_t lengthValue) {
    const uint32_t slot = tree(probs_->slot[std::min<uint32_t>(lengthValue, 3)], 6);
    if (slot < 4) return slot;
    const int direct = static_cast<int>(slot >> 1) - 1;
    uint32_t value = (2 | (slot & 1)) << direct;
    if (slot < kEndPosModel) return value + reverseTree(probs_->special + value - slot - 1, direct);
    value += directBits(direct - kAlignBits) << kAlignBits;
    return value + reverseTree(probs_->align, kAlignBits);
}

void LzmaDecoder::put(uint8_t b) {
    dictionary_[position_++] = b;
    ++produced_;
    if (position_ == capacity_) {
        flush();
        position_ = 0;
        flushed_ = 0;
    }
}

void LzmaDecoder::flush() {
    if (position_ > flushed_) io_.putBytes(dictionary_.get() + flushed_, position_ - flushed_);
    flushed_ = position_;
}

int LzmaDecoder::decodeMember() {
    // The ZIP header: version (2 bytes), properties length (2 bytes), then
    // the properties: (pb * 5 + lp) * 9 + lc, and the dictionary size.
    uint8_t header[9];
    for (uint8_t& b : header) {
        int v = io_.nextByte();
        if (v < 0) return kLzmaTruncated;
        b = static_cast<uint8_t>(v);
    }
    if ((header[2] | header[3] << 8) != 5) return kLzmaBadHeader;
    uint32_t d = header[4];
    if (d >= 9 * 5 * 5) return kLzmaBadHeader;
    const uint32_t lc = d % 9;
    d /= 9;
    const uint32_t lp = d % 5;
    const uint32_t pb = d / 5;
    const uint32_t dictionarySize =
        uint32_t(header[5]) | uint32_t(header[6]) << 8 | uint32_t(header[7]) << 16 | uint32_t(header[8]) << 24;

    // History beyond the member's own size is never referenced.
    uint64_t needed = std::min<uint64_t>(dictionarySize, size_);
    needed = std::max<uint64_t>(needed, kMinDictionary);
    if (needed > kMaxDictionary) return kLzmaBadDictionary;
    capacity_ = static_cast<uint32_t>(needed);
    const uint32_t reach = std::max(dictionarySize, kMinDictionary);  // farthest valid distance

    probs_.reset(new (std::nothrow) Probabilities);
    const size_t literalCount = size_t(0x300) << (lc + lp);
    literals_.reset(new (std::nothrow) uint16_t[literalCount]);
    dictionary_.reset(new (std::nothrow) uint8_t[capacity_]);
    if (!probs_ || !literals_ || !dictionary_) return kLzmaNoMemory;
    std::fill_n(reinterpret_cast<uint16_t*>(probs_.get()), sizeof(Probabilities) / sizeof(uint16_t),
                static_cast<uint16_t>(kProbInit));
    std::fill_n(literals_.get(), literalCount, static_cast<uint16_t>(kProbInit));

    // The range coder starts with a 0 byte and four bytes of code.
    if (byte() != 0 && !truncated_) return kLzmaBadData;
    for (int i = 0; i < 4; ++i) code_ = code_ << 8 | byte();
    if (truncated_) return kLzmaTruncated;

    const uint32_t pbMask = (1u << pb) - 1;
    const uint32_t lpMask = (1u << lp) - 1;
    Probabilities& p = *probs_;
    uint32_t state = 0;
    uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;  // distances minus 1
    uint32_t previous = 0;                            // the byte before, 0 at the start
    int status = kLzmaOk;
    // A failed or limited output (noticed at each flush of the window) ends
    // decoding: a member may claim far more than the limit lets through.
    while (produced_ < size_ && !io_.outputFailed()) {
        const uint32_t posState = static_cast<uint32_t>(produced_) & pbMask;
        if (!bit(p.isMatch[state * kPosStatesMax + posState])) {
            uint16_t* probs =
                literals_.get() + 0x300 * (((static_cast<uint32_t>(produced_) & lpMask) << lc) + (previous >> (8 - lc)));
            uint32_t symbol = 1;
            if (state >= 7) {
                // After a match: follow the byte at rep0 while the bits agree.
                uint32_t matchByte = dictionary_[(position_ + capacity_ - rep0 - 1) % capacity_];
                while (symbol < 0x100) {
                    const uint32_t matchBit = (matchByte >> 7) & 1;
                    matchByte <<= 1;
                    const uint32_t b = bit(probs[((1 + matchBit) << 8) + symbol]);
                    symbol = symbol << 1 | b;
                    if (b != matchBit) break;
                }
            }
            while (symbol < 0x100) symbol = symbol << 1 | bit(probs[symbol]);
            if (truncated_) {
                status = kLzmaTruncated;
                break;
            }
            previous = symbol & 0xFF;
            put(static_cast<uint8_t>(previous));
            state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
            continue;
        }

        uint32_t len = 0;
        if (!bit(p.isRep[state])) {
            rep3 = rep2;
            rep2 = rep1;
            rep1 = rep0;
            len = length(p.matchLength, posState);
            state = state < 7 ? 7 : 10;
            rep0 = distance(len);
            if (truncated_) {
                status = kLzmaTruncated;
                break;
            }
            if (rep0 == 0xFFFFFFFFu) {
                sawEndMarker_ = true;
                break;
            }
        } else {
            if (!bit(p.isRepG0[state])) {
                if (!bit(p.isRep0Long[state * kPosStatesMax + posState])) {
                    // Short rep: one byte from rep0.
                    if (truncated_) {
                        status = kLzmaTruncated;
                        break;
                    }
                    if (produced_ == 0) {
                        status = kLzmaBadData;
                        break;
                    }
                    state = state < 7 ? 9 : 11;
                    previous = dictionary_[(position_ + capacity_ - rep0 - 1) % capacity_];
                    put(static_cast<uint8_t>(previous));
                    continue;
                }
            } else {
                uint32_t dist;
                if (!bit(p.isRepG1[state])) {
                    dist = rep1;
                } else {
                    if (!bit(p.isRepG2[state])) {
                        dist = rep2;
                    } else {
                        dist = rep3;
                        rep3 = rep2;
                    }
                    rep2 = rep1;
                }
                rep1 = rep0;
                rep0 = dist;
            }
            len = length(p.repLength, posState);
            state = state < 7 ? 8 : 11;
            if (truncated_) {
                status = kLzmaTruncated;
                break;
            }
        }

        // The match: rep0 + 1 bytes back, len + 2 bytes long, never past
        // the declared size.
        if (uint64_t(rep0) >= produced_ || rep0 >= reach || rep0 >= capacity_) {
            status = kLzmaBadData;
            break;
        }
        uint64_t count = std::min<uint64_t>(len + 2, size_ - produced_);
        uint32_t from = (position_ + capacity_ - rep0 - 1) % capacity_;
        while (count-- > 0) {
            const uint8_t b = dictionary_[from];
            if (++from == capacity_) from = 0;
            put(b);
        }
        previous = dictionary_[(position_ + capacity_ - 1) % capacity_];
    }
    flush();
    if (status == kLzmaOk && io_.outputFailed()) status = kLzmaOutputFailed;
    return status;
}
