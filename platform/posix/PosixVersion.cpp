// Version-information services on POSIX: the PE file's version resource is
// read by our own reader (platform/VersionResource), giving the block that
// the Windows version API would give; language names come from the table of
// common languages.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/VersionResource.h"
#include "platform/posix/PosixPlatform.h"

namespace platform {

namespace {

// A file opened read-only for random access; closed when destroyed.
class PosixFileSource : public ByteSource {
public:
    explicit PosixFileSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~PosixFileSource() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFileSource(const PosixFileSource&) = delete;
    PosixFileSource& operator=(const PosixFileSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    bool readAt(uint64_t offset, void* buffer, uint32_t count) override {
        auto* p = static_cast<char*>(buffer);
        while (count > 0) {
            const ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
            if (n <= 0) return false;
            p += n;
            offset += static_cast<uint64_t>(n);
            count -= static_cast<uint32_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

}  // namespace

bool PosixPlatform::versionInfo(const char* path, std::vector<uint8_t>& block) {
    block.clear();
    std::string sys;
    if (!systemPath(path, sys)) return false;
    PosixFileSource file(sys);
    if (!file.isOpen()) return false;
    return readVersionBlock(file, block);
}

unsigned long PosixPlatform::languageName(unsigned long languageId, char* buffer,
                                          unsigned long size) {
    return commonLanguageName(languageId, buffer, size);
}

}  // namespace platform
