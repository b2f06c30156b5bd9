// A file read as the bytes it stands for: a gzip, bzip2 or xz file through
// its decoder (zip/GzipDecoder, zip/BZip2Decoder, zip/XzDecoder), any other
// file as it is. The bytes go to a StreamSink as they are decoded; the
// output is limited, so that a small file claiming or unpacking to
// gigabytes costs bounded time and space, and the reading can be cancelled.
#pragma once

#include <cstdint>
#include <string>

#include "archive/Compression.h"
#include "archive/StreamSink.h"

class ProgressMonitor;

class CompressedFile {
public:
    // Results of decode.
    static constexpr int kOk = 0;         // the whole file was decoded
    static constexpr int kStopped = 1;    // the sink stopped the decoding
    static constexpr int kFailed = -1;    // cannot be read, damaged, truncated, unsupported: see reason
    static constexpr int kTooLarge = -2;  // the output reached the limit
    static constexpr int kCancelled = -3;

    // On the file's path (DOS form); the compression is read from its head.
    explicit CompressedFile(const char* path);

    Compression compression() const { return compression_; }

    // Decodes the file into sink, at most limit bytes. reason receives what
    // follows the file's name in a message: "is damaged", "is truncated",
    // "cannot be read", "uses the xz filter BCJ x86, which is not supported",
    // "is too large to extract", "out of memory". The monitor's pollCancel
    // is asked every few megabytes of input.
    [[nodiscard]] int decode(StreamSink& sink, uint64_t limit, ProgressMonitor* monitor, std::string& reason);

    // The first bytes of what the file stands for (at most n), for telling
    // what it holds. False when not even that could be decoded.
    bool readHead(uint8_t* buffer, size_t n, size_t& got);

private:
    std::string path_;
    Compression compression_ = Compression::None;
};
