// Line checksums and the normalisation of line bytes by the comparison
// options.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/LineHasher.h"

namespace {

// The catalogued byte-at-a-time definitions, from the polynomials.
uint16_t referenceCrc16(const std::string& s) {
    // The register starts with all bits set and is returned without a final inversion, so an empty
    // string gives the start value itself.
    uint16_t crc = 0xFFFF;
    for (unsigned char c : s) {
        crc ^= c;
        // Bits leave at the low end, so the polynomial is written bit-reversed and applied when
        // the bit shifted out is 1. The cast is needed because the arithmetic is done in int.
        for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return crc;
}
// Works like the 16-bit one. As the result is not inverted, "123456789" gives 0x340BC6D9, the
// complement of the common CRC-32 value 0xCBF43926.
uint32_t referenceCrc32(const std::string& s) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : s) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(LineHasher, CataloguedCheckValues) {
    const std::string check = "123456789";
    EXPECT_EQ(crc16Update(kCrc16Initial, check.data(), check.size()), 0x6F91);     // CRC-16/MCRF4XX
    EXPECT_EQ(crc32Update(kCrc32Initial, check.data(), check.size()), 0x340BC6D9u); // CRC-32/JAMCRC
}

TEST(LineHasher, EightBytesAtATimeEqualsByteByByte) {
    std::mt19937 random(7);
    // Lengths 0 to 79 give both pieces empty, short and longer forms with differing remainders
    // after groups of eight: length 20 is cut into 6 and 14 bytes, and 14 is one group and 6
    // single bytes.
    for (int length = 0; length < 80; ++length) {
        std::string s(static_cast<size_t>(length), '\0');
        for (char& c : s) c = static_cast<char>(random());
        uint16_t c16 = kCrc16Initial;
        uint32_t c32 = kCrc32Initial;
        // In two pieces, to cover a carried register.
        const size_t cut = static_cast<size_t>(length) / 3;
        crcUpdate(c16, c32, s.data(), cut);
        crcUpdate(c16, c32, s.data() + cut, s.size() - cut);
        EXPECT_EQ(c16, referenceCrc16(s)) << "length " << length;
        EXPECT_EQ(c32, referenceCrc32(s)) << "length " << length;
    }
}

struct NormaliseCase {
    const char* description;
    uint32_t options;
    int32_t tabSize;
    std::string line;        // the line's bytes
    std::string normalised;  // the text that must be hashed
    // The column reached, not the length of the normalised text, as dropped blanks still move it.
    // In " a b\tc " with spaces ignored, b ends at column 4, the tab moves to 8 and c ends at 9,
    // though only "abc" is hashed.
    uint32_t width;
};

// Whether a tab is a blank at the line's end depends on expansion: with 0x20 alone "a \t" is
// hashed whole, while 0x40 makes the tab spaces that are dropped. In the folding row, { is the
// byte right behind z and must stay.
const NormaliseCase kNormaliseCases[] = {
    {"no options keep every byte", 0, 8, "ab c  ", "ab c  ", 6},
    {"trailing blanks are held back", 0x20, 8, "abc  ", "abc", 3},
    {"inner blanks stay with trailing ignored", 0x20, 8, "a  bc ", "a  bc", 5},
    {"ignore spaces drops every blank", 0x10, 8, " a b\tc ", "abc", 9},
    {"ignore spaces ignores the trailing and tab bits", 0x10 | 0x20 | 0x40, 4, "a\tb", "ab", 5},
    {"expanded tab at column 0 is eight spaces", 0x40, 8, "\tx", "        x", 9},
    {"expanded tab stops at the next multiple", 0x40, 4, "ab\tc", "ab  c", 5},
    {"unexpanded tab is the tab byte", 0, 8, "\tx", "\tx", 9},
    {"unexpanded tab does not set the width", 0, 8, "a\t", "a\t", 1},
    {"unexpanded trailing tab is hashed after pending blanks", 0x20, 8, "a \t", "a \t", 1},
    {"expanded trailing tab is a trailing blank", 0x40 | 0x20, 8, "abc\t", "abc", 3},
    {"expanded trailing tab without trailing rule", 0x40, 8, "a\t", "a       ", 8},
    {"case folding reaches only a to z", 0x08, 8, "aZ\xE4{", "AZ\xE4{", 4},
    {"folding with ignored spaces", 0x08 | 0x10, 8, "a b", "AB", 3},
    {"tab size below 1 advances one column", 0x40, 0, "\tx", " x", 2},
    {"empty line", 0x66, 8, "", "", 0},
    {"blank-only line is empty", 0x66, 8, " \t  ", "", 0},
};

TEST(LineHasher, NormalisesByTheOptionBits) {
    for (const NormaliseCase& c : kNormaliseCases) {
        LineHasher hasher(CompareOptions(c.options, c.tabSize));
        // Fed byte by byte and whole: a line may be cut anywhere by a chunk.
        for (int pieces = 0; pieces < 2; ++pieces) {
            // One hasher serves both rounds, so reset() has to clear the checksums, the column and
            // any blanks still held back.
            hasher.reset();
            if (pieces == 0) {
                hasher.feed(c.line.data(), c.line.size());
            } else {
                // Blanks held back in one call must survive into the next, because only a later
                // byte tells whether they are trailing.
                for (char ch : c.line) hasher.feed(&ch, 1);
            }
            EXPECT_EQ(hasher.crc16(), referenceCrc16(c.normalised)) << c.description;
            EXPECT_EQ(hasher.crc32(), referenceCrc32(c.normalised)) << c.description;
            EXPECT_EQ(hasher.width(), c.width) << c.description;
        }
    }
}

TEST(LineHasher, LongRunsOfPendingBlanks) {
    // More pending blanks than any internal piece holds.
    LineHasher hasher(CompareOptions(0x40, 8));
    // Forty tabs at stops of 8 make 320 spaces, and x brings the width to 321.
    const std::string line = std::string(40, '\t') + "x";
    hasher.feed(line.data(), line.size());
    EXPECT_EQ(hasher.crc32(), referenceCrc32(std::string(320, ' ') + "x"));
    EXPECT_EQ(hasher.width(), 321u);
}

TEST(LineHasher, EmptyTextHasTheInitialValues) {
    // Neither reset() nor feed() is called, so the constructor alone must set the start values.
    LineHasher hasher(CompareOptions(0, 8));
    EXPECT_EQ(hasher.crc16(), 0xFFFF);
    EXPECT_EQ(hasher.crc32(), 0xFFFFFFFFu);
}

}  // namespace
