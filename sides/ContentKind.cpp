// Classification: the extension's quick answers first, then the file's head
// (one read of up to 8000 bytes), then, where the head does not decide, the
// end of the file (the ZIP end record of an archive with data in front).
#include "sides/ContentKind.h"

#include <cstring>
#include <string>

#include "archive/TarArchive.h"
#include "archive/TarReader.h"
#include "engine/FileStream.h"
#include "sides/BinaryContent.h"
#include "sides/InputSpool.h"
#include "zip/CentralDirectory.h"

namespace {

constexpr int kOpenReadOnly = 0;
constexpr int32_t kEndRecordSize = 22;

bool namedTar(const char* name) {
    const size_t n = std::strlen(name);
    for (const char* ext : {".tar", ".tgz", ".tbz2", ".tbz", ".txz", ".tar.gz", ".tar.bz2", ".tar.xz"}) {
        const size_t e = std::strlen(ext);
        if (n < e) continue;
        bool same = true;
        for (size_t i = 0; i < e && same; ++i)
            same = (name[n - e + i] | 0x20) == ext[i] || name[n - e + i] == ext[i];
        if (same) return true;
    }
    return false;
}

// A ZIP archive known by its end record: at the very end (no comment), or
// for binary data anywhere in the last 64 KiB; its directory must parse.
bool endsLikeZip(const char* path, bool binary) {
    FileStream file(path);
    if (file.openFile(kOpenReadOnly) != 0) return false;
    const int64_t size = file.fileSize64();
    if (size < kEndRecordSize) return false;
    if (!binary) {
        uint8_t tail[kEndRecordSize];
        if (file.readExactAt(tail, kEndRecordSize, size - kEndRecordSize) != 0) return false;
        if (std::memcmp(tail, "PK\5\6", 4) != 0) return false;
    }
    CentralDirectory directory;
    return directory.load(file) && directory.usable();
}

}  // namespace

bool startsLikeZip(const uint8_t* head, size_t n) {
    return n >= 4 && head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6 && n == 22) ||
            (head[2] == 7 && head[3] == 8 && n >= 8 && head[6] == 3 && head[7] == 4));
}

ContentKind classifyFile(const char* path, const char* judgedName) {
    const char* name = judgedName && *judgedName ? judgedName : path;
    const FilePath judged(name);
    if (judged.hasExt(".DIR")) return ContentKind::Listing;
    if (judged.hasExt(".DLL") || judged.hasExt(".EXE") || judged.hasExt(".DRV")) return ContentKind::ProgramFile;
    if (judged.hasExt(".ZIP")) return ContentKind::ZipArchive;

    uint8_t head[BinaryContent::kSniffLength];
    int32_t n = 0;
    {
        FileStream file(path);
        if (file.openFile(kOpenReadOnly) == 0) n = file.readBytes(head, sizeof head, -1);
        if (n < 0) n = 0;
    }
    const size_t got = static_cast<size_t>(n);
    if (startsLikeZip(head, got)) return ContentKind::ZipArchive;
    if (sniffCompression(head, got) != Compression::None)
        return TarArchive::holdsTar(path, namedTar(name)) ? ContentKind::TarArchive : ContentKind::Compressed;
    if (got >= 512 && TarReader::isHeader(head, !namedTar(name))) return ContentKind::TarArchive;
    const bool binary = BinaryContent::isBinaryHead(head, got);
    if (got > 0 && endsLikeZip(path, binary)) return ContentKind::ZipArchive;
    return binary ? ContentKind::Binary : ContentKind::Text;
}

ContentKind classifyPath(FilePath& path, const char* judgedName) {
    if (path.determineKind() == PathKind::Undetermined) return ContentKind::Missing;
    if (!path.namesFile()) return ContentKind::Directory;
    if (InputSpool::isSpecialFile(path.str())) return ContentKind::Special;
    return classifyFile(path.str(), judgedName);
}
