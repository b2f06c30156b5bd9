// Decoder of compression method 1, Shrinking (PKWARE's ZIP format note,
// section 5.1): LZW with codes of 9 to 13 bits, where the code 256 is
// followed by a control subcode that either widens the codes by one bit or
// frees the table's leaf entries (a partial clear).
#pragma once

#include "zip/DecoderIo.h"

// Results of unshrinkMember, listed once. The extraction counts a member as
// extracted whatever the status; decoding stops keeping what it wrote.
enum UnshrinkStatus : int {
    kUnshrinkOk = 0,             // a code was needed and the input had no more
    kUnshrinkCodeTooWide = 1,    // a control code widened the codes past 13 bits
    kUnshrinkBadChain = 2,       // a string longer than the 8192-byte stack (a prefix chain that
                                 // does not end)
    kUnshrinkOutputFailed = 3,   // writing the output failed
};

class Unshrink {
public:
    // io must have been allocated and begun for the member.
    explicit Unshrink(DecoderIo& io) : io_(io) {}

    // Decodes until a code is needed and the input cannot supply all its
    // bits, writing the
    // strings straight into io's output buffer (the caller makes the final
    // flush). Returns an UnshrinkStatus. Codes are at most 13 bits, so every
    // code indexes the 8193-entry table.
    [[nodiscard]] int unshrinkMember();

private:
    bool ended() const;
    void partialClear();
    void advanceNextFree(int from);

    DecoderIo& io_;
    int nextFree_ = 257;  // lowest free entry at or above 257, or 8192 when none
};
