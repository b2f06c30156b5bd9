// The unique-line matcher.
//
// Lines whose normalised text occurs exactly once on each side of a range
// (unique-common lines, by CRC-16) are trustworthy anchors: the two copies
// almost surely belong together. The matcher walks both sides in step and
// matches identical lines as long as they agree. At the first disagreement
// it looks for the nearest anchor: the first unique-common left line whose
// partner lies ahead on the right, or, when unique-common right lines come
// before that partner, the candidate that leaves the fewest lines behind on
// both sides. From the anchor the match is grown backwards over identical
// lines (stopping at non-empty lines in a way that keeps blank lines with the
// text they follow), then forwards again, and the walk goes on.
//
// When no anchor is left, the common tail is grown backwards from the last
// lines. Every gap between matched lines is then matched again as a range of
// its own: uniqueness is counted within the gap, so lines that repeat in the
// whole file can anchor a gap. The occurrence tables therefore belong to one
// range at a time and are rebuilt for every gap. A range with no anchor at
// all (text of a few repeated lines: closing braces, blank lines, records of
// a log) is aligned by the minimal-difference step (MinimalDiff.h), which
// pairs as many lines as can be paired. Where pairing each left line with the
// first identical line ahead on the right already pairs as many, that greedy
// pairing is kept.
//
// Gaps nest, and the nesting can be as deep as the file is long, so the
// recursion into gaps runs on an explicit stack rather than the call stack.
// The searches of the anchor step and of the greedy pairing are literal walks
// on small ranges; on large ranges they are answered by indexes (the position of
// each unique-common checksum, a minimum index over candidate costs, chains of
// identical lines) that give exactly what the walks would find, so that two
// unrelated or shuffled files still match in O(n log n).
#include "engine/LineMatcher.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "engine/MinimalDiff.h"
#include "engine/OccurrenceCount.h"
#include "engine/ProgressMonitor.h"
#include "engine/UpperWordSort.h"

namespace {

// Ranges with both sides up to this long use the literal walks.
int32_t gIndexThreshold = 48;

// Ranges without anchors try the minimal-difference step (test seam).
bool gMinimalStep = true;

// Ranges longer than this on a side count uniqueness on whole lines when
// no CRC-16 value is unique-common.
constexpr int32_t kWholeLineRange = 65536;

// Rounds tried when the caller leaves the count to the lists: a list that
// never ran out of rounds must not keep the matcher in the loop for ever.
constexpr int kMostRounds = 256;

// The same text: equal key and CRC and, for the characters of a token
// (negative offsets: their place in it), the same place in equal tokens.
// Lines and first characters have offsets of 0 and more.
inline bool sameLine(const LineEntry& a, const LineEntry& b) {
    return a.key == b.key && a.lineCrc == b.lineCrc && (a.offset < 0 ? a.offset == b.offset : b.offset >= 0);
}

struct Range {
    int32_t aLo, bLo, aHi, bHi;
};

// A range whose anchored walk is done, waiting while the gaps it left are
// matched one after the other.
struct Level {
    Range range;
    int32_t gapA = -1, gapB = -1, gapEndA = -1, gapEndB = -1;
    bool scanNext = false;  // the current gap was handled: look for the next
};

constexpr int kLevelDone = 0;
constexpr int kLevelCancelled = -1;
constexpr int kLevelGap = 2;
constexpr int kLevelNoMemory = -2;

// Minimum over B positions of the candidate cost v + u (v the A partner of
// the unique-common B line u), smallest position first on ties. Two levels
// of block minima: a query costs O(sqrt-ish) without a full tree's memory.
class CandidateIndex {
public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    bool build(int32_t base, std::vector<uint32_t>&& values) {
        base_ = base;
        val_ = std::move(values);
        const size_t n = val_.size();
        block_.assign((n + kBlock - 1) / kBlock, kEmpty);
        super_.assign((block_.size() + kBlock - 1) / kBlock, kEmpty);
        for (size_t b = 0; b < block_.size(); ++b) rebuildBlock(b);
        for (size_t s = 0; s < super_.size(); ++s) rebuildSuper(s);
        return true;
    }
    // Packed (value << 32 | offset) minimum over positions lo..hi-1.
    uint64_t query(int32_t lo, int32_t hi) const {
        size_t l = static_cast<size_t>(lo - base_);
        const size_t h = static_cast<size_t>(hi - base_);
        uint64_t best = kEmpty;
        while (l < h && l % kBlock) best = std::min(best, packed(l++));
        while (l + kBlock <= h && (l / kBlock) % kBlock) {
            best = std::min(best, block_[l / kBlock]);
            l += kBlock;
        }
        while (l + kBlock * kBlock <= h) {
            best = std::min(best, super_[l / (kBlock * kBlock)]);
            l += kBlock * kBlock;
        }
        while (l + kBlock <= h) {
            best = std::min(best, block_[l / kBlock]);
            l += kBlock;
        }
        while (l < h) best = std::min(best, packed(l++));
        return best;
    }
    void remove(int32_t position) {
        const size_t k = static_cast<size_t>(position - base_);
        val_[k] = kNone;
        rebuildBlock(k / kBlock);
        rebuildSuper(k / kBlock / kBlock);
    }
    int32_t positionOf(uint64_t packedValue) const {
        return base_ + static_cast<int32_t>(packedValue & 0xFFFFFFFFu);
    }
    static uint32_t valueOf(uint64_t packedValue) { return static_cast<uint32_t>(packedValue >> 32); }
    static constexpr uint64_t kEmpty = std::numeric_limits<uint64_t>::max();

private:
    static constexpr size_t kBlock = 64;
    uint64_t packed(size_t k) const {
        return val_[k] == kNone ? kEmpty : (static_cast<uint64_t>(val_[k]) << 32) | k;
    }
    void rebuildBlock(size_t b) {
        uint64_t m = kEmpty;
        const size_t end = std::min(val_.size(), (b + 1) * kBlock);
        for (size_t k = b * kBlock; k < end; ++k) m = std::min(m, packed(k));
        block_[b] = m;
    }
    void rebuildSuper(size_t s) {
        uint64_t m = kEmpty;
        const size_t end = std::min(block_.size(), (s + 1) * kBlock);
        for (size_t b = s * kBlock; b < end; ++b) m = std::min(m, block_[b]);
        super_[s] = m;
    }

