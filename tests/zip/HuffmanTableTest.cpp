// The decoding-table builder: its status for every kind of code set, the
// lookup-bit adjustment, and a round trip: symbols coded with canonical
// codes (computed here from the definition) decode back through the
// two-level tables for every first-level size, plain and complemented.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/zip/DeflateWriter.h"
#include "tests/zip/MemoryIo.h"
#include "zip/BitStream.h"
#include "zip/HuffmanTable.h"

using namespace ziptest;

namespace {

// One code set to build and what the build must give. A set that fails and a set with no codes
// both leave the table empty, so the status and the emptiness are checked separately.
struct StatusCase {
    const char* what;
    // The index is the symbol and the value its code length in bits; 0 means the symbol has no
    // code.
    std::vector<uint8_t> lengths;
    int status;
    bool empty;
};

// A length n takes 1/2^n of the code space, and the sum decides the status: 1, 2, 2 give 1/2 + 1/4
// + 1/4 = 1, 1, 2 give 3/4 and 1, 2, 1 give 5/4. Two rows do not follow from the sum: a lone 1-bit
// code fills only 1/2 yet counts as complete, and length 17 is refused although 1/2 + 1/2^17 is
// below 1.
const StatusCase kStatusCases[] = {
    {"two 1-bit codes fill the space", {1, 1}, kHuffmanComplete, false},
    {"1, 2, 2 fill the space", {1, 2, 2}, kHuffmanComplete, false},
    {"1, 2 leave a 2-bit code over", {1, 2}, kHuffmanIncomplete, false},
    {"one 1-bit code alone counts as complete", {0, 1, 0}, kHuffmanComplete, false},
    {"one 2-bit code alone is incomplete", {2}, kHuffmanIncomplete, false},
    {"three 1-bit codes over-subscribe", {1, 1, 1}, kHuffmanOversubscribed, true},
    {"1, 1, 2 over-subscribe", {1, 2, 1}, kHuffmanOversubscribed, true},
    {"no codes at all give the empty table", {0, 0, 0, 0}, kHuffmanComplete, true},
    {"a length above 16 is refused", {1, 17}, kHuffmanOversubscribed, true},
};

// A random complete code: leaves are split until there are `symbols` of
// them, none deeper than maxLen; the depths go to a random choice of symbols.
std::vector<uint8_t> randomCompleteLengths(std::mt19937& rng, int alphabet, int symbols, int maxLen) {
    // Starts with a single leaf of depth 0, which fills the whole code space. Callers must ask for
    // no more symbols than the alphabet has, as each leaf takes one entry of the shuffled order
    // below.
    std::vector<int> depths{0};
    while (static_cast<int>(depths.size()) < symbols) {
        std::vector<size_t> splittable;
        for (size_t i = 0; i < depths.size(); ++i)
            if (depths[i] < maxLen) splittable.push_back(i);
        // Every leaf is at maxLen, so no split is possible and the code stays complete with fewer
        // symbols than asked for.
        if (splittable.empty()) break;
        size_t pick = splittable[rng() % splittable.size()];
        // The picked leaf becomes one child and the pushed entry its sibling. Two leaves of depth
        // d + 1 fill as much space as one of depth d, so the sum stays 1 after each split.
        int d = ++depths[pick];
        depths.push_back(d);
    }
    std::vector<int> order(alphabet);
    for (int i = 0; i < alphabet; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<uint8_t> lengths(alphabet, 0);
    // Symbols that receive no leaf keep length 0 and thus have no code.
    for (size_t i = 0; i < depths.size(); ++i) lengths[order[i]] = static_cast<uint8_t>(depths[i]);
    return lengths;
}

}  // namespace

TEST(HuffmanTable, StatusOfEachKindOfCodeSet) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.what);
        HuffmanTable t;
        // The third argument equals the number of lengths, which makes every symbol a simple one,
        // so no base or extra table is needed.
        EXPECT_EQ(t.build(c.lengths.data(), static_cast<int>(c.lengths.size()),
                          static_cast<int>(c.lengths.size()), nullptr, nullptr, 9),
                  c.status);
        EXPECT_EQ(t.empty(), c.empty);
    }
}

TEST(HuffmanTable, LookupBitsAreClampedToTheCodeLengths) {
    const uint8_t lengths[] = {3, 3, 3, 3, 3, 3, 4, 4, 4, 5, 5};  // complete: 6/8 + 3/16 + 2/32
    // The shortest code has 3 bits and the longest 5, so a request of 1 is raised to 3 and one of
    // 9 lowered to 5.
    struct {
        int requested, expected;
    } cases[] = {{1, 3}, {3, 3}, {4, 4}, {5, 5}, {9, 5}};
    for (auto c : cases) {
        HuffmanTable t;
        ASSERT_EQ(t.build(lengths, 11, 11, nullptr, nullptr, c.requested), kHuffmanComplete);
        EXPECT_EQ(t.lookupBits(), c.expected) << "requested " << c.requested;
    }
}

