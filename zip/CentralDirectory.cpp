// Locating and reading the central directory. An archive may be preceded by
// other data (a self-extractor's program, padding); the offsets it stores
// then count from the archive's own start, and the difference between where
// the central directory ends (at the zip64 end record or the end record) and
// where its stored offset and size say it ends gives that shift.
#include "zip/CentralDirectory.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/FileStream.h"
#include "zip/MemberNames.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;        // "PK", 5, 6
constexpr uint32_t kLocatorSignature = 0x07064B50;    // "PK", 6, 7
constexpr uint32_t kZip64EndSignature = 0x06064B50;   // "PK", 6, 6
constexpr uint32_t kRecordSignature = 0x02014B50;     // "PK", 1, 2
constexpr int32_t kEndSize = 22;
constexpr int32_t kLocatorSize = 20;
constexpr int32_t kZip64EndSize = 56;
constexpr int32_t kRecordSize = 46;
constexpr int32_t kLocalHeaderSize = 30;
constexpr int32_t kMaxComment = 65535;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// Reads n bytes at offset; true when all came.
bool readAt(FileStream& f, uint8_t* buffer, int32_t n, int64_t offset) {
    if (offset < 0) return false;
    return n == 0 || f.readExactAt(buffer, n, offset) == 0;
}

// The directory's bytes, read in pieces of up to kReadPiece: at(offset, n)
// makes [offset, offset + n) of the directory available.
class DirectoryReader {
public:
    DirectoryReader(FileStream& f, int64_t start, int64_t size) : f_(f), start_(start), size_(size) {}
    // The piece holds the longest record (46 bytes and three 16-bit lengths).
    bool allocate() {
        static_assert(CentralDirectory::kReadPiece >= kRecordSize + 3 * 65535, "a record fits in a piece");
        capacity_ = static_cast<int32_t>(std::min<int64_t>(size_, CentralDirectory::kReadPiece));
        buffer_.reset(new (std::nothrow) uint8_t[capacity_ > 0 ? capacity_ : 1]);
        return buffer_ != nullptr;
    }
    const uint8_t* at(int64_t offset, int32_t n) {
        if (offset < 0 || n > capacity_ || offset + n > size_) return nullptr;
        if (offset < from_ || offset + n > from_ + held_) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(capacity_, size_ - offset));
            if (!readAt(f_, buffer_.get(), want, start_ + offset)) return nullptr;
            from_ = offset;
            held_ = want;
        }
        return buffer_.get() + (offset - from_);
    }

private:
    FileStream& f_;
    int64_t start_, size_;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t capacity_ = 0;
    int64_t from_ = 0;
    int32_t held_ = 0;
};

}  // namespace

bool CentralDirectory::load(FileStream& archive) {
    if (tried_) return usable_;
    tried_ = true;

    const int64_t size = archive.fileSize64();
    if (size < kEndSize) return false;
    const int32_t tailSize = static_cast<int32_t>(std::min<int64_t>(size, kEndSize + kMaxComment));
    const int64_t tailStart = size - tailSize;
    std::unique_ptr<uint8_t[]> tail(new (std::nothrow) uint8_t[tailSize]);
    if (!tail || !readAt(archive, tail.get(), tailSize, tailStart)) return false;

    // The last end record whose directory parses; a comment that does not
    // fit before the end of the file rules a candidate out only when another
    // candidate parses.
    for (int pass = 0; pass < 2 && !usable_; ++pass) {
        for (int32_t at = tailSize - kEndSize; at >= 0; --at) {
            const uint8_t* p = tail.get() + at;
            if (le32(p) != kEndSignature) continue;
            const bool commentFits = at + kEndSize + le16(p + 20) <= tailSize;
            if (commentFits != (pass == 0)) continue;
            if (parse(archive, size, tailStart + at, p, tail.get(), tailStart)) {
                usable_ = true;
                break;
            }
        }
    }
    return usable_;
}

