// Writing a report through the safe writer.
#include "cli/ReportFile.h"

#include "sides/TemporaryFiles.h"

ReportFile::ReportFile(std::string target) : writer_(std::move(target)) {}

ReportFile::~ReportFile() {
    if (!tracked_.empty()) TemporaryFiles::untrack(tracked_);
}

bool ReportFile::open() {
    if (writer_.open() != SafeWriter::kDone) return false;
    // A second Ctrl+C ends the process at once; its handler removes the
    // files recorded there, this temporary among them.
    tracked_ = writer_.temporaryPath();
    if (!tracked_.empty()) TemporaryFiles::track(tracked_);
    return true;
}

bool ReportFile::write(const char* bytes, size_t count) {
    if (failed_) return false;
    failed_ = writer_.write(bytes, count) != SafeWriter::kDone;
    return !failed_;
}

bool ReportFile::commit() {
    if (failed_) return false;
    return writer_.finish() == SafeWriter::kDone && writer_.commit() == SafeWriter::kDone;
}
