// FileStream: a file with its path, handle, tracked position and error text,
// over the handle-based binary file functions of platform::os().
// LineReader: a FileStream that delivers a text file line by line through a
// 512-byte read-ahead, cut by the loader's LineSplitter (LineEnds::Text: CR,
// LF, CR LF, CR CR ... LF, Ctrl-Z and NUL end a line).
#pragma once

#include <climits>
#include <cstdint>

#include "engine/LineSplitter.h"
#include "strings/DynString.h"
#include "strings/FilePath.h"

enum class TextEncoding : uint8_t;

// Status results: 0 success, nonzero failure unless an operation says
// otherwise. No operation sets errorText; users of the stream do.
class FileStream {
public:
    // Closed (handle 0), errorText none, empty path.
    FileStream();
    // The same with a path.
    explicit FileStream(const char* pathText);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    // closeFile(), then frees errorText and the path.
    virtual ~FileStream();

    // Sets lineIndex to line. When offset equals position nothing else
    // happens (0, no system call); else position = offset, the handle is
    // moved there and 1 is returned when it did not arrive or the stream is
    // not open.
    virtual int seekTo(int32_t offset, int32_t line);
    // lineIndex = position = 0; 1 when not open or the seek fails, else 0.
    virtual int rewind();
    // openFile(kOpenRead).
    virtual int openRead();
    // Hook run after every successful open; its result is openFile's.
    virtual int afterOpen(int mode);

    // 1 when already open (handle > 0). Sets lineIndex = position = 0 and
    // opens path in binary mode: 0 read only (must exist); 1 read/write,
    // created when missing, never truncated; 2 read/write appending (must
    // exist). Failure: handle keeps the negative result, returns 1. Success:
    // openMode = mode, returns afterOpen(mode).
    int openFile(int mode);
    // When open: handle = 0, closes, 0 when the close succeeded. Otherwise 1.
    int closeFile();

    // When at != -1 and differs from position, moves the handle there first
    // (failure: -1) and position = at. Reads up to n bytes in one system call,
    // which moves at most 65535 bytes (a larger n reads that many). Returns
    // the count read (added to position), 0 at end of file, -1 on error, for
    // a negative n or when the stream is not open.
    int32_t readBytes(void* buffer, int32_t n, int32_t at = -1);
    // Reads n bytes (beyond 65535 in several calls): 0 when exactly n bytes
    // came, -1 when some but fewer came, 1 when none came or on error.
    int readExact(void* buffer, int32_t n, int32_t at = -1);
    // Copies n bytes from offset of this stream to destination's handle in
    // chunks of min(n, 16384) bytes. -1 for negative n, 0 for n == 0; else
    // seekTo(offset, 0) (its failure is returned), then 0 when every chunk
    // was read and written completely, -1 on any failure.
    int copyRange(FileStream& destination, int32_t offset, int32_t n);
    // Writes n bytes (beyond 65535 in several calls): 1 when p is none, n is
    // negative, the stream is not open or fewer bytes were written, else 0.
    // position is not changed by writes.
    int writeBytes(const void* p, int32_t n);
    // writeBytes of the text's length; none writes nothing and returns 0.
    int writeText(const char* text);
    // writeText of s when it is not empty, then s is destroyed; 0 for an
    // empty or missing s.
    int writeString(DynStringPtr s);
    // Moves the handle to the end; position becomes and returns that offset
    // (-1 when the seek fails; -1 and no change when not open).
    int32_t fileSize();

    // Archives may be larger than the 31-bit offsets above. These take
    // 64-bit offsets: a position past them is unknown to position
    // (kPositionUnknown), so that the next read or seek at an offset always
    // moves the handle, and reads from there go on from where the handle is.
    static constexpr int32_t kPositionUnknown = INT32_MIN;
    // The file's size, the handle moved to its end; -1 when the seek fails
    // or the stream is not open.
    int64_t fileSize64();
    // Moves the handle to offset; 1 when it did not arrive or the stream is
    // not open.
    int seekTo64(int64_t offset);
    // readExact at a 64-bit offset.
    int readExactAt(void* buffer, int32_t n, int64_t at);

    bool isOpen() const { return handle > 0; }

    FilePath path;           // the file; also holds its snapshot when taken
    DynString errorText;     // last failure message, set by the stream's users
    int32_t lineIndex = 0;   // line the stream is positioned at
    int32_t position = 0;    // where the stream believes its handle to be
    int32_t handle = 0;      // > 0 open, 0 closed, < 0 after a failed open
    int32_t openMode = 0;    // mode of the last successful openFile
};

class LineReader : public FileStream {
public:
    LineReader() = default;
    explicit LineReader(const char* pathText) : FileStream(pathText) {}

    // Each of these first empties the read-ahead, clears the line-end state
    // and sets the logical position (offset, 0, 0), then acts as FileStream's.
    int seekTo(int32_t offset, int32_t line) override;
    int rewind() override;
    int afterOpen(int mode) override;  // returns 0

    // The next line without its terminator, or nullptr at end of file. A last
    // line without terminator is returned as it is; a Ctrl-Z or NUL ends a
    // line like a line end. When lineStart is given it receives the file
    // offset of the line's first byte. Advances lineIndex by one per line.
    DynStringPtr readLine(int32_t* lineStart = nullptr);

    // File offset of the next byte readLine has not consumed.
    int32_t logicalPosition() const { return logical_; }

    // How readLine decodes: ANSI lines are returned as their bytes; UTF-8
    // lines as UTF-8 with ill-formed bytes shown as U+FFFD; UTF-16 lines
    // (two-byte units, the line ends as units) as UTF-8. Read at the first
    // readLine after an open or a seek.
    TextEncoding encoding{};

private:
    void resetReadAhead(int32_t logical);
    // Reads the next bytes into the read-ahead and hands them to the
    // splitter; false at end of file or error.
    bool fill();

    static constexpr int kChunk = 512;
    int32_t logical_ = 0;            // offset of the next unconsumed byte
    char readAhead_[kChunk + 1] = {};
    LineSplitter splitter_{TextEncoding{}};
    bool fresh_ = true;              // the splitter starts again at logical_ on the next readLine
};
