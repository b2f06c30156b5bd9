// Decoder of compression method 6, Imploding (PKWARE's ZIP format note,
// section 5.3): a sliding-dictionary coder with Shannon-Fano trees for the
// literals, the match lengths and the high distance bits.
#pragma once

#include <cstdint>

#include "zip/BitStream.h"
#include "zip/DecoderIo.h"
#include "zip/SlidingWindow.h"

class HuffmanTable;

// Results of explodeMember, listed once. The extraction counts a member as
// extracted whatever the status; it tells tests and tools why decoding ended.
enum ExplodeStatus : int {
    kExplodeOk = 0,            // the uncompressed size was reached and every compressed byte used
    kExplodeBadCode = 1,       // a code that no tree defines
    kExplodeOversubscribed = 2,// a tree with more codes than its code space holds
    kExplodeNoMemory = 3,      // a decoding table could not be allocated
    kExplodeBadTree = 4,       // a tree description with too many or too few lengths, or cut short
    kExplodeInputLeft = 5,     // the uncompressed size was reached with compressed bytes left over
    kExplodeTruncated = 6,     // the compressed bytes ran out before the uncompressed size
    kExplodeOutputFailed = 7,  // writing the output failed
};

class Explode {
public:
    // flags are the member's general purpose bits: bit 1 selects the 8 KB
    // dictionary (else 4 KB), bit 2 three trees (else two). compressedSize
    // is the member's compressed size, which picks the distance table's
    // lookup bits. io must have been allocated and begun for the member.
    Explode(DecoderIo& io, uint16_t flags, uint32_t compressedSize);

    // Decodes until the uncompressed size of io is reached, then flushes the
    // window. Returns an ExplodeStatus; the output produced before a failure
    // stays.
    [[nodiscard]] int explodeMember();

private:
    int readTree(uint8_t* lengths, int n);
    int decodeData(const HuffmanTable* literals, const HuffmanTable& lengthCodes,
                   const HuffmanTable& distanceCodes);

    DecoderIo& io_;
    BitStream in_;
    SlidingWindow window_;
    bool literalTree_;      // three trees: literals are coded, matches are at least 3 bytes
    bool bigDictionary_;    // 8 KB dictionary: 7 low distance bits, else 6
    uint32_t compressedSize_;
};
