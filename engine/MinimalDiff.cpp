// The minimal-difference step.
//
// Picture the two ranges as a grid: a step right drops a left line, a step
// down adds a right line, and a diagonal step through a cell whose two lines
// are the same pairs them. The fewest non-diagonal steps from the top left
// corner to the bottom right corner give the fewest differing lines, and the
// diagonals on that way are a longest common subsequence.
//
// The search goes out from both corners at once, one edit more each round,
// keeping for every diagonal the furthest point reached with that many edits
// (then following free diagonal steps as far as they go). Once the two
// fronts meet on a diagonal, the run of diagonal steps where they meet lies
// on a cheapest way; the parts before and after it are solved the same way,
// so the memory stays linear and the time is about (lines × edits).
//
// Ranges with many differences would make that quadratic, so each search is
// bounded: when a part needs more than the cost limit of edits, the search
// stops at the point of either front that has come furthest (the most lines
// behind it for its edits), cuts the part there and goes on with the two
// pieces. The piece behind the cut is solved exactly, the piece after it is
// bounded again. Each cut moves at least costLimit lines forward for about
// costLimit² work, so the whole costs about (lines × costLimit) and is
// nearly minimal in practice.
#include "engine/MinimalDiff.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/ProgressMonitor.h"

namespace {

constexpr int32_t kDefaultCostFloor = 256;
int32_t gCostFloor = kDefaultCostFloor;

// Work units (diagonals visited plus lines compared) between two polls.
constexpr int64_t kPollWork = int64_t{1} << 22;

struct Box {
    int32_t x0, y0, x1, y1;  // left lines x0..x1-1 against right lines y0..y1-1
};

// The run of same lines that splits a box: (sx, sy) to (ex, ey), possibly
// empty (a cut of the bounded search).
struct Snake {
    int32_t sx, sy, ex, ey;
};

class Search {
public:
    Search(const uint64_t* a, const uint64_t* b, int32_t* partner, ProgressMonitor* monitor, int32_t limit)
        : a_(a), b_(b), partner_(partner), monitor_(monitor), limit_(limit) {}

    int run(int32_t nA, int32_t nB) {
        try {
            forward_.assign(static_cast<size_t>(limit_) * 2 + 3, 0);
            backward_.assign(static_cast<size_t>(limit_) * 2 + 3, 0);
            boxes_.reserve(64);
            boxes_.push_back(Box{0, 0, nA, nB});
            while (!boxes_.empty()) {
                Box box = boxes_.back();
                boxes_.pop_back();
                while (box.x0 < box.x1 && box.y0 < box.y1 && a_[box.x0] == b_[box.y0])
                    partner_[box.x0++] = box.y0++;
                while (box.x0 < box.x1 && box.y0 < box.y1 && a_[box.x1 - 1] == b_[box.y1 - 1])
                    partner_[--box.x1] = --box.y1;
                if (box.x0 == box.x1 || box.y0 == box.y1) continue;
                Snake s{};
                if (split(box, s) != 0) return kCommonCancelled;
                for (int32_t x = s.sx, y = s.sy; x < s.ex; ++x, ++y) partner_[x] = y;
                boxes_.push_back(Box{s.ex, s.ey, box.x1, box.y1});
                boxes_.push_back(Box{box.x0, box.y0, s.sx, s.sy});
            }
        } catch (const std::bad_alloc&) {
            return kCommonNoMemory;
        }
        return kCommonDone;
    }

private:
    bool pollCancelled() {
        if (work_ < kPollWork) return false;
        work_ = 0;
        return monitor_ && monitor_->step(monitor_->stepTotal, monitor_->stepCount) != 0;
    }