    int32_t base_ = 0;
    std::vector<uint32_t> val_;
    std::vector<uint64_t> block_;
    std::vector<uint64_t> super_;
};

// Chains of identical lines (same key and CRC-32) of B from a start on, in
// ascending order, for the greedy step: the first identical line at or after
// a position that only moves forward.
class SameLineIndex {
public:
    bool build(EntryList& b, int32_t from, int32_t to) {
        from_ = from;
        const size_t n = static_cast<size_t>(to - from);
        size_t size = 16;
        while (size < n + n / 2) size <<= 1;
        mask_ = size - 1;
        slots_.assign(size, Slot{0, 0, -1});
        next_.assign(n, -1);
        for (int32_t i = to - 1; i >= from; --i) {
            const LineEntry& e = *b.entryAt(i);
            Slot& s = find(e);
            if (s.head < 0) {
                s.key = e.key;
                s.crc = e.lineCrc;
            }
            next_[static_cast<size_t>(i - from)] = s.head;
            s.head = i;
        }
        return true;
    }
    // First line identical to e at or after `at`, or -1.
    int32_t firstFrom(const LineEntry& e, int32_t at) {
        Slot& s = find(e);
        if (s.head == -1) return -1;  // no such line at all: leave the slot empty
        int32_t p = s.head;
        while (p >= 0 && p < at) p = next_[static_cast<size_t>(p - from_)];
        if (p < 0) {
            s.head = kExhausted;
            return -1;
        }
        s.head = p;
        return p;
    }

private:
    // An exhausted chain keeps its slot, so that probing passes over it.
    static constexpr int32_t kExhausted = std::numeric_limits<int32_t>::min();
    struct Slot {
        int32_t key;
        uint32_t crc;
        int32_t head;  // -1 empty slot, kExhausted, else a position
    };
    Slot& find(const LineEntry& e) {
        uint32_t h = static_cast<uint32_t>(e.key) * 0x9E3779B1u ^ e.lineCrc;
        h ^= h >> 15;
        size_t k = (h * 0x85EBCA77u) & mask_;
        for (;;) {
            Slot& s = slots_[k];
            if (s.head == -1 || (s.key == e.key && s.crc == e.lineCrc)) return s;
            k = (k + 1) & mask_;
        }
    }

    int32_t from_ = 0;
    size_t mask_ = 0;
    std::vector<Slot> slots_;
    std::vector<int32_t> next_;
};

class Matcher {
public:
    Matcher(EntryList& a, EntryList& b, int rounds, ProgressMonitor* monitor)
        : a_(a), b_(b), rounds_(rounds), monitor_(monitor) {}

