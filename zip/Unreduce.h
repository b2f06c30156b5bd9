// Decoder of compression methods 2 to 5, Reducing with compression factors
// 1 to 4 (PKWARE's ZIP format note, section 5.2): a probabilistic coding of
// each byte by the byte before it (follower sets), followed by the expansion
// of run-length style back references introduced by the byte 144 (DLE).
#pragma once

#include "zip/DecoderIo.h"

// Results of unreduceMember, listed once. The extraction counts a member as
// extracted whatever the status.
enum UnreduceStatus : int {
    kUnreduceOk = 0,            // the uncompressed size was reached
    kUnreduceTruncated = 1,     // the compressed bits ran out first; the output stops there
    kUnreduceOutputFailed = 2,  // writing the output failed
};

class Unreduce {
public:
    // factor is 1..4 (the method minus 1). io must have been allocated and
    // begun for the member.
    Unreduce(DecoderIo& io, int factor) : io_(io), factor_(factor) {}

    // Decodes until the uncompressed size of io is reached, or until a
    // symbol needs bits that the compressed data does not have, then flushes
    // the window. Returns an UnreduceStatus.
    [[nodiscard]] int unreduceMember();

private:
    void loadFollowerSets();

    DecoderIo& io_;
    int factor_;
    uint8_t followerCount_[256] = {};  // bytes in each follower set, 0..63
};
