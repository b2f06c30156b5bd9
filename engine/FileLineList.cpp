// Loading a text file into line entries, and reading line texts back on
// demand. The file is read once, front to back, in chunks of 8 KB through a
// buffer of the load's own (so that two lists can load at the same time);
// per line only its offset, width and the two checksums of its normalised
// text are kept.
#include <cstring>
#include <new>
#include <string>

#include "engine/LineHasher.h"
#include "engine/LineSplitter.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "engine/TextContent.h"
#include "platform/Platform.h"

FileLineList::FileLineList() = default;

FileLineList::~FileLineList() = default;

int FileLineList::failLoad(const char* reason) {
    clearEntries();
    reader.closeFile();
    if (reason) reader.errorText.assign(reason);
    return kLoadFailed;
}

int FileLineList::loadFile(const char* path, const Settings& settings, ProgressMonitor* monitor) {
    return loadFile(path, settings.compareOptions(), monitor);
}

namespace {

// Offsets are signed 32-bit: a file must stay below 2 GiB.
constexpr int64_t kLargestFile = 0x7FFFFFFF;
constexpr const char* kTooLarge = "The file is 2 GiB or larger and cannot be compared";

}  // namespace

int FileLineList::loadFile(const char* path, const CompareOptions& opts, ProgressMonitor* monitor) {
    clearEntries();
    reader.errorText.assign("");
    options = opts;
    encoding = FileEncoding{};
    hasHighBytes = false;
    saveAsUtf8 = false;
    std::memcpy(lineEnd, "\r\n", 3);
    reader.encoding = TextEncoding::Ansi;
    if (reader.isOpen() && reader.closeFile() != 0) return kLoadFailed;

    hasLoaded = false;
    reader.path.parse(path);
    const DirEntry* snapshot = reader.path.takeSnapshot();
    if (!snapshot) return kLoadFailed;
    platform::FileStatus status;
    if (!platform::os().fileStatus(reader.path.str(), status) || status.isDirectory)
        return kLoadFailed;
    if (status.size > static_cast<uint64_t>(kLargestFile)) {
        reader.errorText.assign(kTooLarge);
        return kLoadFailed;
    }
    // Each load has a buffer of its own: the two sides load at the same time.
    const std::unique_ptr<char[]> bufferStore(new (std::nothrow) char[kLoadChunk + 1]);
    char* const buffer = bufferStore.get();
    if (!buffer || reader.openFile(0) != 0) return kLoadFailed;
    // The identity of what is read, not of what the name named a moment
    // before: the change checks compare with it.
    if (!platform::os().handleIdentity(reader.handle, loaded)) {
        reader.closeFile();
        return kLoadFailed;
    }
    // Saves go to the file read, under the name its folder gives it.
    (void)reader.path.takeNameOnDisk(loaded);
    hasLoaded = true;
    const int32_t total = static_cast<int32_t>(status.size);

    // The encoding is decided from the start of the file before any line.
    Detection detection;
    {
        std::unique_ptr<unsigned char[]> head(new (std::nothrow) unsigned char[kDetectionWindow]);
        if (!head) {
            reader.closeFile();
            reader.errorText.assign(kNoMemoryText);
            return kLoadFailed;
        }
        const int32_t want = static_cast<int32_t>(kDetectionWindow);
        int32_t got = 0;
        while (got < want) {
            const int32_t r = reader.readBytes(head.get() + got, want - got, got == 0 ? 0 : -1);
            if (r < 0) {
                reader.closeFile();
                return kLoadFailed;
            }
            if (r == 0) break;
            got += r;
        }
        detection = detectEncoding(head.get(), static_cast<size_t>(got), got < want);
        if (detection.asciiOnly && got < want) detection.asciiOnly = false;  // the whole file: ANSI
    }
    encoding = detection.encoding;
    if (ansiAsUnicode && encoding.isUnicode()) ansiAsUnicode = false;
    reader.encoding = encoding.encoding;
    const int32_t start = static_cast<int32_t>(detection.bomLength);
    if (reader.seekTo(start, 0) != 0) {
        reader.closeFile();
        return kLoadFailed;
    }
    reader.lineIndex = -1;  // the first lineText seeks
    const int result = encoding.isUtf16() ? loadUtf16(buffer, start, total, monitor)
                                          : loadBytes(buffer, start, total, detection.asciiOnly, monitor);
    reader.encoding = encoding.encoding;
    return result;
}

void FileLineList::keepLineEnd(const LineSplitter& splitter) {
    if (const char* first = splitter.firstLineEnd()) std::memcpy(lineEnd, first, std::strlen(first) + 1);
}

