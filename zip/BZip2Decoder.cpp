// bzip2 decoding. A block is read in full before any of it is output: its
// symbols are Huffman-decoded (the table changes every 50 symbols as the
// selectors say) and move-to-front decoded into the block buffer, which then
// holds the last column of the sorted rotations. Linking each byte to the
// next row by counting (the inverse Burrows-Wheeler transform) walks the
// original text from the start pointer; that text is run-length decoded
// into the output while its CRC is computed.
#include "zip/BZip2Decoder.h"

#include <cstring>
#include <new>

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359;  // the digits of pi
constexpr uint64_t kEndMagic = 0x177245385090;    // the digits of the square root of pi
constexpr int kMaxGroups = 6;
constexpr int kMaxSelectors = 18002;  // what a full 900k block can use; more are read and ignored
constexpr int kGroupSize = 50;        // symbols coded with one table
constexpr int kMaxCodeLength = 20;
constexpr int kMaxAlpha = 258;  // 256 move-to-front values + RUNA/RUNB - 1 + end of block
constexpr int kFastBits = 10;   // codes up to this long decode with one lookup

// The big-endian CRC-32 of bzip2 (polynomial 0x04C11DB7, not reflected).
struct CrcTable {
    uint32_t t[256];
    CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
    }
};
const CrcTable kCrc;

// One canonical prefix code, most significant bit first: codes of each
// length are consecutive, shorter lengths first and, within a length, in
// symbol order.
struct Code {
    int minLength = 0;
    uint32_t first[kMaxCodeLength + 2] = {};   // first code of each length
    uint32_t count[kMaxCodeLength + 2] = {};   // codes of each length
    uint16_t offset[kMaxCodeLength + 2] = {};  // index in symbols of each length's first code
    uint16_t symbols[kMaxAlpha] = {};
    uint16_t fast[1 << kFastBits] = {};  // symbol << 5 | length, or 0 for a longer code

    // False when the lengths over-subscribe the code space.
    bool build(const uint8_t* lengths, int n) {
        std::memset(count, 0, sizeof count);
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        uint32_t code = 0;
        uint16_t index = 0;
        minLength = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            first[len] = code;
            offset[len] = index;
            code += count[len];
            index = static_cast<uint16_t>(index + count[len]);
            if (count[len] && !minLength) minLength = len;
            if (code > (1u << len)) return false;
            code <<= 1;
        }
        uint16_t next[kMaxCodeLength + 2];
        std::memcpy(next, offset, sizeof next);
        for (int s = 0; s < n; ++s) symbols[next[lengths[s]]++] = static_cast<uint16_t>(s);
        std::memset(fast, 0, sizeof fast);
        for (int len = 1; len <= kFastBits; ++len) {
            for (uint32_t i = 0; i < count[len]; ++i) {
                const uint32_t c = first[len] + i;
                const uint16_t entry = static_cast<uint16_t>(symbols[offset[len] + i] << 5 | len);
                const int spare = kFastBits - len;
                for (uint32_t low = 0; low < (1u << spare); ++low) fast[(c << spare) | low] = entry;
            }
        }
        return true;
    }
};

}  // namespace

struct BZip2Decoder::Tables {
    uint8_t unseq[256];                  // byte value of each move-to-front index in use
    int inUse = 0;                       // byte values in use, 1..256
    int groups = 0;                      // 2..6
    int selectorCount = 0;               // 1..kMaxSelectors
    uint8_t selectors[kMaxSelectors];    // table of each group of 50 symbols
    Code codes[kMaxGroups];
};

BZip2Decoder::BZip2Decoder(DecoderIo& io) : io_(io) {}

BZip2Decoder::~BZip2Decoder() = default;

// Makes n bits (n <= 56) available; false when the input ended first.
bool BZip2Decoder::need(int n) {
    while (count_ < n) {
        int b = io_.nextByte();
        if (b < 0) return false;
        bits_ = bits_ << 8 | static_cast<uint32_t>(b);
        count_ += 8;
    }
    return true;
}

bool BZip2Decoder::take(int n, uint32_t& value) {
    if (!need(n)) return false;
    count_ -= n;
    value = static_cast<uint32_t>(bits_ >> count_) & ((1u << n) - 1);
    return true;
}

