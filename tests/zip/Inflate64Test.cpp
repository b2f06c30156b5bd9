// Deflate64 (method 9): what differs from Deflate. A 64 KB window,
// distance codes 30 and 31, length code 285 with 16 extra bits, and 32
// distance codes allowed in a dynamic block; the rest is Deflate's, which
// the Deflate tests cover. Each stream is decoded both ways: Deflate must
// reject or read differently what only Deflate64 allows.
#include <gtest/gtest.h>

#include "tests/zip/DeflateWriter.h"
#include "zip/Inflate.h"

using namespace ziptest;

namespace {

struct Result {
    int status;
    Bytes output;
};

Result inflate(const Bytes& data, bool deflate64) {
    MemoryIo io(data);
    EXPECT_TRUE(io.start());
    Inflate decoder(io, deflate64);
    Result r{decoder.inflateMember(), {}};
    io.flushOutput();
    r.output = io.output();
    return r;
}

// 70000 bytes that differ at every distance that matters here.
Bytes history() {
    Bytes b(70000);
    uint32_t x = 12345;
    for (uint8_t& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// Stored blocks of the history, then a fixed block.
DeflateWriter& storedHistory(DeflateWriter& w, const Bytes& h) {
    for (size_t at = 0; at < h.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, h.size() - at);
        w.stored(Bytes(h.begin() + static_cast<long>(at), h.begin() + static_cast<long>(at + n)), false);
    }
    return w.fixedBlock(true);
}

}  // namespace

TEST(Inflate64, LengthCode285TakesSixteenExtraBits) {
    // 'a', then length code 285 with 16 extra bits of 997 (length 1000),
    // distance code 0 (1 back).
    DeflateWriter w;
    w.fixedBlock(true).literal('a').symbol(285);
    w.bits().bits(997, 16);
    w.distanceSymbol(0).endBlock();
    Result r = inflate(w.bytes(), true);
    EXPECT_EQ(r.status, kInflateOk);
    EXPECT_EQ(r.output, Bytes(1001, 'a'));
    // Deflate reads 285 as length 258 and the 16 bits as codes.
    Result d = inflate(w.bytes(), false);
    EXPECT_NE(d.output, r.output);
}

TEST(Inflate64, DistancesBeyond32KBComeFromTheLargerWindow) {
    const Bytes h = history();
    struct {
        const char* what;
        int code;      // distance code 30 or 31 (fixed code: the 5-bit code is the symbol)
        uint32_t extra;  // 14 extra bits
        uint32_t distance;
    } cases[] = {
        {"code 30, no extra", 30, 0, 32769},
        {"code 30, all extra bits", 30, 16383, 49152},
        {"code 31", 31, 10000, 59153},
        {"code 31 at the window's end", 31, 16383, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeflateWriter w;
        storedHistory(w, h).symbol(257 + 7);  // length 10
        w.bits().code(static_cast<uint32_t>(c.code), 5).bits(c.extra, 14);
        w.endBlock();
        Result r = inflate(w.bytes(), true);
        ASSERT_EQ(r.status, kInflateOk);
        Bytes want = h;
        for (int i = 0; i < 10; ++i) want.push_back(want[want.size() - c.distance]);
        EXPECT_EQ(r.output, want);
        // For Deflate, codes 30 and 31 are not assigned.
        EXPECT_EQ(inflate(w.bytes(), false).status, kInflateBadData);
    }
}

TEST(Inflate64, DynamicBlocksMayDeclareThirtyTwoDistanceCodes) {
    struct {
        size_t distanceCodes;
        int deflate;
        int deflate64;
    } cases[] = {
        {30, kInflateOk, kInflateOk},
        {31, kInflateBadData, kInflateOk},
        {32, kInflateBadData, kInflateOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distanceCodes);
        std::vector<uint8_t> lit(286, 0);
        lit['x'] = 1;
        lit[256] = 1;
        std::vector<uint8_t> dist(c.distanceCodes, 0);
        dist[0] = 1;
        dist[1] = 1;
        DeflateWriter w;
        w.dynamicBlock(true, lit, dist).literal('x').endBlock();
        EXPECT_EQ(inflate(w.bytes(), false).status, c.deflate);
        Result r = inflate(w.bytes(), true);
        EXPECT_EQ(r.status, c.deflate64);
        EXPECT_EQ(r.output, bytesOf("x"));
    }
}

TEST(Inflate64, ADistanceBeforeTheFirstByteIsBadData) {
    DeflateWriter w;
    w.stored(Bytes(20000, 'q'), false).fixedBlock(true).symbol(257);
    w.bits().code(30, 5).bits(0, 14);  // 32769 back: before the first byte
    w.endBlock();
    EXPECT_EQ(inflate(w.bytes(), true).status, kInflateBadData);
}

TEST(Inflate64, EveryCutStopsWithTruncationAndAPrefix) {
    DeflateWriter w;
    w.fixedBlock(true).literal('a').symbol(285);
    w.bits().bits(5000, 16);
    w.distanceSymbol(0).literals(bytesOf("end")).endBlock();
    const Bytes data = w.bytes();
    const Result whole = inflate(data, true);
    ASSERT_EQ(whole.status, kInflateOk);
    for (size_t k = 0; k < data.size(); ++k) {
        SCOPED_TRACE(k);
        Result r = inflate(Bytes(data.begin(), data.begin() + static_cast<long>(k)), true);
        EXPECT_EQ(r.status, kInflateTruncated);
        ASSERT_LE(r.output.size(), whole.output.size());
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), whole.output.begin()));
    }
}
