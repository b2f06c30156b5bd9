// gzip members: the header's optional fields are read and passed over (the
// header CRC, when present, checked), the Deflate data inflated, the trailer
// compared with what was written.
#include "zip/GzipDecoder.h"

#include <vector>

#include "zip/Crc32.h"
#include "zip/Inflate.h"

namespace {

constexpr int kId1 = 0x1F;
constexpr int kId2 = 0x8B;
constexpr int kMethodDeflate = 8;
constexpr int kFlagHeaderCrc = 0x02;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
constexpr int kFlagsReserved = 0xE0;

}  // namespace

GzipDecoder::GzipDecoder(DecoderIo& io) : io_(io) {}

int GzipDecoder::header(int first) {
    std::vector<uint8_t> bytes;  // the header so far, for its CRC
    bytes.push_back(static_cast<uint8_t>(first));
    auto next = [&](int& value) {
        value = io_.nextByte();
        if (value < 0) return false;
        bytes.push_back(static_cast<uint8_t>(value));
        return true;
    };
    int id2 = 0, method = 0, flags = 0, v = 0;
    if (!next(id2)) return kGzipTruncated;
    if (first != kId1 || id2 != kId2) return kGzipBadHeader;
    if (!next(method) || !next(flags)) return kGzipTruncated;
    if (method != kMethodDeflate || (flags & kFlagsReserved)) return kGzipBadHeader;
    for (int i = 0; i < 6; ++i)  // time, extra flags, system
        if (!next(v)) return kGzipTruncated;
    if (flags & kFlagExtra) {
        int lo = 0, hi = 0;
        if (!next(lo) || !next(hi)) return kGzipTruncated;
        for (int n = lo | hi << 8; n > 0; --n)
            if (!next(v)) return kGzipTruncated;
    }
    for (int field : {kFlagName, kFlagComment}) {
        if (!(flags & field)) continue;
        do {
            if (!next(v)) return kGzipTruncated;
        } while (v != 0);
        // Names and comments are not bounded by the format; the header is
        // kept only for its CRC, so a long one is let go once it is used.
        if (!(flags & kFlagHeaderCrc)) bytes.clear();
    }
    if (flags & kFlagHeaderCrc) {
        const uint32_t crc = Crc32::of(bytes.data(), bytes.size());
        int lo = 0, hi = 0;
        if ((lo = io_.nextByte()) < 0 || (hi = io_.nextByte()) < 0) return kGzipTruncated;
        if (static_cast<uint32_t>(lo | hi << 8) != (crc & 0xFFFF)) return kGzipBadHeader;
    }
    return kGzipOk;
}

int GzipDecoder::decodeMember() {
    int first = io_.nextByte();
    if (first < 0) return kGzipBadHeader;
    for (;;) {
        if (const int s = header(first); s != kGzipOk) return s;
        io_.flushOutput();
        io_.startSegment();
        Inflate inflate(io_);
        const int status = inflate.inflateMember();
        switch (status) {
            case kInflateOk: break;
            case kInflateTruncated: return kGzipTruncated;
            case kInflateNoMemory: return kGzipNoMemory;
            case kInflateOutputFailed: return kGzipOutputFailed;
            default: return kGzipBadData;
        }
        io_.flushOutput();
        if (io_.outputFailed()) return kGzipOutputFailed;
        uint8_t trailer[8];
        for (uint8_t& b : trailer) {
            const int v = inflate.byteAfter();
            if (v < 0) return kGzipTruncated;
            b = static_cast<uint8_t>(v);
        }
        const uint32_t crc = uint32_t(trailer[0]) | uint32_t(trailer[1]) << 8 | uint32_t(trailer[2]) << 16 |
                             uint32_t(trailer[3]) << 24;
        const uint32_t length = uint32_t(trailer[4]) | uint32_t(trailer[5]) << 8 | uint32_t(trailer[6]) << 16 |
                                uint32_t(trailer[7]) << 24;
        if (crc != io_.segmentCrc() || length != static_cast<uint32_t>(io_.segmentCount())) return kGzipBadCrc;
        ++members_;
        // Another member, or the end (zero padding and other trailing bytes
        // are not a member and end the file).
        first = io_.nextByte();
        if (first != kId1) return kGzipOk;
        const int second = io_.nextByte();
        if (second != kId2) return kGzipOk;
        io_.unreadByte();
    }
}
