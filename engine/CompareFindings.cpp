// The title band's note on the filters of a comparison.
#include "engine/CompareFindings.h"

#include <cstdio>

// A filter error is returned alone, without the counts. Otherwise the parts that are not zero are
// joined, as in "1 line ignored by filters, 3 lines compared unfiltered (...)"; with both counts
// zero the note is empty.
std::string CompareFindings::note() const {
    if (!filterError.empty()) return "Filters not used: " + filterError;
    std::string text;
    char part[96];
    if (ignoredLines > 0) {
        std::snprintf(part, sizeof part, "%ld line%s ignored by filters", static_cast<long>(ignoredLines),
                      ignoredLines == 1 ? "" : "s");
        text = part;
    }
    if (limitLines > 0) {
        std::snprintf(part, sizeof part, "%ld line%s compared unfiltered (a filter reached its match limit)",
                      static_cast<long>(limitLines), limitLines == 1 ? "" : "s");
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}
