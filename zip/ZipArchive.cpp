// Listing: the central directory's members in order, or, without one, the
// walk over local headers. Each header of the walk is read with one small
// read at its offset and the name and extra field with one read straight
// after it; member data is never read while listing.
#include "zip/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "strings/FilePath.h"
#include "zip/MemberNames.h"

namespace {

constexpr int64_t kMaxOffset = int64_t(1) << 62;
constexpr int kOpenReadOnly = 0;  // FileStream::openFile mode

// The directory entry of a member named name (backslashes) in the folder
// prefix, or nullptr when the member is not listed there.
// The entry a member gives below prefix: one level (a member further down
// shows as its folder's entry) or, with wholeTree, every file member under
// its whole name below prefix. A file member carries its stored CRC-32, so
// that members can be compared by content without extraction.
std::unique_ptr<DirEntry> entryFor(const std::string& name, const char* prefix, size_t prefixLength,
                                   DosStamp stamp, uint64_t size, uint32_t crc, bool wholeTree) {
    if (prefixLength > 0) {
        // The directory part (up to the last backslash) must begin with prefix.
        const size_t lastSlash = name.rfind('\\');
        if (lastSlash == std::string::npos || lastSlash + 1 < prefixLength ||
            name.compare(0, prefixLength, prefix) != 0)
            return nullptr;
    }
    std::string cut = name.substr(prefixLength);
    if (cut.empty()) return nullptr;  // the shown folder's own entry
    uint16_t attributes = 0;
    const size_t slash = cut.find('\\');
    if (wholeTree) {
        if (cut.back() == '\\') return nullptr;  // a folder's own member
    } else if (slash != std::string::npos) {
        attributes = kAttrDirectory;
        if (slash + 1 < cut.size()) {
            stamp = DosStamp{};
            size = 0;
        }
        cut.resize(slash);
    }
    const uint32_t shown = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    auto entry = std::make_unique<DirEntry>(attributes, stamp, shown, cut.c_str());
    if (!(attributes & kAttrDirectory)) {
        entry->crc = crc;
        entry->hasCrc = true;
    }
    return entry;
}

}  // namespace

ZipArchive::ZipArchive(const char* archivePath) : FileStream(archivePath) {}

ZipArchive::~ZipArchive() = default;

int ZipArchive::openRead() {
    walkOffset = 0;
    nextMember_ = 0;
    walked_ = 0;
    walkCut_ = false;
    return openFile(kOpenReadOnly) == 0 ? 0 : 1;
}

int ZipArchive::readLocalHeader(int64_t offset, DynString& name, int64_t& dataStart,
                                int64_t& nextOffset) {
    if (offset < 0 || offset > kMaxOffset) return 1;
    uint8_t bytes[LocalFileHeader::kSize];
    if (readExactAt(bytes, LocalFileHeader::kSize, offset) != 0) return 1;
    header = LocalFileHeader::fromBytes(bytes);
    if (!header.hasSignature()) return 1;

    const int32_t n = header.nameLength;
    name.assign(nullptr, n > 0 ? n : 1);
    char* text = name.text();
    if (n > 0 && readExact(text, n, -1) != 0) return 1;
    text[n] = '\0';
    compressedSize64 = header.compressedSize;
    uncompressedSize64 = header.uncompressedSize;
    if ((header.compressedSize == 0xFFFFFFFFu || header.uncompressedSize == 0xFFFFFFFFu) &&
        header.extraLength > 0) {
        // The zip64 field of a local header holds both sizes.
        std::vector<uint8_t> extra(header.extraLength);
        if (readExact(extra.data(), header.extraLength, -1) == 0) {
            const membernames::ExtraFields f =
                membernames::readExtraFields(extra.data(), extra.size(), text, static_cast<size_t>(n),
                                             true, true, false);
            if (f.hasUncompressedSize) uncompressedSize64 = f.uncompressedSize;
            if (f.hasCompressedSize) compressedSize64 = f.compressedSize;
        }
    }
    // Every byte of the name: a NUL inside it is a byte like another here
    // (displayName shows it), not its end.
    for (int32_t i = 0; i < n; ++i)
        if (text[i] == '/') text[i] = '\\';

    const int64_t data = offset + LocalFileHeader::kSize + n + header.extraLength;
    dataStart = data <= kMaxOffset ? data : -1;
    nextOffset = dataStart >= 0 && compressedSize64 <= uint64_t(kMaxOffset - data)
                     ? data + static_cast<int64_t>(compressedSize64)
                     : -1;
    return 0;
}

