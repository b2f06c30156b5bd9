// What a path holds, decided in one place for every caller that must know
// how to open or report it: a directory (or wildcard pattern), an archive
// (ZIP, tar), a single compressed file, a saved listing, a program file,
// binary data or text. The extension is a fast first guess where it decides
// alone (.DIR, .EXE, .DLL, .DRV, .ZIP); everything else is judged by the
// content, so that a .jar, .docx, .odt, .apk, .whl, .epub or a file without
// extension that holds a ZIP archive opens as one, and a tarball is known
// whatever it is called.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/Compression.h"
#include "strings/FilePath.h"

enum class ContentKind {
    Missing,      // the path names nothing
    Directory,    // a directory or a wildcard pattern
    Special,      // a pipe, FIFO or device: judged once its bytes are copied to a file
    ZipArchive,   // a local header at the start, or an end record whose directory parses
    TarArchive,   // a tar header (checksum and magic) at the start, plain or compressed
    Compressed,   // one gzip, bzip2 or xz file that holds no tar archive
    Listing,      // a saved directory listing (.DIR)
    ProgramFile,  // .EXE, .DLL, .DRV: listed by its version resource
    Binary,       // a NUL byte among the first BinaryContent::kSniffLength bytes
    Text,
};

// Archives are shown as directories of their members.
inline bool isArchive(ContentKind kind) { return kind == ContentKind::ZipArchive || kind == ContentKind::TarArchive; }
// Shown as a directory list: directories, patterns, archives, listings.
inline bool isDirectoryList(ContentKind kind) {
    return kind == ContentKind::Directory || isArchive(kind) || kind == ContentKind::Listing;
}

// What the path holds. judgedName is the name whose extension is the first
// guess (a temporary file is judged by the member or file it stands for: a
// decompressed NAME.EXE.GZ by NAME.EXE); none: the path's own.
ContentKind classifyPath(FilePath& path, const char* judgedName = nullptr);

// The same for a path known to name a regular file.
ContentKind classifyFile(const char* path, const char* judgedName = nullptr);

// The test on leading bytes: a ZIP local header or empty archive's end
// record at the start.
bool startsLikeZip(const uint8_t* head, size_t n);
