// The pair builder: matches two lists and turns the partner indices written
// into their keys into the aligned rows of a comparison. Every line of each
// list appears in exactly one row, in order; matched lines that would cross
// an earlier row are shown unpaired instead.
#include <new>

#include "engine/EntryList.h"
#include "engine/LineMatcher.h"
#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"

namespace {

constexpr uint8_t kKindDiffering = 1;
constexpr uint8_t kKindEqual = 0;

// The same text: equal key and CRC and, for the characters of a token
// (negative offsets: their place in it), the same place in equal tokens.
// Lines and first characters have offsets of 0 and more.
inline bool sameLine(const LineEntry& a, const LineEntry& b) {
    return a.key == b.key && a.lineCrc == b.lineCrc && (a.offset < 0 ? a.offset == b.offset : b.offset >= 0);
}

// The lists have the same number of entries and entry i of each is the same
// line.
bool pairwiseSame(EntryList& a, EntryList& b) {
    if (a.lineCount() != b.lineCount()) return false;
    for (int32_t k = 0; k < a.blockCount; ++k) {
        const EntryBlock* x = a.blockAt(k);
        const EntryBlock* y = b.blockAt(k);
        if (!x || !y || x->fill != y->fill) return false;
        for (int s = 0; s < x->fill; ++s)
            if (!sameLine(x->entries[s], y->entries[s])) return false;
    }
    return true;
}

int buildRows(EntryList& a, EntryList& b, PairList& rows, ProgressMonitor* monitor, int rounds) {
    const int32_t nA = a.lineCount();
    const int32_t nB = b.lineCount();
    if (monitor) {
        monitor->setCaption("Comparing");
        monitor->stepTotal = nA + nB;
        monitor->stepCount = 0;
    }
    // A second comparison of the same lists starts from the unmatched keys.
    a.startMatching();
    b.startMatching();
    // The rows are emptied whatever the outcome: after a cancel, rows of an
    // earlier comparison would describe lines whose keys have changed.
    // Two lists of the same lines in the same order (identical files, or
    // files equal under the options) would have every line matched by the
    // first forward walk, or late here; matching them pairwise at once skips
    // the counting.
    int matched = kMatchDone;
    if (!pairwiseSame(a, b)) {
        matched = matchRange(a, b, 0, 0, nA, nB, rounds, monitor);
    } else {
        EntryCursor ca, cb;
        ca.init(&a, 0, -1);
        cb.init(&b, 0, -1);
        for (; ca.valid() && cb.valid(); ca.next(), cb.next()) {
            ca.entry->key = cb.index;
            cb.entry->key = ca.index;
            if (monitor && monitor->countStep() != 0) {
                matched = kMatchCancelled;
                break;
            }
        }
    }
    rows.clear();
    if (matched != kMatchDone) return matched;
    rows.maxWidth = 0;
    rows.rowKind = kKindDiffering;
    // The visibility rules start as in a new list: the kind of the last row
    // and the context still owed belong to the previous comparison, whose
    // last differing stretch would otherwise lend context to these rows.
    rows.lastKind = kKindEqual;
    rows.contextLeft = 0;
    auto lateMatch = [&](EntryCursor& ca, EntryCursor& cb) {
        ca.entry->key = cb.index;
        cb.entry->key = ca.index;
        return monitor && monitor->countStep() != 0;
    };

    EntryCursor ca, cb;
    ca.init(&a, 0, -1);
    cb.init(&b, 0, -1);
    // Rows of lines matched earlier count no step; the monitor is asked now
    // and then all the same, so that a cancel stops a walk of millions.
    int32_t sincePoll = 0;
    while (ca.valid() && cb.valid()) {
        const int32_t i = ca.index;
        const int32_t j = cb.index;
        if (monitor && ++sincePoll >= 65536) {
            sincePoll = 0;
            if (monitor->step(monitor->stepTotal, monitor->stepCount) != 0) return kMatchCancelled;
        }
        if (ca.entry->key < 0 && sameLine(*ca.entry, *cb.entry) && lateMatch(ca, cb)) return kMatchCancelled;
        const int32_t kA = ca.entry->key;
        const int32_t kB = cb.entry->key;
        if (j > kA && kB < i) {
            // Neither line is matched further on: one differing row.
            if (rows.appendPair(i, j) != 0) return kMatchNoMemory;
            ca.next();
            cb.next();
        } else if (j > kA) {
            if (rows.appendPair(i, -1) != 0) return kMatchNoMemory;
            ca.next();
        } else if (kB < i) {
            if (rows.appendPair(-1, j) != 0) return kMatchNoMemory;
            cb.next();
        } else if (kA == j) {
            rows.rowKind = kKindEqual;
            for (;;) {
                if (rows.appendPair(ca.index, cb.index) != 0) return kMatchNoMemory;
                ca.next();
                cb.next();
                if (monitor && ++sincePoll >= 65536) {
                    sincePoll = 0;
                    if (monitor->step(monitor->stepTotal, monitor->stepCount) != 0) return kMatchCancelled;
                }
                if (!ca.valid() || !cb.valid()) break;
                if (ca.entry->key < 0 && sameLine(*ca.entry, *cb.entry) && lateMatch(ca, cb)) return kMatchCancelled;
                if (ca.entry->key != cb.index) break;
            }
            rows.rowKind = kKindDiffering;
        } else if (kA - j <= kB - i) {
            // Crossing matches: the shorter way round is shown unpaired.
            for (int32_t k = j; k < kA; ++k)
                if (rows.appendPair(-1, k) != 0) return kMatchNoMemory;
            cb.seek(kA);
        } else if (kB > i) {
            for (int32_t k = i; k < kB; ++k)
                if (rows.appendPair(k, -1) != 0) return kMatchNoMemory;
            ca.seek(kB);
        } else {
            // Keys are written in pairs, so kB == i means kA == j; should
            // they ever disagree, the row still moves the walk on.
            if (rows.appendPair(i, -1) != 0) return kMatchNoMemory;
            ca.next();
        }
    }
    for (; ca.valid(); ca.next())
        if (rows.appendPair(ca.index, -1) != 0) return kMatchNoMemory;
    for (; cb.valid(); cb.next())
        if (rows.appendPair(-1, cb.index) != 0) return kMatchNoMemory;

    const uint32_t widest = a.maxWidth > b.maxWidth ? a.maxWidth : b.maxWidth;
    const int32_t width = widest > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(widest);
    if (rows.maxWidth < width) rows.maxWidth = width;
    if (monitor && monitor->step(1, 1) != 0) return kMatchCancelled;
    return kMatchDone;
}

}  // namespace

int compareLists(EntryList& a, EntryList& b, PairList& rows, ProgressMonitor* monitor, int rounds) {
    int status;
    try {
        status = buildRows(a, b, rows, monitor, rounds);
    } catch (const std::bad_alloc&) {
        status = kMatchNoMemory;
    }
    // Rows of a comparison that did not finish would show a wrong answer.
    if (status != kMatchDone) rows.clear();
    return status;
}
