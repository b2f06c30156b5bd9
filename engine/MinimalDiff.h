// The minimal-difference step of the line matcher: a longest common
// subsequence of two line ranges that offer no unique lines to anchor on,
// found by the O(ND) difference search with a bound on its cost.
#pragma once

#include <cstdint>
#include <vector>

class ProgressMonitor;

// Status codes of findCommonLines.
constexpr int kCommonDone = 0;        // partners written
constexpr int kCommonCancelled = -1;  // the monitor asked to stop
constexpr int kCommonNoMemory = -2;   // the search could not get its memory

// Finds lines common to a[0..nA) and b[0..nB) (equal values are the same
// line) that form an increasing sequence of pairs, as long as the search
// can make it: exactly a longest one while the two ranges differ by at most
// about costLimit edits in every part the search splits off, a near-longest
// one beyond. partnerA must hold nA values; afterwards partnerA[x] is the
// line of b paired with line x of a, or -1 (all -1 exactly when the two
// share no value). Values found on one side only are left out before the
// search, so two unrelated ranges cost one pass. The monitor, when given, is
// polled through step(stepTotal, stepCount) every so often (its counters are
// left as they are); a nonzero answer cancels with partnerA incomplete.
[[nodiscard]] int findCommonLines(const uint64_t* a, int32_t nA, const uint64_t* b, int32_t nB,
                                  int32_t* partnerA, ProgressMonitor* monitor);

// The edit cost up to which a part is solved exactly: the larger of a floor
// (256) and an eighth of the square root of the lines of both sides.
int32_t commonLinesCostLimit(int64_t lines);

// Test seam: replaces the floor of the cost limit (0 restores the default).
// A small floor makes the bounded search split small generated pairs.
void setCommonLinesCostFloor(int32_t edits);
