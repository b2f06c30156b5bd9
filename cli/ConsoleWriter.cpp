// Line-end conversion and buffering of talve-cli's output.
#include "cli/ConsoleWriter.h"

#include <cstring>

#include "cli/Console.h"
#include "strings/ControlEscapes.h"

namespace {

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif
constexpr size_t kLineEndLength = sizeof kLineEnd - 1;

}  // namespace

std::string escapedControls(const std::string& text) { return escapedControls(text.data(), text.size()); }

std::string messageLine(const std::string& text) {
    std::string line;
    bool lineEnd = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            lineEnd = true;
            continue;
        }
        if (lineEnd && !line.empty()) line += ": ";
        lineEnd = false;
        line += c;
    }
    return line;
}

std::string escapedControls(const std::string& text, bool utf8) {
    return utf8 ? escapedControlsUtf8(text.data(), text.size()) : escapedControls(text.data(), text.size());
}

ConsoleWriter::ConsoleWriter(std::FILE* out, bool convertLineEnds, bool escapeControls)
    : out_(out), buffer_(new char[kBufferSize]), convert_(convertLineEnds), escape_(escapeControls) {}

bool ConsoleWriter::writeEscaped(const char* bytes, size_t count) {
    // UTF-8 text is escaped by its characters: a sequence that this write
    // cuts waits for its other bytes.
    const bool utf8 = utf8_ && decoded_;
    std::string joined;
    if (!held_.empty()) {
        joined = held_;
        joined.append(bytes, count);
        held_.clear();
        bytes = joined.data();
        count = joined.size();
    }
    const char* end = bytes + count;
    auto plain = [utf8](unsigned char c) {
        return utf8 ? (c >= 0x20 && c < 0x7F) || c == '\t' : !isEscapedAnsiByte(c);
    };
    while (bytes < end) {
        if (pendingCr_) {
            // A CR held back: a line end with the LF behind it, else escaped.
            pendingCr_ = false;
            if (*bytes == '\n') {
                ++bytes;
                if (!put(kLineEnd, kLineEndLength)) return false;
                continue;
            }
            if (!put("\\r", 2)) return false;
        }
        const char* run = bytes;
        while (bytes < end && plain(static_cast<unsigned char>(*bytes))) ++bytes;
        if (bytes > run && !put(run, static_cast<size_t>(bytes - run))) return false;
        if (bytes == end) break;
        const unsigned char c = static_cast<unsigned char>(*bytes);
        if (c == '\r') {
            ++bytes;
            pendingCr_ = true;
            continue;
        }
        char escape[8];
        if (!utf8 || c < 0x80) {
            ++bytes;
            if (!put(escape, escapeControl(c, escape))) return false;
            continue;
        }
        size_t escapeLength = 0;
        const size_t used = nextUtf8Unit(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(end - bytes),
                                         true, escape, escapeLength);
        if (used == 0) {
            held_.assign(bytes, static_cast<size_t>(end - bytes));
            break;
        }
        if (!(escapeLength > 0 ? put(escape, escapeLength) : put(bytes, used))) return false;
        bytes += used;
    }
    return true;
}

bool ConsoleWriter::put(const char* bytes, size_t count) {
    while (count > 0) {
        if (used_ == kBufferSize && !flush()) return false;
        const size_t n = kBufferSize - used_ < count ? kBufferSize - used_ : count;
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        bytes += n;
        count -= n;
    }
    return true;
}

bool ConsoleWriter::flush(bool all) {
    // A UTF-8 sequence cut by the buffer's end waits for its other bytes.
    size_t keep = 0;
    if (utf8_ && decoded_ && convert_ && !all) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer_.get());
        size_t start = used_;
        while (start > 0 && used_ - start < 3 && (p[start - 1] & 0xC0) == 0x80) --start;
        if (start > 0 && p[start - 1] >= 0xC0) {
            const unsigned char lead = p[start - 1];
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (used_ - (start - 1) < length) keep = used_ - (start - 1);
        }
    }
    const size_t ready = used_ - keep;
    // Raw output (a patch) keeps its bytes; text goes out in the system's form.
    const bool written = !convert_ || !decoded_ ? std::fwrite(buffer_.get(), 1, ready, out_) == ready
                                                : writeConsoleBytes(out_, buffer_.get(), ready, utf8_);
    if (ready > 0 && !written) {
        failed_ = true;
    }
    if (keep > 0) std::memmove(buffer_.get(), buffer_.get() + used_ - keep, keep);
    used_ = keep;
    // One check per buffer: an interrupt stops a long report soon.
    if (interruptRequested()) {
        failed_ = true;
    }
    return !failed_;
}

bool ConsoleWriter::write(const char* bytes, size_t count) {
    if (failed_) return false;
    if (!convert_) return put(bytes, count);
    if (escape_) return writeEscaped(bytes, count);
    while (count > 0) {
        const char* lineEnd = static_cast<const char*>(std::memchr(bytes, '\n', count));
        if (lineEnd == nullptr) {
            // No line end in the rest: a CR at its end may begin a CR LF.
            if (pendingCr_ && !put("\r", 1)) return false;
            pendingCr_ = bytes[count - 1] == '\r';
            return put(bytes, pendingCr_ ? count - 1 : count);
        }
        size_t length = static_cast<size_t>(lineEnd - bytes);
        if (length == 0) {
            // An LF first: with a CR held back the two are one line end.
            pendingCr_ = false;
        } else {
            if (pendingCr_ && !put("\r", 1)) return false;
            pendingCr_ = false;
            if (!put(bytes, bytes[length - 1] == '\r' ? length - 1 : length)) return false;
        }
        if (!put(kLineEnd, kLineEndLength)) return false;
        bytes = lineEnd + 1;
        count -= length + 1;
    }
    return true;
}

bool ConsoleWriter::finish() {
    if (failed_) return false;
    // Bytes of a UTF-8 sequence that never ended are escaped one by one.
    for (const char c : held_) {
        char escape[4];
        if (!put(escape, escapeControl(static_cast<unsigned char>(c), escape))) return false;
    }
    held_.clear();
    if (pendingCr_) {
        pendingCr_ = false;
        if (!(escape_ ? put("\\r", 2) : put("\r", 1))) return false;
    }
    if (!flush(true)) return false;
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        failed_ = true;
    }
    return !failed_;
}

bool writeText(const char* text, std::FILE* out) {
    ConsoleWriter writer(out);
    return (text == nullptr || writer.write(text, std::strlen(text))) && writer.finish();
}
