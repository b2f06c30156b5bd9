// Decoding a file through the decoder its head names, into a sink.
#include "archive/CompressedFile.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/FileStream.h"
#include "engine/ProgressMonitor.h"
#include "zip/BZip2Decoder.h"
#include "zip/DecoderIo.h"
#include "zip/GzipDecoder.h"
#include "zip/XzDecoder.h"

namespace {

constexpr int kOpenReadOnly = 0;
constexpr int64_t kPollInterval = int64_t(4) << 20;  // input bytes between cancel polls

// The decoders' input is the file, their output the sink.
class FileIo : public DecoderIo {
public:
    // The file, the sink and the monitor are borrowed, so they must outlive this object; the
    // monitor may be null.
    FileIo(FileStream& file, StreamSink& sink, ProgressMonitor* monitor)
        : file_(file), sink_(sink), monitor_(monitor) {}
    // A cancel and a read error both reach the decoder as a negative count, and a refused write as
    // false. These flags keep the real cause, which decode looks at before it trusts the decoder's
    // status.
    bool stopped() const { return stopped_; }
    bool cancelled() const { return cancelled_; }
    bool readFailed() const { return readFailed_; }

protected:
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        // The count asked for is added, not the count read. With requests of 65536 bytes the 64th
        // call reaches 4 MiB and polls. Without a monitor nothing is counted.
        if (monitor_ && (sincePoll_ += count) >= kPollInterval) {
            sincePoll_ = 0;
            if (monitor_->pollCancel() != 0) {
                cancelled_ = true;
                return -1;
            }
        }
        const int32_t n = file_.readBytes(buffer, count, -1);
        if (n < 0) readFailed_ = true;
        return n;
    }
    bool writeOutput(const uint8_t* data, int32_t count) override {
        if (!sink_.take(data, static_cast<size_t>(count))) {
            stopped_ = true;
            return false;
        }
        return true;
    }

private:
    FileStream& file_;
    StreamSink& sink_;
    ProgressMonitor* monitor_;
    int64_t sincePoll_ = 0;
    bool stopped_ = false;
    bool cancelled_ = false;
    bool readFailed_ = false;
};

// The reason for a decoder's status.
const char* reasonOf(Compression c, int status) {
    // A status has a meaning only among the constants of the decoder that returned it, so the
    // compression is looked at first. Codes without a text of their own read as damage.
    switch (c) {
        case Compression::Gzip:
            return status == kGzipTruncated ? "is truncated" : status == kGzipNoMemory ? "out of memory" : "is damaged";
        case Compression::BZip2:
            return status == kBZip2Truncated ? "is truncated"
                   : status == kBZip2NoMemory ? "out of memory"
                   : status == kBZip2Randomised ? "uses the randomised bzip2 blocks, which are not supported"
                                                : "is damaged";
        case Compression::Xz:
            return status == kXzTruncated ? "is truncated"
                   : status == kXzNoMemory ? "out of memory"
                   : status == kXzDictionaryTooLarge ? "needs a dictionary larger than 256 MB"
                                                     : "is damaged";
        default: return "is damaged";
    }
}

// A sink that keeps the first bytes and then stops.
class HeadSink : public StreamSink {
public:
    HeadSink(uint8_t* buffer, size_t size) : buffer_(buffer), size_(size) {}
    bool take(const uint8_t* data, size_t n) override {
        // Cut to the room left, so got never passes size_: with 500 of 512 bytes held, a piece of
        // 4096 gives 12.
        const size_t piece = std::min(n, size_ - got);
        std::copy(data, data + piece, buffer_ + got);
        got += piece;
        // False as soon as the buffer is full, not on the call after, so no further output is
        // decoded for nothing.
        return got < size_;
    }
    size_t got = 0;

private:
    uint8_t* buffer_;
    size_t size_;
};

}  // namespace

// A null path becomes an empty one. A file that cannot be opened or is empty leaves the
// compression at None without an error here; decode opens the path again and reports the failure
// then.
CompressedFile::CompressedFile(const char* path) : path_(path ? path : "") {
    FileStream file(path_.c_str());
    uint8_t head[16];
    if (file.openFile(kOpenReadOnly) != 0) return;
    const int32_t n = file.readBytes(head, sizeof head, -1);
    if (n > 0) compression_ = sniffCompression(head, static_cast<size_t>(n));
}

