// In-place most-significant-digit radix sort on the upper 32 bits, a byte
// per level: each level counts its 256 buckets, then moves every value into
// its bucket by swapping along cycles, and recurses into the buckets with
// the next byte. After the fourth byte a bucket holds one checksum only and
// is left as it is; small buckets are finished by insertion. The buckets of
// the scattering form are finished by a second scatter in the cache.
#include "engine/UpperWordSort.h"

#include <memory>
#include <new>
#include <utility>

namespace {

// Buckets up to this size are finished by insertion on the upper word.
constexpr size_t kInsertionLimit = 32;

inline uint32_t upperWord(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

void insertionByUpper(uint64_t* values, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const uint64_t v = values[i];
        size_t j = i;
        while (j > 0 && upperWord(values[j - 1]) > upperWord(v)) {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = v;
    }
}

// Sorts by the bits shift+7..32 of each value (shift 56, 48, 40 or 32).
void sortLevel(uint64_t* values, size_t n, int shift) {
    if (n <= kInsertionLimit) {
        insertionByUpper(values, n);
        return;
    }
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[(values[i] >> shift) & 0xFF];
    size_t start[256], next[256];
    size_t sum = 0;
    for (int d = 0; d < 256; ++d) {
        start[d] = next[d] = sum;
        sum += count[d];
    }
    for (int d = 0; d < 256; ++d) {
        const size_t end = start[d] + count[d];
        while (next[d] < end) {
            uint64_t v = values[next[d]];
            size_t digit = (v >> shift) & 0xFF;
            // Carry v to its bucket, taking the value found there along,
            // until a value of bucket d comes back.
            while (digit != static_cast<size_t>(d)) {
                std::swap(v, values[next[digit]++]);
                digit = (v >> shift) & 0xFF;
            }
            values[next[d]++] = v;
        }
    }
    if (shift == 32) return;  // each bucket holds one upper word
    for (int d = 0; d < 256; ++d)
        if (count[d] > 1) sortLevel(values + start[d], count[d], shift - 8);
}

// Buckets up to this many values are finished by a scatter through a
// scratch buffer of this size (kept in the cache); larger ones, which only
// many equal or near-equal checksums make, are sorted in place.
constexpr size_t kScatterLimit = 65536;
constexpr int kScatterBits = 11;

// Orders a bucket whose top equalBits bits agree: a scatter by the next
// kScatterBits bits into scratch, then the small runs are finished from
// there back into values.
void scatterBucket(uint64_t* values, size_t n, int equalBits, uint64_t* scratch) {
    const int shift = 64 - equalBits - kScatterBits;
    constexpr size_t kDigits = size_t{1} << kScatterBits;
    size_t start[kDigits + 1] = {};
    for (size_t i = 0; i < n; ++i) ++start[((values[i] >> shift) & (kDigits - 1)) + 1];
    for (size_t d = 1; d <= kDigits; ++d) start[d] += start[d - 1];
    size_t next[kDigits];
    for (size_t d = 0; d < kDigits; ++d) next[d] = start[d];
    for (size_t i = 0; i < n; ++i) scratch[next[(values[i] >> shift) & (kDigits - 1)]++] = values[i];
    for (size_t i = 0; i < n; ++i) values[i] = scratch[i];
    for (size_t d = 0; d < kDigits; ++d) {
        const size_t size = start[d + 1] - start[d];
        if (size > 1) sortByUpperWord(values + start[d], size, equalBits + kScatterBits);
    }
}

}  // namespace

void sortBucketsByUpperWord(uint64_t* values, const size_t* start, size_t buckets, int equalBits) {
    if (!values || !start) return;
    if (equalBits < 0) equalBits = 0;
    if (equalBits + kScatterBits > 32) {
        for (size_t d = 0; d < buckets; ++d) sortByUpperWord(values + start[d], start[d + 1] - start[d], equalBits);
        return;
    }
    std::unique_ptr<uint64_t[]> scratch(new (std::nothrow) uint64_t[kScatterLimit]);
    for (size_t d = 0; d < buckets; ++d) {
        const size_t n = start[d + 1] - start[d];
        if (n < 2) continue;
        if (scratch && n <= kScatterLimit && n > kInsertionLimit)
            scatterBucket(values + start[d], n, equalBits, scratch.get());
        else
            sortByUpperWord(values + start[d], n, equalBits);
    }
}

void sortByUpperWord(uint64_t* values, size_t n, int equalBits) {
    if (!values || n < 2) return;
    if (equalBits < 0) equalBits = 0;
    if (equalBits >= 32) return;
    sortLevel(values, n, 56 - 8 * (equalBits / 8));
}