    // 0 done, -1 cancelled, -2 out of memory (the keys written so far stay).
    int run(const Range& range) {
        try {
            std::vector<Level> stack;
            Level first;
            first.range = range;
            int r = level(first);
            if (r == kLevelCancelled || r == kLevelNoMemory) return r;
            if (r == kLevelGap) stack.push_back(first);
            while (!stack.empty()) {
                Range child;
                if (!nextGap(stack.back(), child)) {
                    stack.pop_back();
                    continue;
                }
                Level inner;
                inner.range = child;
                r = level(inner);
                if (r == kLevelCancelled || r == kLevelNoMemory) return r;
                if (r == kLevelGap) stack.push_back(inner);
            }
        } catch (const std::bad_alloc&) {
            // Every index of a range lives in a vector that is released as
            // the exception passes; the lists keep what was matched.
            return kLevelNoMemory;
        }
        return 0;
    }

private:
    // The rounds of rehashing, until some line is unique-common.
    // A large range also notes where its unique-common lines are.
    int32_t countRounds(const Range& r) {
        int32_t n = 0;
        const int most = rounds_ == 0 ? kMostRounds : rounds_;
        const bool large = isLarge(r) && positionArrays();
        CountSurvey surveyA, surveyB;
        surveyA.positions = large ? positionA_.get() : nullptr;
        surveyB.positions = large ? positionB_.get() : nullptr;
        for (int round = 0; round < most; ++round) {
            const bool last = a_.rehash(r.aLo, r.aHi, round) != 0 || b_.rehash(r.bLo, r.bHi, round) != 0;
            n = countUniqueCommon(a_, r.aLo, r.aHi, countOccurrences(b_, r.bLo, r.bHi, &surveyB), &surveyA);
            if (n > 0 || last) break;
        }
        surveyed_ = large && surveyA.allCounted && surveyB.allCounted;
        return n;
    }

    static bool isLarge(const Range& r) {
        return r.aHi - r.aLo > gIndexThreshold || r.bHi - r.bLo > gIndexThreshold;
    }
    bool positionArrays() {
        if (!positionA_) {
            positionA_.reset(new (std::nothrow) int32_t[65536]);
            positionB_.reset(new (std::nothrow) int32_t[65536]);
            if (!positionA_ || !positionB_) {
                positionA_.reset();
                positionB_.reset();
                return false;
            }
        }
        return true;
    }

    bool isUniqueCommon(const LineEntry& e) const { return table_->get(crc16OfKey(e.key)) == 1; }

    // Asks the monitor between the passes over a long range that pair
    // nothing, so that a cancel is not held up by them.
    bool cancelledBetweenPasses() {
        return monitor_ && monitor_->step(monitor_->stepTotal, monitor_->stepCount) != 0;
    }

    // Writes the partners into both keys and counts a progress step.
    bool matchCancelled(EntryCursor& ca, EntryCursor& cb) {
        ca.entry->key = cb.index;
        cb.entry->key = ca.index;
        return monitor_ && monitor_->countStep() != 0;
    }

    // The anchored walk of one range: kLevelGap leaves the first gap in lv;
    // a range without anchors goes to the minimal-difference step.
    int level(Level& lv) {
        const Range& r = lv.range;
        if (r.aLo >= r.aHi || r.bLo >= r.bHi) return kLevelDone;
        int32_t n = countRounds(r);
        table_ = a_.occurrences.get();
        EntryCursor ca, cb;
        ca.init(&a_, r.aLo, r.aHi);
        cb.init(&b_, r.bLo, r.bHi);
        EntryCursor sa = ca, sb = cb;
        int32_t gapA = -1, gapB = -1, gapEndA = -1, gapEndB = -1;
        struct Release {
            Matcher& m;
            ~Release() { m.releaseWholeLineIndex(); }
        } release{*this};
        if (n <= 0 && surveyed_ && (r.aHi - r.aLo > kWholeLineRange || r.bHi - r.bLo > kWholeLineRange)) {
            if (cancelledBetweenPasses()) return kLevelCancelled;
            n = buildWholeLineIndex(r);
            whole_ = n > 0;
            if (cancelledBetweenPasses()) return kLevelCancelled;
        }
        if (n <= 0 || !table_) return fallback(r, sa, sb);
        indexed_ = prepareIndex(r);
        for (;;) {
            // Forward: pair identical lines while both sides agree.
            while (ca.valid() && cb.valid() && sameLine(*ca.entry, *cb.entry)) {
                if (matchCancelled(ca, cb)) return kLevelCancelled;
                ca.next();
                cb.next();
            }
            if (!ca.valid() || !cb.valid()) {
                sa = ca;
                sb = cb;
                break;
            }
            // A difference: the unmatched stretch starts here, and the first
            // gap with it.
            sa = ca;
            sb = cb;
            if (gapA == -1) {
                gapA = ca.index;
                gapB = cb.index;
            }
            // The nearest anchor; without one, the common tail from the end.
            if (!(indexed_ ? findAnchorIndexed(r, ca, cb, sa, sb) : findAnchorLiteral(r, ca, cb, sa, sb))) {
                if (r.aHi - 1 <= sa.index) break;
                ca.seek(r.aHi - 1);
                cb.seek(r.bHi - 1);
                if (!sameLine(*ca.entry, *cb.entry)) {
                    if (gapEndA == -1) gapA = -1;
                    break;
                }
            }
            // Backward from the anchor over identical lines.
            growBackward(ca, cb, sa, sb);
            if (gapEndA == -1) {
                gapEndA = ca.index;
                gapEndB = cb.index;
            }
        }
        // The gaps are matched next, or, when no gap was found, what is left
        // is aligned without anchors.
        if (gapA == -1) return fallback(r, sa, sb);
        lv.gapA = gapA;
        lv.gapB = gapB;
        lv.gapEndA = gapEndA;
        lv.gapEndB = gapEndB;
        lv.scanNext = false;
        return kLevelGap;
    }

