// The sizes that the central directory records for each member, indexed by
// the offset of the member's local header. Streaming writers leave the sizes
// in the local header zero and give them only after the data (in a data
// descriptor) and in the central directory; the walk over local headers
// looks them up here. Found through the end-of-central-directory record
// (ZIP format note, 4.3.16) in the last 65557 bytes of the file.
#pragma once

#include <cstdint>
#include <vector>

class FileStream;

class CentralDirectory {
public:
    struct Record {
        int64_t localOffset = 0;      // offset of the member's local header in the file
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t crc32 = 0;           // CRC-32 of the member's uncompressed bytes
    };

    // Reads the central directory of the open archive the first time it is
    // called; later calls only report the first result. Returns false when
    // the archive has no usable one: no end record, an end record whose
    // offsets do not fit the file, Zip64 markers in place of the offsets, or
    // a read that fails or comes short. Moves the archive's position.
    bool load(FileStream& archive);

    // The record of the member whose local header is at localOffset, or
    // nullptr.
    const Record* find(int64_t localOffset) const;

    // Where the record after the one at localOffset has its local header:
    // the smallest listed offset above localOffset, else the start of the
    // central directory itself.
    int64_t nextAfter(int64_t localOffset) const;

private:
    bool tried_ = false;
    bool usable_ = false;
    std::vector<Record> records_;  // sorted by localOffset
    int64_t start_ = 0;            // file offset of the first central directory record
};
