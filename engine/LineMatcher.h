// The line matcher: decides which lines of a left EntryList correspond to
// which lines of a right one (writing partner indices into the keys), and
// the pair builder that turns the correspondence into aligned rows.
#pragma once

#include <cstdint>

#include "engine/EntryList.h"
#include "engine/OccurrenceTable.h"

class PairList;
class ProgressMonitor;

// Status codes of matchRange and compareLists.
constexpr int kMatchDone = 0;
constexpr int kMatchCancelled = -1;  // the monitor asked to stop
constexpr int kMatchNoMemory = -2;   // an index or a row could not be allocated

// Fills the list's occurrence table with, per CRC-16, 0 (absent from the
// counted lines low..high-1), 1 (once) or 2 (more often) and returns it;
// none when the table cannot be allocated.
OccurrenceTable* countOccurrences(EntryList& list, int32_t low, int32_t high);

// The number of CRC-16 values that occur once among the list's counted lines
// low..high-1 and once in otherTable (as countOccurrences filled it).
// Afterwards the list's own table holds 1 exactly for those values; the
// other table holds 3 for values it had once and this range had more often.
// 0 when the own table cannot be allocated or otherTable is none.
int32_t countUniqueCommon(EntryList& list, int32_t low, int32_t high,
                          OccurrenceTable* otherTable);

// Matches the left list's lines aLo..aHi-1 against the right list's lines
// bLo..bHi-1, nested gaps included: unique common lines anchor the matching,
// matches grow forwards and backwards from them, the gaps between are matched
// again with uniqueness counted within the gap, and a range without anchors
// is matched by the minimal-difference step (or greedily, where that pairs
// as many lines). Matched entries get their partner's index as key; matches
// never cross. rounds: the most rehash rounds to try (0 = as many as the
// lists offer). Returns kMatchDone, kMatchCancelled when the monitor
// cancelled or kMatchNoMemory when memory ran out (in both cases the keys
// written so far stay).
[[nodiscard]] int matchRange(EntryList& a, EntryList& b, int32_t aLo, int32_t bLo,
                             int32_t aHi, int32_t bHi, int rounds, ProgressMonitor* monitor);

// Matches the two lists (starting afresh, whatever an earlier matching wrote)
// and fills rows with the aligned result: equal rows for matched lines,
// differing rows for the rest, paired where a left and a right line fall
// between the same matches. Raises rows.maxWidth to the lists' widths.
// Returns kMatchDone; kMatchCancelled when the monitor cancelled, or
// kMatchNoMemory when the matcher's indexes or a row could not be
// allocated (in both cases the rows are then empty).
[[nodiscard]] int compareLists(EntryList& left, EntryList& right, PairList& rows,
                               ProgressMonitor* monitor, int rounds);

// Test seam: ranges whose sides are both at most this many lines long are
// searched by the literal walks, longer ones through indexes (the results
// are the same). Default 48; 0 indexes every range.
void setMatcherIndexThreshold(int32_t lines);

// Test seam: false leaves ranges without anchors to the greedy pairing alone,
// the reference the minimal-difference step is checked against. Default true.
void setMatcherMinimalStep(bool on);
