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
    const int in = os.openFile(path, platform::kOpenRead);
    if (in <= 0) {
        error = "cannot be read";
        return kFailed;
    }
    const int out = os.openFile(target.str(), platform::kOpenReadWrite);
    if (out <= 0) {
        os.closeFile(in);
        error = "cannot create temp file";
        return kFailed;
    }
    constexpr unsigned kChunk = 65536;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    // Without a buffer the loop is skipped, but both handles are still closed and the target
    // removed below.
    int status = buffer ? kOk : kFailed;
    if (!buffer) error = "cannot be read";
    int64_t total = 0;
    while (status == kOk) {
        const int n = os.readFile(in, buffer.get(), kChunk);
        if (n < 0) {
            // A signal ends the wait for data; the monitor tells a cancel
            // from a broken read.
            status = monitor && monitor->pollCancel() ? kCancelled : kFailed;
            error = "cannot be read";
            break;
        }
        if (n == 0) break;
        total += n;
        // Checked before writing, so the chunk that crosses the limit never reaches the disk: with
        // limit 100000, two full reads make 131072 and only the first 65536 bytes are written.
        // Exactly limit bytes still pass.
        if (total > limit) {
            status = kFailed;
            error = limit == kLargestInput ? "more than 2 GiB of input"
                                           : "more than " + std::to_string(limit) + " bytes of input";
            break;
        }
        // A short write counts as a failure too.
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
        // TemporaryFiles is told only when the removal succeeded.
        if (os.removeFile(target.str())) TemporaryFiles::fileRemoved(target);
        return status;
    }
    spooled.parse(target.str());
    return kOk;
}