TEST(HuffmanTable, SymbolsAboveTheSimpleOnesCarryBaseAndExtraBits) {
    // Symbols 0..2 simple, 3..4 with bases 100, 200 and 2, 99 as their op.
    const uint8_t lengths[] = {2, 2, 3, 3, 2};
    // Both arrays are indexed from the first symbol that is not simple: symbol 3 takes entry 0 and
    // symbol 4 entry 1.
    const uint16_t base[] = {100, 200};
    const uint8_t extra[] = {2, kOpInvalid};
    HuffmanTable t;
    ASSERT_EQ(t.build(lengths, 5, 3, base, extra, 3), kHuffmanComplete);
    // By length and then by symbol, the codes are 00, 01 and 10 for symbols 0, 1 and 4, then 110
    // and 111 for 2 and 3.
    auto codes = DeflateWriter::canonical({2, 2, 3, 3, 2});
    struct {
        int symbol;
        uint8_t op;
        uint32_t value;
    } want[] = {{0, kOpLiteral, 0}, {1, kOpLiteral, 1}, {3, 2, 100}, {4, kOpInvalid, 200}};
    for (auto w : want) {
        BitWriter bw;
        bw.code(codes[w.symbol], lengths[w.symbol]);
        MemoryIo io(bw.bytes());
        ASSERT_TRUE(io.start());
        BitStream in(io);
        const HuffmanEntry* e = in.decode(t, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->op, w.op) << "symbol " << w.symbol;
        EXPECT_EQ(e->value, w.value) << "symbol " << w.symbol;
    }
}

TEST(HuffmanTable, RandomCodesDecodeBackAtEveryFirstLevelSize) {
    std::mt19937 rng(2024);
    // The shapes include alphabets with unused symbols, such as 256 with only 40 coded, and codes
    // of up to 16 bits, the longest length the builder accepts.
    struct {
        int alphabet, symbols, maxLen;
    } shapes[] = {{19, 19, 7}, {288, 286, 15}, {30, 30, 15}, {64, 64, 16}, {256, 256, 16}, {256, 40, 12}};
    for (auto shape : shapes) {
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> lengths = randomCompleteLengths(rng, shape.alphabet, shape.symbols, shape.maxLen);
            auto codes = DeflateWriter::canonical(lengths);
            // The message may draw only on symbols that have a code; the others could not be
            // written.
            std::vector<int> used;
            for (int s = 0; s < shape.alphabet; ++s)
                if (lengths[s]) used.push_back(s);
            std::vector<int> message;
            for (int i = 0; i < 400; ++i) message.push_back(used[rng() % used.size()]);
            for (uint32_t invert : {0u, ~0u}) {
                BitWriter bw;
                for (int s : message) {
                    uint32_t code = codes[s];
                    // Only the code's own bits are complemented: 01 of length 2 becomes 10. The
                    // table is still built from the same lengths, and decode() gets the mask that
                    // undoes the change.
                    if (invert) code = ~code & ((1u << lengths[s]) - 1);
                    bw.code(code, lengths[s]);
                }
                // Small sizes push the longer codes into second-level tables, while large ones are
                // clamped to the longest code. The same bits must decode alike in both cases.
                for (int lookup = 1; lookup <= 16; ++lookup) {
                    SCOPED_TRACE("alphabet " + std::to_string(shape.alphabet) + " max " +
                                 std::to_string(shape.maxLen) + " lookup " + std::to_string(lookup) +
                                 (invert ? " complemented" : ""));
                    HuffmanTable t;
                    ASSERT_EQ(t.build(lengths.data(), shape.alphabet, shape.alphabet, nullptr, nullptr, lookup),
                              kHuffmanComplete);
                    MemoryIo io(bw.bytes());
                    ASSERT_TRUE(io.start());
                    BitStream in(io);
                    // The codes follow each other without gaps, so an entry that consumed the
                    // wrong number of bits would also shift the symbols after it.
                    for (int s : message) {
                        const HuffmanEntry* e = in.decode(t, invert);
                        ASSERT_NE(e, nullptr);
                        ASSERT_EQ(e->value, static_cast<uint32_t>(s));
                    }
                }
            }
        }
    }
}

TEST(HuffmanTable, SlotsNoCodeReachesDecodeAsInvalid) {
    // Lengths 1, 3: codes 0 and 100; 101, 110 and 111 are unused.
    const uint8_t lengths[] = {1, 3};
    HuffmanTable t;
    // The lengths fill 1/2 + 1/8 = 5/8 of the space. The build reports this, but the table stays
    // usable. With one lookup bit, the 3-bit patterns are resolved beyond the first level.
    ASSERT_EQ(t.build(lengths, 2, 2, nullptr, nullptr, 1), kHuffmanIncomplete);
    for (uint32_t unused : {0b101u, 0b110u, 0b111u}) {
        BitWriter bw;
        bw.code(unused, 3);
        MemoryIo io(bw.bytes());
        ASSERT_TRUE(io.start());
        BitStream in(io);
        const HuffmanEntry* e = in.decode(t, 0);
        // An unused pattern still yields an entry; its op, not a null pointer, tells the caller
        // that the code is invalid.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->op, kOpInvalid) << unused;
    }
}
