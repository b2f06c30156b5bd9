// Shrink (LZW) decoding over hand-made code sequences: the first code alone,
// the code being defined (KwKwK), widening the codes, partial clears that
// keep prefixes and reuse freed codes lowest first, and the damaged streams
// that must stop the decoder with what it wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zip/MemoryIo.h"
#include "zip/Unshrink.h"

using namespace ziptest;

namespace {

// A code sequence; each code with the code size in force.
struct Code {
    int value;
    int size = 9;
};
constexpr int kControl = 256;

Bytes encode(const std::vector<Code>& codes) {
    BitWriter w;
    for (const Code& c : codes) w.bits(static_cast<uint32_t>(c.value), c.size);
    return w.bytes();
}

struct Result {
    int status;
    std::string output;
};

Result unshrink(const Bytes& data) {
    MemoryIo io(data);
    if (!io.start()) return {-1, {}};
    Unshrink d(io);
    int status = d.unshrinkMember();
    io.flushOutput();
    return {status, std::string(io.output().begin(), io.output().end())};
}

struct Case {
    const char* what;
    std::vector<Code> codes;
    int status;
    std::string output;
};

const Case kCases[] = {
    {"data ending right after the first code", {{'Q'}}, kUnshrinkOk, "Q"},
    {"literal codes", {{'a'}, {'b'}, {'c'}}, kUnshrinkOk, "abc"},
    {"the code being defined repeats the previous string and its first byte",
     {{'a'}, {257}, {258}, {257}},
     kUnshrinkOk,
     std::string("a") + "aa" + "aaa" + "aa"},
    {"a code of an earlier entry", {{'a'}, {'b'}, {257}, {258}}, kUnshrinkOk, std::string("ab") + "ab" + "ba"},
    {"widening the codes to 10 bits",
     {{'x'}, {kControl}, {1}, {'y', 10}, {257, 10}, {'z', 10}},
     kUnshrinkOk,
     std::string("xy") + "xy" + "z"},
    {"widening past 13 bits stops, keeping the output",
     {{'q'}, {'r'}, {kControl}, {1}, {kControl, 10}, {1, 10}, {kControl, 11}, {1, 11}, {kControl, 12}, {1, 12},
      {kControl, 13}, {1, 13}, {'s', 14}},
     kUnshrinkCodeTooWide,
     "qr"},
    // Entries: 257 "ab" (prefix a), 258 "ba", 259 "aba" (prefix 257), 260
    // "abac" (prefix 259). The clear frees the leaves 258 and 260 and keeps
    // 257 and 259, which are prefixes; "cd" then takes 258 and "dc" 260.
    {"a partial clear keeps prefixes and reuses freed codes lowest first",
     {{'a'}, {'b'}, {257}, {259}, {'c'}, {kControl}, {2}, {'d'}, {258}, {259}, {260}, {257}},
     kUnshrinkOk,
     std::string("a") + "b" + "ab" + "aba" + "c" + "d" + "cd" + "aba" + "dc" + "ab"},
    {"an unknown control subcode does nothing",
     {{'a'}, {kControl}, {7}, {'b'}, {257}},
     kUnshrinkOk,
     std::string("ab") + "ab"},
    // The clear frees 257 "ab" and 258 "ba"; the previous code 257 is now
    // the lowest free entry, so 'c' defines 257 as its own prefix.
    {"a prefix chain that does not end stops the decoder",
     {{'a'}, {'b'}, {257}, {kControl}, {2}, {'c'}, {257}},
     kUnshrinkBadChain,
     std::string("ab") + "ab" + "c"},
};

}  // namespace

TEST(Unshrink, CodeSequencesDecodeAsLzwDefines) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Result r = unshrink(encode(c.codes));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST(Unshrink, NoDataGivesNoOutput) {
    Result r = unshrink({});
    EXPECT_EQ(r.status, kUnshrinkOk);
    EXPECT_EQ(r.output, "");
}

TEST(Unshrink, EveryCutGivesAPrefixOfTheOutput) {
    const Case& c = kCases[6];  // the partial clear
    const Bytes data = encode(c.codes);
    for (size_t k = 0; k < data.size(); ++k) {
        Result r = unshrink(Bytes(data.begin(), data.begin() + static_cast<long>(k)));
        EXPECT_EQ(r.status, kUnshrinkOk) << k;
        EXPECT_EQ(c.output.compare(0, r.output.size(), r.output), 0) << "cut at " << k << ": " << r.output;
        EXPECT_LT(r.output.size(), c.output.size()) << k;
    }
}

TEST(Unshrink, FullTableStopsAddingEntries) {
    // 7935 new codes fill entries 257..8191 (after widening to 13 bits);
    // later codes still decode and define nothing.
    std::vector<Code> codes{{'a'}};
    int size = 9;
    std::string want = "a";
    for (int i = 0; i < 8192 - 257 + 5; ++i) {
        int next = 257 + i;
        if (next >= (1 << size) && size < 13) {
            codes.push_back({kControl, size});
            codes.push_back({1, size});
            ++size;
        }
        codes.push_back({'a' + i % 3, size});
        want += static_cast<char>('a' + i % 3);
    }
    codes.push_back({257, size});  // defined by the second code: "a" + 'a'
    want += "aa";
    Result r = unshrink(encode(codes));
    EXPECT_EQ(r.status, kUnshrinkOk);
    EXPECT_EQ(r.output, want);
}

TEST(Unshrink, FailedWriteStopsTheDecoder) {
    std::vector<Code> codes;
    for (int i = 0; i < 40000; ++i) codes.push_back({'a' + i % 7, 9});
    MemoryIo io(encode(codes));
    ASSERT_TRUE(io.start());
    io.failWrite(1);
    Unshrink d(io);
    EXPECT_EQ(d.unshrinkMember(), kUnshrinkOutputFailed);
    EXPECT_TRUE(io.outputFailed());
}