    // From the anchor back over identical lines, but not past the
    // nearest non-empty line unless only empty lines lie before it.
    void growBackward(EntryCursor& ca, EntryCursor& cb, const EntryCursor& sa, const EntryCursor& sb) {
        bool haveBest = false;
        EntryCursor bestA, bestB;
        while (ca.index != sa.index && cb.index != sb.index) {
            const LineEntry* pa = a_.entryAt(ca.index - 1);
            const LineEntry* pb = b_.entryAt(cb.index - 1);
            if (!pa || !pb || !sameLine(*pa, *pb)) break;
            ca.prev();
            cb.prev();
            const bool empty = ca.isEmptyLine();
            if (haveBest ? empty : !empty) {
                bestA = ca;
                bestB = cb;
                haveBest = true;
            }
        }
        if (haveBest) {
            ca = bestA;
            cb = bestB;
        }
    }

    // The next gap of lv to match, false when none is left.
    bool nextGap(Level& lv, Range& child) {
        const Range& r = lv.range;
        for (;;) {
            if (!lv.scanNext) {
                lv.scanNext = true;
                if (lv.gapA < lv.gapEndA && lv.gapB < lv.gapEndB) {
                    child = Range{lv.gapA, lv.gapB, lv.gapEndA, lv.gapEndB};
                    return true;
                }
            }
            lv.scanNext = false;
            const int32_t from = lv.gapEndA;
            lv.gapA = -1;
            lv.gapEndA = -1;
            bool opened = false, closed = false;
            if (from >= 0) {
                EntryCursor c;
                c.init(&a_, from, r.aHi);
                for (; c.valid(); c.next()) {
                    const int32_t key = c.entry->key;
                    if (key < 0) {
                        if (!opened) {
                            lv.gapA = c.index;
                            opened = true;
                        }
                    } else if (opened) {
                        lv.gapEndA = c.index;
                        lv.gapEndB = key;
                        closed = true;
                        break;
                    } else {
                        lv.gapB = key + 1;
                    }
                }
            }
            if (opened && !closed) {
                lv.gapEndA = r.aHi;
                lv.gapEndB = r.bHi;
                closed = true;
            }
            if (!opened) return false;
        }
    }

