// Copying a once-only input to a temporary file. The count is checked while
// reading: a device such as /dev/zero never ends, and its size says nothing.
#include "sides/InputSpool.h"

#include <memory>
#include <new>

#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/TemporaryFiles.h"

// Copies a read-once input into a temporary file, up to 64 KiB at a time, and tells which paths
// call for that; a null path or a failed status query counts as not special. Once both files are
// open, a single status steers spool: any value but kOk ends the loop and leads to the shared
// cleanup. The caller's path is set only after a complete copy.
bool InputSpool::isSpecialFile(const char* path) {
    platform::FileStatus status;
    return path && platform::os().fileStatus(path, status) && status.isSpecial;
}

int InputSpool::spool(const char* path, FilePath& spooled, std::string& error,
                      ProgressMonitor* monitor, int64_t limit) {
    platform::Platform& os = platform::os();
    FilePath target;
    if (TemporaryFiles::pathFor(path, target) != TemporaryFiles::kOk) {
        error = "cannot create temp file";
        return kFailed;
    }
    // The input is opened and read without a wait that only a signal could
    // end: the loads of two sides run on threads of their own, and the
    // signal reaches only one thread. Each wait lasts at most kWait, then
    // the monitor is asked.
    const int in = os.openStream(path);
    if (in <= 0) {
        error = "cannot be read";
        (void)os.removeFile(target.str());    // the name taken for the copy
        TemporaryFiles::fileRemoved(target);  // and the directory, made for nothing
        return kFailed;
    }
    const int out = os.openFile(target.str(), platform::kOpenReadWrite);
    if (out <= 0) {
        os.closeFile(in);
        error = "cannot create temp file";
        (void)os.removeFile(target.str());
        TemporaryFiles::fileRemoved(target);
        return kFailed;
    }
    constexpr unsigned kChunk = 65536;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    int status = buffer ? kOk : kFailed;
    if (!buffer) error = "cannot be read";
    int64_t total = 0;
    constexpr int kWait = 50;  // milliseconds
    while (status == kOk) {
        const int n = os.readStream(in, buffer.get(), kChunk, kWait);
        if (n == platform::Platform::kStreamWaiting) {
            if (monitor && monitor->pollCancel()) status = kCancelled;
            continue;
        }
        if (n < 0) {
            // A signal ends the wait for data (as does a broken read); the
            // monitor tells a cancel from a failure.
            status = monitor && monitor->pollCancel() ? kCancelled : kFailed;
            error = "cannot be read";
            break;
        }
        if (n == 0) break;
        total += n;
        if (total > limit) {
            status = kFailed;
            error = limit == kLargestInput ? "more than 2 GiB of input"
                                           : "more than " + std::to_string(limit) + " bytes of input";
            break;
        }
        if (os.writeFile(out, buffer.get(), static_cast<unsigned>(n)) != n) {
            status = kFailed;
            error = "cannot write temp file";
            break;
        }
        if (monitor && monitor->pollCancel()) status = kCancelled;
    }
    os.closeFile(in);
    os.closeFile(out);
    if (status != kOk) {
        (void)os.removeFile(target.str());
        TemporaryFiles::fileRemoved(target);
        return status;
    }
    spooled.parse(target.str());
    return kOk;
}
