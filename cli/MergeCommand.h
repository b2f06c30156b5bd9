// talve-cli --merge BASE LEFT RIGHT: reads the three files, merges the
// changes from the base to each side and writes the result with conflict
// markers, to standard output or through a temporary name to -o OUTPUT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/CliOptions.h"

// Exit status values of a merge (the same numbers as a comparison's).
constexpr int kMergeClean = 0;      // no conflict remains
constexpr int kMergeConflicts = 1;  // conflicts were written with markers
constexpr int kMergeTrouble = 2;    // nothing merged or nothing written

class MergeCommand {
public:
    // Merges as options.merge asks, with the settings of options (the
    // comparison is exact unless --ini, --options or a comparison flag says
    // otherwise), and writes the result to options.merge.output or, without
    // one, to standardOutput. kMergeClean, kMergeConflicts, or kMergeTrouble
    // with errorLine() set and nothing written to the output file.
    [[nodiscard]] int run(const CliOptions& options, bool useMonitor, FILE* standardOutput);

    // The problem of a failed run: one line without line end, starting with
    // "talve-cli: ".
    const std::string& errorLine() const { return errorLine_; }
    // What the user should know of a run that worked (lines of the inputs
    // that look like conflict markers): one line or empty.
    const std::string& noteLine() const { return noteLine_; }
    int32_t conflicts() const { return conflicts_; }
    int32_t markerLines() const { return markerLines_; }

private:
    int trouble(const std::string& text);

    std::string errorLine_;
    std::string noteLine_;
    int32_t conflicts_ = 0;
    int32_t markerLines_ = 0;
};
