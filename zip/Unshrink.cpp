// Unshrinking. The table starts with the 256 single-byte strings; each new
// code read defines the next free entry as the previous code's string plus
// the first byte of the string just decoded. A code whose entry is still
// free is the one being defined (the KwKwK case): its string is the
// previous string plus that string's own first byte.
//
// A partial clear frees every entry from 257 up that no other entry uses as
// its prefix; new entries then reuse the freed codes, lowest first.
#include "zip/Unshrink.h"

#include <cstring>

namespace {

constexpr int16_t kFreeEntry = -1;
constexpr int kControlCode = 256;
constexpr int kFirstFreeCode = 257;
constexpr int kTableLimit = 8192;
constexpr int kMaxCodeSize = 13;
constexpr int kStackSize = 8192;
constexpr uint16_t kMark = 0x8000;  // on a prefix: its entry is a partial-clear candidate

}  // namespace

// A code is needed and the input cannot supply it whole: the end of the
// member. A code with missing bits is not decoded, so the output never ends
// in a string that the data did not hold.
bool Unshrink::ended() const { return io_.endOfInput() || io_.overran(); }

void Unshrink::advanceNextFree(int from) {
    ShrinkTables& t = io_.work().shrink;
    nextFree_ = from;
    while (nextFree_ < kTableLimit && t.prefix[nextFree_] != kFreeEntry) ++nextFree_;
}

void Unshrink::partialClear() {
    ShrinkTables& t = io_.work().shrink;
    auto bits = [&](int code) -> uint16_t& { return reinterpret_cast<uint16_t&>(t.prefix[code]); };
    // Mark every entry in use, then unmark each entry that is some entry's
    // prefix; the entries still marked are leaves and become free.
    for (int code = kFirstFreeCode; code < nextFree_; ++code)
        if (t.prefix[code] != kFreeEntry) bits(code) |= kMark;
    for (int code = kFirstFreeCode; code < nextFree_; ++code) {
        if (t.prefix[code] == kFreeEntry) continue;
        int parent = bits(code) & ~kMark;
        if (parent >= kFirstFreeCode && t.prefix[parent] != kFreeEntry) bits(parent) &= ~kMark;
    }
    for (int code = kFirstFreeCode; code < nextFree_; ++code)
        if (t.prefix[code] != kFreeEntry && (bits(code) & kMark)) t.prefix[code] = kFreeEntry;
    advanceNextFree(kFirstFreeCode);
}

int Unshrink::unshrinkMember() {
    ShrinkTables& t = io_.work().shrink;
    std::memset(&t, 0, sizeof t);
    for (int code = 0; code < 256; ++code) t.suffix[code] = static_cast<uint8_t>(code);
    for (int code = kControlCode; code <= kTableLimit; ++code) t.prefix[code] = kFreeEntry;
    nextFree_ = kFirstFreeCode;
    int codeSize = 9;

    int code = static_cast<int>(io_.takeBits(codeSize));
    if (ended()) return kUnshrinkOk;
    int previous = code;
    uint8_t lastFirst = static_cast<uint8_t>(code);
    io_.putByte(lastFirst);

    for (;;) {
        if (io_.outputFailed()) return kUnshrinkOutputFailed;
        code = static_cast<int>(io_.takeBits(codeSize));
        if (ended()) return kUnshrinkOk;
        while (code == kControlCode) {
            int subcode = static_cast<int>(io_.takeBits(codeSize));
            if (ended()) return kUnshrinkOk;
            if (subcode == 1) {
                if (++codeSize > kMaxCodeSize) return kUnshrinkCodeTooWide;
            } else if (subcode == 2) {
                partialClear();
            }
            code = static_cast<int>(io_.takeBits(codeSize));
            if (ended()) return kUnshrinkOk;
        }

        // Decode the string back to front onto the stack.
        const int incoming = code;
        int top = kStackSize;
        if (t.prefix[code] == kFreeEntry) {
            t.stack[--top] = lastFirst;
            code = previous;
        }
        while (code >= kFirstFreeCode) {
            if (top == 0) return kUnshrinkBadChain;
            if (t.prefix[code] == kFreeEntry) {
                t.stack[--top] = lastFirst;
                code = previous;
            } else {
                t.stack[--top] = t.suffix[code];
                code = t.prefix[code];
            }
        }
        if (top == 0) return kUnshrinkBadChain;
        lastFirst = t.suffix[code];
        t.stack[--top] = lastFirst;
        io_.putBytes(t.stack + top, static_cast<size_t>(kStackSize - top));

        if (nextFree_ < kTableLimit) {
            t.prefix[nextFree_] = static_cast<int16_t>(previous);
            t.suffix[nextFree_] = lastFirst;
            advanceNextFree(nextFree_ + 1);
        }
        previous = incoming;
    }
}
