// The Deflate decoder over streams composed with DeflateWriter: stored,
// fixed and dynamic blocks, window wrap-around, the malformed headers and
// codes with their exact statuses, and every prefix of a valid stream.
#include <gtest/gtest.h>

#include <random>

#include "tests/zip/DeflateWriter.h"
#include "tests/zip/MemoryIo.h"
#include "zip/Inflate.h"

using namespace ziptest;

namespace {

struct Result {
    int status;
    Bytes output;
};

// Decodes a whole stream in memory. A nonzero failWrite names the output write that must fail,
// counted from 1; a status of -1 means that decoding never began.
Result inflate(const Bytes& stream, int failWrite = 0) {
    MemoryIo io(stream);
    if (!io.start()) return {-1, {}};
    io.failWrite(failWrite);
    Inflate d(io);
    int status = d.inflateMember();
    // Flushed whatever the status is, so that tests of failing streams can also check the bytes
    // produced before the stop.
    io.flushOutput();
    return {status, io.output()};
}

// Literal/length lengths for a small dynamic code: 'a'..'d', end of block
// and the length symbols 257..260 (lengths 3..6).
std::vector<uint8_t> smallLiteralCode() {
    // The vector ends at symbol 260 and all other lengths stay 0, so blocks using this code can
    // hold only the literals 'a' to 'd' and matches of 3 to 6 bytes.
    std::vector<uint8_t> l(261, 0);
    l['a'] = 2;
    l['b'] = 3;
    l['c'] = 3;
    l['d'] = 3;
    l[256] = 3;
    l[257] = 4;
    l[258] = 4;
    l[259] = 4;
    l[260] = 4;
    return l;  // 1/4 + 4/8 + 4/16 = 1
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

}  // namespace

TEST(Inflate, EmptyFinalStoredBlockGivesEmptyOutput) {
    DeflateWriter w;
    w.stored({}, true);
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output.empty());
}

TEST(Inflate, StoredFixedAndDynamicBlocksInOneStream) {
    DeflateWriter w;
    w.stored(bytesOf("stored part, "), false);
    // The match starts 13 back from offset 19, at offset 6, and copies " part" out of the stored
    // block: history must survive a change of block type.
    w.fixedBlock(false).literals(bytesOf("fixed ")).match(5, 13).endBlock();
    // Four 2-bit distance codes make a complete code for distances 1 to 4. The match of length 6
    // at distance 4 overlaps itself: after "abcd" it gives "abcdab".
    w.dynamicBlock(true, smallLiteralCode(), {2, 2, 2, 2})
        .literals(bytesOf("abcd"))
        .match(6, 4)
        .match(3, 2)
        .endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == w.plain());
}

TEST(Inflate, DistanceOneRepeatsTheLastByte) {
    DeflateWriter w;
    // The copy reads bytes that it has itself just written, so it must advance in order; a block
    // copy of 258 old bytes would have only one to read. The output is 1 + 258 bytes.
    w.fixedBlock(true).literal('x').match(258, 1).endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == Bytes(259, 'x'));
}

TEST(Inflate, OutputLongerThanTheWindowCrossesItsEndCorrectly) {
    // 1000 random bytes, then matches reaching 32768 and ~20000 back, so
    // that copies straddle the window's end and read from before the wrap.
    DeflateWriter w;
    w.fixedBlock(false).literals(randomBytes(1000, 1));
    std::mt19937 rng(5);
    while (w.plain().size() < 100000) {
        // Capped at the bytes produced so far, since a larger distance would point before the
        // start: with 1000 bytes out, a pick of 32768 becomes 1000.
        int distance = static_cast<int>(std::min<size_t>(w.plain().size(), rng() % 2 ? 32768 : 1 + rng() % 20000));
        // Covers the full range of Deflate lengths, 3 to 258.
        w.match(3 + static_cast<int>(rng() % 256), distance);
        if (rng() % 3 == 0) w.literal(static_cast<uint8_t>(rng()));
    }
    w.endBlock();
    // At 40000 bytes, this block alone is longer than the 32 KB window, so stored data has to wrap
    // too. The first match after it reads from offset 40000 - 32768 = 7232 of these bytes.
    w.stored(randomBytes(40000, 2), false);
    w.fixedBlock(true).match(258, 32768).match(100, 32768).endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    ASSERT_EQ(r.output.size(), w.plain().size());
    EXPECT_TRUE(r.output == w.plain());
}