// The file is opened anew on each call, so a decode does not depend on an earlier one. An
// uncompressed file is copied in the first branch and returns from there; the others go through a
// decoder that reads and writes through FileIo, and the result is worked out after the switch.
int CompressedFile::decode(StreamSink& sink, uint64_t limit, ProgressMonitor* monitor, std::string& reason) {
    reason.clear();
    FileStream file(path_.c_str());
    if (file.openFile(kOpenReadOnly) != 0) {
        reason = "cannot be read";
        return kFailed;
    }
    if (compression_ == Compression::None) {
        // As it is: straight through, within the limit.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[1 << 16]);
        if (!buffer) {
            reason = "out of memory";
            return kFailed;
        }
        uint64_t total = 0;
        int64_t sincePoll = 0;
        for (;;) {
            const int32_t n = file.readBytes(buffer.get(), 1 << 16, -1);
            if (n < 0) {
                reason = "cannot be read";
                return kFailed;
            }
            if (n == 0) return kOk;
            // Tested before the sink gets the piece, so the sink never receives more than limit
            // bytes. With a limit of 100000 and full pieces of 65536, the first is delivered and
            // the second (131072 in all) ends in kTooLarge. Output of exactly limit bytes passes.
            if (total + uint64_t(n) > limit) {
                reason = "is too large to extract";
                return kTooLarge;
            }
            total += uint64_t(n);
            if (!sink.take(buffer.get(), static_cast<size_t>(n))) return kStopped;
            if (monitor && (sincePoll += n) >= kPollInterval) {
                sincePoll = 0;
                if (monitor->pollCancel() != 0) return kCancelled;
            }
        }
    }

    const int64_t size = file.fileSize64();
    if (size < 0 || file.seekTo64(0) != 0) {
        reason = "cannot be read";
        return kFailed;
    }
    // Allocated with nothrow, so that a lack of memory becomes a reason and not an exception.
    std::unique_ptr<FileIo> io(new (std::nothrow) FileIo(file, sink, monitor));
    if (!io || !io->allocate()) {
        reason = "out of memory";
        return kFailed;
    }
    io->beginMember(static_cast<uint64_t>(size), UINT64_MAX);
    io->setOutputLimit(limit);
    int status = 0;
    bool ok = false;
    switch (compression_) {
        case Compression::Gzip: {
            GzipDecoder decoder(*io);
            status = decoder.decodeMember();
            ok = status == kGzipOk;
            break;
        }
        case Compression::BZip2: {
            // One stream after another (parallel compressors write many);
            // what follows the last one is not a stream and is ignored.
            int streams = 0;
            for (;;) {
                // A fresh decoder for each stream, so nothing of the stream before is carried
                // over; the input position lives in io and goes on.
                BZip2Decoder decoder(*io);
                status = decoder.decodeMember();
                if (status != kBZip2Ok) break;
                ++streams;
                io->flushOutput();
                const int next = io->nextByte();
                // One byte is enough to tell whether another stream may follow. It is put back
                // below because the next decoder expects the whole header. On leaving here status
                // is still kBZip2Ok.
                if (next != 'B') break;
                io->unreadByte();
            }
            ok = status == kBZip2Ok;
            // Bytes after a complete stream that do not form another one.
            if (!ok && streams > 0 && status == kBZip2BadHeader) ok = true;
            break;
        }
        case Compression::Xz: {
            XzDecoder decoder(*io);
            status = decoder.decodeMember();
            ok = status == kXzOk;
            // Only the decoder can name the missing feature, and it is gone after this block, so
            // the reason is made here; the general text below is used only while reason is empty.
            if (status == kXzUnsupportedFilter || status == kXzUnsupportedCheck)
                reason = "uses the xz " + decoder.unsupportedName() + ", which is not supported";
            break;
        }
        default: break;
    }
    // Output still held has to go out before the flags are read, since this last write too can be
    // refused by the sink.
    io->flushOutput();
    // These causes come before the decoder's own status: an interrupted read or write can leave
    // the decoder with a status that looks like truncation or damage.
    if (io->cancelled()) return kCancelled;
    if (io->stopped()) return kStopped;
    if (io->limitReached()) {
        reason = "is too large to extract";
        return kTooLarge;
    }
    if (io->readFailed()) {
        reason = "cannot be read";
        return kFailed;
    }
    if (ok) return kOk;
    if (reason.empty()) reason = reasonOf(compression_, status);
    return kFailed;
}

// HeadSink ends the decoding when the buffer is full, so kStopped is the usual success. Damage
// after the first bytes still gives true, with those bytes in the buffer. An empty file gives true
// with got at 0, so the caller must look at got as well.
bool CompressedFile::readHead(uint8_t* buffer, size_t n, size_t& got) {
    HeadSink sink(buffer, n);
    std::string reason;
    const int status = decode(sink, UINT64_MAX, nullptr, reason);
    got = sink.got;
    return status == kOk || status == kStopped || got > 0;
}
