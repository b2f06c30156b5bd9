// The xz container over Lzma2Decoder. Sizes in headers and the index are
// variable-length integers: 7 bits per byte, least significant first, the
// high bit set on every byte but the last, at most 9 bytes and never a
// superfluous zero byte at the end.
#include "zip/XzDecoder.h"

#include <cstring>

#include "zip/Crc32.h"
#include "zip/Crc64.h"
#include "zip/Lzma2Decoder.h"
#include "zip/Sha256.h"

namespace {

constexpr uint8_t kMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr uint64_t kFilterLzma2 = 0x21;
constexpr int kCheckNone = 0;
constexpr int kCheckCrc32 = 1;
constexpr int kCheckCrc64 = 4;
constexpr int kCheckSha256 = 10;

// The result sizes both the read of the stored check and its share of the unpadded size. -1 marks
// a type that stream() refuses, so block() only sees 0, 4, 8 or 32.
int checkSize(int type) {
    switch (type) {
        case kCheckNone: return 0;
        case kCheckCrc32: return 4;
        case kCheckCrc64: return 8;
        case kCheckSha256: return 32;
        default: return -1;
    }
}

// Each byte is widened before its shift, so a top byte of 0x80 or more cannot shift into a sign
// bit.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A variable-length integer from p[at, end); false when it is malformed or
// runs past end.
bool readNumber(const uint8_t* p, size_t end, size_t& at, uint64_t& value) {
    // Nine groups of 7 bits fill at most 63 bits, so no shift overflows. The bytes E5 8E 26 give
    // 101 + (14 << 7) + (38 << 14) = 624485.
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return false;
        const uint8_t b = p[at++];
        value |= uint64_t(b & 0x7F) << (7 * i);
        // A last byte of 0 adds nothing to the value, so 80 00 is refused while a lone 00 is a
        // valid zero.
        if (!(b & 0x80)) return !(b == 0 && i > 0);
    }
    return false;
}

}  // namespace

// Computes the stream's check over the block's output and passes it on.
class XzDecoder::CheckingSink : public ByteSink {
public:
    CheckingSink(DecoderIo& io, int type) : io_(io), type_(type) {}
    void take(const uint8_t* data, size_t n) override {
        if (type_ == kCheckCrc32) crc32_ = Crc32::update(crc32_, data, n);
        else if (type_ == kCheckCrc64) crc64_ = Crc64::update(crc64_, data, n);
        else if (type_ == kCheckSha256) sha_.update(data, n);
        // Output goes on before the check can be compared, so a block that ends in kXzBadCheck has
        // already been written.
        io_.putBytes(data, n);
    }
    // The check as stored: little-endian CRCs, the digest as it is.
    void finish(uint8_t* out) {
        // Fills as many bytes of out as checkSize gives for the type, up to 32; with no check, out
        // is left untouched.
        if (type_ == kCheckCrc32) {
            for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc32_ >> (8 * i));
        } else if (type_ == kCheckCrc64) {
            for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(crc64_ >> (8 * i));
        } else if (type_ == kCheckSha256) {
            sha_.finish(out);
        }
    }

private:
    DecoderIo& io_;
    int type_;
    uint32_t crc32_ = 0;
    uint64_t crc64_ = 0;
    Sha256 sha_;
};

XzDecoder::XzDecoder(DecoderIo& io) : io_(io) {}

std::string XzDecoder::unsupportedName() const {
    if (!unsupportedIsFilter_) return "integrity check " + std::to_string(unsupportedId_);
    switch (unsupportedId_) {
        case 0x03: return "filter Delta";
        case 0x04: return "filter BCJ x86";
        case 0x05: return "filter BCJ PowerPC";
        case 0x06: return "filter BCJ IA-64";
        case 0x07: return "filter BCJ ARM";
        case 0x08: return "filter BCJ ARM-Thumb";
        case 0x09: return "filter BCJ SPARC";
        case 0x0A: return "filter BCJ ARM64";
        case 0x0B: return "filter BCJ RISC-V";
        default: return "filter " + std::to_string(unsupportedId_);
    }
}

// At the end of the input value keeps what it held. Callers turn the failure into the status that
// fits their position.
int XzDecoder::byte(uint32_t& value) {
    const int b = io_.nextByte();
    if (b < 0) return kXzTruncated;
    value = static_cast<uint32_t>(b);
    return kXzOk;
}

// Telling padding from a new stream takes one byte, which is then already consumed; stream()
// therefore gets its first byte as an argument.
int XzDecoder::decodeMember() {
    uint32_t first = 0;
    if (byte(first) != kXzOk) return kXzBadHeader;
    for (;;) {
        if (const int s = stream(first); s != kXzOk) return s;
        // Stream padding: zero bytes in groups of four; then the input ends
        // or another stream begins.
        for (;;) {
            const int b = io_.nextByte();
            // The input may end only on a group boundary: four zero bytes after a stream are
            // accepted, while five fail below as kXzBadData.
            if (b < 0) return kXzOk;
            if (b != 0) {
                first = static_cast<uint32_t>(b);
                break;
            }
            for (int i = 0; i < 3; ++i) {
                uint32_t zero = 0;
                if (byte(zero) != kXzOk || zero != 0) return kXzBadData;
            }
        }
    }
}

