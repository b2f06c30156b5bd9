// Binary files: the NUL test on the leading bytes, and the comparison of two
// files byte for byte through fixed buffers.
#include "sides/BinaryContent.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"

namespace {

// A file opened for reading; closed when destroyed.
class ReadHandle {
public:
    explicit ReadHandle(const char* path) : handle_(platform::os().openFile(path, platform::kOpenRead)) {}
    ~ReadHandle() {
        if (handle_ > 0) platform::os().closeFile(handle_);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    bool isOpen() const { return handle_ > 0; }
    // Fills up to count bytes (fewer only at the end of the file): the count,
    // or -1 on a read error.
    int64_t fill(char* buffer, unsigned count) {
        unsigned got = 0;
        while (got < count) {
            const int n = platform::os().readFile(handle_, buffer + got, count - got);
            if (n < 0) return -1;
            if (n == 0) break;
            got += static_cast<unsigned>(n);
        }
        return got;
    }

private:
    int handle_;
};

constexpr unsigned kCompareChunk = 65536;

}  // namespace

bool BinaryContent::isBinaryFile(const char* path) {
    ReadHandle file(path);
    if (!file.isOpen()) return false;
    char head[kSniffLength];
    const int64_t n = file.fill(head, sizeof head);
    if (n <= 0) return false;
    return isBinaryHead(reinterpret_cast<const uint8_t*>(head), static_cast<size_t>(n));
}

bool BinaryContent::isBinaryHead(const uint8_t* b, size_t n) {
    if (n == 0) return false;
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        // A UTF-16 byte order mark: every ASCII character holds a zero byte,
        // so the NUL test looks at the two-byte units instead; a NUL unit
        // (also the rest of a UTF-32 mark) makes the file binary.
        for (size_t i = 2; i + 1 < n; i += 2)
            if (b[i] == 0 && b[i + 1] == 0) return true;
        return false;
    }
    return std::memchr(b, 0, n) != nullptr;
}

int BinaryContent::compareFiles(const char* left, const char* right, std::string& verdict,
                                bool& differs, ProgressMonitor* monitor) {
    Verdict found = Verdict::Unreadable;
    const int result = compareFiles(left, right, found, verdict, monitor);
    differs = found != Verdict::Identical;
    return result;
}

int BinaryContent::compareFiles(const char* left, const char* right, Verdict& verdict, std::string& text,
                                ProgressMonitor* monitor) {
    verdict = Verdict::Unreadable;
    text = "Binary files cannot be read";
    ReadHandle a(left), b(right);
    std::unique_ptr<char[]> bufferA(new (std::nothrow) char[kCompareChunk]);
    std::unique_ptr<char[]> bufferB(new (std::nothrow) char[kCompareChunk]);
    if (!a.isOpen() || !b.isOpen() || !bufferA || !bufferB) return 0;
    uint64_t offset = 0;
    for (;;) {
        const int64_t na = a.fill(bufferA.get(), kCompareChunk);
        const int64_t nb = b.fill(bufferB.get(), kCompareChunk);
        if (na < 0 || nb < 0) return 0;
        const int64_t common = na < nb ? na : nb;
        int64_t at = 0;
        while (at < common && bufferA[at] == bufferB[at]) ++at;
        if (at < common || na != nb) {
            verdict = Verdict::Differ;
            text = "Binary files differ at byte " + std::to_string(offset + uint64_t(at) + 1);
            return 0;
        }
        if (na == 0) break;
        offset += uint64_t(na);
        if (monitor && monitor->pollCancel() != 0) return -1;
    }
    verdict = Verdict::Identical;
    text = "Binary files are identical";
    return 0;
}

int BinaryContent::load(const char* path) {
    path_.parse(path);
    verdict_.assign("");
    return path_.takeSnapshot() ? 0 : -1;
}

void BinaryContent::setVerdict(const std::string& text) { verdict_.assign(text.c_str()); }

int BinaryContent::reopen() { return static_cast<int>(path_.checkChanged()); }

DynStringPtr BinaryContent::lineText(int32_t i) {
    if (i != 0) return nullptr;
    return std::make_unique<DynString>(verdict_.str());
}
