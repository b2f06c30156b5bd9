// Locating and reading the central directory. The end record is the last
// "PK\5\6" in the file whose comment fits before the end of the file. An
// archive may be preceded by other data (a self-extractor's program); the
// offsets it stores then count from the archive's own start, and the
// difference between where the central directory ends and where the end
// record actually is gives that shift.
#include "zip/CentralDirectory.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/FileStream.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;     // "PK", 5, 6
constexpr uint32_t kRecordSignature = 0x02014B50;  // "PK", 1, 2
constexpr int32_t kEndSize = 22;
constexpr int32_t kRecordSize = 46;
constexpr int32_t kMaxComment = 65535;
constexpr int32_t kReadPiece = 32768;  // within readBytes' 16-bit count

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads n bytes at offset in pieces; true when all came.
bool readFully(FileStream& f, uint8_t* buffer, int32_t n, int32_t offset) {
    int32_t done = 0;
    while (done < n) {
        int32_t piece = std::min(n - done, kReadPiece);
        if (f.readBytes(buffer + done, piece, offset + done) != piece) return false;
        done += piece;
    }
    return true;
}

}  // namespace

bool CentralDirectory::load(FileStream& archive) {
    if (tried_) return usable_;
    tried_ = true;

    const int32_t size = archive.fileSize();
    if (size < kEndSize) return false;
    const int32_t tailSize = std::min(size, kEndSize + kMaxComment);
    const int32_t tailStart = size - tailSize;
    std::unique_ptr<uint8_t[]> tail(new (std::nothrow) uint8_t[tailSize]);
    if (!tail || !readFully(archive, tail.get(), tailSize, tailStart)) return false;

    int32_t end = -1;  // offset of the end record within tail
    for (int32_t at = tailSize - kEndSize; at >= 0; --at) {
        const uint8_t* p = tail.get() + at;
        if (le32(p) == kEndSignature && at + kEndSize + le16(p + 20) <= tailSize) {
            end = at;
            break;
        }
    }
    if (end < 0) return false;
    const uint8_t* e = tail.get() + end;
    const uint32_t count = le16(e + 10);
    const uint32_t dirSize = le32(e + 12);
    const uint32_t dirOffset = le32(e + 16);
    if (dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu || count == 0xFFFF) return false;
    const int64_t endOffset = int64_t(tailStart) + end;
    const int64_t shift = endOffset - int64_t(dirOffset) - int64_t(dirSize);
    if (shift < 0) return false;
    start_ = int64_t(dirOffset) + shift;

    std::unique_ptr<uint8_t[]> dir(new (std::nothrow) uint8_t[dirSize ? dirSize : 1]);
    if (!dir || !readFully(archive, dir.get(), static_cast<int32_t>(dirSize), static_cast<int32_t>(start_)))
        return false;
    records_.reserve(count);
    for (uint32_t at = 0; at + kRecordSize <= dirSize;) {
        const uint8_t* r = dir.get() + at;
        if (le32(r) != kRecordSignature) break;
        Record rec;
        rec.crc32 = le32(r + 16);
        rec.compressedSize = le32(r + 20);
        rec.uncompressedSize = le32(r + 24);
        rec.localOffset = int64_t(le32(r + 42)) + shift;
        records_.push_back(rec);
        at += kRecordSize + le16(r + 28) + le16(r + 30) + le16(r + 32);
    }
    std::stable_sort(records_.begin(), records_.end(),
                     [](const Record& a, const Record& b) { return a.localOffset < b.localOffset; });
    usable_ = true;
    return true;
}

const CentralDirectory::Record* CentralDirectory::find(int64_t localOffset) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), localOffset,
                               [](const Record& r, int64_t off) { return r.localOffset < off; });
    return it != records_.end() && it->localOffset == localOffset ? &*it : nullptr;
}

int64_t CentralDirectory::nextAfter(int64_t localOffset) const {
    auto it = std::upper_bound(records_.begin(), records_.end(), localOffset,
                               [](int64_t off, const Record& r) { return off < r.localOffset; });
    return it != records_.end() ? it->localOffset : start_;
}
