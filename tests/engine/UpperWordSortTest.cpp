// Grouping by the upper 32 bits: the result is a permutation of the input
// whose upper words ascend, for value sets that reach every branch (small
// buckets, shared top bytes, one repeated checksum, sizes around the limits).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/UpperWordSort.h"

namespace {

// Turns a table of shapes into 64-bit test values: a shape's function supplies the upper word and
// the element's index fills the lower word, so no two values of an input are equal. The first test
// sorts a copy of each input in place and groups the same input into a second buffer. The second
// test passes a count of leading bits known to be equal. Both hand the untouched input and the
// result to expectGrouped.
struct Shape {
    const char* name;
    size_t n;
    uint32_t (*upper)(std::mt19937&, size_t);
};

// In "three checksums" the upper words are 0, 0x40000001 and 0x80000002, which differ in both the
// top and the bottom byte. In "pairs" the odd multiplier maps different k / 2 to different words,
// so each upper word occurs exactly twice.
const Shape kShapes[] = {
    {"empty", 0, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r()); }},
    {"one", 1, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r()); }},
    {"random small", 31, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r()); }},
    {"random at the insertion limit", 33, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r()); }},
    {"random large", 200000, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r()); }},
    {"one checksum", 70000, [](std::mt19937&, size_t) { return 0xDEADBEEFu; }},
    {"three checksums", 5000, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r() % 3) * 0x40000001u; }},
    {"low byte only", 20000, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r() & 0xFF); }},
    {"top byte only", 20000, [](std::mt19937& r, size_t) { return static_cast<uint32_t>(r() & 0xFF) << 24; }},
    {"descending", 10000, [](std::mt19937&, size_t k) { return static_cast<uint32_t>(0xFFFFFFFFu - k * 977); }},
    {"pairs", 30000, [](std::mt19937&, size_t k) { return static_cast<uint32_t>((k / 2) * 2654435761u); }},
};

// The seed depends only on the size, so a failing shape fails again with the same values.
std::vector<uint64_t> valuesOf(const Shape& shape) {
    std::mt19937 random(static_cast<unsigned>(shape.n) + 7);
    std::vector<uint64_t> values(shape.n);
    for (size_t k = 0; k < shape.n; ++k)
        values[k] = static_cast<uint64_t>(shape.upper(random, k)) << 32 | static_cast<uint32_t>(k);
    return values;
}

// Equal upper words may come out in any order; only a lost, doubled or altered value breaks the
// final comparison.
void expectGrouped(const std::vector<uint64_t>& input, const std::vector<uint64_t>& output, const char* name) {
    ASSERT_EQ(output.size(), input.size()) << name;
    for (size_t k = 1; k < output.size(); ++k)
        ASSERT_LE(output[k - 1] >> 32, output[k] >> 32) << name << ": upper words ascend at " << k;
    std::vector<uint64_t> a = input, b = output;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << name << ": the same values";
}

}  // namespace

TEST(UpperWordSort, InPlaceAndScatteredGroupingOrderByUpperWord) {
    for (const Shape& shape : kShapes) {
        const std::vector<uint64_t> input = valuesOf(shape);
        std::vector<uint64_t> inPlace = input;
        sortByUpperWord(inPlace.data(), inPlace.size());
        expectGrouped(input, inPlace, shape.name);

        std::vector<uint64_t> scattered(input.size());
        groupByUpperWord(input.size(), [&](size_t k) { return input[k]; }, scattered.data());
        expectGrouped(input, scattered, shape.name);
    }
}

TEST(UpperWordSort, KnownEqualTopBitsAreTrusted) {
    // Every value shares its top 16 bits; the rest must still be ordered.
    std::mt19937 random(3);
    std::vector<uint64_t> input(50000);
    for (size_t k = 0; k < input.size(); ++k)
        input[k] = static_cast<uint64_t>(0xABCD0000u | (random() & 0xFFFF)) << 32 | k;
    // 16 is the limit here, because the bits below it are random.
    for (int bits : {8, 11, 16}) {
        std::vector<uint64_t> values = input;
        sortByUpperWord(values.data(), values.size(), bits);
        expectGrouped(input, values, "shared top bits");
    }
}
