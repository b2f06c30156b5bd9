// Writing a report through the safe writer.
#include "cli/ReportFile.h"

ReportFile::ReportFile(std::string target) : writer_(std::move(target)) {}

bool ReportFile::open() { return writer_.open() == SafeWriter::kDone; }

bool ReportFile::write(const char* bytes, size_t count) {
    if (failed_) return false;
    failed_ = writer_.write(bytes, count) != SafeWriter::kDone;
    return !failed_;
}

bool ReportFile::commit() {
    if (failed_) return false;
    return writer_.finish() == SafeWriter::kDone && writer_.commit() == SafeWriter::kDone;
}
