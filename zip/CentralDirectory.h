// The central directory: the archive's index of its members, found through
// the end-of-central-directory record (ZIP format note, 4.3.16) and, for
// zip64 archives, its locator and the zip64 end record (4.3.14, 4.3.15).
// Listing and extraction use it when it can be found and parsed; archives
// without one fall back to the walk over local headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strings/DirEntry.h"

class FileStream;

// One member as its central directory record describes it.
struct ZipMember {
    std::string storedName;     // the name's bytes as stored
    std::string name;           // shown name: UTF-8, backslashes for slashes
    uint16_t versionMadeBy = 0;
    uint16_t flags = 0;         // general purpose bits
    uint16_t method = 0;
    DosStamp stamp;             // from the 0x000A or 0x5455 fields, else the DOS fields
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    int64_t localOffset = -1;   // the local header in the file (data in front counted); -1 when
                                // the record points outside the local data
};

class CentralDirectory {
public:
    // More members than this are not listed (the memory of the index stays
    // bounded whatever an end record claims); a listing cut so says so
    // (cut()). memberLimit() is kMaxMembers unless a test lowered it.
    static constexpr uint32_t kMaxMembers = 1u << 22;
    static uint32_t memberLimit();
    // Tests: a lower limit, so that a cut listing needs no archive of
    // millions of members; 0 restores kMaxMembers.
    static void setMemberLimitForTests(uint32_t limit);
    // The directory is read in pieces of this size (one read when it fits).
    static constexpr int32_t kReadPiece = 1 << 20;

    // Reads the central directory of the open archive the first time it is
    // called; later calls only report the first result. The end record is
    // searched for backwards over the last 65557 bytes; the last one whose
    // directory parses is taken. Parsing fails when the directory lies
    // outside the file, a record is not a central header or runs past the
    // directory, or the number of records disagrees with the end record's
    // count (taken modulo 65536 without zip64). Returns false when no end
    // record gives a directory that parses, or a read fails. Moves the
    // archive's position.
    bool load(FileStream& archive);

    bool usable() const { return usable_; }
    // The directory holds more members than memberLimit(): only the first
    // ones are listed.
    bool cut() const { return cut_; }
    const std::vector<ZipMember>& members() const { return members_; }
    // The first member of that shown name in stored order, or nullptr.
    const ZipMember* find(const char* name) const;
    // Where the central directory starts in the file.
    int64_t start() const { return start_; }
    // Bytes in front of the archive (a self-extractor's program), by which
    // the stored offsets are moved.
    int64_t shift() const { return shift_; }

private:
    bool parse(FileStream& archive, int64_t fileSize, int64_t endOffset, const uint8_t* end,
               const uint8_t* tail, int64_t tailStart);

    bool tried_ = false;
    bool usable_ = false;
    bool cut_ = false;
    std::vector<ZipMember> members_;
    int64_t start_ = 0;
    int64_t shift_ = 0;
};
