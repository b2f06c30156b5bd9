// Whether two text files differ, answered while reading: both files are cut
// into lines by the loader's rules and each line is normalised and hashed as
// the comparison does it, so the answer is the one a full comparison gives,
// and the reading stops at the first pair of lines that differ.
#pragma once

#include <cstdint>

constexpr int kQuickSame = 0;
constexpr int kQuickDiffer = 1;
constexpr int kQuickUnreadable = -1;  // a file cannot be opened or read

// options: the Options bits (0x08, 0x10, 0x20, 0x40 change the normalised
// text); a tabSize below 1 counts as 1. cancel, when given, is asked after
// every chunk read; true stops with kQuickUnreadable.
[[nodiscard]] int quickTextsDiffer(const char* leftPath, const char* rightPath, uint32_t options,
                                   int32_t tabSize, bool (*cancel)() = nullptr);
