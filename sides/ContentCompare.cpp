// Byte comparison of two files, and of a file against a stored CRC-32.
#include "sides/ContentCompare.h"

#include <cstring>

#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "zip/Crc32.h"

namespace {

class OpenFile {
public:
    explicit OpenFile(const char* path) : handle_(platform::os().openFile(path, platform::kOpenRead)) {}
    ~OpenFile() {
        if (handle_ > 0) (void)platform::os().closeFile(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return handle_ > 0; }
    // Reads up to count bytes, going on after a short read until at least
    // enough bytes are in (a regular file reads short only at its end, so
    // asking one byte beyond the expected end costs no second call): the
    // count read, -1 on error.
    int readFull(unsigned char* buffer, unsigned count, unsigned enough) {
        unsigned done = 0;
        while (done < count && (done < enough || done == 0)) {
            const int n = platform::os().readFile(handle_, buffer + done, count - done);
            if (n < 0) return -1;
            if (n == 0) break;
            done += unsigned(n);
        }
        return int(done);
    }

private:
    int handle_;
};

bool cancelled(ProgressMonitor* monitor) { return monitor && monitor->pollCancel() != 0; }

}  // namespace

ContentComparer::ContentComparer()
    : left_(new unsigned char[kBlockSize]), right_(new unsigned char[kBlockSize]) {}

ContentComparer::~ContentComparer() = default;

int ContentComparer::compareFiles(const char* left, const char* right, uint64_t size,
                                  ProgressMonitor* monitor) {
    OpenFile a(left);
    if (!a.ok()) return kLeftUnreadable;
    OpenFile b(right);
    if (!b.ok()) return kRightUnreadable;
    uint64_t remaining = size;
    for (;;) {
        // One byte beyond the expected size tells a file that grew.
        const unsigned want = remaining >= kBlockSize ? kBlockSize : unsigned(remaining) + 1;
        const unsigned enough = want == kBlockSize ? kBlockSize : want - 1;
        const int na = a.readFull(left_.get(), want, enough);
        if (na < 0) return kLeftUnreadable;
        const int nb = b.readFull(right_.get(), want, enough);
        if (nb < 0) return kRightUnreadable;
        if (na != nb || std::memcmp(left_.get(), right_.get(), size_t(na)) != 0) return kDiffer;
        if (uint64_t(na) > remaining) return kDiffer;  // both grew alike: not what was listed
        remaining -= uint64_t(na);
        if (unsigned(na) < want) return remaining == 0 ? kSame : kDiffer;
        if (cancelled(monitor)) return kCancelled;
    }
}

int ContentComparer::compareWithCrc(const char* path, uint64_t size, uint32_t crc,
                                    ProgressMonitor* monitor) {
    OpenFile file(path);
    if (!file.ok()) return kLeftUnreadable;
    uint32_t running = 0;
    uint64_t total = 0;
    for (;;) {
        const int n = file.readFull(left_.get(), kBlockSize, kBlockSize);
        if (n < 0) return kLeftUnreadable;
        running = Crc32::update(running, left_.get(), size_t(n));
        total += uint64_t(n);
        if (total > size) return kDiffer;
        if (unsigned(n) < kBlockSize) break;
        if (cancelled(monitor)) return kCancelled;
    }
    return total == size && running == crc ? kSame : kDiffer;
}
