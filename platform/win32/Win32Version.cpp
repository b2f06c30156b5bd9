// Version-information services on Win32, through the Windows version API.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

namespace platform {

bool Win32Platform::versionInfo(const char* path, std::vector<uint8_t>& block) {
    block.clear();
    if (!path) return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return false;
    // Zero-filled, so that the part the API keeps as scratch room reads the
    // same on every call.
    block.assign(size, 0);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) {
        block.clear();
        return false;
    }
    return true;
}

unsigned long Win32Platform::languageName(unsigned long languageId, char* buffer,
                                          unsigned long size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    return VerLanguageNameA(static_cast<DWORD>(languageId), buffer, static_cast<DWORD>(size));
}

}  // namespace platform