    // Finds the run of same lines on a cheapest way through the box (whose
    // first and last lines differ), or the cut of the bounded search.
    // Nonzero when cancelled.
    int split(const Box& box, Snake& s) {
        const int32_t x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
        // Diagonal k holds the points with x - y = k. The forward front
        // starts on fmid, the backward one on bmid; no point of the box lies
        // outside dmin..dmax.
        const int32_t fmid = x0 - y0, bmid = x1 - y1;
        const int32_t dmin = x0 - y1, dmax = x1 - y0;
        const bool odd = ((bmid - fmid) & 1) != 0;
        const int32_t centre = limit_ + 1;
        int32_t* fwd = forward_.data() + centre - fmid;  // fwd[k]: furthest x on diagonal k
        int32_t* bwd = backward_.data() + centre - bmid;  // bwd[k]: smallest x on diagonal k
        fwd[fmid] = x0;
        bwd[bmid] = x1;
        int32_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        for (int32_t d = 1; d <= limit_; ++d) {
            // Forward: diagonals fmin..fmax of one parity, from the last
            // round's neighbours (the other parity, so updating in place is
            // safe).
            int32_t pmin = fmin, pmax = fmax;
            fmin = fmin > dmin ? fmin - 1 : fmin + 1;
            fmax = fmax < dmax ? fmax + 1 : fmax - 1;
            for (int32_t k = fmax; k >= fmin; k -= 2) {
                int32_t x = -1;
                if (k - 1 >= pmin && fwd[k - 1] < x1) x = fwd[k - 1] + 1;        // drop a left line
                if (k + 1 <= pmax && fwd[k + 1] - (k + 1) < y1 && fwd[k + 1] > x) // add a right line
                    x = fwd[k + 1];
                if (x < 0) x = std::max(x0, y0 + k);
                const int32_t sx = x;
                int32_t y = x - k;
                while (x < x1 && y < y1 && a_[x] == b_[y]) ++x, ++y;
                work_ += 1 + (x - sx);
                fwd[k] = x;
                if (odd && k >= bmin && k <= bmax && x >= bwd[k]) {
                    s = Snake{sx, sx - k, x, y};
                    return 0;
                }
            }
            // Backward, the mirror image.
            pmin = bmin;
            pmax = bmax;
            bmin = bmin > dmin ? bmin - 1 : bmin + 1;
            bmax = bmax < dmax ? bmax + 1 : bmax - 1;
            for (int32_t k = bmin; k <= bmax; k += 2) {
                int32_t x = INT32_MAX;
                if (k + 1 <= pmax && bwd[k + 1] > x0) x = bwd[k + 1] - 1;              // drop a left line
                if (k - 1 >= pmin && bwd[k - 1] - (k - 1) > y0 && bwd[k - 1] < x) // add a right line
                    x = bwd[k - 1];
                if (x == INT32_MAX) x = std::min(x1, y1 + k);
                const int32_t ex = x;
                int32_t y = x - k;
                while (x > x0 && y > y0 && a_[x - 1] == b_[y - 1]) --x, --y;
                work_ += 1 + (ex - x);
                bwd[k] = x;
                if (!odd && k >= fmin && k <= fmax && x <= fwd[k]) {
                    s = Snake{x, y, ex, ex - k};
                    return 0;
                }
            }
            if (pollCancelled()) return 1;
        }
        // Too expensive: cut at the point that has come furthest.
        int64_t bestForward = -1, bestBackward = -1;
        int32_t fk = fmid, bk = bmid;
        for (int32_t k = fmin; k <= fmax; k += 2) {
            const int64_t progress = int64_t{2} * fwd[k] - k - (int64_t{x0} + y0);
            if (progress > bestForward) {
                bestForward = progress;
                fk = k;
            }
        }
        for (int32_t k = bmin; k <= bmax; k += 2) {
            const int64_t progress = (int64_t{x1} + y1) - (int64_t{2} * bwd[k] - k);
            if (progress > bestBackward) {
                bestBackward = progress;
                bk = k;
            }
        }
        if (bestForward >= bestBackward) {
            const int32_t x = fwd[fk];
            s = Snake{x, x - fk, x, x - fk};
        } else {
            const int32_t x = bwd[bk];
            s = Snake{x, x - bk, x, x - bk};
        }
        return 0;
    }

    const uint64_t* a_;
    const uint64_t* b_;
    int32_t* partner_;
    ProgressMonitor* monitor_;
    const int32_t limit_;
    int64_t work_ = 0;
    std::vector<int32_t> forward_, backward_;
    std::vector<Box> boxes_;
};

}  // namespace

int32_t commonLinesCostLimit(int64_t lines) {
    int64_t root = 1;
    while (root * root < lines) root *= 2;  // a power of two at or above the root
    const int64_t limit = std::max<int64_t>(gCostFloor, root / 8);
    return static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX / 4));
}

void setCommonLinesCostFloor(int32_t edits) { gCostFloor = edits > 0 ? edits : kDefaultCostFloor; }

