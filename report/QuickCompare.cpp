// Line by line through both files at once. A line ends at CR, LF, Ctrl-Z or
// NUL; the CR bytes right after a CR and the first LF after them belong to
// the same line end, as the loader reads them. An unterminated last line
// counts; the end of the file after a line end starts no line.
#include "report/QuickCompare.h"

#include <memory>

#include "engine/LineHasher.h"
#include "platform/Platform.h"

namespace {

class LineStream {
public:
    explicit LineStream(const CompareOptions& options) : hasher_(options) {}
    ~LineStream() {
        if (handle_ > 0) (void)platform::os().closeFile(handle_);
    }
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;

    bool open(const char* path) {
        handle_ = platform::os().openFile(path, platform::kOpenRead);
        return handle_ > 0;
    }

    // The checksums of the next line: 1 with a line, 0 at the end, -1 on a
    // read error.
    int next(uint16_t& crc16, uint32_t& crc32) {
        hasher_.reset();
        bool any = false;
        for (;;) {
            if (pos_ == fill_) {
                if (ended_) break;
                const int n = platform::os().readFile(handle_, buffer_.get(), kChunk);
                if (n < 0) return -1;
                if (n == 0) {
                    ended_ = true;
                    break;
                }
                fill_ = static_cast<size_t>(n);
                pos_ = 0;
            }
            if (skipping_) {
                // The rest of a CR line end: more CRs, then one LF.
                const char c = buffer_[pos_];
                if (c == '\r') {
                    ++pos_;
                    continue;
                }
                skipping_ = false;
                if (c == '\n') {
                    ++pos_;
                    continue;
                }
            }
            const size_t begin = pos_;
            while (pos_ < fill_) {
                const char c = buffer_[pos_];
                if (c == '\r' || c == '\n' || c == 0x1A || c == 0) break;
                ++pos_;
            }
            if (pos_ > begin) hasher_.feed(buffer_.get() + begin, pos_ - begin);
            any = true;
            if (pos_ < fill_) {
                skipping_ = buffer_[pos_] == '\r';
                ++pos_;
                crc16 = hasher_.crc16();
                crc32 = hasher_.crc32();
                return 1;
            }
        }
        // A line cut off by the end of the file still counts.
        if (!any) return 0;
        crc16 = hasher_.crc16();
        crc32 = hasher_.crc32();
        return 1;
    }

private:
    static constexpr unsigned kChunk = 65536;
    LineHasher hasher_;
    int handle_ = -1;
    std::unique_ptr<char[]> buffer_{new char[kChunk]};
    size_t pos_ = 0;
    size_t fill_ = 0;
    bool ended_ = false;
    bool skipping_ = false;
};

}  // namespace

int quickTextsDiffer(const char* leftPath, const char* rightPath, const CompareOptions& options,
                     bool (*cancel)()) {
    LineStream left(options);
    LineStream right(options);
    if (!left.open(leftPath) || !right.open(rightPath)) {
        return kQuickUnreadable;
    }
    for (;;) {
        uint16_t a16 = 0, b16 = 0;
        uint32_t a32 = 0, b32 = 0;
        const int a = left.next(a16, a32);
        const int b = right.next(b16, b32);
        if (a < 0 || b < 0 || (cancel != nullptr && cancel())) {
            return kQuickUnreadable;
        }
        if (a != b || (a == 1 && (a16 != b16 || a32 != b32))) {
            return kQuickDiffer;
        }
        if (a == 0) {
            return kQuickSame;
        }
    }
}
