// The text of a merge: the chosen lines of every stretch, and each conflict
// between markers ("<<<<<<< " and the left name, "=======", ">>>>>>> " and
// the right name; with the diff3 style also "||||||| " and the base name
// with the base's lines).
#pragma once

#include <cstdint>
#include <string>

#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"

enum class ConflictStyle : uint8_t {
    Merge,  // left and right between the markers
    Diff3,  // left, base and right
};

struct MergeLabels {
    std::string left;
    std::string base;
    std::string right;
};

struct MergeOutputStats {
    int32_t conflicts = 0;    // conflicts written with markers
    int32_t markerLines = 0;  // lines of the inputs' text that look like conflict markers
};

// The line end of the result: the left side's, else the base's, else the
// right side's, else LF.
const char* mergeLineEnd(const MergeText& base, const MergeText& left, const MergeText& right);

// True when a line's text starts like a conflict marker: seven of '<', '=',
// '>' or '|' and then the end of the line or a blank.
bool looksLikeMarker(std::string_view line);

// The merged text. Lines taken from the left side are copied as they are;
// lines of the base and the right side get the result's line end. Inside a
// conflict, a side whose last line has no line end gets one before the next
// marker. The markers end in the result's line end.
std::string formatMerge(const ThreeWayMerge& merge, const MergeText& base, const MergeText& left,
                        const MergeText& right, const MergeLabels& labels, ConflictStyle style,
                        MergeOutputStats* stats);
