// Changes to files the way other programs make them, for change-check tests:
// rewriting a file in place (same inode or file index) and setting its
// last-write time to the nanosecond (to the 100 ns on Windows). Through the
// system directly, never through an installed fault-injecting platform.
#pragma once

#include <string>

#include "platform/Platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace testsupport {

// Writes bytes into the existing file itself, as an editor that saves in
// place does.
inline bool rewriteInPlace(const std::string& path, const std::string& bytes) {
    platform::Platform& os = platform::native();
    const int h = os.openFile(path.c_str(), platform::kOpenRewrite);
    if (h <= 0) return false;
    const bool ok = os.writeFile(h, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                    static_cast<int>(bytes.size());
    return os.closeFile(h) == 0 && ok;
}

// Sets the last-write time to `seconds` since 1970 plus `nanoseconds`.
inline bool setModified(const std::string& path, long long seconds, long nanoseconds) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const unsigned long long units = (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL +
                                     static_cast<unsigned long long>(nanoseconds / 100);
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(units);
    t.dwHighDateTime = static_cast<DWORD>(units >> 32);
    const bool ok = SetFileTime(h, nullptr, nullptr, &t) != FALSE;
    CloseHandle(h);
    return ok;
#else
    std::string sys = path;
    for (char& c : sys)
        if (c == '\\') c = '/';
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
    return utimensat(AT_FDCWD, sys.c_str(), times, 0) == 0;
#endif
}

}  // namespace testsupport
