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
