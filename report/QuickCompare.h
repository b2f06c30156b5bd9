// Whether two text files differ, answered while reading: both files are cut
// into lines by the loader's rules and each line is normalised and hashed as
// the comparison does it, so the answer is the one a full comparison gives,
// and the reading stops at the first pair of lines that differ.
#pragma once

#include <cstdint>

#include "engine/CompareOptions.h"

constexpr int kQuickSame = 0;
constexpr int kQuickDiffer = 1;
constexpr int kQuickUnreadable = -1;  // a file cannot be opened or read

// Lines are normalised and hashed by the options as the loader does it.
// cancel, when given, is asked after every chunk read; true stops with
// kQuickUnreadable.
[[nodiscard]] int quickTextsDiffer(const char* leftPath, const char* rightPath,
                                   const CompareOptions& options, bool (*cancel)() = nullptr);
