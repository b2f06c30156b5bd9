// The process-wide platform instance and its replacement by tests.
#include "platform/Platform.h"

#ifdef _WIN32
#include "platform/win32/Win32Platform.h"
#else
#include "platform/posix/PosixPlatform.h"
#endif

#include <cstring>

namespace platform {

namespace {
Platform* g_replacement = nullptr;  // installed by a test; nullptr = native
}

Platform& native() {
#ifdef _WIN32
    static Win32Platform system;
#else
    static PosixPlatform system;
#endif
    return system;
}

bool needsEscape(const char* name) {
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '*' || *c == '?' || *c == kNameEscape) return true;
    return false;
}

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

std::string unescapeText(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* c = text; *c; ++c) {
        if (*c == kNameEscape && c[1] && c[2]) {
            const int high = hexValue(c[1]), low = hexValue(c[2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                c += 2;
                continue;
            }
        }
        out += *c;
    }
    return out;
}

void copyCut(char* buffer, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

Platform& os() { return g_replacement ? *g_replacement : native(); }

Platform* install(Platform* replacement) {
    Platform* previous = &os();
    g_replacement = (replacement == &native()) ? nullptr : replacement;
    return previous;
}

}  // namespace platform