bool CentralDirectory::parse(FileStream& archive, int64_t fileSize, int64_t endOffset, const uint8_t* e,
                             const uint8_t* tail, int64_t tailStart) {
    members_.clear();
    cut_ = false;
    uint64_t count = le16(e + 10);
    uint64_t dirSize = le32(e + 12);
    uint64_t dirOffset = le32(e + 16);
    int64_t dirEnd = endOffset;  // where the directory must end in the file
    bool zip64 = false;

    // A zip64 locator just before the end record points at the zip64 end
    // record, which holds the 64-bit count, size and offset.
    if (endOffset - tailStart >= kLocatorSize) {
        const uint8_t* loc = tail + (endOffset - tailStart) - kLocatorSize;
        if (le32(loc) == kLocatorSignature) {
            const uint64_t stored = le64(loc + 8);
            const int64_t locatorOffset = endOffset - kLocatorSize;
            uint8_t z[kZip64EndSize];
            // Where the locator says, else straight before the locator (data
            // in front moves everything).
            int64_t found = -1;
            for (int64_t where : {static_cast<int64_t>(stored), locatorOffset - kZip64EndSize}) {
                if (where < 0 || where + kZip64EndSize > locatorOffset) continue;
                if (readAt(archive, z, kZip64EndSize, where) && le32(z) == kZip64EndSignature) {
                    found = where;
                    break;
                }
            }
            if (found >= 0) {
                zip64 = true;
                count = le64(z + 32);
                dirSize = le64(z + 40);
                dirOffset = le64(z + 48);
                dirEnd = found;
            }
        }
    }

    if (dirSize > uint64_t(dirEnd) || dirOffset > uint64_t(dirEnd)) return false;
    shift_ = dirEnd - static_cast<int64_t>(dirOffset) - static_cast<int64_t>(dirSize);
    if (shift_ < 0) return false;
    start_ = static_cast<int64_t>(dirOffset) + shift_;
    if (start_ + static_cast<int64_t>(dirSize) > fileSize) return false;
    if (count > dirSize / kRecordSize) return false;  // more records than the bytes can hold

    DirectoryReader reader(archive, start_, static_cast<int64_t>(dirSize));
    if (!reader.allocate()) return false;
    int64_t at = 0;
    const int64_t total = static_cast<int64_t>(dirSize);
    while (at < total) {
        if (members_.size() >= memberLimit()) {
            cut_ = true;
            break;
        }
        const uint8_t* r = reader.at(at, kRecordSize);
        if (!r || le32(r) != kRecordSignature) return false;
        const int32_t n = le16(r + 28), m = le16(r + 30), k = le16(r + 32);
        const int32_t length = kRecordSize + n + m + k;
        r = reader.at(at, length);
        if (!r) return false;
        at += length;

        ZipMember member;
        member.versionMadeBy = le16(r + 4);
        member.flags = le16(r + 8);
        member.method = le16(r + 10);
        member.stamp = DosStamp{le16(r + 12), le16(r + 14)};
        member.crc32 = le32(r + 16);
        const uint32_t compressed = le32(r + 20), uncompressed = le32(r + 24), offset = le32(r + 42);
        const char* stored = reinterpret_cast<const char*>(r + kRecordSize);
        member.storedName.assign(stored, static_cast<size_t>(n));
        const membernames::ExtraFields extra = membernames::readExtraFields(
            r + kRecordSize + n, static_cast<size_t>(m), stored, static_cast<size_t>(n),
            uncompressed == 0xFFFFFFFFu, compressed == 0xFFFFFFFFu, offset == 0xFFFFFFFFu);
        member.compressedSize = extra.hasCompressedSize ? extra.compressedSize : compressed;
        member.uncompressedSize = extra.hasUncompressedSize ? extra.uncompressedSize : uncompressed;
        const uint64_t local = extra.hasLocalOffset ? extra.localOffset : offset;
        member.name = membernames::displayName(stored, static_cast<size_t>(n), member.flags, extra);
        if (extra.hasTime) member.stamp = membernames::dosStampOf(extra.unixTime, member.stamp);
        // The local header and the data lie before the directory.
        if (local <= uint64_t(start_) && static_cast<int64_t>(local) + shift_ + kLocalHeaderSize <= start_ &&
            member.compressedSize <= uint64_t(start_))
            member.localOffset = static_cast<int64_t>(local) + shift_;
        members_.push_back(std::move(member));
    }
    const uint64_t parsed = members_.size();
    if (!cut_ && parsed != count && (zip64 || (parsed & 0xFFFF) != count)) return false;
    return true;
}

namespace {
uint32_t testLimit = 0;
}

uint32_t CentralDirectory::memberLimit() { return testLimit != 0 ? testLimit : kMaxMembers; }

void CentralDirectory::setMemberLimitForTests(uint32_t limit) { testLimit = limit < kMaxMembers ? limit : 0; }

const ZipMember* CentralDirectory::find(const char* name) const {
    for (const ZipMember& m : members_)
        if (m.name == name) return &m;
    return nullptr;
}
