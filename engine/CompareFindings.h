// What a text comparison finds beside its rows: what the line filters did
// and the moved blocks. The document keeps one for its comparison; the
// window's title band, the view and talve-cli's report read it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/MovedBlocks.h"

struct CompareFindings {
    int32_t ignoredLines = 0;  // lines of differences that line filters took out (both sides)
    int32_t limitLines = 0;    // lines compared unfiltered: a filter stopped at its match limit
    std::string filterError;   // why the filters could not be used (a bad pattern), else empty
    MovedBlocks moved;

    void clear() {
        ignoredLines = 0;
        limitLines = 0;
        filterError.clear();
        moved.clear();
    }
    // The note of the title band: "n lines ignored by filters", what the
    // limits did, or the filters' error; empty when there is nothing to say.
    std::string note() const;
};