int BZip2Decoder::decodeMember() {
    // Stream header: "BZh" and the block size in hundreds of kilobytes.
    uint32_t b = 0, z = 0, h = 0, level = 0;
    if (!take(8, b) || !take(8, z) || !take(8, h) || !take(8, level)) return kBZip2Truncated;
    if (b != 'B' || z != 'Z' || h != 'h' || level < '1' || level > '9') return kBZip2BadHeader;
    blockLimit_ = (level - '0') * 100000;
    tt_.reset(new (std::nothrow) uint32_t[blockLimit_]);
    if (!tt_) return kBZip2NoMemory;

    uint32_t combined = 0;
    for (;;) {
        uint32_t high = 0, low = 0;
        if (!take(24, high) || !take(24, low)) return kBZip2Truncated;
        const uint64_t magic = uint64_t(high) << 24 | low;
        if (magic == kEndMagic) {
            uint32_t streamCrc = 0;
            if (!take(16, high) || !take(16, low)) return kBZip2Truncated;
            streamCrc = high << 16 | low;
            return streamCrc == combined ? kBZip2Ok : kBZip2BadCrc;
        }
        if (magic != kBlockMagic) return kBZip2BadData;
        uint32_t blockCrc = 0;
        int status = readBlock(blockCrc);
        if (status != kBZip2Ok) return status;
        combined = (combined << 1 | combined >> 31) ^ blockCrc;
    }
}

// The block header after the signature: CRC, randomisation bit and start
// pointer; then the tables and the symbols.
int BZip2Decoder::readBlock(uint32_t& blockCrc) {
    uint32_t high = 0, low = 0, randomised = 0, origin = 0;
    if (!take(16, high) || !take(16, low) || !take(1, randomised) || !take(24, origin))
        return kBZip2Truncated;
    blockCrc = high << 16 | low;
    if (randomised) return kBZip2Randomised;

    std::unique_ptr<Tables> t(new (std::nothrow) Tables);
    if (!t) return kBZip2NoMemory;
    int alphaSize = 0;
    int status = readTables(*t, alphaSize);
    if (status != kBZip2Ok) return status;

    // Symbols: RUNA (0) and RUNB (1) count a run of the front byte in
    // bijective base 2, 2..inUse are the move-to-front positions 1..inUse-1,
    // inUse + 1 ends the block.
    const uint32_t endOfBlock = static_cast<uint32_t>(alphaSize - 1);
    uint8_t mtf[256];
    for (int i = 0; i < 256; ++i) mtf[i] = static_cast<uint8_t>(i);
    uint32_t counts[256] = {};
    uint32_t length = 0;
    uint32_t run = 0, weight = 1;  // a pending run of the front byte
    int groupLeft = 0, group = -1;
    const Code* code = nullptr;
    uint32_t* tt = tt_.get();
    for (;;) {
        if (groupLeft == 0) {
            if (++group >= t->selectorCount) return kBZip2BadData;
            code = &t->codes[t->selectors[group]];
            groupLeft = kGroupSize;
        }
        --groupLeft;

        uint32_t symbol = 0;
        need(kMaxCodeLength);  // near the end of input the missing bits read as 0
        const uint32_t peek = count_ >= kFastBits
                                  ? static_cast<uint32_t>(bits_ >> (count_ - kFastBits))
                                  : static_cast<uint32_t>(bits_ << (kFastBits - count_));
        const uint16_t entry = code->fast[peek & ((1u << kFastBits) - 1)];
        if (entry && (entry & 31) <= count_) {
            count_ -= entry & 31;
            symbol = entry >> 5;
        } else {
            const uint32_t window = count_ >= kMaxCodeLength
                                        ? static_cast<uint32_t>(bits_ >> (count_ - kMaxCodeLength))
                                        : static_cast<uint32_t>(bits_ << (kMaxCodeLength - count_));
            int len = code->minLength;
            for (;; ++len) {
                if (len > count_) return kBZip2Truncated;
                if (len > kMaxCodeLength) return kBZip2BadData;
                const uint32_t c = (window >> (kMaxCodeLength - len)) & ((1u << len) - 1);
                if (c - code->first[len] < code->count[len]) {
                    symbol = code->symbols[code->offset[len] + (c - code->first[len])];
                    break;
                }
            }
            count_ -= len;
        }

        if (symbol <= 1) {
            run += weight << symbol;
            weight <<= 1;
            if (run > blockLimit_) return kBZip2BadData;
            continue;
        }
        if (run > 0) {
            const uint8_t byte = t->unseq[mtf[0]];
            if (run > blockLimit_ - length) return kBZip2BadData;
            counts[byte] += run;
            for (uint32_t i = 0; i < run; ++i) tt[length++] = byte;
            run = 0;
            weight = 1;
        }
        if (symbol == endOfBlock) break;
        // Move the value at position symbol - 1 to the front.
        const uint32_t position = symbol - 1;
        const uint8_t value = mtf[position];
        std::memmove(mtf + 1, mtf, position);
        mtf[0] = value;
        if (length >= blockLimit_) return kBZip2BadData;
        const uint8_t byte = t->unseq[value];
        ++counts[byte];
        tt[length++] = byte;
    }
    if (length == 0 || origin >= length) return kBZip2BadData;

    // Inverse transform: after sorting by byte (counting), row i of the
    // last column links to the row that follows it in the text.
    uint32_t start[256];
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        start[i] = sum;
        sum += counts[i];
    }
    for (uint32_t i = 0; i < length; ++i) tt[start[tt[i] & 0xFF]++] |= i << 8;
    return unRunLength(length, origin, blockCrc);
}

