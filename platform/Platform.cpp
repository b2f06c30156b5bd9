// The process-wide platform instance and its replacement by tests.
#include "platform/Platform.h"

#ifdef _WIN32
#include "platform/win32/Win32Platform.h"
#else
#include "platform/posix/PosixPlatform.h"
#endif

#include <climits>
#include <cstring>

namespace platform {

namespace {
// Not owned: nothing here deletes it, so an installed replacement must outlive its use through
// os().
Platform* g_replacement = nullptr;  // installed by a test; nullptr = native
}

// The instance is built on the first call, so code that runs during static initialization can
// already use it.
Platform& native() {
#ifdef _WIN32
    static Win32Platform system;
#else
    static PosixPlatform system;
#endif
    return system;
}

// Tests for the same four bytes that escapeName replaces; the two conditions must stay alike.
bool needsEscape(const char* name) {
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '*' || *c == '?' || *c == kNameEscape) return true;
    return false;
}

// For example, "a*b" becomes a, 0x01, '2', 'A', b. The escape byte itself turns into 0x01, '0',
// '1', which lets unescapeText restore the name exactly.
std::string escapeName(const char* name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '*' || *c == '?' || *c == kNameEscape) {
            const unsigned char byte = static_cast<unsigned char>(*c);
            out += kNameEscape;
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += *c;
        }
    }
    return out;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

// Null gives an empty string. An escape byte without two hex digits after it is copied as it
// stands, and reading goes on with the next character.
std::string unescapeText(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* c = text; *c; ++c) {
        // c[1] is tested before c[2], so a text that ends right after the escape byte is not read
        // past its NUL.
        if (*c == kNameEscape && c[1] && c[2]) {
            const int high = hexValue(c[1]), low = hexValue(c[2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the loop's own step then passes the escape byte.
                c += 2;
                continue;
            }
        }
        out += *c;
    }
    return out;
}

// Cuts by bytes, so a multi-byte character or an escape at the limit can be split. A size of zero
// writes nothing, not even the NUL.
void copyCut(char* buffer, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined map to the
// C1 controls of the same value, as the system's own conversion does.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t cp1252ToUnicode(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

// Three bytes are enough because cp comes from cp1252ToUnicode, whose largest value is 0x2122. For
// example, 0x20AC becomes E2 82 AC.
void putUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

NameKind Platform::nameKind(const char* path) {
    FileStatus status;
    if (!fileStatus(path, status)) return NameKind::Free;
    if (status.isDirectory) return NameKind::Directory;
    if (status.isSpecial) return NameKind::Special;
    FileIdentity identity;
    // When the identity cannot be read the name still counts as a file, since fileStatus has found
    // something there.
    if (fileIdentity(path, identity) && identity.isSymbolicLink) return NameKind::Link;
    return NameKind::File;
}

bool Platform::copyExtendedAttributes(const char* from, int handle) {
    (void)from;
    (void)handle;
    return true;
}

bool Platform::renameReplacing(const char* from, const char* to) {
    (void)from;
    (void)to;
    return false;
}

bool Platform::giveNewFileMode(int handle) {
    (void)handle;
    return true;
}

int Platform::duplicateStandardOutput() { return -1; }

std::string Platform::ansiToUtf8(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) putUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(text[i])));
    return out;
}

int64_t Platform::seekFile64(int handle, int64_t offset, int origin) {
    // Where long has 32 bits, the cast below would turn an offset such as 3000000000 into another
    // position.
    if (offset < LONG_MIN || offset > LONG_MAX) return -1;
    const long r = seekFile(handle, static_cast<long>(offset), origin);
    return r < 0 ? -1 : r;
}

int Platform::openStream(const char* path) { return openFile(path, kOpenRead); }

int Platform::readStream(int handle, void* buffer, unsigned count, int milliseconds) {
    (void)milliseconds;
    return readFile(handle, buffer, count);
}

std::string Platform::nameFromUtf8(const char* utf8, size_t n) { return std::string(utf8, n); }

std::string Platform::utf8ToAnsi(const char* text, size_t n, bool& ok) {
    ok = true;
    std::string out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        uint32_t cp = 0;
        // Zero marks a byte that cannot start a sequence: a continuation byte, or 0xF8 and above.
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool good = length > 0 && i + length <= n;
        if (good) {
            // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
            // 0x07 for four.
            cp = length == 1 ? c : c & (0x7F >> length);
            for (size_t k = 1; k < length; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) {
                    good = false;
                    // Only the bytes before the offending one are consumed, so that one is read
                    // again as a start: E2 41 42 gives "?AB".
                    length = k;
                    break;
                }
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
        }
        // Without at least one byte consumed the loop would never end.
        if (!good && length == 0) length = 1;
        // A sequence that announces more bytes than remain takes the rest of the text as a single
        // '?'.
        if (i + length > n) length = n - i;
        i += length;
        int byte = -1;
        if (good) {
            if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
                byte = static_cast<int>(cp);
            } else {
                // 0x80 to 0x9F must go through the table too: U+0081 is listed and gives 0x81,
                // while U+0080 is not and gives '?'. U+20AC is entry 0 and gives 0x80.
                for (int k = 0; k < 32; ++k)
                    if (kCp1252High[k] == cp) byte = 0x80 + k;
            }
        }
        if (byte < 0) {
            ok = false;
            byte = '?';
        }
        out += static_cast<char>(byte);
    }
    return out;
}

Platform& os() { return g_replacement ? *g_replacement : native(); }

Platform* install(Platform* replacement) {
    Platform* previous = &os();
    // Storing null for the native instance lets a caller restore the earlier state by passing back
    // the pointer it got, which is never null.
    g_replacement = (replacement == &native()) ? nullptr : replacement;
    return previous;
}

}  // namespace platform
