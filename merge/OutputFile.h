// Writing a merge result to its file through the safe writer
// (engine/SafeWriter.h): the target gets the whole text or stays as it was;
// an existing file becomes its backup (".BAK", ".$RK", ".B01" ...); a link is
// written through, a device or standard output ("-") where it stands; an
// output that is one of the inputs is refused.
#pragma once

#include <string>
#include <vector>

// Status values of writeOutputFile.
constexpr int kOutputWritten = 0;
constexpr int kOutputFailed = -1;

// Writes bytes to path as above, never over one of `inputs`. kOutputWritten,
// or kOutputFailed with one line naming the problem in error (no line end);
// the target is then as it was and no temporary is left behind. backup, when
// given, receives the backup made ("" for none).
[[nodiscard]] int writeOutputFile(const char* path, const std::string& bytes, std::string& error,
                                  const std::vector<std::string>& inputs = {}, std::string* backup = nullptr);
