// Writing a file through a temporary name beside it and a rename.
#include "merge/OutputFile.h"

#include "platform/Platform.h"
#include "strings/FilePath.h"

namespace {

// Replaces a file in steps that can be undone. writeNewFile puts all bytes under a temporary name,
// and writeOutputFile then only renames. Each step runs after the one before it succeeded, and a
// failure from the write onwards removes the temporary file before returning; error is set only on
// failure.
constexpr size_t kWriteChunk = 1u << 20;

// Writes the bytes to a new file at path: true when all of them were written
// and the file closed.
bool writeNewFile(const char* path, const std::string& bytes) {
    platform::Platform& os = platform::os();
    const int handle = os.openFile(path, platform::kOpenReadWrite);
    if (handle <= 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += kWriteChunk) {
        const size_t n = bytes.size() - at < kWriteChunk ? bytes.size() - at : kWriteChunk;
        // A short write counts as a failure. 2.5 MiB goes out as pieces of 1, 1 and 0.5 MiB.
        ok = os.writeFile(handle, bytes.data() + at, static_cast<unsigned>(n)) == static_cast<int>(n);
    }
    // The close comes first in the expression so that it also runs after a failed write, and its
    // own failure fails the whole file.
    return os.closeFile(handle) == 0 && ok;
}

}  // namespace

int writeOutputFile(const char* path, const std::string& bytes, std::string& error) {
    platform::Platform& os = platform::os();
    platform::FileStatus status;
    const bool exists = os.fileStatus(path, status);
    if (exists && status.isDirectory) {
        error = std::string(path) + ": is a directory";
        return kOutputFailed;
    }
    FilePath temporary(path);
    if (temporary.makeUniqueExt() != 0) {
        error = std::string(path) + ": no free temporary name beside it";
        return kOutputFailed;
    }
    if (!writeNewFile(temporary.str(), bytes)) {
        (void)os.removeFile(temporary.str());
        error = std::string(path) + ": cannot write (is the folder missing or read-only?)";
        return kOutputFailed;
    }
    if (!exists) {
        if (!os.renameFile(temporary.str(), path)) {
            (void)os.removeFile(temporary.str());
            error = std::string(path) + ": cannot give the written file its name";
            return kOutputFailed;
        }
        return kOutputWritten;
    }
    // Chosen after the temporary file exists, so the search for a free name passes over that one.
    FilePath aside(path);
    if (aside.makeUniqueExt() != 0 || !os.renameFile(path, aside.str())) {
        (void)os.removeFile(temporary.str());
        error = std::string(path) + ": cannot replace the existing file";
        return kOutputFailed;
    }
    if (!os.renameFile(temporary.str(), path)) {
        (void)os.renameFile(aside.str(), path);
        (void)os.removeFile(temporary.str());
        error = std::string(path) + ": cannot give the written file its name";
        return kOutputFailed;
    }
    (void)os.removeFile(aside.str());
    return kOutputWritten;
}
