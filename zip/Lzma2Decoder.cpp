// LZMA2 chunks over an LZMA decoder whose state outlives a chunk. The LZMA
// part follows the same model as LzmaDecoder (range-coded bits with 11-bit
// adaptive probabilities, a 12-value state, literal trees in the context of
// the previous byte, four repeated distances, three-range length coders);
// here the range coder restarts per chunk and every reset is the chunk's
// to ask for.
#include "zip/Lzma2Decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kStates = 12;
constexpr int kPosStatesMax = 16;
// Distance slots from this one up read their middle bits without probabilities; slots 4 to 13
// model every extra bit.
constexpr int kEndPosModel = 14;
constexpr int kFullDistances = 128;
constexpr int kAlignBits = 4;
constexpr uint16_t kProbInit = 1024;
constexpr uint32_t kMinDictionary = 4096;
constexpr uint32_t kFirstWindow = 64u << 10;  // the window's size before it grows
constexpr size_t kLiteralCount = size_t(0x300) << 4;  // lc + lp <= 4

// Offsets into one flat length coder: two choice bits, a low and a mid block of 8 entries for each
// of 16 position states, then 256 shared high entries, 2 + 128 + 128 + 256 = 514 in all.
constexpr int kChoice = 0;
constexpr int kChoice2 = 1;
constexpr int kLow = 2;
constexpr int kMid = kLow + kPosStatesMax * 8;
constexpr int kHigh = kMid + kPosStatesMax * 8;
constexpr int kLengthCoder = kHigh + 256;

}  // namespace