    // A range without anchors, from sa, sb to its end: the greedy pairing
    // (each left line with the first identical line ahead on the right)
    // where it already pairs as many lines as can be paired, else the
    // longest common subsequence of the minimal-difference step (nearly
    // longest on huge ranges with many differences), whichever leaves fewer
    // differing rows once the pair builder has done its late matches.
    int fallback(const Range& r, EntryCursor sa, EntryCursor sb) {
        // Both lists are asked, whatever the first answers. The occurrence
        // tables are not recounted: nothing below reads them.
        (void)a_.rehash(r.aLo, r.aHi, rounds_);
        (void)b_.rehash(r.bLo, r.bHi, rounds_);
        if (!sa.valid() || !sb.valid()) return kLevelDone;
        const int32_t loA = sa.index, loB = sb.index;
        const int32_t nA = r.aHi - loA, nB = r.bHi - loB;
        std::vector<uint64_t> linesA(static_cast<size_t>(nA)), linesB(static_cast<size_t>(nB));
        for (EntryCursor c = sa; c.valid(); c.next()) linesA[static_cast<size_t>(c.index - loA)] = lineValue(*c.entry);
        for (EntryCursor c = sb; c.valid(); c.next()) linesB[static_cast<size_t>(c.index - loB)] = lineValue(*c.entry);
        std::vector<int32_t> commonA;
        int32_t common = 0;
        if (cancelledBetweenPasses()) return kLevelCancelled;
        if (gMinimalStep) {
            commonA.resize(static_cast<size_t>(nA));
            const int status = findCommonLines(linesA.data(), nA, linesB.data(), nB, commonA.data(), monitor_);
            if (status == kCommonCancelled) return kLevelCancelled;
            if (status != kCommonDone) return kLevelNoMemory;
            for (int32_t y : commonA) common += y >= 0;
            // No line of one side is on the other: nothing can pair, late
            // matches included.
            if (common == 0) return kLevelDone;
        }
        std::vector<int32_t> pairedA(static_cast<size_t>(nA), -1), pairedB(static_cast<size_t>(nB), -1);
        if (cancelledBetweenPasses()) return kLevelCancelled;
        greedyPairs(r, sa, sb, pairedA.data(), pairedB.data());
        if (cancelledBetweenPasses()) return kLevelCancelled;
        const int64_t greedyEqual = equalRowsAfterBuilding(pairedA.data(), pairedB.data(), linesA.data(), nA,
                                                           linesB.data(), nB);
        if (gMinimalStep && greedyEqual < std::min(nA, nB)) {
            std::vector<int32_t>& commonB = pairedB;
            std::fill(commonB.begin(), commonB.end(), -1);
            for (int32_t x = 0; x < nA; ++x)
                if (commonA[static_cast<size_t>(x)] >= 0) commonB[static_cast<size_t>(commonA[static_cast<size_t>(x)])] = x;
            if (equalRowsAfterBuilding(commonA.data(), commonB.data(), linesA.data(), nA, linesB.data(), nB) >
                greedyEqual)
                pairedA.swap(commonA);
        }
        std::vector<uint64_t>().swap(linesA);
        std::vector<uint64_t>().swap(linesB);
        if (a_.groupsEntries() || b_.groupsEntries()) keepAlignedPairs(sa, sb, nA, nB, pairedA);
        for (; sa.valid(); sa.next()) {
            const int32_t y = pairedA[static_cast<size_t>(sa.index - loA)];
            if (y < 0) continue;
            if (sb.index != loB + y) sb.seek(loB + y);
            if (matchCancelled(sa, sb)) return kLevelCancelled;
        }
        return kLevelDone;
    }

    // The characters of one token share its value, and only its first
    // holds an offset. A pairing by value can pair a character with one at
    // another place of an equal token: only pairs that start at both
    // tokens' first characters, or go on from the pair just before, are
    // kept. What is dropped leaves a common subsequence still.
    static void keepAlignedPairs(EntryCursor sa, EntryCursor sb, int32_t nA, int32_t nB, std::vector<int32_t>& pairedA) {
        const int32_t loA = sa.index, loB = sb.index;
        std::vector<char> startA(static_cast<size_t>(nA)), startB(static_cast<size_t>(nB));
        for (EntryCursor c = sa; c.valid(); c.next()) startA[static_cast<size_t>(c.index - loA)] = c.entry->offset >= 0;
        for (EntryCursor c = sb; c.valid(); c.next()) startB[static_cast<size_t>(c.index - loB)] = c.entry->offset >= 0;
        for (int32_t x = 0; x < nA; ++x) {
            const int32_t y = pairedA[static_cast<size_t>(x)];
            if (y < 0) continue;
            const bool starts = startA[static_cast<size_t>(x)] && startB[static_cast<size_t>(y)];
            const bool goesOn = !startA[static_cast<size_t>(x)] && !startB[static_cast<size_t>(y)] && x > 0 && y > 0 &&
                                pairedA[static_cast<size_t>(x - 1)] == y - 1;
            if (!starts && !goesOn) pairedA[static_cast<size_t>(x)] = -1;
        }
    }

    // Equal for the same text (sameLine): a token's characters also by
    // their place in it.
    static uint64_t lineValue(const LineEntry& e) {
        const uint64_t value = static_cast<uint64_t>(static_cast<uint32_t>(e.key)) << 32 | e.lineCrc;
        return e.offset < 0 ? value ^ (static_cast<uint64_t>(-static_cast<int64_t>(e.offset)) * 0x9E3779B97F4A7C15u)
                            : value;
    }

    // The greedy pairing from sa, sb, written as partners relative to their
    // starts (the keys stay as they are): a left line that is not empty is
    // paired with the first identical right line ahead, and the run of
    // identical lines from there is paired too.
    void greedyPairs(const Range& r, EntryCursor sa, EntryCursor sb, int32_t* pairedA, int32_t* pairedB) {
        const int32_t loA = sa.index, loB = sb.index;
        const bool large = r.aHi - sa.index > gIndexThreshold && r.bHi - sb.index > gIndexThreshold;
        SameLineIndex same;
        if (large) same.build(b_, sb.index, r.bHi);
        while (sa.valid() && sb.valid()) {
            if (sa.isEmptyLine()) {
                sa.next();
                continue;
            }
            int32_t at = -1;
            if (large) {
                at = same.firstFrom(*sa.entry, sb.index);
            } else {
                EntryCursor y = sb;
                while (y.valid() && !sameLine(*sa.entry, *y.entry)) y.next();
                if (y.valid()) at = y.index;
            }
            if (at < 0) {
                sa.next();
                continue;
            }
            sb.seek(at);
            while (sa.valid() && sb.valid() && sameLine(*sa.entry, *sb.entry)) {
                pairedA[sa.index - loA] = sb.index - loB;
                pairedB[sb.index - loB] = sa.index - loA;
                sa.next();
                sb.next();
            }
        }
    }

