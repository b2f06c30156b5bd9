// FileStream and LineReader over platform::os()'s handle-based file I/O.
// The stream tracks the handle's position itself so that positioning to
// where it already is costs no system call.
#include "engine/FileStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/TextEncoding.h"
#include "platform/Platform.h"

namespace {

// The unit of one read or write call: the system's I/O counts are 16-bit.
constexpr int32_t kMaxTransfer = 0xFFFF;
constexpr int32_t kCopyChunk = 16384;

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }

}  // namespace

FileStream::FileStream() = default;

FileStream::FileStream(const char* pathText) : path(pathText) {}

FileStream::~FileStream() { (void)closeFile(); }

int FileStream::seekTo(int32_t offset, int32_t line) {
    lineIndex = line;
    if (offset == position) return 0;
    position = offset;
    // A closed stream's handle 0 is the system's standard input: nothing may
    // reach the system through a stream that is not open.
    if (!isOpen()) return 1;
    return platform::os().seekFile(handle, offset, platform::kSeekSet) == offset ? 0 : 1;
}

int FileStream::rewind() {
    lineIndex = 0;
    position = 0;
    if (handle == 0) return 1;
    return platform::os().seekFile(handle, 0, platform::kSeekSet) == 0 ? 0 : 1;
}

int FileStream::openRead() { return openFile(platform::kOpenRead); }

int FileStream::afterOpen(int) { return 0; }

int FileStream::openFile(int mode) {
    if (handle > 0) return 1;
    lineIndex = 0;
    position = 0;
    const int h = platform::os().openFile(path.str(), mode);
    if (h <= 0) {
        handle = h < 0 ? h : -1;
        return 1;
    }
    handle = h;
    openMode = mode;
    return afterOpen(mode);
}

int FileStream::closeFile() {
    if (handle <= 0) return 1;
    const int h = handle;
    handle = 0;
    return platform::os().closeFile(h) == 0 ? 0 : 1;
}

int32_t FileStream::readBytes(void* buffer, int32_t n, int32_t at) {
    if (!buffer || n < 0 || !isOpen()) return -1;
    if (at != -1 && at != position) {
        if (platform::os().seekFile(handle, at, platform::kSeekSet) != at) return -1;
        position = at;
    }
    // One call moves at most 65535 bytes; a larger request reads that many.
    const int32_t count = std::min(n, kMaxTransfer);
    if (count == 0) return 0;
    const int r = platform::os().readFile(handle, buffer, static_cast<unsigned>(count));
    if (r < 0) return -1;
    if (position != kPositionUnknown) position += r;
    return r;
}

int FileStream::readExact(void* buffer, int32_t n, int32_t at) {
    if (n < 0) return 1;
    char* p = static_cast<char*>(buffer);
    int32_t got = 0;
    while (got < n) {
        const int32_t want = std::min(n - got, kMaxTransfer);
        const int32_t r = readBytes(p + got, want, got == 0 ? at : -1);
        if (r <= 0) break;
        got += r;
        if (r < want) break;  // the file ended
    }
    if (got == n) return 0;
    return got > 0 ? -1 : 1;
}

int FileStream::copyRange(FileStream& destination, int32_t offset, int32_t n) {
    if (n < 0) return -1;
    if (n == 0) return 0;
    const int seek = seekTo(offset, 0);
    if (seek != 0) return seek;
    const int32_t chunk = std::min(n, kCopyChunk);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(chunk)]);
    if (!buffer) return -1;
    int32_t left = n;
    while (left > 0) {
        const int32_t step = std::min(left, chunk);
        if (readBytes(buffer.get(), step) != step) return -1;
        if (destination.writeBytes(buffer.get(), step) != 0) return -1;
        left -= step;
    }
    return 0;
}

int FileStream::writeBytes(const void* p, int32_t n) {
    if (!p || n < 0 || !isOpen()) return 1;
    // Larger texts go out in several calls of the system's 16-bit unit, so
    // that no byte is silently dropped.
    const char* bytes = static_cast<const char*>(p);
    int32_t done = 0;
    while (done < n) {
        const int32_t count = std::min(n - done, kMaxTransfer);
        const int r = platform::os().writeFile(handle, bytes + done, static_cast<unsigned>(count));
        if (r < count) return 1;
        done += count;
    }
    return 0;
}

int FileStream::writeText(const char* text) {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    if (n > 0x7FFFFFFF) return 1;
    return writeBytes(text, static_cast<int32_t>(n));
}

int FileStream::writeString(DynStringPtr s) {
    if (!s || s->length() == 0) return 0;
    return writeText(s->text());
}

int64_t FileStream::fileSize64() {
    if (!isOpen()) return -1;
    const int64_t end = platform::os().seekFile64(handle, 0, platform::kSeekEnd);
    position = end >= 0 && end <= INT32_MAX ? static_cast<int32_t>(end) : kPositionUnknown;
    return end;
}

int FileStream::seekTo64(int64_t offset) {
    if (offset >= 0 && offset <= INT32_MAX) return seekTo(static_cast<int32_t>(offset), 0);
    lineIndex = 0;
    position = kPositionUnknown;
    if (!isOpen()) return 1;
    return platform::os().seekFile64(handle, offset, platform::kSeekSet) == offset ? 0 : 1;
}