TEST(Inflate, SingleDistanceCodeOfOneBitIsAccepted) {
    // A lone 1-bit code leaves half of the code space unused, which is allowed here; two codes
    // that leave a gap are refused, as kBadStreams shows.
    std::vector<uint8_t> dist(1, 1);  // one distance code (0: distance 1), length 1
    DeflateWriter w;
    w.dynamicBlock(true, smallLiteralCode(), dist).literal('a').match(5, 1).endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == bytesOf("aaaaaa"));
}

TEST(Inflate, BlockWithoutDistanceCodesMayHoldLiterals) {
    DeflateWriter w;
    // A dynamic header has to declare at least one distance length, so "no distance codes" is
    // written as one length of 0. The block stays valid as long as no length code appears in it.
    w.dynamicBlock(true, smallLiteralCode(), {0}).literals(bytesOf("dcba")).endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == bytesOf("dcba"));
}

TEST(Inflate, BytesAfterTheFinalBlockAreIgnored) {
    DeflateWriter w;
    w.fixedBlock(true).literals(bytesOf("end")).endBlock();
    Bytes stream = w.bytes();
    // The decoder must stop at the end of the block marked final and not take these bytes for
    // another block header.
    Bytes junk = randomBytes(50, 9);
    stream.insert(stream.end(), junk.begin(), junk.end());
    Result r = inflate(stream);
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == bytesOf("end"));
}

