// Version-information services on Win32. The block is read by our own
// reader (platform/VersionResource), which checks every offset and size
// against the file before it follows or allocates anything: the system's
// version functions fault or allocate without bound on some corrupted
// program files. Language names still come from the system.
#include <windows.h>

#include "platform/VersionResource.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// A file opened read-only for random access; closed when destroyed.
class Win32FileSource : public ByteSource {
public:
    explicit Win32FileSource(const char* path)
        : file_(CreateFileW(wideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Win32FileSource() override {
        if (isOpen()) CloseHandle(file_);
    }
    Win32FileSource(const Win32FileSource&) = delete;
    Win32FileSource& operator=(const Win32FileSource&) = delete;

    bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }

    bool readAt(uint64_t offset, void* buffer, uint32_t count) override {
        auto* p = static_cast<char*>(buffer);
        while (count > 0) {
            OVERLAPPED at = {};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD n = 0;
            if (!ReadFile(file_, p, count, &n, &at) || n == 0) return false;
            p += n;
            offset += n;
            count -= n;
        }
        return true;
    }

private:
    HANDLE file_;
};

}  // namespace

bool Win32Platform::versionInfo(const char* path, std::vector<uint8_t>& block) {
    block.clear();
    if (!path || !*path) return false;
    Win32FileSource file(path);
    if (!file.isOpen()) return false;
    return readVersionBlock(file, block);
}

unsigned long Win32Platform::languageName(unsigned long languageId, char* buffer,
                                          unsigned long size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    return VerLanguageNameA(static_cast<DWORD>(languageId), buffer, static_cast<DWORD>(size));
}

}  // namespace platform
