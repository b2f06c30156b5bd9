// A report file written whole or not at all: the bytes go to a new file
// beside the target, which replaces the target only once every byte is
// written and the file is closed. A failure or an abandoned report leaves
// the target as it was and removes the partial file.
#pragma once

#include <string>

class ReportFile {
public:
    explicit ReportFile(std::string target);
    // Removes the partial file unless commit succeeded.
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates the partial file ("TARGET.~0", or the first free of .~1 to
    // .~99). False when none can be created.
    [[nodiscard]] bool open();
    // False once a write failed; nothing more is written then.
    [[nodiscard]] bool write(const char* bytes, size_t count);
    // Closes the partial file and puts it in the target's place (an old
    // target is removed first). False when anything failed; the partial
    // file is then gone and an old target is kept where it still can be.
    [[nodiscard]] bool commit();

    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string partial_;
    int handle_ = -1;
    bool failed_ = false;
    bool committed_ = false;
};