    // The number of equal rows the pair builder makes of a range whose
    // lines are paired as given (partners relative to the starts, -1 for
    // none): its walk enters the range at both starts, pairs unpaired
    // neighbours that are the same line, and leaves at both ends.
    static int64_t equalRowsAfterBuilding(const int32_t* pairedA, const int32_t* pairedB, const uint64_t* linesA,
                                          int32_t nA, const uint64_t* linesB, int32_t nB) {
        int64_t equal = 0;
        int32_t i = 0, j = 0;
        while (i < nA && j < nB) {
            const int32_t kA = pairedA[i], kB = pairedB[j];
            if ((kA < 0 && kB < 0 && linesA[i] == linesB[j]) || kA == j) {
                ++equal;
                ++i;
                ++j;
            } else if (j > kA && kB < i) {
                ++i;
                ++j;
            } else if (j > kA) {
                ++i;
            } else if (kB < i) {
                ++j;
            } else if (kA - j <= kB - i) {
                j = kA;
            } else {
                i = kB;
            }
        }
        return equal;
    }

    // The anchor search as literal walks of A and B.
    bool findAnchorLiteral(const Range& r, EntryCursor& ca, EntryCursor& cb, const EntryCursor& sa,
                           const EntryCursor& sb) {
        for (EntryCursor x = ca; x.valid(); x.next()) {
            const LineEntry& ex = *x.entry;
            if (ex.offset < 0 || !isUniqueCommon(ex)) continue;
            EntryCursor y = sb;
            int32_t firstUnique = -1;
            bool found = false;
            for (; y.valid(); y.next()) {
                const LineEntry& ey = *y.entry;
                if (ey.offset < 0) continue;
                if (sameLine(ex, ey)) {
                    found = true;
                    break;
                }
                if (firstUnique < 0 && isUniqueCommon(ey)) firstUnique = y.index;
            }
            if (!found) continue;
            int32_t anchorA = x.index, anchorB = y.index;
            if (firstUnique >= 0) {
                int64_t best = static_cast<int64_t>(x.index - sa.index) + (y.index - sb.index);
                for (int32_t u = firstUnique; u < y.index; ++u) {
                    const LineEntry& eu = *b_.entryAt(u);
                    if (!isUniqueCommon(eu)) continue;
                    for (int32_t v = x.index; v < r.aHi; ++v) {
                        const int64_t cost = static_cast<int64_t>(v - sa.index) + (u - sb.index);
                        if (cost >= best) break;
                        if (sameLine(*a_.entryAt(v), eu)) {
                            anchorA = v;
                            anchorB = u;
                            best = cost;
                            break;
                        }
                    }
                }
            }
            ca.seek(anchorA);
            cb.seek(anchorB);
            return true;
        }
        return false;
    }

    // The indexes of the anchor search serve a large range in which every
    // line counts; the counting noted the unique-common positions.
    bool prepareIndex(const Range&) {
        candidates_.reset();
        nextUnique_ = -1;
        return surveyed_;
    }

    // Unique-common lines of the indexed searches: by CRC-16 as counted, or,
    // in a range whose CRC-16 values are all taken more than once, by the
    // whole line (see buildWholeLineIndex).
    bool uniqueA(int32_t i) const {
        if (whole_) return wholeA_[static_cast<size_t>(i - wholeLoA_)] >= 0;
        return isUniqueCommon(*a_.entryAt(i));
    }
    bool uniqueB(int32_t u) const {
        if (whole_) return wholeB_[static_cast<size_t>(u - wholeLoB_)] >= 0;
        return isUniqueCommon(*b_.entryAt(u));
    }
    // The partner in B of the unique-common A line x, or -1 when the one B
    // line with its checksum is another line.
    int32_t partnerInB(int32_t x) const {
        if (whole_) return wholeA_[static_cast<size_t>(x - wholeLoA_)];
        const LineEntry& ex = *a_.entryAt(x);
        const int32_t p = positionB_[crc16OfKey(ex.key)];
        return b_.entryAt(p)->lineCrc == ex.lineCrc ? p : -1;
    }

