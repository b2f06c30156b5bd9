// Line-end conversion of everything talve-cli writes. The engine builds its
// texts with CR LF; the usage text uses LF; both leave in the system's form.
// A report can be hundreds of megabytes, so the text is converted into a
// buffer of its own and written a buffer at a time.
#include "cli/Console.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kBufferSize = 64 * 1024;

#ifdef _WIN32
constexpr bool kCrLf = true;
#else
constexpr bool kCrLf = false;
#endif

class BufferedOut {
public:
    explicit BufferedOut(std::FILE* out) : out_(out) {}
    bool put(const char* data, size_t length) {
        while (length > 0) {
            if (used_ == kBufferSize && !flush()) return false;
            size_t n = kBufferSize - used_ < length ? kBufferSize - used_ : length;
            std::memcpy(buffer_ + used_, data, n);
            used_ += n;
            data += n;
            length -= n;
        }
        return true;
    }
    bool flush() {
        if (used_ > 0 && std::fwrite(buffer_, 1, used_, out_) != used_) return false;
        used_ = 0;
        // One check per buffer: an interrupt stops a long report soon.
        return !interruptRequested();
    }

private:
    std::FILE* out_;
    size_t used_ = 0;
    char buffer_[kBufferSize];
};

}  // namespace

bool writeText(const char* text, std::FILE* out) {
    if (text == nullptr) {
        return true;
    }
    auto buffered = std::make_unique<BufferedOut>(out);
    const char* run = text;  // start of the text not written yet
    for (const char* lineEnd = std::strchr(run, '\n'); lineEnd != nullptr; lineEnd = std::strchr(run, '\n')) {
        const char* cut = (lineEnd > run && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        if (!buffered->put(run, static_cast<size_t>(cut - run)) ||
            !buffered->put(kCrLf ? "\r\n" : "\n", kCrLf ? 2 : 1)) {
            return false;
        }
        run = lineEnd + 1;
    }
    if (!buffered->put(run, std::strlen(run)) || !buffered->flush()) {
        return false;
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
