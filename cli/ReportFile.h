// A report file written whole or not at all, through the safe writer
// (engine/SafeWriter.h): the bytes go to a temporary beside the target,
// which takes the target's place only once every byte is written and the
// file is flushed and closed, the old report becoming its backup. A device,
// a FIFO, a terminal or standard output ("-") is written where it stands. A
// failure or an abandoned report leaves the target as it was and removes
// the temporary.
#pragma once

#include <string>

#include "engine/SafeWriter.h"

class ReportFile {
public:
    explicit ReportFile(std::string target);
    // Forgets the temporary for the handler of an ending signal.
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // A file the report must never be written over (an input).
    void keep(const std::string& path) { writer_.keep(path.c_str()); }
    // Opens the writer. False when the target cannot be written (errorText
    // says why).
    [[nodiscard]] bool open();
    // False once a write failed; nothing more is written then.
    [[nodiscard]] bool write(const char* bytes, size_t count);
    // Puts the complete report in the target's place. False when anything
    // failed; the target then holds its old text.
    [[nodiscard]] bool commit();

    const std::string& target() const { return writer_.target(); }
    const std::string& errorText() const { return writer_.errorText(); }
    const std::string& backupName() const { return writer_.backupName(); }

private:
    SafeWriter writer_;
    bool failed_ = false;
    std::string tracked_;  // the temporary recorded in TemporaryFiles, or ""

};