    // The first unique-common B line at or after sb (the walk's h).
    int32_t firstUniqueFrom(const Range& r, int32_t from) {
        if (nextUnique_ >= from) return nextUnique_;
        if (nextUnique_ == r.bHi) return nextUnique_;
        int32_t u = std::max(from, nextUnique_ + 1);
        while (u < r.bHi && !uniqueB(u)) ++u;
        nextUnique_ = u;
        return nextUnique_;
    }

    // The anchor search answered by the indexes; the same anchor as the
    // walks.
    bool findAnchorIndexed(const Range& r, EntryCursor& ca, EntryCursor& cb, const EntryCursor& sa,
                           const EntryCursor& sb) {
        for (int32_t x = ca.index; x < r.aHi; ++x) {
            if (!uniqueA(x)) continue;
            // x's partner is the one B line with its value, when it lies
            // ahead and is the same line.
            const int32_t p = partnerInB(x);
            if (p < sb.index) continue;
            int32_t anchorA = x, anchorB = p;
            const int32_t h = firstUniqueFrom(r, sb.index);
            if (h < p) {
                const int64_t best = static_cast<int64_t>(x - sa.index) + (p - sb.index);
                int32_t v = -1, u = -1;
                if (p - h <= 4 * gIndexThreshold) bestCandidateScan(h, p, x, sa, sb, best, v, u);
                else bestCandidateIndexed(r, h, p, ca.index, sa, sb, best, v, u);
                if (u >= 0) {
                    anchorA = v;
                    anchorB = u;
                }
            }
            ca.seek(anchorA);
            cb.seek(anchorB);
            return true;
        }
        return false;
    }

    // The partner in A of the unique-common B line u when it can serve: at
    // or after `from` and identical; else -1.
    int32_t partnerOf(int32_t u, int32_t from) const {
        if (whole_) {
            const int32_t v = wholeB_[static_cast<size_t>(u - wholeLoB_)];
            return v >= from ? v : -1;
        }
        const LineEntry& eu = *b_.entryAt(u);
        const int32_t v = positionA_[crc16OfKey(eu.key)];
        if (v < from) return -1;
        return sameLine(*a_.entryAt(v), eu) ? v : -1;
    }

    void bestCandidateScan(int32_t h, int32_t p, int32_t x, const EntryCursor& sa, const EntryCursor& sb,
                           int64_t best, int32_t& bestV, int32_t& bestU) {
        for (int32_t u = h; u < p; ++u) {
            if (!uniqueB(u)) continue;
            const int32_t v = partnerOf(u, x);
            if (v < 0) continue;
            const int64_t cost = static_cast<int64_t>(v - sa.index) + (u - sb.index);
            if (cost < best) {
                best = cost;
                bestV = v;
                bestU = u;
            }
        }
    }

    void bestCandidateIndexed(const Range& r, int32_t h, int32_t p, int32_t caIndex, const EntryCursor& sa,
                              const EntryCursor& sb, int64_t best, int32_t& bestV, int32_t& bestU) {
        if (!candidates_) {
            // Built once per range, from sb on (earlier B lines are matched
            // or left behind and are never asked again).
            candidates_.reset(new (std::nothrow) CandidateIndex());
            if (!candidates_) {
                bestCandidateScan(h, p, caIndex, sa, sb, best, bestV, bestU);
                return;
            }
            std::vector<uint32_t> values(static_cast<size_t>(r.bHi - sb.index), CandidateIndex::kNone);
            for (int32_t u = sb.index; u < r.bHi; ++u) {
                if (!uniqueB(u)) continue;
                const int32_t v = partnerOf(u, 0);
                if (v >= 0) values[static_cast<size_t>(u - sb.index)] = static_cast<uint32_t>(v) + static_cast<uint32_t>(u);
            }
            candidates_->build(sb.index, std::move(values));
        }
        for (;;) {
            const uint64_t m = candidates_->query(h, p);
            if (m == CandidateIndex::kEmpty) return;
            const int32_t u = candidates_->positionOf(m);
            const int32_t v = static_cast<int32_t>(CandidateIndex::valueOf(m) - static_cast<uint32_t>(u));
            if (v < caIndex) {
                // Its partner was passed: it can never serve again.
                candidates_->remove(u);
                continue;
            }
            const int64_t cost = static_cast<int64_t>(v - sa.index) + (u - sb.index);
            if (cost < best) {
                bestV = v;
                bestU = u;
            }
            return;
        }
    }

