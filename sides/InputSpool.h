// Inputs that can be read only once, front to back: a pipe (standard input
// named as /dev/stdin, a shell's process substitution), a FIFO or a device.
// Text loading reads lines back by seeking, so such an input is first copied
// to a private temporary file, which the side then compares and owns.
#pragma once

#include <cstdint>
#include <string>

#include "strings/FilePath.h"

class ProgressMonitor;

class InputSpool {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = -1;     // cannot open, read or write; reason given
    static constexpr int kCancelled = 1;   // the monitor cancelled

    // The most bytes an input may hold: line offsets are signed 32-bit.
    static constexpr int64_t kLargestInput = 0x7FFFFFFF;

    // Copies what the input at path delivers until its end into a new
    // temporary file (see TemporaryFiles), named after the input's last
    // part. kOk with spooled set; kFailed with the reason in error (one
    // line: "cannot create temp file", "cannot be read", "cannot write
    // temp file", or "more than 2 GiB of input"), or kCancelled; after a
    // failure no temporary file is left. limit replaces kLargestInput
    // (tests).
    [[nodiscard]] static int spool(const char* path, FilePath& spooled, std::string& error,
                                   ProgressMonitor* monitor, int64_t limit = kLargestInput);

    // Whether path names something that spool is for (not a regular file
    // and not a directory).
    static bool isSpecialFile(const char* path);
};
