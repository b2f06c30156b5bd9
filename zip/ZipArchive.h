// ZipArchive lists the members of a ZIP archive. Its index is the central
// directory (CentralDirectory) when one can be found and parsed: names,
// sizes, dates and offsets come from there, in the directory's order. An
// archive without a usable central directory is listed by walking its local
// file headers from the first byte of the file: each header gives the
// member's name, time, date and size, and the distance to the next header;
// that walk ends at the first record that is not a local file header.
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
    // when the listing is over (and from then on).
    //
    // prefix is the archive folder being shown: "" (or nullptr) for the top
    // level, else a path ending in a backslash such as "SUB\". Member names
    // are given in UTF-8 (see MemberNames.h) with backslashes for slashes,
    // in their stored case. A member outside the folder (its directory part
    // empty or not beginning with prefix, compared byte for byte), and the
    // folder's own entry, are skipped. A name that still holds a backslash
    // after the prefix is cut there and listed as a directory (attribute
    // kAttrDirectory); when the member lies inside that directory rather
    // than being its own entry, the time, date and size are 0. Otherwise the
    // entry has attribute 0, the member's time and date and its uncompressed
    // size (sizes of 4 GiB and more show as 0xFFFFFFFF). The same directory
    // may come several times; the caller drops repeats.
    //
    // Without a central directory the walk ends quietly (no errorText) at a
    // short read of a header or a name, at a record that is not a local file
    // header, and when the next header's offset would not fit in 31 bits.
    std::unique_ptr<DirEntry> readNextEntry(const char* prefix);
    // With wholeTree, every file member below prefix under its whole name
    // relative to prefix ("SUB\\A.TXT"); folder members are passed over.
    std::unique_ptr<DirEntry> readNextEntry(const char* prefix, bool wholeTree);
    // Every member in turn under its whole name (UTF-8, backslashes), a
    // folder's own member as a directory entry without its trailing
    // backslash; nullptr when the listing is over. Files carry their CRC-32.
    std::unique_ptr<DirEntry> readNextMember();

    // Offset of the next local header to read in the walk; -1 before
    // openRead and after the listing ended (also when the central directory
    // is the index: then it is 0 while the listing goes on).
    int64_t walkOffset = -1;
    // The last local header read.
    LocalFileHeader header;

    // The listing stopped at CentralDirectory::memberLimit() members with
    // more in the archive (the central directory's, or the walk's): what
    // follows was never seen.
    bool listingCut() const { return centralDirectory_.cut() || walkCut_; }

    // The central directory, loaded on the first listing or extraction.
    // usable() is false for an archive that is walked.
    const CentralDirectory& centralDirectory() const { return centralDirectory_; }

protected:
    // Loads the central directory of the open archive once; true when it is
    // the index.
    bool useCentralDirectory() { return centralDirectory_.load(*this); }
    uint64_t walked_ = 0;   // local headers the walk has read
    bool walkCut_ = false;  // the walk stopped at the member limit

    // Reads the local header at offset (into header) and the member's name
    // that follows it into name, with every '/' made a backslash (the walk
    // keeps the stored bytes). Returns 0 when a local header and its whole
    // name were read, else 1 (short read, other signature, negative offset).
    //
    // On success dataStart is the offset of the member's data (after the
    // extra field) and nextOffset that of the next header (64-bit offsets;
    // -1 past 2^62, where no file reaches). A local header whose sizes are 0xFFFFFFFF
    // takes them from its zip64 extra field (into compressedSize64 and
    // uncompressedSize64, which otherwise repeat the 32-bit fields).
    int readLocalHeader(int64_t offset, DynString& name, int64_t& dataStart, int64_t& nextOffset);

    uint64_t compressedSize64 = 0;    // of the last local header read
    uint64_t uncompressedSize64 = 0;

private:
    CentralDirectory centralDirectory_;  // loaded on first need
    size_t nextMember_ = 0;              // index of the next central directory member to list
};
