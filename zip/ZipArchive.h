// ZipArchive lists the members of a ZIP archive by walking its local file
// headers from the first byte of the file: each header gives the member's
// name, time, date and size, and the distance to the next header. The walk
// ends at the first record that is not a local file header (normally the
// central directory). The central directory is read only for members that
// were written by a streaming tool (see readLocalHeader).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/FileStream.h"
#include "strings/DirEntry.h"
#include "strings/DynString.h"
#include "zip/CentralDirectory.h"
#include "zip/LocalFileHeader.h"

class ZipArchive : public FileStream {
public:
    // On the archive's path, not yet open; walkOffset -1.
    explicit ZipArchive(const char* archivePath);
    ~ZipArchive() override;

    // Sets walkOffset to 0 and opens the archive read-only. Returns 0 on
    // success, 1 when the file cannot be opened or the stream is open already.
    int openRead() override;

    // The next member as a directory entry of the folder prefix, or nullptr
    // when the walk is over (and from then on).
    //
    // prefix is the archive folder being shown: "" (or nullptr) for the top
    // level, else a path ending in a backslash such as "SUB\". Member names
    // are given with backslashes for slashes, in their stored case. A member
    // outside the folder (its directory part empty or not beginning with
    // prefix, compared byte for byte), and the folder's own entry, are
    // skipped. A name that still holds a backslash after the prefix is cut
    // there and listed as a directory (attribute kAttrDirectory); when the
    // member lies inside that directory rather than being its own entry, the
    // time, date and size are 0. Otherwise the entry has attribute 0, the
    // member's DOS time and date and its uncompressed size. The same
    // directory may come several times; the caller drops repeats.
    //
    // The walk ends quietly (no errorText) at a short read of a header or a
    // name, at a record that is not a local file header, and when the next
    // header's offset would not fit in 31 bits.
    std::unique_ptr<DirEntry> readNextEntry(const char* prefix);
    // With wholeTree, every file member below prefix under its whole name
    // relative to prefix ("SUB\\A.TXT"); folder members are passed over.
    std::unique_ptr<DirEntry> readNextEntry(const char* prefix, bool wholeTree);

    // Offset of the next local header to read; -1 before openRead and after
    // the walk ended.
    int32_t walkOffset = -1;
    // The last local header read. For a member with general purpose bit 3
    // set and a compressed size of 0 whose central directory record was
    // found, the two sizes are the record's (see readLocalHeader).
    LocalFileHeader header;

protected:
    // Reads the local header at offset (into header) and the member's name
    // that follows it into name, with every '/' made a backslash. Returns 0
    // when a local header and its whole name were read, else 1 (short read,
    // other signature, negative offset).
    //
    // On success dataStart is the offset of the member's data (after the
    // extra field) and nextOffset that of the next header, or -1 when either
    // would not fit in 31 bits. Members with general purpose bit 3 set are
    // followed by a data descriptor: for them the central directory record
    // is looked up by the header's offset, and the next header is the next
    // member the central directory lists (so the descriptor is stepped
    // over). When such a member's local compressed size is 0 (a streaming
    // writer gives the sizes only after the data), both sizes are taken from
    // the record. Without a record the stored sizes stand.
    int readLocalHeader(int32_t offset, DynString& name, int32_t& dataStart, int32_t& nextOffset);

private:
    CentralDirectory centralDirectory_;  // loaded on first need, for this walk only
};
