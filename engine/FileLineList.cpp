// Loading a text file into line entries, and reading line texts back on
// demand. The file is read once, front to back, in chunks of 8 KB through a
// buffer shared by every list; per line only its offset, width and the two
// checksums of its normalised text are kept.
#include <cstring>
#include <new>

#include "engine/LineHasher.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "platform/Platform.h"

int16_t FileLineList::instances_ = 0;
std::unique_ptr<char[]> FileLineList::readBuffer_;

FileLineList::FileLineList() {
    if (instances_++ == 0) readBuffer_.reset(new (std::nothrow) char[kLoadChunk + 1]);
}

FileLineList::~FileLineList() {
    if (--instances_ == 0) readBuffer_.reset();
}

char* FileLineList::readBuffer() { return readBuffer_.get(); }

int FileLineList::loadFile(const char* path, const Settings& settings, ProgressMonitor* monitor) {
    return loadFile(path, static_cast<uint32_t>(settings.Options), settings.Tabsize, monitor);
}

namespace {

// Offsets are signed 32-bit: a file must stay below 2 GiB.
constexpr int64_t kLargestFile = 0x7FFFFFFF;

// First byte at or after p that ends a line (CR, LF, Ctrl-Z, NUL), or end;
// `control` tells whether a tab or another control byte came before it.
// Eight bytes at a time: (w - 0x20..) & ~w & 0x80.. is nonzero exactly when
// some byte of w is below 0x20, and its lowest set bit marks the first one.
const char* findLineEnd(const char* p, const char* end, bool& control) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    control = false;
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = __builtin_bswap64(w);
#endif
        const uint64_t below = (w - kOnes * 0x20) & ~w & kHigh;
        if (below == 0) {
            p += 8;
            continue;
        }
        p += __builtin_ctzll(below) >> 3;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r' || c == '\n' || c == 0x1A || c == 0) return p;
        control = true;
        ++p;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20) continue;
        if (c == '\r' || c == '\n' || c == 0x1A || c == 0) return p;
        control = true;
    }
    return end;
}

}  // namespace

int FileLineList::loadFile(const char* path, uint32_t opts, int32_t tabs, ProgressMonitor* monitor) {
    clearEntries();
    options = opts;
    tabSize = tabs < 1 ? 1 : tabs;  // a tab always advances at least one column
    if (reader.isOpen() && reader.closeFile() != 0) return kLoadFailed;

    hasLoaded = false;
    reader.path.parse(path);
    const DirEntry* snapshot = reader.path.takeSnapshot();
    if (!snapshot) return kLoadFailed;
    platform::FileStatus status;
    if (!platform::os().fileStatus(reader.path.str(), status) || status.isDirectory ||
        status.size > static_cast<uint64_t>(kLargestFile))
        return kLoadFailed;
    char* buffer = readBuffer();
    if (!buffer || reader.openFile(0) != 0) return kLoadFailed;
    // The identity of what is read, not of what the name named a moment
    // before: the change checks compare with it.
    if (!platform::os().handleIdentity(reader.handle, loaded)) {
        reader.closeFile();
        return kLoadFailed;
    }
    hasLoaded = true;
    const int32_t total = static_cast<int32_t>(status.size);
    if (reader.seekTo(0, 0) != 0) {
        reader.closeFile();
        return kLoadFailed;
    }
    reader.lineIndex = -1;  // the first lineText seeks

    LineHasher hasher(options, tabSize);
    // Without folding or dropped blanks, a stretch without tabs is hashed as
    // it stands.
    const bool plain = !(options & (kOptionIgnoreCase | kOptionIgnoreSpaces));
    int64_t chunkStart = 0;     // file offset of buffer[0]
    int64_t lineStart = 0;      // offset of the open line's first byte
    bool lineOpen = false;      // bytes of a line without terminator seen
    bool afterCr = false;       // skipping the CRs and one LF behind a CR
    int64_t reported = 0;       // bytes consumed at the last progress step
    auto failed = [&]() {
        clearEntries();
        reader.closeFile();
        return kLoadFailed;
    };
    auto endLine = [&]() {
        return appendEntry(static_cast<int32_t>(lineStart), hasher.width(), hasher.crc16(),
                           hasher.crc32()) == 0;
    };
    for (;;) {
        const int32_t n = reader.readBytes(buffer, kLoadChunk, -1);
        if (n < 0) return failed();  // a read error is no end of file
        if (n == 0) break;
        if (chunkStart + n > kLargestFile) return failed();  // grew while loading
        buffer[n] = '\0';
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            if (afterCr) {
                if (*p == '\r') { ++p; continue; }
                afterCr = false;
                if (*p == '\n') { ++p; continue; }
            }
            if (!lineOpen) {
                lineOpen = true;
                lineStart = chunkStart + (p - buffer);
                hasher.reset();
            }
            bool control;
            const char* stop = findLineEnd(p, end, control);
            if (control || !plain) hasher.feed(p, static_cast<size_t>(stop - p));
            else hasher.feedPlain(p, static_cast<size_t>(stop - p));
            p = stop;
            if (stop < end) {
                if (!endLine()) return failed();
                lineOpen = false;
                afterCr = *stop == '\r';
                ++p;
            }
            // A cancelled load keeps the complete lines; a line cut by the
            // cancel is not one.
            if (monitor) {
                reported = chunkStart + (p - buffer);
                if (monitor->step(total, static_cast<int32_t>(reported)) != 0) return kLoadCancelled;
            }
        }
        chunkStart += n;
        // Line-end bytes skipped at the end of a chunk are consumed too.
        if (monitor && reported < chunkStart) {
            reported = chunkStart;
            if (monitor->step(total, static_cast<int32_t>(reported)) != 0) return kLoadCancelled;
        }
        if (n < kLoadChunk) break;
    }
    if (lineOpen && !endLine()) return failed();
    return kLoaded;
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
        // At line 0 with the handle elsewhere (a copy moved it): start again.
        if (i == 0 && reader.position != 0 && reader.rewind() != 0) return nullptr;
    } else {
        const int32_t offset = lineOffset(i);
        if (offset < 0 || reader.seekTo(offset, i) != 0) return nullptr;
    }
    return reader.readLine();
}

const char* FileLineList::sourcePath() const { return reader.path.str(); }

int32_t FileLineList::addInsertedLine(const char*) { return 0; }