namespace {

// A malformed stream and the status it must give. The stream is built by a plain function, to
// which a lambda without captures converts, so nothing is composed until the test runs.
struct BadStream {
    const char* what;
    Bytes (*make)();
    int status;
};

// Begins a final dynamic block. The fields hold the counts less their minimum: hlit + 257
// literal/length codes, hdist + 1 distance codes and 15 + 4 = 19 code length codes. So hlit 30
// declares 287, above the limit of 286, and hdist 30 declares 31, above the limit of 30.
Bytes headerWithCounts(uint32_t hlit, uint32_t hdist) {
    BitWriter b;
    b.bits(1, 1).bits(2, 2).bits(hlit, 5).bits(hdist, 5).bits(15, 4);
    for (int i = 0; i < 19; ++i) b.bits(4, 3);
    for (int i = 0; i < 400; ++i) b.bits(0, 4);
    return b.bytes();
}

const BadStream kBadStreams[] = {
    {"stored NLEN not the complement of LEN",
     [] {
         BitWriter b;
         // The complement of the length 3 is 0xFFFC; flipping its lowest bit gives 0xFFFD. All
         // three data bytes are present, so truncation cannot be the cause of the failure.
         b.bits(1, 1).bits(0, 2).align().bits(3, 16).bits(0xFFFC ^ 1, 16).bits('a', 8).bits('b', 8).bits('c', 8);
         return b.bytes();
     },
     kInflateBadData},
    {"block type 3", [] { return BitWriter().bits(1, 1).bits(3, 2).bits(0, 13).bytes(); }, kInflateBadBlock},
    {"287 literal/length codes", [] { return headerWithCounts(30, 0); }, kInflateBadData},
    {"288 literal/length codes", [] { return headerWithCounts(31, 0); }, kInflateBadData},
    {"31 distance codes", [] { return headerWithCounts(0, 30); }, kInflateBadData},
    {"32 distance codes", [] { return headerWithCounts(0, 31); }, kInflateBadData},
    {"over-subscribed literal/length code",
     [] {
         std::vector<uint8_t> l = smallLiteralCode();
         // The code was full, so another 2-bit code brings the sum to 5/4. Over-subscription has a
         // different status from the incomplete code in the next entry.
         l['e'] = 2;
         DeflateWriter w;
         w.dynamicBlock(true, l, {1, 1});
         return w.bytes();
     },
     kInflateBadBlock},
    {"incomplete literal/length code",
     [] {
         std::vector<uint8_t> l = smallLiteralCode();
         // Removing one 4-bit code leaves 15/16 of the space filled.
         l[260] = 0;
         DeflateWriter w;
         w.dynamicBlock(true, l, {1, 1});
         return w.bytes();
     },
     kInflateBadData},
    {"incomplete distance code of two codes",
     [] {
         DeflateWriter w;
         // The lengths fill 3/4 of the space, and the exception for a single code does not apply
         // to two. No symbols follow, as the header alone must be refused.
         w.dynamicBlock(true, smallLiteralCode(), {1, 2});
         return w.bytes();
     },
     kInflateBadData},
    {"incomplete code length code",
     [] {
         BitWriter b;
         b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);  // 4 code length codes
         // The four lengths belong to 16, 17, 18 and 0, in the header's fixed order; 1/2 + 1/4
         // leaves a quarter of the space unused.
         b.bits(1, 3).bits(2, 3).bits(0, 3).bits(0, 3);             // 16: 1 bit, 17: 2 bits
         return b.bytes();
     },
     kInflateBadData},
    {"repeat running past the end of the lengths",
     [] {
         BitWriter b;
         b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
         const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
         // 18 gets 1 bit, 1 gets 1 bit: a complete two-code code.
         for (int i = 0; i < 19; ++i) b.bits(order[i] == 18 || order[i] == 1 ? 1 : 0, 3);
         // Symbol 1 has the code 0 and 18 the code 1. The 7 extra bits of 18 count from 11, so 127
         // means 138 zeros. After the first run only 258 - 138 = 120 lengths are left, fewer than
         // the second run needs.
         b.code(1, 1).bits(127, 7);  // 138 zeros
         b.code(1, 1).bits(127, 7);  // 138 more: 276 of 258
         return b.bytes();
     },
     kInflateBadData},
    {"length code 286 of the fixed code",
     [] {
         DeflateWriter w;
         // The fixed code gives 286 and 287 bit patterns to fill its space, but Deflate assigns
         // them no length.
         w.fixedBlock(true).literal('a').symbol(286);
         return w.bytes();
     },
     kInflateBadData},
    {"length code 287 of the fixed code",
     [] {
         DeflateWriter w;
         w.fixedBlock(true).symbol(287);
         return w.bytes();
     },
     kInflateBadData},
    {"distance code 30 of the fixed code",
     [] {
         DeflateWriter w;
         w.fixedBlock(true).literal('a').symbol(257);
         // Symbol 257 has no extra bits, so these five bits are read as the distance code. All 32
         // patterns exist in the fixed code, but only 0 to 29 stand for a distance.
         w.bits().code(30, 5);
         return w.bytes();
     },
     kInflateBadData},
    {"length code in a block without distance codes",
     [] {
         DeflateWriter w;
         w.dynamicBlock(true, smallLiteralCode(), {0}).literal('a').symbol(257);
         // Gives the decoder bits to read after the length code, so the error comes from the
         // missing distance code and not from the end of the data.
         w.bits().bits(0, 16);
         return w.bytes();
     },
     kInflateBadData},
    {"compressed data ending inside the first block",
     [] {
         DeflateWriter w;
         // The header and three 8-bit literals take 27 bits, leaving 5 bits of the fourth byte,
         // too few for the 7-bit end-of-block code.
         w.fixedBlock(true).literals(bytesOf("abc"));
         return w.bytes();
     },
     kInflateTruncated},
    {"no data at all", [] { return Bytes(); }, kInflateTruncated},
};

}  // namespace

