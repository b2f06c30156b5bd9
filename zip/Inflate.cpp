// Deflate decoding (RFC 1951, 3.2), and its 64 KB variant Deflate64
// (method 9): a 65536-byte window, distance codes 30 and 31 (bases 32769
// and 49153, 14 extra bits) and length code 285 meaning a base of 3 with 16
// extra bits instead of the fixed length 258. A stream is a sequence of blocks, each
// starting with a final-block bit and a 2-bit type: stored, fixed codes or
// dynamic codes. Coded blocks are literal bytes and (length, distance) pairs
// that copy earlier output, ended by the end-of-block symbol 256. Decoding
// tables are built for each block and freed after it.
#include "zip/Inflate.h"

#include "zip/HuffmanTable.h"

namespace {

// Length codes 257..285 (RFC 1951, 3.2.5): base length and extra bits.
// Codes 286 and 287 appear in the fixed code but are not assigned.
constexpr uint16_t kLengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,
                                      0};
constexpr uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,         2,        2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, kOpInvalid, kOpInvalid};

// Deflate64's length code 285: the table entry's op 14 stands for its 16
// extra bits (op 16 is taken by literals; no Deflate length has 14).
constexpr uint8_t kOpLength16 = 14;
constexpr uint16_t kLengthBase64[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3, 0,
                                        0};
constexpr uint8_t kLengthExtra64[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, kOpLength16, kOpInvalid, kOpInvalid};

// Distance codes 0..29 (0..31 in Deflate64): base distance and extra bits.
constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6, 6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// Order in which the code length code lengths are sent (3.2.7).
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int kMaxLengthCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kMaxDistanceCodes64 = 32;

}  // namespace

const uint16_t* Inflate::lengthBase() const { return deflate64_ ? kLengthBase64 : kLengthBase; }
const uint8_t* Inflate::lengthExtra() const { return deflate64_ ? kLengthExtra64 : kLengthExtra; }

Inflate::Inflate(DecoderIo& io, bool deflate64)
    : io_(io),
      in_(io),
      window_(deflate64 ? io.work().window64 : io.work().window, deflate64 ? 65536 : 32768, io),
      deflate64_(deflate64) {}

int Inflate::inflateMember() {
    int status = kInflateOk;
    uint32_t last = 0;
    do {
        uint32_t type = 0;
        if (!in_.take(1, last) || !in_.take(2, type)) {
            status = kInflateTruncated;
            break;
        }
        switch (type) {
            case 0: status = stored(); break;
            case 1: status = fixed(); break;
            case 2: status = dynamic(); break;
            default: status = kInflateBadBlock; break;
        }
    } while (status == kInflateOk && !last);
    window_.flushRest();
    if (status == kInflateOk && io_.outputFailed()) status = kInflateOutputFailed;
    return status;
}

// Stored block (3.2.4): the rest of the current byte is skipped, then LEN
// and its ones' complement NLEN (16 bits each, least significant byte
// first), then LEN literal bytes.
int Inflate::stored() {
    in_.alignToByte();
    uint32_t len = 0, nlen = 0;
    if (!in_.take(16, len) || !in_.take(16, nlen)) return kInflateTruncated;
    if (nlen != (~len & 0xFFFF)) return kInflateBadData;
    for (uint32_t i = 0; i < len; ++i) {
        uint32_t b = 0;
        if (!in_.take(8, b)) return kInflateTruncated;
        window_.put(static_cast<uint8_t>(b));
    }
    return io_.outputFailed() ? kInflateOutputFailed : kInflateOk;
}

// Fixed codes (3.2.6): literal/length code lengths 8 for 0..143, 9 for
// 144..255, 7 for 256..279, 8 for 280..287; 30 distance codes of 5 bits
// (an incomplete code, as 32 would fit).
int Inflate::fixed() {
    uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    HuffmanTable lengthCodes;
    int status = lengthCodes.build(lengths, 288, 257, lengthBase(), lengthExtra(), 7);
    if (status != kHuffmanComplete) return status;

    // Deflate64 assigns all 32 five-bit distance codes.
    const int distances = deflate64_ ? 32 : 30;
    for (int s = 0; s < distances; ++s) lengths[s] = 5;
    HuffmanTable distanceCodes;
    status = distanceCodes.build(lengths, distances, 0, kDistanceBase, kDistanceExtra, 5);
    if (status > kHuffmanIncomplete) return status;
    return codes(lengthCodes, distanceCodes);
}

