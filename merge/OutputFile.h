// Writing a merge result to its file without ever leaving it half written:
// the text goes to a new file beside the target (the target's name with the
// first free numbered extension, ".000", ".100", ...), and only a complete,
// closed file takes the target's name. An existing target is first moved
// aside under a second numbered name and removed once the new file is in
// place; if the new file cannot take the name, the old one is put back.
#pragma once

#include <string>

// Status values of writeOutputFile.
constexpr int kOutputWritten = 0;
constexpr int kOutputFailed = -1;

// Writes bytes to path as above. kOutputWritten, or kOutputFailed with one
// line naming the problem in error (no line end); the target is then as it
// was and no numbered file is left behind.
[[nodiscard]] int writeOutputFile(const char* path, const std::string& bytes, std::string& error);
