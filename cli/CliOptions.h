// The command line of talve-cli: what to compare, which settings to change,
// which rows to open and how wide the report may be. Parsing only checks and
// records; the settings are changed by CliSession, in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SettingOptions.h"

// The three-way merge asked for with --merge BASE LEFT RIGHT.
struct MergeArguments {
    std::string base;
    std::string left;
    std::string right;
    std::string output;  // -o: the file to write; empty: standard output
    bool diff3 = false;  // --diff3: the base's lines inside each conflict
};

struct CliOptions {
    enum class Request { Compare, Merge, Help, Version };
    // What a comparison writes to standard output.
    enum class Format {
        Rows,     // the side-by-side rows (the Copy text)
        Unified,  // a unified diff
        Brief,    // one line saying whether the sides differ
        None,     // nothing (--html alone)
    };

    Request request = Request::Compare;
    std::string iniFile;                // settings to start from; empty: built-in defaults
    std::vector<SettingEdit> edits;     // applied in command-line order after iniFile
    int32_t width = 0;                  // report width, 0 for no limit
    bool widthGiven = false;            // --width was on the command line
    std::vector<std::string> opens;     // row names to open, outermost first
    std::string left;
    std::string right;
    // Names of the inputs in conflict markers; empty: the path as given.
    std::string labelLeft;
    std::string labelBase;
    std::string labelRight;
    MergeArguments merge;  // filled when request is Merge

    // Reports of a comparison.
    Format format = Format::Rows;
    int32_t unifiedContext = 3;  // --unified=N
    std::string htmlFile;        // --html FILE; empty for no HTML report
    bool markMoved = false;      // --moved: rows of moved blocks are marked in the rows
};

// Status values of parseCommandLine.
constexpr int kParseOk = 0;
constexpr int kParseError = -1;

// Reads argv[1] .. argv[argc - 1]. Options and the two paths may come in any
// order; "--" ends the options. Options taking a value accept it as the next
// argument or after '=' ("--width 80", "--width=80"); one-letter flags may be
// grouped ("-iw"); a one-letter option that takes a value takes the rest of
// its argument or the next one ("-oFILE", "-o FILE"). --help and --version
// end the parsing at once and set request. --merge sets request to Merge and
// asks for three paths, BASE LEFT RIGHT, recorded in merge; every other
// request takes two. Returns kParseOk with everything recorded, or kParseError with
// one line naming the problem (no line end) in error; options then holds what
// was read before the problem.
[[nodiscard]] int parseCommandLine(int argc, const char* const* argv, CliOptions& options,
                                   std::string& error);

// Reads a number as the command line writes it: decimal digits, or "0x" /
// "0X" and hexadecimal digits. True with the value when the whole text is
// such a number not above maxValue; false for anything else (a sign, blanks,
// an empty text, an overflow).
bool parseNumber(const char* text, uint32_t maxValue, uint32_t& value);

// The text --help prints, with LF line ends.
const char* usageText();

// The text --version prints, without a line end.
const char* versionText();
