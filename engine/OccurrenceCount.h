// The matcher's variants of the occurrence counts: besides the tables they
// note, for a large range, where each value was first met, so that the
// unique-common lines are found without another pass.
#pragma once

#include <cstdint>

#include "engine/EntryList.h"
#include "engine/OccurrenceTable.h"

struct CountSurvey {
    // Indexed by CRC-16: the index of the first counted line with that value
    // (countOccurrences), or of the line that made it unique-common
    // (countUniqueCommon). Written only for values met; none: not kept.
    int32_t* positions = nullptr;
    bool allCounted = true;  // out: no line of the range was uncounted
};

// Both count a range of at least this many lines in a byte per value and
// pack the table once at the end: the same tables, results and positions as
// counting into the packed table line by line. For tests: 0 counts every
// range in bytes, a huge value none.
void setBulkCountThreshold(int32_t lines);

OccurrenceTable* countOccurrences(EntryList& list, int32_t low, int32_t high, CountSurvey* survey);
int32_t countUniqueCommon(EntryList& list, int32_t low, int32_t high, OccurrenceTable* other,
                          CountSurvey* survey);
