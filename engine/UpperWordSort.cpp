// In-place most-significant-digit radix sort on the upper 32 bits, a byte
// per level. Each level counts its 256 buckets, then moves every value into
// its bucket by swapping along cycles, and recurses into the buckets with
// the next byte. After the fourth byte a bucket holds one checksum only and
// is left as it is; small buckets are finished by insertion.
#include "engine/UpperWordSort.h"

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

}  // namespace

void sortByUpperWord(uint64_t* values, size_t n, int equalBits) {
    if (!values || n < 2) return;
    if (equalBits < 0) equalBits = 0;
    if (equalBits >= 32) return;
    sortLevel(values, n, 56 - 8 * (equalBits / 8));
}
