// Signatures of the compressed formats.
#include "archive/Compression.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

// The length is tested before the bytes in each condition, so a short head matches nothing instead
// of being read past its end.
Compression sniffCompression(const uint8_t* h, size_t n) {
    if (n >= 3 && h[0] == 0x1F && h[1] == 0x8B && h[2] == 0x08) return Compression::Gzip;
    if (n >= 6 && h[0] == 0xFD && h[1] == '7' && h[2] == 'z' && h[3] == 'X' && h[4] == 'Z' && h[5] == 0)
        return Compression::Xz;
    // "BZh" and a digit could also begin a plain text, so the six signature bytes at 4 to 9 must
    // match too.
    if (n >= 10 && h[0] == 'B' && h[1] == 'Z' && h[2] == 'h' && h[3] >= '1' && h[3] <= '9') {
        // The first block (pi) or, for an empty stream, the end (sqrt pi).
        static const uint8_t kBlock[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
        static const uint8_t kEnd[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
        if (std::memcmp(h + 4, kBlock, 6) == 0 || std::memcmp(h + 4, kEnd, 6) == 0) return Compression::BZip2;
    }
    return Compression::None;
}

// stemLength is set only on true: "a.tar.GZ" gives 5. A name that is nothing but the extension
// does not count. name must not be null.
bool endsWithCompressionExtension(const char* name, size_t& stemLength) {
    const size_t n = std::strlen(name);
    for (const char* ext : {".gz", ".bz2", ".xz"}) {
        const size_t e = std::strlen(ext);
        if (n <= e) continue;
        bool same = true;
        for (size_t i = 0; i < e && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[n - e + i])) == ext[i];
        if (same) {
            stemLength = n - e;
            return true;
        }
    }
    return false;
}
