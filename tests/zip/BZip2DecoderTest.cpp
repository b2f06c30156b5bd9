// The bzip2 decoder: hand-made streams whose every field is chosen (a one-
// byte block and its variations, each with its exact status), corrupted
// fields of a stream that bzip2 encoders wrote (the fixtures made by
// p7zip), and every cut of a stream giving the truncation status.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/zip/ZipTestSupport.h"
#include "zip/BZip2Decoder.h"

using namespace ziptest;

namespace {

// Bits most significant first, as bzip2 writes them.
class MsbWriter {
public:
    MsbWriter& bits(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bit(static_cast<int>((value >> i) & 1));
        return *this;
    }
    MsbWriter& bit(int b) {
        if (count_ == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= static_cast<uint8_t>(0x80 >> count_);
        count_ = (count_ + 1) & 7;
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int count_ = 0;
};

uint32_t bzipCrc(const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : s) {
        crc ^= uint32_t(c) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
}

// The fields of a stream holding the one-byte block "a": symbol map {'a'},
// three symbols (RUNA, RUNB, end of block) coded 10, 11 and 0.
struct OneByteBlock {
    char level = '1';
    uint64_t blockMagic = 0x314159265359;
    uint32_t blockCrc = bzipCrc("a");
    int randomised = 0;
    uint32_t origin = 0;
    uint32_t ranges = 1u << (15 - 6);  // 0x60..0x6F
    uint32_t used = 1u << (15 - 1);    // 0x61
    uint32_t groups = 2;
    uint32_t selectors = 1;
    int selectorOnes = 0;              // unary selector value
    uint32_t start = 2;                // first code length; then the steps below per symbol
    std::string steps[3] = {"0", "0", "110"};  // lengths 2, 2, 1
    std::string symbols = "100";       // RUNA (a run of one 'a'), end of block
    uint32_t streamCrc = bzipCrc("a");

    Bytes build() const {
        MsbWriter w;
        w.bits('B', 8).bits('Z', 8).bits('h', 8).bits(static_cast<uint8_t>(level), 8);
        w.bits(blockMagic, 48).bits(blockCrc, 32).bits(static_cast<uint64_t>(randomised), 1).bits(origin, 24);
        w.bits(ranges, 16);
        if (ranges) w.bits(used, 16);
        w.bits(groups, 3).bits(selectors, 15);
        for (uint32_t s = 0; s < selectors; ++s) {
            for (int k = 0; k < selectorOnes; ++k) w.bit(1);
            w.bit(0);
        }
        for (uint32_t g = 0; g < groups; ++g) {
            w.bits(start, 5);
            for (const std::string& step : steps)
                for (char c : step) w.bit(c == '1');
        }
        for (char c : symbols) w.bit(c == '1');
        w.bits(0x177245385090, 48).bits(streamCrc, 32);
        return w.bytes();
    }
};

struct Result {
    int status;
    std::string output;
};

Result decode(const Bytes& data) {
    MemoryIo io(data);
    EXPECT_TRUE(io.start());
    BZip2Decoder decoder(io);
    Result r{decoder.decodeMember(), {}};
    io.flushOutput();
    r.output.assign(io.output().begin(), io.output().end());
    return r;
}

// The compressed bytes of a member of a fixture archive (local header at
// the offset the central directory gives; here always the first match).
Bytes memberData(const std::string& archive, const std::string& name) {
    const Bytes z = readFileBytes(std::string(TALVE_SOURCE_DIR) + "/tests/zip/fixtures/" + archive);
    for (size_t at = 0; at + 30 <= z.size(); ++at) {
        if (z[at] != 'P' || z[at + 1] != 'K' || z[at + 2] != 3 || z[at + 3] != 4) continue;
        const size_t n = z[at + 26] | z[at + 27] << 8, m = z[at + 28] | z[at + 29] << 8;
        const size_t size = z[at + 18] | z[at + 19] << 8 | z[at + 20] << 16 | size_t(z[at + 21]) << 24;
        if (std::string(z.begin() + static_cast<long>(at + 30), z.begin() + static_cast<long>(at + 30 + n)) != name)
            continue;
        const size_t start = at + 30 + n + m;
        return Bytes(z.begin() + static_cast<long>(start), z.begin() + static_cast<long>(start + size));
    }
    return {};
}

}  // namespace

TEST(BZip2Decoder, HandMadeBlocksGiveTheirExactStatus) {
    struct Case {
        const char* what;
        std::function<void(OneByteBlock&)> change;
        int status;
    } cases[] = {
        {"as made", [](OneByteBlock&) {}, kBZip2Ok},
        {"block size 9", [](OneByteBlock& b) { b.level = '9'; }, kBZip2Ok},
        {"block size 0", [](OneByteBlock& b) { b.level = '0'; }, kBZip2BadHeader},
        {"block size ':'", [](OneByteBlock& b) { b.level = ':'; }, kBZip2BadHeader},
        {"block signature changed", [](OneByteBlock& b) { b.blockMagic ^= 1; }, kBZip2BadData},
        {"block CRC wrong", [](OneByteBlock& b) { b.blockCrc ^= 0x100; }, kBZip2BadCrc},
        {"stream CRC wrong", [](OneByteBlock& b) { b.streamCrc ^= 1; }, kBZip2BadCrc},
        {"randomised", [](OneByteBlock& b) { b.randomised = 1; }, kBZip2Randomised},
        {"start pointer past the block", [](OneByteBlock& b) { b.origin = 1; }, kBZip2BadData},
        {"no byte value in use", [](OneByteBlock& b) { b.ranges = 0; }, kBZip2BadTables},
        {"one table", [](OneByteBlock& b) { b.groups = 1; }, kBZip2BadTables},
        {"seven tables", [](OneByteBlock& b) { b.groups = 7; }, kBZip2BadTables},
        {"six tables", [](OneByteBlock& b) { b.groups = 6; }, kBZip2Ok},
        {"no selectors", [](OneByteBlock& b) { b.selectors = 0; }, kBZip2BadTables},
        {"selector of the second table", [](OneByteBlock& b) { b.selectorOnes = 1; }, kBZip2Ok},
        {"selector past the tables", [](OneByteBlock& b) { b.selectorOnes = 2; }, kBZip2BadTables},
        {"code length 0", [](OneByteBlock& b) { b.start = 0; }, kBZip2BadTables},
        {"code length 21", [](OneByteBlock& b) { b.start = 20; b.steps[0] = "100"; }, kBZip2BadTables},
        {"over-subscribed lengths 1, 1, 1", [](OneByteBlock& b) {
             b.start = 1;
             b.steps[0] = b.steps[1] = b.steps[2] = "0";
         }, kBZip2BadTables},
        {"incomplete lengths 2, 2, 2 and the unassigned code 11", [](OneByteBlock& b) {
             b.steps[2] = "0";      // 00 RUNA, 01 RUNB, 10 end of block
             b.symbols = "0011";    // RUNA, then 11
         }, kBZip2BadData},
        {"a run longer than the block size", [](OneByteBlock& b) {
             b.symbols.clear();
             for (int i = 0; i < 17; ++i) b.symbols += "11";  // RUNB: 2^18 - 2 bytes
             b.symbols += "0";
         }, kBZip2BadData},
        {"an empty block", [](OneByteBlock& b) { b.symbols = "0"; }, kBZip2BadData},
        {"no group left for the symbols", [](OneByteBlock& b) {
             b.symbols.clear();
             for (int i = 0; i < 50; ++i) b.symbols += "10";  // RUNA x 50 fills the only group
             b.symbols += "0";
         }, kBZip2BadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneByteBlock b;
        c.change(b);
        Result r = decode(b.build());
        EXPECT_EQ(r.status, c.status);
        if (c.status == kBZip2Ok) {
            EXPECT_EQ(r.output, "a");
        }
        if (c.status != kBZip2Ok && c.status != kBZip2BadCrc) {
            EXPECT_EQ(r.output, "");
        }
    }
}

TEST(BZip2Decoder, FourEqualBytesAreFollowedByARepeatCount) {
    // The block "aaaa\x05" stands for nine 'a'. Its sorted rotations are
    //   "\x05aaaa", "a\x05aaa", "aa\x05aa", "aaa\x05a", "aaaa\x05"
    // whose last bytes are a, a, a, a, \x05 and the text is row 4.
    OneByteBlock b;
    b.ranges = (1u << 15) | (1u << (15 - 6));  // 0x00..0x0F and 0x60..0x6F
    b.used = 1u << (15 - 1);
    b.blockCrc = b.streamCrc = bzipCrc(std::string(9, 'a'));
    b.origin = 4;
    // Two byte values, four symbols: RUNA, RUNB, MTF position 1, end of
    // block, all of length 2 (00, 01, 10, 11). Both range words are read
    // in order, so the first word selects 0x05 only.
    Bytes stream;
    {
        MsbWriter s;
        s.bits('B', 8).bits('Z', 8).bits('h', 8).bits('1', 8);
        s.bits(0x314159265359, 48).bits(b.blockCrc, 32).bits(0, 1).bits(b.origin, 24);
        s.bits(b.ranges, 16).bits(1u << (15 - 5), 16).bits(1u << (15 - 1), 16);
        s.bits(2, 3).bits(1, 15).bit(0);
        for (int g = 0; g < 2; ++g) {
            s.bits(2, 5);
            for (int k = 0; k < 4; ++k) s.bit(0);
        }
        // Unseq: index 0 = 0x05, index 1 = 'a'. The MTF list starts 0, 1:
        // 'a' is position 1 (symbol 2, code 10), then three more 'a' at the
        // front (a run of 3: RUNA RUNA = 1 + 2), then 0x05 at position 1.
        s.bits(2, 2).bits(0, 2).bits(0, 2).bits(2, 2).bits(3, 2);
        s.bits(0x177245385090, 48).bits(b.streamCrc, 32);
        stream = s.bytes();
    }
    Result r = decode(stream);
    EXPECT_EQ(r.status, kBZip2Ok);
    EXPECT_EQ(r.output, std::string(9, 'a'));
}

TEST(BZip2Decoder, CorruptedFieldsOfAnEncodersStream) {
    const Bytes good = memberData("bzip2.zip", "dir/inner.txt");
    ASSERT_GT(good.size(), 20u);
    ASSERT_EQ(decode(good).status, kBZip2Ok);
    struct {
        const char* what;
        size_t at;
        uint8_t xorWith;
        int status;
    } cases[] = {
        {"signature", 0, 0x01, kBZip2BadHeader},
        {"'h'", 2, 0x20, kBZip2BadHeader},
        {"block signature", 4, 0x10, kBZip2BadData},
        {"block CRC", 10, 0x01, kBZip2BadCrc},
        {"randomisation bit", 14, 0x80, kBZip2Randomised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.at] ^= c.xorWith;
        EXPECT_EQ(decode(bad).status, c.status);
    }
}

TEST(BZip2Decoder, EveryCutOfAStreamIsTruncated) {
    const Bytes good = OneByteBlock().build();
    for (size_t k = 0; k < good.size(); ++k) {
        SCOPED_TRACE(k);
        Result r = decode(Bytes(good.begin(), good.begin() + static_cast<long>(k)));
        EXPECT_EQ(r.status, kBZip2Truncated);
        EXPECT_TRUE(r.output.empty() || r.output == "a");
    }
}
