// Exploding. The member's data starts with the trees: the literal tree (256
// codes, only with three trees), the length tree (64 codes) and the distance
// tree (64 codes). Then, until the uncompressed size is reached, a 1 bit
// introduces a literal (coded, or 8 plain bits with two trees) and a 0 bit a
// match: the low distance bits (6 or 7) plain, the high 6 bits coded, then
// the length coded, with 8 more plain bits for the length code 63.
//
// The trees give Shannon-Fano codes whose bits, as sent, are the
// complements of canonical prefix codes; the tables are built canonically
// and looked up with the complemented input bits.
#include "zip/Explode.h"

#include "zip/HuffmanTable.h"

namespace {

constexpr int kLiteralCodes = 256;
constexpr int kLengthCodes = 64;
constexpr int kDistanceCodes = 64;
constexpr uint32_t kComplement = ~0u;

}  // namespace

Explode::Explode(DecoderIo& io, uint16_t flags, uint32_t compressedSize)
    : io_(io),
      in_(io),
      window_(io.work().window, 32768, io),
      literalTree_((flags & 4) != 0),
      bigDictionary_((flags & 2) != 0),
      compressedSize_(compressedSize) {}

// A tree description: one byte holding the number of following bytes minus
// 1; each following byte holds in its high 4 bits a repeat count minus 1 and
// in its low 4 bits a code length minus 1, for that many consecutive symbols.
// Exactly n lengths must be described.
int Explode::readTree(uint8_t* lengths, int n) {
    int bytes = io_.nextByte();
    if (bytes < 0) return kExplodeBadTree;
    int filled = 0;
    for (int i = 0; i <= bytes; ++i) {
        int b = io_.nextByte();
        if (b < 0) return kExplodeBadTree;
        int repeat = (b >> 4) + 1;
        if (filled + repeat > n) return kExplodeBadTree;
        while (repeat-- > 0) lengths[filled++] = static_cast<uint8_t>((b & 0x0F) + 1);
    }
    return filled == n ? kExplodeOk : kExplodeBadTree;
}

int Explode::explodeMember() {
    uint8_t literalLengths[kLiteralCodes];
    uint8_t lengthLengths[kLengthCodes];
    uint8_t distanceLengths[kDistanceCodes];
    int status = kExplodeOk;
    if (literalTree_) status = readTree(literalLengths, kLiteralCodes);
    if (status == kExplodeOk) status = readTree(lengthLengths, kLengthCodes);
    if (status == kExplodeOk) status = readTree(distanceLengths, kDistanceCodes);
    if (status != kExplodeOk) return status;

    // Match lengths start at 3 with three trees, at 2 with two; the length
    // code 63 is followed by 8 extra bits. Distances are 1 + the low bits +
    // the coded high bits shifted above them.
    const int lowBits = bigDictionary_ ? 7 : 6;
    const uint16_t minimumLength = literalTree_ ? 3 : 2;
    uint16_t lengthBase[kLengthCodes];
    uint8_t lengthExtra[kLengthCodes];
    uint16_t distanceBase[kDistanceCodes];
    uint8_t distanceExtra[kDistanceCodes];
    for (int i = 0; i < kLengthCodes; ++i) {
        lengthBase[i] = static_cast<uint16_t>(minimumLength + i);
        lengthExtra[i] = i == kLengthCodes - 1 ? 8 : 0;
        distanceBase[i] = static_cast<uint16_t>(1 + (i << lowBits));
        distanceExtra[i] = 0;
    }

    HuffmanTable literals;
    if (literalTree_) {
        status = literals.build(literalLengths, kLiteralCodes, kLiteralCodes, nullptr, nullptr, 9);
        if (status != kHuffmanComplete) return status;
    }
    HuffmanTable lengthCodes;
    status = lengthCodes.build(lengthLengths, kLengthCodes, 0, lengthBase, lengthExtra, 7);
    if (status != kHuffmanComplete) return status;
    HuffmanTable distanceCodes;
    status = distanceCodes.build(distanceLengths, kDistanceCodes, 0, distanceBase, distanceExtra,
                                 compressedSize_ > 200000 ? 8 : 7);
    if (status != kHuffmanComplete) return status;

    status = decodeData(literalTree_ ? &literals : nullptr, lengthCodes, distanceCodes);
    window_.flushRest();
    if (status == kExplodeOk && io_.outputFailed()) status = kExplodeOutputFailed;
    if (status == kExplodeOk && io_.compressedLeft() > 0) status = kExplodeInputLeft;
    return status;
}

int Explode::decodeData(const HuffmanTable* literals, const HuffmanTable& lengthCodes,
                        const HuffmanTable& distanceCodes) {
    const int lowBits = bigDictionary_ ? 7 : 6;
    while (io_.uncompressedLeft() > 0) {
        if (io_.outputFailed()) return kExplodeOutputFailed;
        uint32_t flag = 0;
        if (!in_.take(1, flag)) return kExplodeTruncated;
        if (flag) {
            uint32_t literal = 0;
            if (literals) {
                const HuffmanEntry* e = in_.decode(*literals, kComplement);
                if (!e) return kExplodeTruncated;
                if (e->op != kOpLiteral) return kExplodeBadCode;
                literal = e->value;
            } else if (!in_.take(8, literal)) {
                return kExplodeTruncated;
            }
            window_.put(static_cast<uint8_t>(literal));
            io_.countOutput(1);
            continue;
        }

        uint32_t low = 0;
        if (!in_.take(lowBits, low)) return kExplodeTruncated;
        const HuffmanEntry* d = in_.decode(distanceCodes, kComplement);
        if (!d) return kExplodeTruncated;
        if (d->op == kOpInvalid) return kExplodeBadCode;
        uint32_t distance = d->value + low;

        const HuffmanEntry* e = in_.decode(lengthCodes, kComplement);
        if (!e) return kExplodeTruncated;
        if (e->op == kOpInvalid) return kExplodeBadCode;
        uint32_t extra = 0;
        if (!in_.take(e->op, extra)) return kExplodeTruncated;
        uint32_t length = e->value + extra;

        // A match never runs past the member's uncompressed size.
        if (int64_t(length) > io_.uncompressedLeft())
            length = static_cast<uint32_t>(io_.uncompressedLeft());
        window_.copy(distance, length);
        io_.countOutput(static_cast<int32_t>(length));
    }
    return kExplodeOk;
}