// Dynamic codes (3.2.7): HLIT + 257 literal/length codes (5 bits), HDIST + 1
// distance codes (5 bits), HCLEN + 4 code length codes (4 bits); the code
// length code lengths (3 bits each, in kCodeLengthOrder); then the lengths
// of both codes as one sequence coded with the code length code, where 16
// repeats the previous length 3..6 times, 17 gives 3..10 zeros and 18 gives
// 11..138 zeros.
int Inflate::dynamic() {
    uint32_t nlen = 0, ndist = 0, ncode = 0;
    if (!in_.take(5, nlen) || !in_.take(5, ndist) || !in_.take(4, ncode)) return kInflateTruncated;
    nlen += 257;
    ndist += 1;
    ncode += 4;
    if (nlen > kMaxLengthCodes || ndist > uint32_t(deflate64_ ? kMaxDistanceCodes64 : kMaxDistanceCodes))
        return kInflateBadData;

    uint8_t lengths[kMaxLengthCodes + kMaxDistanceCodes64] = {};
    for (uint32_t i = 0; i < ncode; ++i) {
        uint32_t len = 0;
        if (!in_.take(3, len)) return kInflateTruncated;
        lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(len);
    }
    for (uint32_t i = ncode; i < 19; ++i) lengths[kCodeLengthOrder[i]] = 0;

    int status;
    {
        HuffmanTable lengthCode;
        status = lengthCode.build(lengths, 19, 19, nullptr, nullptr, 7);
        if (status != kHuffmanComplete) return status;
        if (lengthCode.empty()) return kInflateBadData;

        const uint32_t total = nlen + ndist;
        uint32_t index = 0;
        while (index < total) {
            const HuffmanEntry* e = in_.decode(lengthCode, 0);
            if (!e) return kInflateTruncated;
            if (e->op != kOpLiteral) return kInflateBadData;
            uint32_t symbol = e->value;
            if (symbol < 16) {
                lengths[index++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            uint32_t repeat = 0;
            if (symbol == 16) {
                if (!in_.take(2, repeat)) return kInflateTruncated;
                repeat += 3;
                value = index > 0 ? lengths[index - 1] : 0;
            } else if (symbol == 17) {
                if (!in_.take(3, repeat)) return kInflateTruncated;
                repeat += 3;
            } else {
                if (!in_.take(7, repeat)) return kInflateTruncated;
                repeat += 11;
            }
            if (index + repeat > total) return kInflateBadData;
            while (repeat-- > 0) lengths[index++] = value;
        }
    }

    HuffmanTable lengthCodes;
    status = lengthCodes.build(lengths, static_cast<int>(nlen), 257, lengthBase(), lengthExtra(), 9);
    if (status != kHuffmanComplete) return status;
    HuffmanTable distanceCodes;
    status = distanceCodes.build(lengths + nlen, static_cast<int>(ndist), 0, kDistanceBase,
                                 kDistanceExtra, 6);
    if (status != kHuffmanComplete) return status;
    return codes(lengthCodes, distanceCodes);
}

// Literal/length and distance codes (3.2.5): a literal goes to the window,
// 256 ends the block, a length (base plus extra bits) is followed by a
// distance code and its extra bits, and the match is copied from the window.
int Inflate::codes(const HuffmanTable& lengthCodes, const HuffmanTable& distanceCodes) {
    if (lengthCodes.empty()) return kInflateBadData;
    for (;;) {
        const HuffmanEntry* e = in_.decode(lengthCodes, 0);
        if (!e) return kInflateTruncated;
        if (e->op == kOpLiteral) {
            window_.put(static_cast<uint8_t>(e->value));
            continue;
        }
        if (e->op == kOpEndOfBlock) return io_.outputFailed() ? kInflateOutputFailed : kInflateOk;
        if (e->op > 13 && e->op != kOpLength16) return kInflateBadData;

        uint32_t extra = 0;
        if (!in_.take(e->op == kOpLength16 ? 16 : e->op, extra)) return kInflateTruncated;
        uint32_t length = e->value + extra;

        // All distance code lengths 0: the block may hold only literals.
        if (distanceCodes.empty()) return kInflateBadData;
        const HuffmanEntry* d = in_.decode(distanceCodes, 0);
        if (!d) return kInflateTruncated;
        if (d->op > 14) return kInflateBadData;
        if (!in_.take(d->op, extra)) return kInflateTruncated;
        uint32_t distance = d->value + extra;
        if (window_.reachesBeforeStart(distance)) return kInflateBadData;
        window_.copy(distance, length);
        if (io_.outputFailed()) return kInflateOutputFailed;
    }
}