int FileLineList::loadBytes(char* buffer, int32_t startOffset, int32_t total, bool undecided,
                            ProgressMonitor* monitor) {
    LineSplitter splitter(TextEncoding::Ansi, LineEnds::Text, startOffset);
    LineHasher hasher(options, filterSide);
    bool utf8 = encoding.encoding == TextEncoding::Utf8;
    // Without folding or dropped blanks, a stretch without tabs is hashed as
    // it stands.
    const bool plain = !options.ignoreCase && !options.ignoreBlanks;
    int64_t chunkStart = startOffset;  // file offset of buffer[0]
    int64_t reported = 0;       // bytes consumed at the last progress step
    auto failed = [&](const char* reason) {
        keepLineEnd(splitter);
        return failLoad(reason);
    };
    auto cancelled = [&]() {
        keepLineEnd(splitter);
        return kLoadCancelled;
    };
    const char* reason = nullptr;  // why the last endLine refused
    auto endLine = [&](const LinePiece& piece) {
        if (entryCount >= kMaxLines) {
            reason = kTooManyLinesText;
            return false;
        }
        if (utf8 || ansiAsUnicode) hasher.finishUtf8();
        if (appendEntry(static_cast<int32_t>(piece.lineStart), hasher.width(), hasher.crc16(),
                        hasher.crc32()) != 0) {
            reason = kNoMemoryText;
            return false;
        }
        return true;
    };
    LinePiece piece;
    for (;;) {
        const int32_t n = reader.readBytes(buffer, kLoadChunk, -1);
        if (n < 0) return failed(nullptr);  // a read error is no end of file
        if (n == 0) break;
        if (chunkStart + n > kLargestFile) return failed(kTooLarge);  // grew while loading
        buffer[n] = '\0';
        const char* end = buffer + n;
        splitter.feed(buffer, static_cast<size_t>(n));
        while (splitter.next(piece)) {
            if (piece.starts) hasher.reset();
            const char* p = piece.data;
            const char* stop = p + piece.length;
            if (piece.high && (undecided || (!utf8 && !hasHighBytes))) {
                const char* high = p;
                while (high < stop && static_cast<unsigned char>(*high) < 0x80) ++high;
                if (high < stop) {
                    if (undecided) {
                        // The first byte above ASCII decides: a well-formed
                        // sequence makes the file UTF-8 (one cut by the
                        // chunk's end counts as such), anything else ANSI.
                        // The lines before it were ASCII, which hash the same
                        // either way.
                        size_t used;
                        bool incomplete;
                        const auto* q = reinterpret_cast<const unsigned char*>(high);
                        const uint32_t cp = decodeUtf8(q, static_cast<size_t>(end - high), used, &incomplete);
                        const bool wellFormed = incomplete ? n == kLoadChunk
                                                           : cp != kReplacementChar || (used == 3 && q[0] == 0xEF);
                        undecided = false;
                        if (wellFormed) {
                            utf8 = true;
                            encoding = FileEncoding{TextEncoding::Utf8, false};
                            ansiAsUnicode = false;
                        }
                    }
                    if (!utf8) hasHighBytes = true;
                }
            }
            if (utf8) hasher.feedUtf8(p, piece.length);
            else if (ansiAsUnicode && hasHighBytes) {
                const std::string mapped = ansiToUtf8(p, piece.length);
                hasher.feedUtf8(mapped.data(), mapped.size());
            } else if (piece.control || !plain) hasher.feed(p, piece.length);
            else hasher.feedPlain(p, piece.length);
            if (piece.ends && !endLine(piece)) return failed(reason);
            // A cancelled load keeps the complete lines; a line cut by the
            // cancel is not one.
            if (monitor) {
                reported = splitter.consumed();
                if (monitor->step(total, static_cast<int32_t>(reported)) != 0) return cancelled();
            }
        }
        chunkStart += n;
        // Line-end bytes skipped at the end of a chunk are consumed too.
        if (monitor && reported < chunkStart) {
            reported = chunkStart;
            if (monitor->step(total, static_cast<int32_t>(reported)) != 0) return cancelled();
        }
        if (n < kLoadChunk) break;
    }
    if (splitter.finish(piece) && !endLine(piece)) return failed(reason);
    keepLineEnd(splitter);
    filterLimitLines = hasher.limitLines();
    filterError = hasher.filterError();
    return kLoaded;
}

