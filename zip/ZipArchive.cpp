// The walk over local headers. Each header is read with one small read at
// its offset and the name with one read straight after it; member data is
// never read while listing.
#include "zip/ZipArchive.h"

#include <cstring>

#include "strings/FilePath.h"

namespace {

constexpr int64_t kMaxOffset = 0x7FFFFFFF;
constexpr int kOpenReadOnly = 0;  // FileStream::openFile mode

}  // namespace

ZipArchive::ZipArchive(const char* archivePath) : FileStream(archivePath) {}

ZipArchive::~ZipArchive() = default;

int ZipArchive::openRead() {
    walkOffset = 0;
    return openFile(kOpenReadOnly) == 0 ? 0 : 1;
}

int ZipArchive::readLocalHeader(int32_t offset, DynString& name, int32_t& dataStart,
                                int32_t& nextOffset) {
    if (offset < 0) return 1;
    uint8_t bytes[LocalFileHeader::kSize];
    if (readExact(bytes, LocalFileHeader::kSize, offset) != 0) return 1;
    header = LocalFileHeader::fromBytes(bytes);
    if (!header.hasSignature()) return 1;

    const int32_t n = header.nameLength;
    name.assign(nullptr, n > 0 ? n : 1);
    char* text = name.text();
    if (n > 0 && readExact(text, n, -1) != 0) return 1;
    text[n] = '\0';
    for (char* p = text; *p; ++p)
        if (*p == '/') *p = '\\';

    const int64_t data = int64_t(offset) + LocalFileHeader::kSize + n + header.extraLength;
    int64_t next = data + header.compressedSize;
    if ((header.flags & LocalFileHeader::kFlagDataDescriptor) && centralDirectory_.load(*this)) {
        if (const CentralDirectory::Record* r = centralDirectory_.find(offset)) {
            if (header.compressedSize == 0) {
                header.compressedSize = r->compressedSize;
                header.uncompressedSize = r->uncompressedSize;
                header.crc32 = r->crc32;
                next = data + header.compressedSize;
            }
            // The data descriptor lies between the data and the next member.
            const int64_t listed = centralDirectory_.nextAfter(offset);
            if (listed > next) next = listed;
        }
    }
    dataStart = data <= kMaxOffset ? static_cast<int32_t>(data) : -1;
    nextOffset = dataStart >= 0 && next <= kMaxOffset ? static_cast<int32_t>(next) : -1;
    return 0;
}

std::unique_ptr<DirEntry> ZipArchive::readNextEntry(const char* prefix) {
    return readNextEntry(prefix, false);
}

std::unique_ptr<DirEntry> ZipArchive::readNextEntry(const char* prefix, bool wholeTree) {
    if (!prefix) prefix = "";
    const size_t prefixLength = std::strlen(prefix);
    DynString name;
    while (walkOffset >= 0) {
        int32_t dataStart = 0, nextOffset = 0;
        if (readLocalHeader(walkOffset, name, dataStart, nextOffset) != 0) break;
        walkOffset = nextOffset;

        FilePath parsed(name.str());
        const char* dir = parsed.dir.str();
        if (prefixLength > 0 && std::strncmp(dir, prefix, prefixLength) != 0) continue;
        const char* entryName = name.str() + prefixLength;
        if (*entryName == '\0') continue;  // the shown folder's own entry

        uint16_t attributes = 0;
        DosStamp stamp{header.time, header.date};
        uint32_t size = header.uncompressedSize;
        DynString cut(entryName);
        if (wholeTree) {
            const size_t length = std::strlen(entryName);
            if (entryName[length - 1] == '\\') continue;  // a folder's own member
        } else if (char* slash = std::strchr(cut.text(), '\\')) {
            attributes = kAttrDirectory;
            if (slash[1] != '\0') {
                stamp = DosStamp{};
                size = 0;
            }
            *slash = '\0';
        }
        auto entry = std::make_unique<DirEntry>(attributes, stamp, size, cut.str());
        if (!(attributes & kAttrDirectory)) {
            // Members are compared by content through their stored checksum.
            entry->crc = header.crc32;
            entry->hasCrc = true;
        }
        return entry;
    }
    walkOffset = -1;
    return nullptr;
}