std::unique_ptr<DirEntry> ZipArchive::readNextMember() {
    auto whole = [](std::string name, DosStamp stamp, uint64_t size, uint32_t crc) {
        const bool folder = !name.empty() && name.back() == '\\';
        while (!name.empty() && name.back() == '\\') name.pop_back();
        const uint32_t shown = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        auto entry = std::make_unique<DirEntry>(folder ? kAttrDirectory : 0, stamp, shown, name.c_str());
        if (!folder) {
            entry->crc = crc;
            entry->hasCrc = true;
        }
        return entry;
    };
    if (walkOffset >= 0 && isOpen() && useCentralDirectory()) {
        const std::vector<ZipMember>& members = centralDirectory_.members();
        while (nextMember_ < members.size()) {
            const ZipMember& m = members[nextMember_++];
            if (!m.name.empty()) return whole(m.name, m.stamp, m.uncompressedSize, m.crc32);
        }
        walkOffset = -1;
        return nullptr;
    }
    DynString name;
    while (walkOffset >= 0) {
        int64_t dataStart = 0, nextOffset = 0;
        if (readLocalHeader(walkOffset, name, dataStart, nextOffset) != 0) break;
        if (walked_ >= CentralDirectory::memberLimit()) {
            walkCut_ = true;  // another member, past what a listing holds
            break;
        }
        ++walked_;
        walkOffset = nextOffset;
        const std::string shown = membernames::displayName(name.str(), size_t(header.nameLength), header.flags,
                                                           membernames::ExtraFields());
        if (!shown.empty()) return whole(shown, DosStamp{header.time, header.date}, uncompressedSize64, header.crc32);
    }
    walkOffset = -1;
    return nullptr;
}

std::unique_ptr<DirEntry> ZipArchive::readNextEntry(const char* prefix) {
    return readNextEntry(prefix, false);
}

std::unique_ptr<DirEntry> ZipArchive::readNextEntry(const char* prefix, bool wholeTree) {
    if (!prefix) prefix = "";
    const size_t prefixLength = std::strlen(prefix);
    if (walkOffset >= 0 && isOpen() && useCentralDirectory()) {
        const std::vector<ZipMember>& members = centralDirectory_.members();
        while (nextMember_ < members.size()) {
            const ZipMember& m = members[nextMember_++];
            if (auto entry = entryFor(m.name, prefix, prefixLength, m.stamp, m.uncompressedSize, m.crc32, wholeTree))
                return entry;
        }
        walkOffset = -1;
        return nullptr;
    }

    DynString name;
    while (walkOffset >= 0) {
        int64_t dataStart = 0, nextOffset = 0;
        if (readLocalHeader(walkOffset, name, dataStart, nextOffset) != 0) break;
        if (walked_ >= CentralDirectory::memberLimit()) {
            // Another member, past what a listing holds.
            walkCut_ = true;
            break;
        }
        ++walked_;
        walkOffset = nextOffset;
        // Names of the walk are the stored bytes converted as the central
        // directory's would be (a local header has no Unicode path field
        // read here).
        const std::string shown = membernames::displayName(name.str(), size_t(header.nameLength), header.flags,
                                                           membernames::ExtraFields());
        if (auto entry = entryFor(shown, prefix, prefixLength, DosStamp{header.time, header.date},
                                  uncompressedSize64, header.crc32, wholeTree))
            return entry;
    }
    walkOffset = -1;
    return nullptr;
}