int FileLineList::loadUtf16(char* buffer, int32_t startOffset, int32_t total, ProgressMonitor* monitor) {
    // Format notes: UTF-16 code units of two bytes in the BOM's order; a
    // high surrogate (D800..DBFF) followed by a low one (DC00..DFFF) is one
    // character above U+FFFF; a lone surrogate, and a last byte without its
    // partner, count as U+FFFD. The splitter cuts the lines at the units CR,
    // LF, Ctrl-Z and NUL with the rules of a byte file.
    const bool little = encoding.encoding == TextEncoding::Utf16Le;
    LineSplitter splitter(encoding.encoding, LineEnds::Text, startOffset);
    LineHasher hasher(options, filterSide);
    int64_t chunkStart = startOffset;
    uint32_t high = 0;         // a high surrogate waiting for its partner
    char staged[256];          // ASCII characters waiting to be fed
    size_t stagedCount = 0;
    auto flushStaged = [&]() {
        if (stagedCount > 0) hasher.feed(staged, stagedCount);
        stagedCount = 0;
    };
    auto feed = [&](uint32_t cp) {
        if (cp < 0x80) {
            staged[stagedCount++] = static_cast<char>(cp);
            if (stagedCount == sizeof staged) flushStaged();
            return;
        }
        flushStaged();
        hasher.feedCodePoint(cp);
    };
    auto failed = [&](const char* reason) {
        keepLineEnd(splitter);
        return failLoad(reason);
    };
    const char* reason = nullptr;  // why the last endLine refused
    auto endLine = [&](const LinePiece& piece) {
        if (entryCount >= kMaxLines) {
            reason = kTooManyLinesText;
            return false;
        }
        if (high) feed(kReplacementChar);
        high = 0;
        flushStaged();
        if (appendEntry(static_cast<int32_t>(piece.lineStart), hasher.width(), hasher.crc16(),
                        hasher.crc32()) != 0) {
            reason = kNoMemoryText;
            return false;
        }
        return true;
    };
    // The units of one piece of a line, as characters.
    auto units = [&](const LinePiece& piece) {
        if (piece.starts) hasher.reset();
        if (piece.partial) {
            feed(kReplacementChar);
            return;
        }
        const auto* b = reinterpret_cast<const unsigned char*>(piece.data);
        for (size_t i = 0; i + 1 < piece.length; i += 2) {
            const uint32_t u = little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
            if (high) {
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    feed(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                    high = 0;
                    continue;
                }
                feed(kReplacementChar);
                high = 0;
            }
            if (u >= 0xD800 && u <= 0xDBFF) high = u;
            else if (u >= 0xDC00 && u <= 0xDFFF) feed(kReplacementChar);
            else feed(u);
        }
    };
    LinePiece piece;
    for (;;) {
        const int32_t n = reader.readBytes(buffer, kLoadChunk, -1);
        if (n < 0) return failed(nullptr);  // a read error is no end of file
        if (n == 0) break;
        if (chunkStart + n > kLargestFile) return failed(kTooLarge);  // grew while loading
        splitter.feed(buffer, static_cast<size_t>(n));
        while (splitter.next(piece)) {
            units(piece);
            if (piece.ends && !endLine(piece)) return failed(reason);
        }
        chunkStart += n;
        if (monitor && monitor->step(total, static_cast<int32_t>(chunkStart)) != 0) {
            keepLineEnd(splitter);
            return kLoadCancelled;
        }
        if (n < kLoadChunk) break;
    }
    // A last byte without its partner belongs to the last line.
    if (splitter.finish(piece)) {
        units(piece);
        if (!endLine(piece)) return failed(reason);
    }
    keepLineEnd(splitter);
    filterLimitLines = hasher.limitLines();
    filterError = hasher.filterError();
    return kLoaded;
}

int FileLineList::hashLike(const FileLineList& other, ProgressMonitor* monitor) {
    if (encoding.isUnicode() || !other.encoding.isUnicode() || !hasHighBytes || ansiAsUnicode) return kLoaded;
    ansiAsUnicode = true;
    const DynString path(sourcePath());
    const CompareOptions same = options;
    return loadFile(path.str(), same, monitor);
}

int FileLineList::changedSinceLoad() const {
    if (!hasLoaded) return -1;
    platform::FileIdentity now;
    if (!platform::os().fileIdentity(reader.path.str(), now) || now.isDirectory) return 1;
    return platform::sameContent(now, loaded) ? 0 : 2;
}

bool FileLineList::sourceReadOnly() const {
    platform::FileIdentity now;
    return platform::os().fileIdentity(reader.path.str(), now) && now.readOnly;
}

int FileLineList::reopen() {
    if (reader.isOpen()) return 0;
    const int changed = changedSinceLoad();
    if (changed != 0) return changed;
    if (reader.openFile(0) != 0) return 1;
    // Another file may have taken the name between the check and the open.
    platform::FileIdentity opened;
    if (!platform::os().handleIdentity(reader.handle, opened) || !platform::sameContent(opened, loaded)) {
        (void)reader.closeFile();
        return 2;
    }
    return 0;
}

int FileLineList::closeSource() { return reader.closeFile() == 0 ? 0 : 1; }

DynStringPtr FileLineList::lineText(int32_t i) {
    if (i < 0) return nullptr;
    if (!reader.isOpen() && reopen() != 0) return nullptr;
    if (i == reader.lineIndex) {
        // At line 0 with the handle elsewhere (a copy moved it): start again,
        // behind a byte order mark.
        const int32_t first = i == 0 ? lineOffset(0) : -1;
        if (first > 0) {
            if (reader.logicalPosition() != first && reader.seekTo(first, 0) != 0) return nullptr;
        } else if (i == 0 && reader.position != 0 && reader.rewind() != 0) {
            return nullptr;
        }
    } else {
        const int32_t offset = lineOffset(i);
        if (offset < 0 || reader.seekTo(offset, i) != 0) return nullptr;
    }
    return reader.readLine();
}

const char* FileLineList::sourcePath() const { return reader.path.str(); }

int32_t FileLineList::addInsertedLine(const char*) { return 0; }

int32_t FileLineList::addInsertedLine(const char* text, bool) { return addInsertedLine(text); }

FileEncoding FileLineList::textEncoding() const { return encoding; }
