// Splitting of the program's command line into the left and right paths.
// Portable: no windows.h, so that it is checked natively too.
#pragma once

#include <vector>

#include "strings/DynString.h"

// The tokens of a command line. Tokens are separated by blanks, tabs,
// carriage returns and line feeds. A double quote starts or ends a quoted
// stretch in which those separators belong to the token, so a path with
// blanks can be given as "C:\My Files\a.txt"; the quote characters are not
// part of the token, and a quote left open runs to the end of the line.
// A token that is only a pair of quotes is the empty text. A null line has
// no tokens.
std::vector<DynString> splitCommandLine(const char* line);

// The paths a command line names: the first token is the left path and the
// second the right path; further tokens are ignored. A path not given is
// nullptr (no tokens: both; one token: the right one).
struct CommandLinePaths {
    DynStringPtr left;
    DynStringPtr right;
};
CommandLinePaths commandLinePaths(const char* line);