// The symbol map (which byte values occur, in 16 ranges of 16), the number
// of tables and of selectors, the selectors (move-to-front coded, each in
// unary), and each table's code lengths (a 5-bit start, then for each
// symbol steps of +1 (10) and -1 (11) ended by 0).
int BZip2Decoder::readTables(Tables& t, int& alphaSize) {
    uint32_t ranges = 0;
    if (!take(16, ranges)) return kBZip2Truncated;
    t.inUse = 0;
    for (int r = 0; r < 16; ++r) {
        if (!(ranges & (0x8000u >> r))) continue;
        uint32_t used = 0;
        if (!take(16, used)) return kBZip2Truncated;
        for (int i = 0; i < 16; ++i)
            if (used & (0x8000u >> i)) t.unseq[t.inUse++] = static_cast<uint8_t>(r * 16 + i);
    }
    if (t.inUse == 0) return kBZip2BadTables;
    alphaSize = t.inUse + 2;

    uint32_t groups = 0, selectors = 0;
    if (!take(3, groups) || !take(15, selectors)) return kBZip2Truncated;
    if (groups < 2 || groups > kMaxGroups || selectors == 0) return kBZip2BadTables;
    t.groups = static_cast<int>(groups);
    uint8_t order[kMaxGroups];
    for (int i = 0; i < kMaxGroups; ++i) order[i] = static_cast<uint8_t>(i);
    t.selectorCount = 0;
    for (uint32_t s = 0; s < selectors; ++s) {
        uint32_t j = 0;
        for (;;) {
            uint32_t bit = 0;
            if (!take(1, bit)) return kBZip2Truncated;
            if (!bit) break;
            if (++j >= groups) return kBZip2BadTables;
        }
        const uint8_t table = order[j];
        std::memmove(order + 1, order, j);
        order[0] = table;
        if (t.selectorCount < kMaxSelectors) t.selectors[t.selectorCount++] = table;
    }

    uint8_t lengths[kMaxAlpha];
    for (int g = 0; g < t.groups; ++g) {
        uint32_t current = 0;
        if (!take(5, current)) return kBZip2Truncated;
        for (int s = 0; s < alphaSize; ++s) {
            for (;;) {
                if (current < 1 || current > kMaxCodeLength) return kBZip2BadTables;
                uint32_t bit = 0;
                if (!take(1, bit)) return kBZip2Truncated;
                if (!bit) break;
                if (!take(1, bit)) return kBZip2Truncated;
                current = bit ? current - 1 : current + 1;
            }
            lengths[s] = static_cast<uint8_t>(current);
        }
        if (!t.codes[g].build(lengths, alphaSize)) return kBZip2BadTables;
    }
    return kBZip2Ok;
}

// Walks the text from the start pointer and undoes the first run-length
// step: after four equal bytes the next byte is a count (0..255) of further
// repeats. The block's CRC is taken over the bytes output.
int BZip2Decoder::unRunLength(uint32_t length, uint32_t origin, uint32_t expectedCrc) {
    const uint32_t* tt = tt_.get();
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t position = tt[origin] >> 8;
    int same = 0;       // equal bytes in a row just output, 0..4
    uint32_t last = 256;  // the byte before, none at the start
    uint8_t repeat[256];
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t link = tt[position];
        const uint8_t byte = static_cast<uint8_t>(link & 0xFF);
        position = link >> 8;
        if (same == 4) {
            // byte is a repeat count of the byte before.
            if (byte) {
                std::memset(repeat, static_cast<int>(last), byte);
                for (int k = 0; k < byte; ++k) crc = crc << 8 ^ kCrc.t[(crc >> 24) ^ last];
                io_.putBytes(repeat, byte);
            }
            same = 0;
            last = 256;
            continue;
        }
        same = byte == last ? same + 1 : 1;
        last = byte;
        crc = crc << 8 ^ kCrc.t[(crc >> 24) ^ byte];
        io_.putByte(byte);
    }
    if (io_.outputFailed()) return kBZip2OutputFailed;
    return ~crc == expectedCrc ? kBZip2Ok : kBZip2BadCrc;
}
