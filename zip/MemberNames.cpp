// Name conversion and extra field reading of ZIP headers.
#include "zip/MemberNames.h"

#include <ctime>

#include "zip/Crc32.h"

namespace membernames {

namespace {

// Unicode code points of code page 437's bytes 0x80..0xFF.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Ids are compared with the 16-bit value le16 reads; readExtraFields steps over a field with any
// other id by its size.
constexpr uint16_t kZip64Id = 0x0001;
constexpr uint16_t kNtfsId = 0x000A;
constexpr uint16_t kTimestampId = 0x5455;
constexpr uint16_t kUnicodePathId = 0x7075;

// FILETIME (100 ns since 1601) of the Unix epoch.
constexpr uint64_t kFiletimeOfEpoch = 116444736000000000ull;

// These readers assemble values byte by byte, so p needs no alignment. They check no length: the
// caller must have established that the bytes exist.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as a signed
// int would reach the sign bit.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// Three bytes are enough here because c comes from an ASCII byte or the 16-bit table, so it never
// exceeds 0xFFFF. For example, U+00C7 becomes C3 87 and U+2591 becomes E2 96 91.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string cp437ToUtf8(const char* bytes, size_t n) {
    std::string out;
    // This is a lower bound: a byte from 0x80 up grows to two or three bytes, and the string then
    // reallocates.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        appendUtf8(out, b < 0x80 ? b : kCp437High[b - 0x80]);
    }
    return out;
}

bool isUtf8(const char* bytes, size_t n) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        uint32_t c;
        // C0 and C1 are left out because they could only start overlong forms of values below
        // 0x80, so two-byte sequences need no range check later.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The sequence needs more + 1 bytes. As i < n, the subtraction cannot wrap, and passing
        // this test keeps p[i + k] inside the input.
        if (n - i <= static_cast<size_t>(more)) return false;  // cut short
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = c << 6 | (p[i + k] & 0x3F);
        }
        // The lead byte alone cannot exclude these: E0 80 80 gives 0 (overlong), ED A0 80 gives
        // the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
        if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// Walks records of a 2-byte id, a 2-byte size and that many data bytes. Without any usable record,
// the defaults are returned with every has flag false. When an id repeats, the later accepted
// value replaces the earlier one, except that a timestamp field never replaces an NTFS time.
ExtraFields readExtraFields(const uint8_t* extra, size_t n, const char* storedName, size_t nameLength,
                            bool wantUncompressed, bool wantCompressed, bool wantOffset) {
    ExtraFields f;
    bool ntfsTime = false;
    size_t at = 0;
    while (at + 4 <= n) {
        const uint16_t id = le16(extra + at);
        const size_t size = le16(extra + at + 2);
        const uint8_t* d = extra + at + 4;
        if (at + 4 + size > n) break;
        // Advancing before the field is interpreted means a malformed or ignored field cannot
        // stall the loop; d still points at its data.
        at += 4 + size;
        if (id == kZip64Id) {
            // k moves only past values that were wanted and present. With only the compressed size
            // and offset wanted, they are read from bytes 0..7 and 8..15.
            size_t k = 0;
            if (wantUncompressed && k + 8 <= size) {
                f.hasUncompressedSize = true;
                f.uncompressedSize = le64(d + k);
                k += 8;
            }
            if (wantCompressed && k + 8 <= size) {
                f.hasCompressedSize = true;
                f.compressedSize = le64(d + k);
                k += 8;
            }
            if (wantOffset && k + 8 <= size) {
                f.hasLocalOffset = true;
                f.localOffset = le64(d + k);
            }
        } else if (id == kUnicodePathId) {
            // Version 1, the CRC-32 of the stored name, the name in UTF-8.
            if (size >= 5 && d[0] == 1 && le32(d + 1) == Crc32::of(storedName, nameLength) &&
                isUtf8(reinterpret_cast<const char*>(d + 5), size - 5)) {
                f.hasUnicodeName = true;
                f.unicodeName.assign(reinterpret_cast<const char*>(d + 5), size - 5);
            }
        } else if (id == kNtfsId) {
            // Four reserved bytes, then tagged attributes; tag 1 holds the
            // modification, access and creation FILETIMEs.
            size_t k = 4;
            // A field shorter than 8 bytes has no room for an attribute header after the reserved
            // bytes, so the loop does not run.
            while (k + 4 <= size) {
                const uint16_t tag = le16(d + k);
                const size_t tagSize = le16(d + k + 2);
                if (k + 4 + tagSize > size) break;
                if (tag == 1 && tagSize >= 24) {
                    const uint64_t ft = le64(d + k + 4);
                    // Testing first keeps the unsigned subtraction from wrapping. An earlier
                    // FILETIME is ignored, leaving a timestamp field free to supply the time.
                    if (ft >= kFiletimeOfEpoch) {
                        f.hasTime = true;
                        ntfsTime = true;
                        // There are 10,000,000 FILETIME units in a second; the fraction is
                        // dropped.
                        f.unixTime = static_cast<int64_t>((ft - kFiletimeOfEpoch) / 10000000ull);
                    }
                }
                k += 4 + tagSize;
            }
        } else if (id == kTimestampId) {
            // A flags byte; bit 0: the modification time follows (signed
            // 32-bit seconds since 1970). The NTFS times are finer and win.
            if (size >= 5 && (d[0] & 1) && !ntfsTime) {
                f.hasTime = true;
                // The cast to int32_t restores the sign before widening: 0xFFFFFFFF becomes -1,
                // one second before 1970.
                f.unixTime = static_cast<int32_t>(le32(d + 1));
            }
        }
    }
    return f;
}

std::string displayName(const char* stored, size_t n, uint16_t flags, const ExtraFields& extra) {
    std::string name;
    if (extra.hasUnicodeName)
        name = extra.unicodeName;
    else if ((flags & kFlagUtf8) && isUtf8(stored, n))
        name.assign(stored, n);
    else
        name = cp437ToUtf8(stored, n);
    // A NUL would end the name wherever it travels as text (the member
    // "a<NUL>b.txt" would be listed as "a" and hide a folder "a"): it is
    // shown as the symbol for NUL, U+2400.
    std::string shown;
    shown.reserve(name.size());
    // Replacing single bytes is sound after conversion, since UTF-8 multi-byte sequences contain
    // no byte below 0x80.
    for (const char c : name) {
        if (c == '/') shown += '\\';
        else if (c == '\0') shown += kNulSymbol;
        else shown += c;
    }
    return shown;
}

DosStamp dosStampOf(int64_t unixTime, DosStamp fallback) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    // A time_t narrower than 64 bits would alter a large value; the round trip detects that.
    if (static_cast<int64_t>(t) != unixTime) return fallback;
    const std::tm* local = std::localtime(&t);
    if (!local) return fallback;
    const int year = local->tm_year + 1900;
    if (year < 1980 || year > 2107) return fallback;
    DosStamp s;
    // Seconds are stored in units of two: 13:45:59 packs as 13, 45 and 29, or 28093.
    s.time = static_cast<uint16_t>(local->tm_hour << 11 | local->tm_min << 5 | local->tm_sec / 2);
    // The year has seven bits, hence the 1980 to 2107 limit above. 15 March 2024 packs as 44, 3
    // and 15, or 22639.
    s.date = static_cast<uint16_t>((year - 1980) << 9 | (local->tm_mon + 1) << 5 | local->tm_mday);
    return s;
}

}  // namespace membernames
