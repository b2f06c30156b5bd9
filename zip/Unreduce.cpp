// Unreducing in two stages.
//
// Probabilistic stage: the data starts with 256 follower sets, for the byte
// values 255 down to 0, each a 6-bit count N and N bytes of 8 bits: the
// bytes most likely to follow that value. A symbol that follows a value with
// a non-empty set is a 1 bit and 8 plain bits, or a 0 bit and an index of
// B(N) bits into the set; after a value with an empty set it is 8 plain bits.
// B(N) is the number of bits needed to write N - 1, at least 1.
//
// Expansion stage, with DLE = 144: DLE 0 is a literal 144; DLE V [L] D
// copies Len + 3 bytes from distance ((V >> (8 - F)) & (2^F - 1)) * 256 + D + 1
// back, where Len is the low 8 - F bits of V, extended by the byte L when
// they are all ones.
#include "zip/Unreduce.h"

#include <cstring>

#include "zip/SlidingWindow.h"

namespace {

constexpr uint32_t kDle = 144;

// B(N) for N = 0..63 (N = 0 is never looked up).
int indexBits(int n) {
    int bits = 1;
    while ((1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

void Unreduce::loadFollowerSets() {
    ReduceTables& t = io_.work().reduce;
    for (int value = 255; value >= 0; --value) {
        int n = static_cast<int>(io_.takeBits(6));
        followerCount_[value] = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i) t.followers[value][i] = static_cast<uint8_t>(io_.takeBits(8));
        // An index of B(N) bits can point past the N bytes of a damaged
        // set; those slots read as 0 rather than as stale memory.
        std::memset(t.followers[value] + n, 0, sizeof t.followers[value] - n);
    }
}

int Unreduce::unreduceMember() {
    ReduceTables& t = io_.work().reduce;
    SlidingWindow window(t.window, sizeof t.window, io_);
    loadFollowerSets();

    const uint32_t lengthMask = 0xFFu >> factor_;
    const uint32_t distanceMask = (1u << factor_) - 1;
    int status = io_.overran() ? kUnreduceTruncated : kUnreduceOk;
    uint32_t previous = 0;
    int state = 0;
    uint32_t v = 0, length = 0;
    while (status == kUnreduceOk && io_.uncompressedLeft() > 0) {
        uint32_t symbol;
        int n = followerCount_[previous];
        if (n == 0 || io_.takeBits(1)) {
            symbol = io_.takeBits(8);
        } else {
            symbol = t.followers[previous][io_.takeBits(indexBits(n))];
        }
        // A legitimate stream never needs bits beyond its last byte.
        if (io_.overran()) {
            status = kUnreduceTruncated;
            break;
        }

        switch (state) {
            case 0:
                if (symbol != kDle) {
                    window.put(static_cast<uint8_t>(symbol));
                    io_.countOutput(1);
                } else {
                    state = 1;
                }
                break;
            case 1:
                if (symbol == 0) {
                    window.put(static_cast<uint8_t>(kDle));
                    io_.countOutput(1);
                    state = 0;
                } else {
                    v = symbol;
                    length = v & lengthMask;
                    state = length == lengthMask ? 2 : 3;
                }
                break;
            case 2:
                length += symbol;
                state = 3;
                break;
            default: {
                uint32_t distance = ((v >> (8 - factor_)) & distanceMask) * 256 + symbol + 1;
                uint32_t count = length + 3;
                if (int64_t(count) > io_.uncompressedLeft())  // never past the uncompressed size
                    count = static_cast<uint32_t>(io_.uncompressedLeft());
                window.copy(distance, count);
                io_.countOutput(static_cast<int32_t>(count));
                state = 0;
                break;
            }
        }
        previous = symbol;
        if (io_.outputFailed()) status = kUnreduceOutputFailed;
    }
    window.flushRest();
    if (status == kUnreduceOk && io_.outputFailed()) status = kUnreduceOutputFailed;
    return status;
}
