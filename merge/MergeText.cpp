// Reading a merge input whole and splitting it into hashed lines.
#include "merge/MergeText.h"

#include <cstring>

#include "engine/LineHasher.h"
#include "engine/LineSplitter.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"

namespace {

// Offsets are signed 32-bit, as for the two-file comparison: a file must
// stay below 2 GiB.
constexpr uint64_t kLargestFile = 0x7FFFFFFF;
constexpr unsigned kReadChunk = 1u << 20;

// Closes a platform file handle when it goes out of scope.
struct HandleCloser {
    int handle;
    ~HandleCloser() {
        // A handle of 0 or below was never opened. The file was only read, so the result of
        // closing it does not matter.
        if (handle > 0) (void)platform::os().closeFile(handle);
    }
};

}  // namespace

int MergeText::load(const char* path, const CompareOptions& options) {
    bytes_.clear();
    split(options);
    platform::FileStatus status;
    if (path == nullptr || !platform::os().fileStatus(path, status) || status.isDirectory) {
        return kUnreadable;
    }
    if (status.size > kLargestFile) return kTooLarge;
    HandleCloser file{platform::os().openFile(path, platform::kOpenRead)};
    if (file.handle <= 0) return kUnreadable;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(status.size));
    std::vector<char> chunk(kReadChunk);
    for (;;) {
        const int n = platform::os().readFile(file.handle, chunk.data(), kReadChunk);
        if (n < 0) return kUnreadable;
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > kLargestFile) return kTooLarge;  // grew meanwhile
        bytes.append(chunk.data(), static_cast<size_t>(n));
    }
    return setText(std::move(bytes), options);
}

int MergeText::setText(std::string bytes, const CompareOptions& options) {
    bytes_.clear();
    if (bytes.size() > kLargestFile) {
        split(options);
        return kTooLarge;
    }
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        split(options);
        return kBinary;
    }
    bytes_ = std::move(bytes);
    return split(options);
}

int MergeText::split(const CompareOptions& options) {
    options_ = options;
    starts_.clear();
    crc16_.clear();
    crc32_.clear();
    widths_.clear();
    finalLineEnd_ = false;
    lineEnd_ = "";
    LineHasher hasher(options_);
    // Lines end at LF alone, as git merges: a CR-only file is one line, and
    // a CR before the LF belongs to the line end.
    LineSplitter splitter(TextEncoding::Ansi, LineEnds::LfOnly);
    splitter.feed(bytes_.data(), bytes_.size());
    LinePiece piece;
    auto take = [&](const LinePiece& line) {
        if (line.starts) hasher.reset();
        hasher.feed(line.data, line.length);
        if (!line.ends) return;
        // A last line without line end is another line than the same text
        // with one.
        if (line.unterminated) hasher.feed("\n", 1);
        starts_.push_back(static_cast<int32_t>(line.lineStart));
        crc16_.push_back(hasher.crc16());
        crc32_.push_back(hasher.crc32());
        widths_.push_back(hasher.width());
        finalLineEnd_ = !line.unterminated;
    };
    while (splitter.next(piece)) take(piece);
    if (splitter.finish(piece)) take(piece);
    // Only LF ends a line, so the first line end met is the first line's
    // (none when the text has no LF).
    lineEnd_ = splitter.firstLineEnd() ? splitter.firstLineEnd() : "";
    starts_.push_back(static_cast<int32_t>(bytes_.size()));
    entries_.clearEntries();
    if (!fillEntries(entries_, 0, lineCount())) {
        entries_.clearEntries();
        return kNoMemory;
    }
    return kLoaded;
}

std::string_view MergeText::whole(int32_t i) const {
    const size_t start = static_cast<size_t>(starts_[static_cast<size_t>(i)]);
    const size_t end = static_cast<size_t>(starts_[static_cast<size_t>(i) + 1]);
    return std::string_view(bytes_.data() + start, end - start);
}

// Strips at most one LF and one CR before it, matching what split() left out of the hash; a CR
// without LF stays text.
std::string_view MergeText::content(int32_t i) const {
    std::string_view line = whole(i);
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return line;
}

bool MergeText::fillEntries(EntryList& list, int32_t low, int32_t high) const {
    for (int32_t i = low; i < high; ++i) {
        const size_t k = static_cast<size_t>(i);
        // The matcher counts lines whose offset is not negative; the index
        // within the list serves.
        if (list.appendEntry(i - low, widths_[k], crc16_[k], crc32_[k]) != 0) return false;
    }
    return true;
}

bool sameLine(const MergeText& a, int32_t i, const MergeText& b, int32_t j) {
    if (a.crc16(i) != b.crc16(j) || a.crc32(i) != b.crc32(j)) return false;
    if (a.options().relaxed() || b.options().relaxed()) return true;
    return a.hasLineEnd(i) == b.hasLineEnd(j) && a.content(i) == b.content(j);
}
