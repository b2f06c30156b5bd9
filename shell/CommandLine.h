// Splitting of the program's command line into the left and right paths.
// Portable: no windows.h, so that it is checked natively too.
#pragma once

#include <string>
#include <vector>

#include "engine/SettingOptions.h"
#include "strings/DynString.h"

class CompareDocument;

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
//
// "--label-left NAME" and "--label-right NAME" (or "--label-left=NAME"),
// anywhere on the line, are taken out before the paths are counted: NAME is
// the name the side shows instead of its path (a program such as git
// compares temporary files under names the user knows). A label without a
// NAME behind it is nullptr, as is a label not given.
//
// The comparison options of talve-cli (engine/SettingOptions.h: -i, -w,
// --tabsize N, -r, --recursive, --exclude PATTERN, ...) are taken the same
// way, anywhere on the line: "--name VALUE" or "--name=VALUE", one-letter
// flags grouped ("-iw"); "--" ends the options. Any other token is a path,
// as it always was (a file may be named "-x"). A table option without its
// value or with a bad one sets error to one line naming it; edits then holds
// what was read before it.
struct CommandLinePaths {
    DynStringPtr left;
    DynStringPtr right;
    DynStringPtr leftLabel;
    DynStringPtr rightLabel;
    std::vector<SettingEdit> edits;  // in command-line order
    std::string error;               // empty when the line was understood
};
CommandLinePaths commandLinePaths(const char* line);

// Gives each side of document that has a label (not empty) that label as
// its shown name; its path, and so what is compared and remembered, stay.
// Called after the paths are set, which name the sides anew.
void applyLabels(CompareDocument& document, const CommandLinePaths& paths);

// A merge command line: "--merge BASE LEFT RIGHT -o OUTPUT" with, anywhere
// after --merge, "--label-base NAME", "--label-left NAME" and
// "--label-right NAME" (the names the panes and conflict markers show) and
// "--output OUTPUT" for "-o OUTPUT", and the comparison options as above
// (edits). isMerge is false when the first token
// is not --merge (the line then names the two paths of a comparison); error
// is set when it is a merge line that lacks something or has too much.
struct MergeCommandLine {
    bool isMerge = false;
    std::string base, left, right, output;
    std::string labelBase, labelLeft, labelRight;
    std::vector<SettingEdit> edits;
    std::string error;
};
MergeCommandLine mergeCommandLine(const char* line);
