// Line filters are applied to whole differences, after matching: matching
// itself sees every line, so the alignment is the one without filters and
// only the verdict on each difference changes (GNU diff's -I works the same
// way). Only the lines of differing rows are read back, so the cost follows
// the size of the differences, not of the files.
#include "engine/FilteredRows.h"

#include <string>

#include "engine/LineFilterSet.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/TextEncoding.h"

int lineIgnored(LineList& list, int32_t i, FilterMatcher& matcher) {
    if (i == kNoLine) return FilterMatcher::kYes;  // no line: nothing that could count
    const DynStringPtr text = list.lineText(i);
    const char* p = text ? text->str() : "";
    const size_t n = text ? static_cast<size_t>(text->length()) : 0;
    if (!list.lineIsUtf8(i)) {
        size_t k = 0;
        while (k < n && static_cast<unsigned char>(p[k]) < 0x80) ++k;
        if (k < n) {
            const std::string utf8 = ansiToUtf8(p, n);
            return matcher.ignores(utf8.data(), utf8.size());
        }
    }
    return matcher.ignores(p, n);
}

void markVisibleRows(PairList& rows, int32_t contextRows) {
    const int32_t n = rows.pairCount;
    int32_t lastDiffering = -1;  // the last differing row seen
    for (int32_t i = 0; i < n; ++i) {
        AlignedPair* p = rows.getPair(i);
        if (p->flags & kPairDiffers) {
            p->flags |= kPairVisible;
            for (int32_t k = i - 1; k >= 0 && k >= i - contextRows && k > lastDiffering; --k)
                rows.getPair(k)->flags |= kPairVisible;
            lastDiffering = i;
        } else if (lastDiffering >= 0 && i - lastDiffering <= contextRows) {
            p->flags |= kPairVisible;
        } else {
            p->flags &= static_cast<uint8_t>(~kPairVisible);
        }
    }
}

FilterCounts markFilteredRows(PairList& rows, LineList& left, LineList& right, FilterMatcher& leftFilters,
                              FilterMatcher& rightFilters, int32_t contextRows) {
    FilterCounts counts;
    if (!leftFilters.hasLineFilters() && !rightFilters.hasLineFilters()) return counts;
    const int32_t n = rows.pairCount;
    const int32_t limitBefore = leftFilters.limitLines() + rightFilters.limitLines();
    bool changed = false;
    for (int32_t start = 0; start < n;) {
        if (!(rows.getPair(start)->flags & kPairDiffers)) {
            ++start;
            continue;
        }
        int32_t end = start;
        while (end < n && (rows.getPair(end)->flags & kPairDiffers)) ++end;
        // Every line of the run must match; the first that does not ends
        // the look.
        bool all = true;
        int32_t lines = 0;
        for (int32_t r = start; r < end && all; ++r) {
            const AlignedPair pair = *rows.getPair(r);
            if (pair.left != kNoLine) {
                all = lineIgnored(left, pair.left, leftFilters) == FilterMatcher::kYes;
                ++lines;
            }
            if (all && pair.right != kNoLine) {
                all = lineIgnored(right, pair.right, rightFilters) == FilterMatcher::kYes;
                ++lines;
            }
        }
        if (all) {
            for (int32_t r = start; r < end; ++r) {
                AlignedPair* p = rows.getPair(r);
                p->flags = static_cast<uint8_t>((p->flags & ~kPairDiffers) | kPairFiltered);
            }
            counts.ignoredLines += lines;
            changed = true;
        }
        start = end;
    }
    if (changed) markVisibleRows(rows, contextRows);
    counts.limitLines = leftFilters.limitLines() + rightFilters.limitLines() - limitBefore;
    return counts;
}
