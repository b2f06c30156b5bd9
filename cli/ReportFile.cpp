// Writing a report through a partial file and a rename.
#include "cli/ReportFile.h"

#include "platform/Platform.h"
#include "sides/TemporaryFiles.h"

ReportFile::ReportFile(std::string target) : target_(std::move(target)) {}

ReportFile::~ReportFile() {
    platform::Platform& os = platform::os();
    if (handle_ > 0) (void)os.closeFile(handle_);
    if (!committed_ && !partial_.empty()) (void)os.removeFile(partial_.c_str());
    if (!partial_.empty()) TemporaryFiles::untrack(partial_);
}

bool ReportFile::open() {
    platform::Platform& os = platform::os();
    platform::FileStatus status;
    for (int n = 0; n < 100; ++n) {
        std::string name = target_ + ".~" + std::to_string(n);
        if (os.fileStatus(name.c_str(), status)) continue;
        handle_ = os.openFile(name.c_str(), platform::kOpenReadWrite);
        if (handle_ > 0) {
            partial_ = name;
            // A second Ctrl+C ends the process at once: its handler removes
            // the files recorded there.
            TemporaryFiles::track(partial_);
            return true;
        }
        return false;
    }
    return false;
}

bool ReportFile::write(const char* bytes, size_t count) {
    if (failed_ || handle_ <= 0) return false;
    platform::Platform& os = platform::os();
    while (count > 0) {
        const unsigned piece = count > (1u << 20) ? (1u << 20) : static_cast<unsigned>(count);
        const int written = os.writeFile(handle_, bytes, piece);
        if (written <= 0) {
            failed_ = true;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool ReportFile::commit() {
    platform::Platform& os = platform::os();
    if (handle_ <= 0) return false;
    const bool closed = os.closeFile(handle_) == 0;
    handle_ = -1;
    if (failed_ || !closed) return false;
    platform::FileStatus status;
    if (os.fileStatus(target_.c_str(), status)) {
        if (status.isDirectory || !os.removeFile(target_.c_str())) return false;
    }
    if (!os.renameFile(partial_.c_str(), target_.c_str())) return false;
    committed_ = true;
    return true;
}