    // A range so long that its lines cannot be kept apart by 65536 CRC-16
    // values (every value is taken more than once) would find no anchor at
    // all and be matched greedily, which pairs almost nothing after the first
    // moved block. Such a range counts uniqueness on the whole line instead
    // (CRC-32, confirmed by the CRC-16): partners of the lines that occur
    // once on each side. Returns their number (0 leaves the range to the
    // greedy step). Both sides are grouped by CRC-32 and the groups merged.
    int32_t buildWholeLineIndex(const Range& r) {
        const size_t nA = static_cast<size_t>(r.aHi - r.aLo), nB = static_cast<size_t>(r.bHi - r.bLo);
        // Only the runs of equal CRC-32s are read below, so grouping them
        // (linear) serves as well as a full sort.
        std::vector<uint64_t> sortedA(nA), sortedB(nB);
        groupByUpperWord(
            nA,
            [&](size_t k) {
                const int32_t i = r.aLo + static_cast<int32_t>(k);
                return static_cast<uint64_t>(a_.entryAt(i)->lineCrc) << 32 | static_cast<uint32_t>(i);
            },
            sortedA.data());
        groupByUpperWord(
            nB,
            [&](size_t k) {
                const int32_t j = r.bLo + static_cast<int32_t>(k);
                return static_cast<uint64_t>(b_.entryAt(j)->lineCrc) << 32 | static_cast<uint32_t>(j);
            },
            sortedB.data());
        wholeA_.assign(nA, -1);
        wholeB_.assign(nB, -1);
        wholeLoA_ = r.aLo;
        wholeLoB_ = r.bLo;
        int32_t found = 0;
        size_t ka = 0, kb = 0;
        auto crcOf = [](uint64_t v) { return static_cast<uint32_t>(v >> 32); };
        while (ka < nA && kb < nB) {
            const uint32_t ca = crcOf(sortedA[ka]), cb = crcOf(sortedB[kb]);
            if (ca != cb) {
                if (ca < cb) ++ka;
                else ++kb;
                continue;
            }
            size_t endA = ka, endB = kb;
            while (endA < nA && crcOf(sortedA[endA]) == ca) ++endA;
            while (endB < nB && crcOf(sortedB[endB]) == cb) ++endB;
            if (endA - ka == 1 && endB - kb == 1) {
                const int32_t i = static_cast<int32_t>(sortedA[ka] & 0xFFFFFFFFu);
                const int32_t j = static_cast<int32_t>(sortedB[kb] & 0xFFFFFFFFu);
                wholeA_[static_cast<size_t>(i - r.aLo)] = j;
                wholeB_[static_cast<size_t>(j - r.bLo)] = i;
            }
            ka = endA;
            kb = endB;
        }
        // The CRC-16s are compared in A's order, where the partners mostly
        // ascend too, rather than in checksum order, which would visit the
        // entries at random. Each partner has one line, so undoing a pair
        // touches nothing else.
        for (int32_t i = r.aLo; i < r.aHi; ++i) {
            int32_t& j = wholeA_[static_cast<size_t>(i - r.aLo)];
            if (j < 0) continue;
            if (sameLine(*a_.entryAt(i), *b_.entryAt(j))) {
                ++found;
            } else {
                wholeB_[static_cast<size_t>(j - r.bLo)] = -1;
                j = -1;
            }
        }
        return found;
    }

    void releaseWholeLineIndex() {
        whole_ = false;
        std::vector<int32_t>().swap(wholeA_);
        std::vector<int32_t>().swap(wholeB_);
    }

    EntryList& a_;
    EntryList& b_;
    const int rounds_;
    ProgressMonitor* const monitor_;
    OccurrenceTable* table_ = nullptr;  // A's table: unique-common for both sides
    bool indexed_ = false;
    bool surveyed_ = false;  // the last count noted the positions of its range
    bool whole_ = false;     // this range's unique-common lines are whole lines
    std::vector<int32_t> wholeA_, wholeB_;  // partner of each line of the range, or -1
    int32_t wholeLoA_ = 0, wholeLoB_ = 0;
    std::unique_ptr<int32_t[]> positionA_;
    std::unique_ptr<int32_t[]> positionB_;
    std::unique_ptr<CandidateIndex> candidates_;
    int32_t nextUnique_ = -1;
};

}  // namespace

void setMatcherIndexThreshold(int32_t lines) { gIndexThreshold = lines < 0 ? 0 : lines; }

void setMatcherMinimalStep(bool on) { gMinimalStep = on; }

int matchRange(EntryList& a, EntryList& b, int32_t aLo, int32_t bLo, int32_t aHi, int32_t bHi, int rounds,
               ProgressMonitor* monitor) {
    aLo = std::max(aLo, 0);
    bLo = std::max(bLo, 0);
    aHi = std::min(aHi, a.lineCount());
    bHi = std::min(bHi, b.lineCount());
    Matcher matcher(a, b, rounds, monitor);
    return matcher.run(Range{aLo, bLo, aHi, bHi});
}