int FileStream::readExactAt(void* buffer, int32_t n, int64_t at) {
    if (at >= 0 && at <= INT32_MAX) return readExact(buffer, n, static_cast<int32_t>(at));
    if (n < 0 || seekTo64(at) != 0) return 1;
    return readExact(buffer, n, -1);
}

int32_t FileStream::fileSize() {
    if (!isOpen()) return -1;
    const long end = platform::os().seekFile(handle, 0, platform::kSeekEnd);
    position = static_cast<int32_t>(end);
    return position;
}

void LineReader::resetReadAhead(int32_t logical) {
    logical_ = logical;
    readAheadCount_ = 0;
    readAheadStart_ = 0;
    readAhead_[0] = 0;
    lineEndState_ = 0;
}

int LineReader::seekTo(int32_t offset, int32_t line) {
    resetReadAhead(offset);
    return FileStream::seekTo(offset, line);
}

int LineReader::rewind() {
    resetReadAhead(0);
    return FileStream::rewind();
}

int LineReader::afterOpen(int) {
    resetReadAhead(0);
    return 0;
}

bool LineReader::fill() {
    if (readAheadCount_ > 0) return true;
    const int32_t r = readBytes(readAhead_, kChunk);
    if (r <= 0) return false;
    readAheadStart_ = 0;
    readAheadCount_ = r;
    readAhead_[r] = 0;
    return true;
}

int LineReader::takeByte() {
    if (!fill()) return -1;
    const unsigned char c = static_cast<unsigned char>(readAhead_[readAheadStart_]);
    ++readAheadStart_;
    --readAheadCount_;
    ++logical_;
    return c;
}

DynStringPtr LineReader::readLine16(int32_t* lineStart) {
    const bool little = encoding == TextEncoding::Utf16Le;
    // A unit, -1 at the end of the file, -2 for a last byte without partner.
    auto nextUnit = [&]() -> int32_t {
        const int a = takeByte();
        if (a < 0) return -1;
        const int b = takeByte();
        if (b < 0) return -2;
        return little ? (a | (b << 8)) : ((a << 8) | b);
    };
    auto isEnd = [](int32_t u) { return u == '\r' || u == '\n' || u == 0x1A || u == 0; };
    int32_t u = nextUnit();
    // The rest of a CR line end: more CRs, then at most one LF.
    while (lineEndState_ && (u == '\r' || u == '\n')) {
        const bool lf = u == '\n';
        u = nextUnit();
        if (lf) break;
    }
    lineEndState_ = 0;
    if (u == -1) return nullptr;
    const int32_t start = logical_ - (u == -2 ? 1 : 2);
    std::u16string units;
    while (u != -1 && !isEnd(u)) {
        if (u == -2) {
            units += static_cast<char16_t>(kReplacementChar);
            break;
        }
        units += static_cast<char16_t>(u);
        u = nextUnit();
    }
    if (u == '\r') lineEndState_ = 1;
    if (lineStart) *lineStart = start;
    ++lineIndex;
    const std::string text = utf16ToUtf8(units.data(), units.size());
    return std::make_unique<DynString>(text.c_str());
}

DynStringPtr LineReader::readLine(int32_t* lineStart) {
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) return readLine16(lineStart);
    // The rest of a CR line end: more CRs, then at most one LF.
    while (lineEndState_) {
        if (!fill()) return nullptr;
        const char c = readAhead_[readAheadStart_];
        if (c != '\r' && c != '\n') {
            lineEndState_ = 0;
            break;
        }
        ++readAheadStart_;
        --readAheadCount_;
        ++logical_;
        if (c == '\n') lineEndState_ = 0;
    }

    const int32_t start = logical_;
    // Most lines lie inside the read-ahead and are copied straight into
    // their string; only a line that crosses chunks is collected first.
    std::string collected;
    bool crossed = false;
    const char* first = nullptr;  // the line's bytes when it did not cross
    int32_t length = 0;
    bool any = false;
    for (;;) {
        if (!fill()) {
            if (!any) return nullptr;
            break;  // a last line without terminator
        }
        any = true;
        const char* p = readAhead_ + readAheadStart_;
        int32_t k = 0;
        while (k < readAheadCount_ && !isLineEnd(p[k])) ++k;
        readAheadStart_ += k;
        readAheadCount_ -= k;
        logical_ += k;
        if (readAheadCount_ > 0 && !crossed) {
            first = p;
            length = k;
        } else {
            collected.append(p, static_cast<size_t>(k));
            crossed = true;
        }
        if (readAheadCount_ > 0) {
            const char terminator = readAhead_[readAheadStart_];
            ++readAheadStart_;
            --readAheadCount_;
            ++logical_;
            if (terminator == '\r') lineEndState_ = 1;
            break;
        }
    }
    if (crossed) {
        first = collected.data();
        length = static_cast<int32_t>(collected.size());
    }
    if (lineStart) *lineStart = start;
    ++lineIndex;
    if (length == 0) return std::make_unique<DynString>("");
    if (encoding == TextEncoding::Utf8 && !isValidUtf8(first, static_cast<size_t>(length))) {
        const std::string shown = sanitizeUtf8(first, static_cast<size_t>(length));
        return std::make_unique<DynString>(shown.c_str());
    }
    // A work buffer of exactly the line's length; the line holds no NUL.
    auto line = std::make_unique<DynString>(nullptr, length);
    std::memcpy(line->text(), first, static_cast<size_t>(length));
    return line;
}