namespace {

// The distinct values of b in an open-addressing table (grown as values
// come, so that a range of a few repeated lines keeps it small), each with a
// mark for "also among the values of a".
class SharedValues {
public:
    void build(const uint64_t* b, int32_t nB) {
        resize(16);
        for (int32_t y = 0; y < nB; ++y) {
            size_t k = slot(b[y]);
            if (state_[k] != kFree) continue;
            if ((used_ + 1) * 2 > state_.size()) {
                resize(state_.size() * 2);
                k = slot(b[y]);
            }
            values_[k] = b[y];
            state_[k] = kInB;
            ++used_;
        }
    }
    // Whether v is a value of b; marks it as a value of a too.
    bool markFromA(uint64_t v) {
        const size_t k = slot(v);
        if (state_[k] == kFree) return false;
        state_[k] = kInBoth;
        return true;
    }
    bool inBoth(uint64_t v) const { return state_[slot(v)] == kInBoth; }

private:
    static constexpr uint8_t kFree = 0, kInB = 1, kInBoth = 2;
    size_t slot(uint64_t v) const {
        const uint64_t h = v * 0x9E3779B97F4A7C15ull;
        size_t k = static_cast<size_t>(h >> 24) & mask_;
        while (state_[k] != kFree && values_[k] != v) k = (k + 1) & mask_;
        return k;
    }
    void resize(size_t size) {
        std::vector<uint64_t> values(size, 0);
        std::vector<uint8_t> state(size, kFree);
        values.swap(values_);
        state.swap(state_);
        mask_ = size - 1;
        for (size_t k = 0; k < state.size(); ++k) {
            if (state[k] == kFree) continue;
            const size_t to = slot(values[k]);
            values_[to] = values[k];
            state_[to] = state[k];
        }
    }
    size_t mask_ = 0;
    size_t used_ = 0;
    std::vector<uint64_t> values_;
    std::vector<uint8_t> state_;
};

}  // namespace

int findCommonLines(const uint64_t* a, int32_t nA, const uint64_t* b, int32_t nB, int32_t* partnerA,
                    ProgressMonitor* monitor) {
    std::fill(partnerA, partnerA + nA, -1);
    if (nA <= 0 || nB <= 0) return kCommonDone;
    try {
        // A line found on one side only is in no common subsequence: the
        // search runs on the lines both sides have (as cheap as what they
        // share: nothing at all for two unrelated files), and the pairs are
        // mapped back.
        SharedValues shared;
        shared.build(b, nB);
        if (monitor && monitor->step(monitor->stepTotal, monitor->stepCount) != 0) return kCommonCancelled;
        int32_t sharedA = 0, sharedB = 0;
        for (int32_t x = 0; x < nA; ++x) sharedA += shared.markFromA(a[x]);
        if (sharedA == 0) return kCommonDone;
        for (int32_t y = 0; y < nB; ++y) sharedB += shared.inBoth(b[y]);
        if (sharedA == nA && sharedB == nB) {
            Search search(a, b, partnerA, monitor, commonLinesCostLimit(int64_t{nA} + nB));
            const int status = search.run(nA, nB);
            if (status == kCommonDone && std::find_if(partnerA, partnerA + nA, [](int32_t y) { return y >= 0; }) ==
                                             partnerA + nA)
                partnerA[0] = static_cast<int32_t>(std::find(b, b + nB, a[0]) - b);
            return status;
        }
        std::vector<int32_t> keptA, keptB;
        keptA.reserve(static_cast<size_t>(sharedA));
        keptB.reserve(static_cast<size_t>(sharedB));
        for (int32_t x = 0; x < nA; ++x)
            if (shared.inBoth(a[x])) keptA.push_back(x);
        for (int32_t y = 0; y < nB; ++y)
            if (shared.inBoth(b[y])) keptB.push_back(y);
        std::vector<uint64_t> subA(keptA.size()), subB(keptB.size());
        for (size_t k = 0; k < keptA.size(); ++k) subA[k] = a[keptA[k]];
        for (size_t k = 0; k < keptB.size(); ++k) subB[k] = b[keptB[k]];
        const int32_t n = static_cast<int32_t>(subA.size()), m = static_cast<int32_t>(subB.size());
        std::vector<int32_t> partner(subA.size(), -1);
        Search search(subA.data(), subB.data(), partner.data(), monitor, commonLinesCostLimit(int64_t{n} + m));
        const int status = search.run(n, m);
        if (status != kCommonDone) return status;
        bool any = false;
        for (size_t k = 0; k < keptA.size(); ++k)
            if (partner[k] >= 0) {
                partnerA[keptA[k]] = keptB[static_cast<size_t>(partner[k])];
                any = true;
            }
        // Sides that share a line pair at least one (the cuts of the bounded
        // search could in theory leave none).
        if (!any)
            for (int32_t y = 0; y < nB; ++y)
                if (b[y] == a[keptA[0]]) {
                    partnerA[keptA[0]] = y;
                    break;
                }
        return kCommonDone;
    } catch (const std::bad_alloc&) {
        return kCommonNoMemory;
    }
}