// Every member must stay a uint16_t array, because resetState fills the whole struct as one run of
// 16-bit values.
struct Lzma2Decoder::Probabilities {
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

Lzma2Decoder::Lzma2Decoder(DecoderIo& io, ByteSink& sink) : io_(io), sink_(sink) {}

Lzma2Decoder::~Lzma2Decoder() = default;

// Even properties give 2 and odd ones 3 as the factor: 0 gives 2 << 11 = 4096, 1 gives 3 << 11 =
// 6144, and 39 gives 3 << 30. The shift for 40 would not fit 32 bits, hence its own case.
bool Lzma2Decoder::dictionarySize(uint8_t property, uint32_t& size) {
    if (property > 40) return false;
    // 2 or 3 times a power of two from 4 KiB; 40 is 4 GiB - 1.
    size = property == 40 ? 0xFFFFFFFFu : (2u | (property & 1u)) << (property / 2 + 11);
    return true;
}

int Lzma2Decoder::input(uint32_t& value) {
    const int b = io_.nextByte();
    if (b < 0) return kLzma2Truncated;
    ++inputCount_;
    value = static_cast<uint32_t>(b);
    return kLzma2Ok;
}

// Running out is not reported here: a 0 is returned and overrun_ set, so the bit decoders need no
// error path. lzmaChunk has to test overrun_ before it stores what was decoded from such made-up
// bytes.
uint32_t Lzma2Decoder::chunkByte() {
    if (chunkLeft_ == 0) {
        overrun_ = true;
        return 0;
    }
    const int b = io_.nextByte();
    if (b < 0) {
        overrun_ = true;
        streamEnded_ = true;
        chunkLeft_ = 0;
        return 0;
    }
    --chunkLeft_;
    ++inputCount_;
    return static_cast<uint32_t>(b);
}

// p is the chance of a 0 bit in 2048ths. From 1024 a 0 moves it to 1056 and a 1 to 992. The shift
// by 5 stops moving it at 31 and 2017, so neither side of the split ever becomes empty. Refilling
// below 2^24 comes first, to keep the product precise.
inline uint32_t Lzma2Decoder::bit(uint16_t& p) {
    if (range_ < (1u << 24)) {
        range_ <<= 8;
        code_ = code_ << 8 | chunkByte();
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

// m starts with a marker bit, so each prefix has its own index and probs[0] is unused. Bits 1, 0,
// 1 take m through 3, 6 and 13, and 13 - 8 gives 5.
uint32_t Lzma2Decoder::tree(uint16_t* probs, int bits) {
    uint32_t m = 1;
    for (int i = 0; i < bits; ++i) m = m << 1 | bit(probs[m]);
    return m - (1u << bits);
}

// Walks the tree as tree does but takes the first bit as the lowest: bits 1, 1, 0 give 3 here and
// 6 there.
uint32_t Lzma2Decoder::reverseTree(uint16_t* probs, int bits) {
    uint32_t m = 1, value = 0;
    for (int i = 0; i < bits; ++i) {
        const uint32_t b = bit(probs[m]);
        m = m << 1 | b;
        value |= b << i;
    }
    return value;
}

// Each bit halves the range, so both values are equally likely and no probability is read or
// adapted.
uint32_t Lzma2Decoder::directBits(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        if (range_ < (1u << 24)) {
            range_ <<= 8;
            code_ = code_ << 8 | chunkByte();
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

// Returns the length minus 2: 0..7 from the low tree, 8..15 from the mid tree, 16..271 from the
// high one. The caller adds the 2, for matches of 2 to 273 bytes.
uint32_t Lzma2Decoder::length(uint16_t* coder, uint32_t posState) {
    if (!bit(coder[kChoice])) return tree(coder + kLow + posState * 8, 3);
    if (!bit(coder[kChoice2])) return 8 + tree(coder + kMid + posState * 8, 3);
    return 16 + tree(coder + kHigh, 8);
}

// Returns the distance minus 1. The slot holds the top two bits and the bit count: slot 13 has
// direct = 5 and a base of 3 << 5 = 96.
uint32_t Lzma2Decoder::distance(uint32_t lengthValue) {
    const uint32_t slot = tree(probs_->slot[std::min<uint32_t>(lengthValue, 3)], 6);
    if (slot < 4) return slot;
    const int direct = static_cast<int>(slot >> 1) - 1;
    uint32_t value = (2 | (slot & 1)) << direct;
    // The slots' trees lie packed in special, and the extra -1 allows for node numbers starting at
    // 1. Slot 4 starts at special[0]; slot 13 ends at 96 - 13 - 1 + 31 = 113, the last element.
    if (slot < kEndPosModel) return value + reverseTree(probs_->special + value - slot - 1, direct);
    value += directBits(direct - kAlignBits) << kAlignBits;
    return value + reverseTree(probs_->align, kAlignBits);
}

void Lzma2Decoder::resetState() {
    std::fill_n(reinterpret_cast<uint16_t*>(probs_.get()), sizeof(Probabilities) / sizeof(uint16_t), kProbInit);
    std::fill_n(literals_.get(), kLiteralCount, kProbInit);
    state_ = 0;
    std::fill_n(rep_, 4, 0u);
}

// The properties byte: (pb * 5 + lp) * 9 + lc, with lc + lp at most 4.
bool Lzma2Decoder::setProperties(uint32_t packed) {
    // Below 225 the quotient pb is at most 4, which keeps posState under kPosStatesMax. The limit
    // on lc + lp keeps literal contexts within the 16 that literals_ holds.
    if (packed >= 9 * 5 * 5) return false;
    lc_ = packed % 9;
    packed /= 9;
    lp_ = packed % 5;
    pb_ = packed / 5;
    return lc_ + lp_ <= 4;
}

// On return position_ is below capacity_ again, since a full window is grown or wrapped at once;
// callers rely on this when they index the next byte.
void Lzma2Decoder::put(uint8_t b) {
    dictionary_[position_++] = b;
    ++filled_;
    ++produced_;
    if (position_ == capacity_) windowFull();
}

// The window is full: while it is smaller than the dictionary it grows
// (doubling; nothing has wrapped yet, so its bytes move as they are), else
// it is flushed and filled again from its start. So memory follows the
// data, not what a header claims.
void Lzma2Decoder::windowFull() {
    if (capacity_ < limit_) {
        // Comparing with half the limit avoids overshooting it: a 64 KiB window with a 100 KiB
        // limit goes straight to 100 KiB.
        const uint32_t larger = capacity_ > limit_ / 2 ? limit_ : capacity_ * 2;
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[larger]);
        if (grown) {
            std::memcpy(grown.get(), dictionary_.get(), capacity_);
            dictionary_ = std::move(grown);
            capacity_ = larger;
            return;
        }
        // Without more memory the window cannot hold what is still to come.
        noMemory_ = true;
    }
    // The flush must precede the reset of position_, which marks the end of the pending bytes.
    // After a failed growth this path also keeps writes in bounds until the chunk reports
    // noMemory_.
    flush();
    position_ = 0;
    flushed_ = 0;
}

// A match in pieces that stop at the window's end: a piece whose source
// lies a whole piece or more back is one block copy, a nearer one (a
// repeating pattern) goes byte by byte.
void Lzma2Decoder::copyMatch(uint32_t distance, uint32_t count) {
    // The caller ensures that distance is at least 1 and exceeds neither filled_ nor capacity_.
    // Source and target are worked out anew for each piece, because windowFull may have changed
    // capacity_ or position_.
    while (count > 0) {
        const uint32_t from = position_ >= distance ? position_ - distance : position_ + capacity_ - distance;
        uint32_t n = std::min(count, capacity_ - position_);
        n = std::min(n, capacity_ - from);
        uint8_t* d = dictionary_.get();
        if (distance >= n) {
            std::memcpy(d + position_, d + from, n);
        } else {
            // Ascending order matters, as later bytes read ones just written: distance 2 after
            // "ab" with n = 5 appends "ababa".
            for (uint32_t i = 0; i < n; ++i) d[position_ + i] = d[from + i];
        }
        position_ += n;
        filled_ += n;
        produced_ += n;
        count -= n;
        if (position_ == capacity_) windowFull();
    }
}

void Lzma2Decoder::flush() {
    if (position_ > flushed_) sink_.take(dictionary_.get() + flushed_, position_ - flushed_);
    flushed_ = position_;
}

// Raw bytes go through put, so later matches can refer to them and filled_ keeps counting for the
// position contexts.
int Lzma2Decoder::copyChunk(uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t b = 0;
        if (input(b) != kLzma2Ok) {
            flush();
            return kLzma2Truncated;
        }
        put(static_cast<uint8_t>(b));
    }
    flush();
    return noMemory_ ? kLzma2NoMemory : kLzma2Ok;
}

// Needs properties and probabilities already set, which decode checks by needProperties. The loop
// is bounded by output, and the input count is checked once it ends.
int Lzma2Decoder::lzmaChunk(uint32_t unpacked, uint32_t packed) {
    chunkLeft_ = packed;
    overrun_ = false;
    // The range coder starts with a 0 byte and four bytes of code.
    if (chunkByte() != 0) return streamEnded_ ? kLzma2Truncated : kLzma2BadData;
    range_ = 0xFFFFFFFFu;
    code_ = 0;
    for (int i = 0; i < 4; ++i) code_ = code_ << 8 | chunkByte();

    const uint32_t pbMask = (1u << pb_) - 1;
    const uint32_t lpMask = (1u << lp_) - 1;
    Probabilities& p = *probs_;
    // Progress is measured on produced_, since position_ goes back to 0 when the window wraps.
    const uint64_t end = produced_ + unpacked;
    while (produced_ < end && !overrun_) {
        if (io_.outputFailed()) return kLzma2OutputFailed;
        if (noMemory_) return kLzma2NoMemory;
        const uint32_t posState = static_cast<uint32_t>(filled_) & pbMask;
        if (!bit(p.isMatch[state_ * kPosStatesMax + posState])) {
            const uint32_t previous = filled_ > 0 ? dictionary_[(position_ + capacity_ - 1) % capacity_] : 0;
            // Each context owns 0x300 probabilities, chosen by lp low position bits and lc high
            // bits of the previous byte. With lc = 3, lp = 0 and a previous byte of 0x61, the
            // context is 3 and the offset 0x900.
            uint16_t* probs = literals_.get() +
                              0x300 * (((static_cast<uint32_t>(filled_) & lpMask) << lc_) + (previous >> (8 - lc_)));
            uint32_t symbol = 1;
            // States from 7 up follow a match. The byte at the last distance then guides the
            // literal, through the sets at 0x100 and 0x200, until a bit differs; the plain loop
            // finishes the symbol.
            if (state_ >= 7) {
                uint32_t matchByte = dictionary_[(position_ + capacity_ - rep_[0] - 1) % capacity_];
                while (symbol < 0x100) {
                    const uint32_t matchBit = (matchByte >> 7) & 1;
                    matchByte <<= 1;
                    const uint32_t b = bit(probs[((1 + matchBit) << 8) + symbol]);
                    symbol = symbol << 1 | b;
                    if (b != matchBit) break;
                }
            }
            while (symbol < 0x100) symbol = symbol << 1 | bit(probs[symbol]);
            if (overrun_) break;
            put(static_cast<uint8_t>(symbol));
            state_ = state_ < 4 ? 0 : state_ < 10 ? state_ - 3 : state_ - 6;
            continue;
        }
        uint32_t len = 0;
        if (!bit(p.isRep[state_])) {
            rep_[3] = rep_[2];
            rep_[2] = rep_[1];
            rep_[1] = rep_[0];
            // The length is read before the distance because it selects the slot tree.
            len = length(p.matchLength, posState);
            state_ = state_ < 7 ? 7 : 10;
            rep_[0] = distance(len);
            // LZMA2 chunks end by their sizes; an end marker is damage.
            if (rep_[0] == 0xFFFFFFFFu) return kLzma2BadData;
        } else {
            if (!bit(p.isRepG0[state_])) {
                if (!bit(p.isRep0Long[state_ * kPosStatesMax + posState])) {
                    // Testing overrun_ first lets exhausted input be reported as such after the
                    // loop, not as a bad distance.
                    if (overrun_) break;
                    if (filled_ == 0 || rep_[0] >= filled_) return kLzma2BadData;
                    state_ = state_ < 7 ? 9 : 11;
                    put(dictionary_[(position_ + capacity_ - rep_[0] - 1) % capacity_]);
                    continue;
                }
            } else {
                // The chosen distance moves to the front and the ones before it shift back:
                // picking the third of a, b, c, d leaves c, a, b, d.
                uint32_t dist;
                if (!bit(p.isRepG1[state_])) {
                    dist = rep_[1];
                } else {
                    if (!bit(p.isRepG2[state_])) {
                        dist = rep_[2];
                    } else {
                        dist = rep_[3];
                        rep_[3] = rep_[2];
                    }
                    rep_[2] = rep_[1];
                }
                rep_[1] = rep_[0];
                rep_[0] = dist;
            }
            len = length(p.repLength, posState);
            state_ = state_ < 7 ? 8 : 11;
        }
        if (overrun_) break;
        const uint64_t count = uint64_t(len) + 2;
        // rep_ holds distances minus 1, so a value equal to filled_ already points before the
        // first byte. A match may not run past the chunk's declared output either.
        if (uint64_t(rep_[0]) >= filled_ || rep_[0] >= capacity_ || count > end - produced_) return kLzma2BadData;
        copyMatch(rep_[0] + 1, static_cast<uint32_t>(count));
    }
    flush();
    // The coder is left normalised, as the encoder's flush expects.
    if (!overrun_ && range_ < (1u << 24)) {
        range_ <<= 8;
        code_ = code_ << 8 | chunkByte();
    }
    if (overrun_) return streamEnded_ ? kLzma2Truncated : kLzma2BadData;
    // The chunk's input is used exactly, and the coder ends on a zero code.
    if (chunkLeft_ != 0 || code_ != 0) return kLzma2BadData;
    if (noMemory_) return kLzma2NoMemory;
    return io_.outputFailed() ? kLzma2OutputFailed : kLzma2Ok;
}

int Lzma2Decoder::decode(uint8_t dictionaryProperty, uint64_t sizeLimit) {
    uint32_t dictionary = 0;
    if (!dictionarySize(dictionaryProperty, dictionary)) return kLzma2BadData;
    // With a known size no match reaches further back than that size, so a huge declared
    // dictionary can still pass the limit below. The minimum also keeps capacity_ from being 0
    // when sizeLimit is 0.
    uint64_t needed = std::min<uint64_t>(dictionary, sizeLimit);
    needed = std::max<uint64_t>(needed, kMinDictionary);
    if (needed > kMaxDictionary) return kLzma2DictionaryTooLarge;
    limit_ = static_cast<uint32_t>(needed);
    capacity_ = std::min(limit_, kFirstWindow);
    probs_.reset(new (std::nothrow) Probabilities);
    literals_.reset(new (std::nothrow) uint16_t[kLiteralCount]);
    dictionary_.reset(new (std::nothrow) uint8_t[capacity_]);
    if (!probs_ || !literals_ || !dictionary_) return kLzma2NoMemory;

    // The first chunk must therefore be 0x01 or at least 0xE0, unless the data ends at once.
    bool needDictionaryReset = true;
    bool needProperties = true;
    for (;;) {
        uint32_t control = 0;
        if (const int s = input(control); s != kLzma2Ok) return s;
        if (control == 0x00) return kLzma2Ok;
        if (control >= 0xE0 || control == 0x01) {
            // A dictionary reset: what came before is no longer referenced.
            needProperties = true;
            needDictionaryReset = false;
            // Nothing pending is lost here, because both chunk functions flush before they return
            // success.
            position_ = flushed_ = 0;
            filled_ = 0;
        } else if (needDictionaryReset) {
            return kLzma2BadData;
        }
        uint32_t b1 = 0, b2 = 0;
        if (control >= 0x80) {
            uint32_t b3 = 0, b4 = 0;
            if (input(b1) != kLzma2Ok || input(b2) != kLzma2Ok || input(b3) != kLzma2Ok || input(b4) != kLzma2Ok)
                return kLzma2Truncated;
            // Sizes are stored minus 1, and the control byte's low five bits are the top of the
            // output size: 0xE1, 0x00, 0x0F gives 0x1000F + 1 = 65552.
            const uint32_t unpacked = ((control & 0x1F) << 16 | b1 << 8 | b2) + 1;
            const uint32_t packed = (b3 << 8 | b4) + 1;
            if (control >= 0xC0) {
                uint32_t properties = 0;
                if (input(properties) != kLzma2Ok) return kLzma2Truncated;
                if (!setProperties(properties)) return kLzma2BadData;
                needProperties = false;
                resetState();
            } else if (needProperties) {
                // Reached when a dictionary reset by 0x01 is followed by an LZMA chunk without new
                // properties.
                return kLzma2BadData;
            } else if (control >= 0xA0) {
                resetState();
            }
            if (const int s = lzmaChunk(unpacked, packed); s != kLzma2Ok) return s;
        } else {
            if (control > 0x02) return kLzma2BadData;
            if (input(b1) != kLzma2Ok || input(b2) != kLzma2Ok) return kLzma2Truncated;
            if (const int s = copyChunk((b1 << 8 | b2) + 1); s != kLzma2Ok) return s;
            if (io_.outputFailed()) return kLzma2OutputFailed;
        }
    }
}