TEST(Inflate, MalformedStreamsFailWithTheirStatus) {
    for (const BadStream& c : kBadStreams) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inflate(c.make()).status, c.status);
    }
}

TEST(Inflate, RepeatAtTheStartRepeatsALengthOfZero) {
    // The first length is coded as "16: repeat the previous length 3 times";
    // with no previous length, that is three zeros.
    BitWriter b;
    b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // The 1-bit code of 16 fills half of the space and the sixteen 5-bit codes the other half; 17
    // and 18 are unused.
    for (int i = 0; i < 19; ++i) b.bits(order[i] < 16 ? 5 : order[i] == 16 ? 1 : 0, 3);
    // Code length code: 16 has 1 bit ("0"), 0..15 have 5 bits ("1" + 4 bits).
    std::vector<uint8_t> lit(257, 0);
    lit['a'] = 1;
    lit[256] = 1;
    b.code(0, 1).bits(0, 2);  // 16, repeat 3: symbols 0..2 get 0
    // A 5-bit code is a 1 followed by the length itself in four bits: 10000 for length 0 and 10001
    // for length 1. With the three repeated zeros, these 254 codes make up the 257 literal/length
    // lengths.
    for (int s = 3; s < 257; ++s) b.code(0x10 | lit[s], 5);
    b.code(0x10 | 1, 5);      // the one distance code: 1 bit
    // Both symbols have 1-bit codes, and the lower symbol comes first: 'a' is 0 and end of block
    // is 1.
    b.code(0, 1).code(0, 1).code(1, 1);  // 'a', 'a', end of block
    Result r = inflate(b.bytes());
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_TRUE(r.output == bytesOf("aa"));
}

TEST(Inflate, DistanceBeforeTheFirstByteIsRefused) {
    DeflateWriter w;
    w.fixedBlock(true).literals(bytesOf("abc"));
    w.symbol(257);  // length 3
    w.distanceSymbol(3);  // distance 4: one byte before the start
    w.endBlock();
    Result r = inflate(w.bytes());
    EXPECT_EQ(r.status, kInflateBadData);
    // The literals before the bad distance are kept, and the refused match adds nothing.
    EXPECT_TRUE(r.output == bytesOf("abc"));
}

TEST(Inflate, EveryPrefixOfAValidStreamIsTruncated) {
    DeflateWriter w;
    w.stored(bytesOf("0123456789"), false);
    w.fixedBlock(false).literals(bytesOf("hello, hello")).match(10, 7).endBlock();
    // Two 1-bit codes cover distances 1 and 2, enough for the match at distance 2.
    w.dynamicBlock(true, smallLiteralCode(), {1, 1}).literals(bytesOf("abcddcba")).match(6, 2).endBlock();
    const Bytes stream = w.bytes();
    ASSERT_EQ(inflate(stream).status, kInflateOk);
    // Starts with the empty prefix and stops one byte short of the whole stream. Cuts fall in
    // headers, stored data and codes of all three block types, and each must give the same status.
    for (size_t k = 0; k < stream.size(); ++k) {
        Result r = inflate(Bytes(stream.begin(), stream.begin() + static_cast<long>(k)));
        EXPECT_EQ(r.status, kInflateTruncated) << "prefix of " << k << " bytes";
        // Compares only the bytes that came out, so an early cut with no output passes; a wrong
        // byte before the stop does not.
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), w.plain().begin()));
    }
}

TEST(Inflate, FailedWriteIsReported) {
    DeflateWriter w;
    // The data fits one stored block but exceeds the 32 KB window, so output has to be written
    // before the block is finished, not only at its end.
    w.stored(randomBytes(50000, 3), true);
    for (int nth : {1, 2, 3}) {  // the third is the window's last flush
        Result r = inflate(w.bytes(), nth);
        EXPECT_EQ(r.status, kInflateOutputFailed) << "write " << nth;
    }
}
