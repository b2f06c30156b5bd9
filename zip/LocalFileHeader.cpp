// Decoding of the local file header's little-endian fields.
#include "zip/LocalFileHeader.h"

namespace {

// Assembles the header's fields byte by byte from fixed offsets, so the result depends neither on
// the host's byte order nor on the alignment of the buffer.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// b must give 30 readable bytes. The signature is only stored here; hasSignature() compares it.
LocalFileHeader LocalFileHeader::fromBytes(const uint8_t* b) {
    LocalFileHeader h;
    h.signature = le32(b + 0);
    h.versionNeeded = le16(b + 4);
    h.flags = le16(b + 6);
    h.method = le16(b + 8);
    h.time = le16(b + 10);
    h.date = le16(b + 12);
    h.crc32 = le32(b + 14);
    h.compressedSize = le32(b + 18);
    h.uncompressedSize = le32(b + 22);
    h.nameLength = le16(b + 26);
    h.extraLength = le16(b + 28);
    return h;
}
