// Version-information services on Win32. Placeholder until the version API
// glue lands: no file has a version block yet.
#include "platform/win32/Win32Platform.h"

namespace platform {

bool Win32Platform::versionInfo(const char*, std::vector<uint8_t>& block) {
    block.clear();
    return false;
}

unsigned long Win32Platform::languageName(unsigned long, char* buffer, unsigned long size) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

}  // namespace platform
