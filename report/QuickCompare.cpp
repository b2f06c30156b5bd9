// Line by line through both files at once, cut into lines by the loader's
// LineSplitter (LineEnds::Text: CR, LF, Ctrl-Z, NUL; CR ... LF is one line
// end) and hashed as bytes. An unterminated last line counts; the end of the
// file after a line end starts no line.
#include "report/QuickCompare.h"

#include <memory>

#include "engine/LineHasher.h"
#include "engine/LineSplitter.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"

namespace {

class LineStream {
public:
    explicit LineStream(const CompareOptions& options)
        : hasher_(options), splitter_(TextEncoding::Ansi, LineEnds::Text) {}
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
        LinePiece piece;
        for (;;) {
            while (splitter_.next(piece)) {
                if (piece.starts) hasher_.reset();
                hasher_.feed(piece.data, piece.length);
                if (piece.ends) {
                    crc16 = hasher_.crc16();
                    crc32 = hasher_.crc32();
                    return 1;
                }
            }
            if (ended_) return 0;
            const int n = platform::os().readFile(handle_, buffer_.get(), kChunk);
            if (n < 0) return -1;
            if (n == 0) {
                ended_ = true;
                // A line cut off by the end of the file still counts.
                if (!splitter_.finish(piece)) return 0;
                if (piece.starts) hasher_.reset();
                crc16 = hasher_.crc16();
                crc32 = hasher_.crc32();
                return 1;
            }
            splitter_.feed(buffer_.get(), static_cast<size_t>(n));
        }
    }

private:
    static constexpr unsigned kChunk = 65536;
    LineHasher hasher_;
    LineSplitter splitter_;
    int handle_ = -1;
    std::unique_ptr<char[]> buffer_{new char[kChunk]};
    bool ended_ = false;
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