int XzDecoder::stream(uint32_t firstByte) {
    uint8_t header[12];
    header[0] = static_cast<uint8_t>(firstByte);
    for (int i = 1; i < 12; ++i) {
        uint32_t b = 0;
        // Input that ends within the 6 magic bytes is reported as not being xz; from the flags on
        // it counts as a cut stream.
        if (byte(b) != kXzOk) return i < 6 ? kXzBadHeader : kXzTruncated;
        header[i] = static_cast<uint8_t>(b);
    }
    if (std::memcmp(header, kMagic, 6) != 0) return kXzBadHeader;
    // The CRC is verified before the flags are interpreted, so a damaged check type is reported as
    // a bad header and not as an unsupported check.
    if (Crc32::of(header + 6, 2) != le32(header + 8)) return kXzBadHeader;
    if (header[6] != 0 || (header[7] & 0xF0) != 0) return kXzBadHeader;
    checkType_ = header[7] & 0x0F;
    if (checkSize(checkType_) < 0) {
        unsupportedId_ = static_cast<uint64_t>(checkType_);
        unsupportedIsFilter_ = false;
        return kXzUnsupportedCheck;
    }

    // The index describes its own stream only, so the sizes of an earlier stream must not remain.
    blocks_.clear();
    for (;;) {
        uint32_t sizeByte = 0;
        if (byte(sizeByte) != kXzOk) return kXzTruncated;
        if (sizeByte == 0) break;  // the index indicator
        uint64_t unpadded = 0, uncompressed = 0;
        if (const int s = block(sizeByte, unpadded, uncompressed); s != kXzOk) return s;
        blocks_.emplace_back(unpadded, uncompressed);
    }
    uint64_t indexSize = 0;
    if (const int s = index(indexSize); s != kXzOk) return s;

    uint8_t footer[12];
    for (uint8_t& b : footer) {
        uint32_t v = 0;
        if (byte(v) != kXzOk) return kXzTruncated;
        b = static_cast<uint8_t>(v);
    }
    if (footer[10] != 'Y' || footer[11] != 'Z') return kXzBadData;
    if (Crc32::of(footer + 4, 6) != le32(footer)) return kXzBadData;
    // The footer stores the index size in units of four, less one: an index of 8 bytes is stored
    // as 1. Widening to 64 bits first keeps 0xFFFFFFFF from wrapping to 0.
    if ((uint64_t(le32(footer + 4)) + 1) * 4 != indexSize) return kXzBadData;
    if (footer[8] != header[6] || footer[9] != header[7]) return kXzBadData;
    return kXzOk;
}

