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
    readAhead_[0] = 0;
    fresh_ = true;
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
    const int32_t r = readBytes(readAhead_, kChunk);
    if (r <= 0) return false;
    readAhead_[r] = 0;
    splitter_.feed(readAhead_, static_cast<size_t>(r));
    return true;
}

DynStringPtr LineReader::readLine(int32_t* lineStart) {
    const bool wide = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    if (fresh_) {
        splitter_ = LineSplitter(encoding, LineEnds::Text, logical_);
        fresh_ = false;
    }
    // Most lines lie inside the read-ahead and are copied straight into
    // their string; a line of several pieces is collected first.
    std::string collected;
    bool collecting = false;
    const char* first = nullptr;  // the line's bytes while it is one piece in the read-ahead
    size_t length = 0;
    int64_t start = 0;
    bool any = false;
    bool partial = false;  // UTF-16: the line ends in a byte without its partner
    LinePiece piece;
    auto take = [&](const LinePiece& p) {
        if (!any) start = p.lineStart;
        any = true;
        if (p.partial) {
            partial = true;
            return;
        }
        const bool inReadAhead = p.data >= readAhead_ && p.data + p.length <= readAhead_ + kChunk;
        if (!collecting && first == nullptr && inReadAhead) {
            first = p.data;
            length = p.length;
            return;
        }
        if (!collecting) {
            if (first) collected.assign(first, length);
            collecting = true;
        }
        collected.append(p.data, p.length);
    };
    for (;;) {
        if (splitter_.next(piece)) {
            take(piece);
            if (piece.ends) break;
            continue;
        }
        // The read-ahead is used up: the part of the line it held is kept
        // before it is read over.
        if (first && !collecting) {
            collected.assign(first, length);
            collecting = true;
        }
        if (fill()) continue;
        if (!splitter_.finish(piece)) {
            logical_ = static_cast<int32_t>(splitter_.consumed());
            return nullptr;
        }
        take(piece);
        break;
    }
    logical_ = static_cast<int32_t>(splitter_.consumed());
    if (collecting) {
        first = collected.data();
        length = collected.size();
    }
    if (lineStart) *lineStart = static_cast<int32_t>(start);
    ++lineIndex;
    if (wide) {
        const bool little = encoding == TextEncoding::Utf16Le;
        const auto* b = reinterpret_cast<const unsigned char*>(first);
        std::u16string units;
        units.reserve(length / 2 + 1);
        for (size_t i = 0; i + 1 < length; i += 2)
            units += static_cast<char16_t>(little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]));
        if (partial) units += static_cast<char16_t>(kReplacementChar);
        const std::string text = utf16ToUtf8(units.data(), units.size());
        return std::make_unique<DynString>(text.c_str());
    }
    if (length == 0) return std::make_unique<DynString>("");
    if (encoding == TextEncoding::Utf8 && !isValidUtf8(first, length)) {
        const std::string shown = sanitizeUtf8(first, length);
        return std::make_unique<DynString>(shown.c_str());
    }
    // A work buffer of exactly the line's length; the line holds no NUL.
    auto line = std::make_unique<DynString>(nullptr, static_cast<int32_t>(length));
    std::memcpy(line->text(), first, length);
    return line;
}
