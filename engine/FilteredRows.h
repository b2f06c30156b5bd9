// Line filters on the aligned rows of a comparison: a difference (a run of
// differing rows between equal rows) whose every line, on both sides,
// matches a line filter stops counting as a difference, as GNU diff's -I
// does with a change. Its rows keep their lines and get kPairFiltered in
// place of kPairDiffers; the rows kept visible around differences are worked
// out again without it.
#pragma once

#include <cstdint>

class FilterMatcher;
class LineList;
class PairList;

struct FilterCounts {
    int32_t ignoredLines = 0;  // lines of the differences that stopped counting (both sides)
    int32_t limitLines = 0;    // lines compared unfiltered: a search stopped at its limit
};

// Whether line i of list (an index >= 0 or an inserted line) matches one of
// the matcher's line filters; the text is taken as UTF-8 (an ANSI line
// through the code page). FilterMatcher's kNo, kYes or kLimit.
int lineIgnored(LineList& list, int32_t i, FilterMatcher& matcher);

// Applies the line filters to rows (left's and right's lines). Returns the
// counts; rows without a differing run, or matchers without line filters,
// leave the rows alone. contextRows as in PairList: the equal rows kept
// visible on each side of a difference.
FilterCounts markFilteredRows(PairList& rows, LineList& left, LineList& right, FilterMatcher& leftFilters,
                              FilterMatcher& rightFilters, int32_t contextRows);

// Sets kPairVisible on the differing rows and on the contextRows rows on each
// side of every run of them, and clears it everywhere else.
void markVisibleRows(PairList& rows, int32_t contextRows);