int XzDecoder::block(uint32_t headerSizeByte, uint64_t& unpadded, uint64_t& uncompressed) {
    // The size byte is 1 to 255 here, as stream() takes 0 for the index. That gives 8 to 1024
    // bytes, which h just holds, and leaves at least 4 before the CRC.
    const size_t headerSize = (size_t(headerSizeByte) + 1) * 4;
    uint8_t h[1024];
    h[0] = static_cast<uint8_t>(headerSizeByte);
    for (size_t i = 1; i < headerSize; ++i) {
        uint32_t b = 0;
        if (byte(b) != kXzOk) return kXzTruncated;
        h[i] = static_cast<uint8_t>(b);
    }
    const size_t end = headerSize - 4;
    if (Crc32::of(h, end) != le32(h + end)) return kXzBadData;
    const uint8_t flags = h[1];
    if (flags & 0x3C) return kXzBadData;
    size_t at = 2;
    uint64_t declaredCompressed = 0, declaredUncompressed = 0;
    const bool hasCompressed = (flags & 0x40) != 0, hasUncompressed = (flags & 0x80) != 0;
    if (hasCompressed && (!readNumber(h, end, at, declaredCompressed) || declaredCompressed == 0))
        return kXzBadData;
    if (hasUncompressed && !readNumber(h, end, at, declaredUncompressed)) return kXzBadData;
    const int filters = (flags & 3) + 1;
    uint8_t dictionary = 0;
    for (int f = 0; f < filters; ++f) {
        uint64_t id = 0, propertiesSize = 0;
        if (!readNumber(h, end, at, id) || !readNumber(h, end, at, propertiesSize)) return kXzBadData;
        // readNumber never moves at past end, so the subtraction cannot wrap.
        if (propertiesSize > end - at) return kXzBadData;
        // The ID is tested before the position in the chain, so a branch converter ahead of LZMA2
        // is named to the caller. As LZMA2 must come last, only a chain of exactly one filter gets
        // through.
        if (id != kFilterLzma2) {
            unsupportedId_ = id;
            unsupportedIsFilter_ = true;
            return kXzUnsupportedFilter;
        }
        // LZMA2 ends the chain and has one property byte.
        if (f != filters - 1 || propertiesSize != 1) return kXzBadData;
        dictionary = h[at];
        at += static_cast<size_t>(propertiesSize);
    }
    for (; at < end; ++at)
        if (h[at] != 0) return kXzBadData;

    // A new sink for each block starts the check afresh.
    CheckingSink sink(io_, checkType_);
    Lzma2Decoder lzma2(io_, sink);
    // UINT64_MAX means that no size was declared; readNumber yields at most 63 bits, so a declared
    // size cannot equal it.
    const int status = lzma2.decode(dictionary, hasUncompressed ? declaredUncompressed : UINT64_MAX);
    switch (status) {
        case kLzma2Ok: break;
        case kLzma2Truncated: return kXzTruncated;
        case kLzma2NoMemory: return kXzNoMemory;
        case kLzma2DictionaryTooLarge: return kXzDictionaryTooLarge;
        case kLzma2OutputFailed: return kXzOutputFailed;
        default: return kXzBadData;
    }
    const uint64_t compressed = lzma2.inputCount();
    uncompressed = lzma2.outputCount();
    if ((hasCompressed && compressed != declaredCompressed) ||
        (hasUncompressed && uncompressed != declaredUncompressed))
        return kXzBadData;
    // 10 compressed bytes need 2 of padding. The outer remainder turns 4 into 0 when the data
    // already ends on a multiple of four.
    for (uint64_t pad = (4 - compressed % 4) % 4; pad > 0; --pad) {
        uint32_t zero = 0;
        if (byte(zero) != kXzOk) return kXzTruncated;
        if (zero != 0) return kXzBadData;
    }
    const int size = checkSize(checkType_);
    uint8_t stored[32], computed[32];
    for (int i = 0; i < size; ++i) {
        uint32_t b = 0;
        if (byte(b) != kXzOk) return kXzTruncated;
        stored[i] = static_cast<uint8_t>(b);
    }
    sink.finish(computed);
    if (size > 0 && std::memcmp(stored, computed, static_cast<size_t>(size)) != 0) return kXzBadCheck;
    // The padding is left out, as the index records it: a 12-byte header, 10 compressed bytes and
    // a CRC-32 give 26, although 28 bytes were read.
    unpadded = headerSize + compressed + static_cast<uint64_t>(size);
    return kXzOk;
}

int XzDecoder::index(uint64_t& indexSize) {
    // The indicator (0) has been read; the CRC-32 covers it and all that
    // follows up to the padding's end.
    uint32_t crc = Crc32::update(0, "\0", 1);
    // Counts the bytes the CRC covers, starting with the indicator. Reads through next() keep crc
    // and count in step.
    uint64_t count = 1;
    auto next = [&](uint32_t& value) {
        if (byte(value) != kXzOk) return false;
        const uint8_t b = static_cast<uint8_t>(value);
        crc = Crc32::update(crc, &b, 1);
        ++count;
        return true;
    };
    // Same rules as readNumber, but reading from the input, so that a cut index and a malformed
    // number get different statuses.
    auto number = [&](uint64_t& value) {
        value = 0;
        for (int i = 0; i < 9; ++i) {
            uint32_t b = 0;
            if (!next(b)) return kXzTruncated;
            value |= uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return (b == 0 && i > 0) ? kXzBadData : kXzOk;
        }
        return kXzBadData;
    };
    uint64_t records = 0;
    if (const int s = number(records); s != kXzOk) return s;
    // Once the counts agree, the loop below is bounded by the blocks really decoded, not by a
    // number from the input.
    if (records != blocks_.size()) return kXzBadData;
    for (const auto& [unpadded, uncompressed] : blocks_) {
        uint64_t a = 0, b = 0;
        if (const int s = number(a); s != kXzOk) return s;
        if (const int s = number(b); s != kXzOk) return s;
        if (a != unpadded || b != uncompressed) return kXzBadData;
    }
    // For a stream without blocks the indicator and a record count of 0 make 2 bytes, so 2 zero
    // bytes follow.
    while (count % 4 != 0) {
        uint32_t zero = 0;
        if (!next(zero)) return kXzTruncated;
        if (zero != 0) return kXzBadData;
    }
    uint8_t stored[4];
    // Read with byte(), not next(), because the stored CRC does not cover itself.
    for (uint8_t& b : stored) {
        uint32_t v = 0;
        if (byte(v) != kXzOk) return kXzTruncated;
        b = static_cast<uint8_t>(v);
    }
    if (le32(stored) != crc) return kXzBadData;
    // The 4 bytes of the CRC belong to the size that stream() compares with the footer.
    indexSize = count + 4;
    return kXzOk;
}
