// Fuzz target: the tar reader. Input: one byte choosing the piece size the
// stream is fed in (1 to 256 bytes, or all at once for 0) and which
// members' data are asked for, then the tar stream. Checks that the reader
// never hands out more data than a member declares, that the offsets only
// grow, and that a member's data end is reported once per member asked.
#include <cstddef>
#include <cstdint>

#include "archive/TarReader.h"

namespace {

class Checker : public TarVisitor {
public:
    explicit Checker(uint8_t mask) : mask_(mask) {}
    int member(const TarMember& m) override {
        if (inMember_) __builtin_trap();  // the previous member's end was not reported
        if (m.offset < lastOffset_ || m.offset % 512 != 0) __builtin_trap();
        lastOffset_ = m.offset + 1;
        ++count_;
        if (m.name.size() > (2u << 20) || m.linkName.size() > (2u << 20)) __builtin_trap();
        const bool want = (mask_ >> (count_ % 8)) & 1;
        if (!want) return kSkip;
        inMember_ = true;
        left_ = m.size;
        return (mask_ & 0x80) && count_ > 40 ? kStop : kData;
    }
    bool data(const uint8_t*, size_t n) override {
        if (!inMember_ || n > left_) __builtin_trap();
        left_ -= n;
        return true;
    }
    bool memberEnd() override {
        if (!inMember_ || left_ != 0) __builtin_trap();
        inMember_ = false;
        return true;
    }

private:
    uint8_t mask_;
    bool inMember_ = false;
    uint64_t left_ = 0;
    uint64_t lastOffset_ = 0;
    unsigned count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    Checker checker(control);
    TarReader reader(checker);
    const size_t piece = (control & 0x3F) == 0 ? size : (control & 0x3F) * 4;
    int result = TarReader::kMore;
    for (size_t at = 1; at < size && result == TarReader::kMore; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        result = reader.feed(data + at, n);
    }
    if (result == TarReader::kMore) result = reader.finish();
    if (result != TarReader::kEnd && result != TarReader::kStopped && result != TarReader::kBadChecksum &&
        result != TarReader::kBadHeader && result != TarReader::kTruncated)
        __builtin_trap();
    if (reader.feed(data, size) != result) __builtin_trap();  // the result stands
    return 0;
}
