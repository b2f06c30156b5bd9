// Version-information services on POSIX. Placeholder until the reader of the
// PE resource section lands: no file has a version block here yet.
#include "platform/posix/PosixPlatform.h"

namespace platform {

bool PosixPlatform::versionInfo(const char*, std::vector<uint8_t>& block) {
    block.clear();
    return false;
}

unsigned long PosixPlatform::languageName(unsigned long, char* buffer, unsigned long size) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

}  // namespace platform
