// Grouping 64-bit values by their upper 32 bits in linear time, for the
// matcher's whole-line uniqueness count: equal checksums must end up side
// by side, the order inside a group of equal checksums does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reorders values[0..n) so that their upper 32 bits ascend. Values with the
// same upper 32 bits stay a contiguous run, in no particular order. The top
// `equalBits` bits (0 to 32) are known to be the same in every value and are
// not looked at. In place, at most four passes over the data whatever the
// values (no quadratic case).
void sortByUpperWord(uint64_t* values, size_t n, int equalBits = 0);

// Orders each of the buckets values[start[d]..start[d+1]) (d below
// `buckets`) by the upper word; the top `equalBits` bits are the same within
// a bucket. The last step of groupByUpperWord.
void sortBucketsByUpperWord(uint64_t* values, const size_t* start, size_t buckets, int equalBits);

// Writes valueOf(0..n-1) to out[0..n) ordered as sortByUpperWord orders
// them. One pass counts the top 11 bits, one pass scatters the values into
// their buckets (small enough to stay in the cache), then each bucket is
// finished on its own. valueOf is called twice for every k.
template <typename ValueOf>
void groupByUpperWord(size_t n, ValueOf valueOf, uint64_t* out) {
    constexpr int kBits = 11;
    constexpr int kShift = 64 - kBits;
    std::vector<size_t> start((size_t{1} << kBits) + 1, 0);
    for (size_t k = 0; k < n; ++k) ++start[(valueOf(k) >> kShift) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t k = 0; k < n; ++k) {
        const uint64_t v = valueOf(k);
        out[next[v >> kShift]++] = v;
    }
    sortBucketsByUpperWord(out, start.data(), start.size() - 1, kBits);
}
