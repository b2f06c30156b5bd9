// Reduce decoding over streams composed here: follower sets and their
// index codes, the DLE expansion with every factor, references before the
// member's start, the longest distances, and cut or damaged data.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/zip/MemoryIo.h"
#include "zip/Unreduce.h"

using namespace ziptest;

namespace {

constexpr int kDle = 144;

// Writes follower sets and symbols coded against them, and keeps the
// output the expansion of the symbols must give.
class ReduceWriter {
public:
    explicit ReduceWriter(int factor, std::array<std::vector<uint8_t>, 256> sets = {})
        : factor_(factor), sets_(std::move(sets)) {
        for (int v = 255; v >= 0; --v) {
            bits_.bits(static_cast<uint32_t>(sets_[v].size()), 6);
            for (uint8_t b : sets_[v]) bits_.bits(b, 8);
        }
    }

    // One symbol of the probabilistic stage, after the previous symbol.
    ReduceWriter& symbol(int s) {
        const std::vector<uint8_t>& set = sets_[previous_];
        if (set.empty()) {
            bits_.bits(static_cast<uint32_t>(s), 8);
        } else {
            int index = -1;
            for (size_t i = 0; i < set.size(); ++i)
                if (set[i] == s) index = static_cast<int>(i);
            if (index < 0) {
                bits_.bits(1, 1).bits(static_cast<uint32_t>(s), 8);
            } else {
                int width = 1;
                while ((1u << width) < set.size()) ++width;
                bits_.bits(0, 1).bits(static_cast<uint32_t>(index), width);
            }
        }
        previous_ = s;
        return *this;
    }

    ReduceWriter& literal(int b) {
        if (b == kDle) {
            symbol(kDle).symbol(0);
        } else {
            symbol(b);
        }
        plain_.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    ReduceWriter& literals(const std::string& s) {
        for (char c : s) literal(static_cast<uint8_t>(c));
        return *this;
    }

    // A copy of length (3 or more) bytes from distance back: DLE, V, [L], D.
    ReduceWriter& copy(int length, int distance) {
        const int mask = 0xFF >> factor_;
        int len = length - 3;
        int high = (distance - 1) >> 8;
        int low = (distance - 1) & 0xFF;
        int v = (high << (8 - factor_)) | (len < mask ? len : mask);
        // V = 0 would read as DLE 0, the literal 144: encoders never send a
        // 3-byte copy from 256 bytes back or less.
        if (v == 0) ADD_FAILURE() << "a copy the format cannot express";
        symbol(kDle).symbol(v);
        if (len >= mask) symbol(len - mask);
        symbol(low);
        for (int i = 0; i < length; ++i) {
            long at = static_cast<long>(plain_.size()) - distance;
            plain_.push_back(at >= 0 ? plain_[static_cast<size_t>(at)] : 0);
        }
        return *this;
    }

    const Bytes& bytes() const { return bits_.bytes(); }
    const Bytes& plain() const { return plain_; }

private:
    int factor_;
    std::array<std::vector<uint8_t>, 256> sets_;
    BitWriter bits_;
    Bytes plain_;
    int previous_ = 0;
};

struct Result {
    int status;
    Bytes output;
};

Result unreduce(const Bytes& data, int factor, size_t size) {
    MemoryIo io(data);
    if (!io.start(static_cast<uint32_t>(size))) return {-1, {}};
    Unreduce d(io, factor);
    int status = d.unreduceMember();
    io.flushOutput();
    return {status, io.output()};
}

}  // namespace

TEST(Unreduce, LiteralsAndCopiesWithEveryFactor) {
    for (int factor = 1; factor <= 4; ++factor) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        ReduceWriter w(factor);
        w.literals("abc").copy(4, 3).literal(kDle).literals("xyz").copy(10, 1).copy(7, 12);
        Result r = unreduce(w.bytes(), factor, w.plain().size());
        EXPECT_EQ(r.status, kUnreduceOk);
        EXPECT_TRUE(r.output == w.plain());
        EXPECT_TRUE(std::string(r.output.begin(), r.output.begin() + 7) == "abcabca");
    }
}

TEST(Unreduce, LengthsAtTheMaskTakeAnExtraByte) {
    for (int factor = 1; factor <= 4; ++factor) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        const int mask = 0xFF >> factor;
        ReduceWriter w(factor);
        w.literals("0123456789").copy(mask + 3, 10).copy(mask + 3 + 200, 7);
        Result r = unreduce(w.bytes(), factor, w.plain().size());
        EXPECT_EQ(r.status, kUnreduceOk);
        EXPECT_TRUE(r.output == w.plain());
    }
}

TEST(Unreduce, LongestDistanceOfEachFactor) {
    // 512, 1024, 2048 and 4096 bytes back.
    for (int factor = 1; factor <= 4; ++factor) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        const int longest = 256 << factor;
        ReduceWriter w(factor);
        for (int i = 0; i < longest + 300; ++i) w.literal((i * 7 + i / 256) & 0xFF);
        w.copy(20, longest);
        Result r = unreduce(w.bytes(), factor, w.plain().size());
        EXPECT_EQ(r.status, kUnreduceOk);
        ASSERT_TRUE(r.output == w.plain());
        const size_t n = w.plain().size();
        EXPECT_TRUE(std::equal(r.output.end() - 20, r.output.end(), r.output.begin() + (n - 20 - longest)));
    }
}

TEST(Unreduce, ReferenceBeforeTheFirstByteYieldsZeros) {
    ReduceWriter w(2);
    w.literals("ab").copy(6, 4);
    Result r = unreduce(w.bytes(), 2, w.plain().size());
    EXPECT_EQ(r.status, kUnreduceOk);
    EXPECT_TRUE(r.output == Bytes({'a', 'b', 0, 0, 'a', 'b', 0, 0}));
}

TEST(Unreduce, FollowerSetsCodeLikelyBytesByIndex) {
    std::array<std::vector<uint8_t>, 256> sets;
    sets['a'] = {'b', 'c', 'd'};  // 2-bit index
    sets['b'] = {'a'};            // 1-bit index
    sets[0] = {'a'};              // the first symbol follows 0
    ReduceWriter w(1, sets);
    w.literals("abacadab").literal('z').literals("aaab");
    Result r = unreduce(w.bytes(), 1, w.plain().size());
    EXPECT_EQ(r.status, kUnreduceOk);
    EXPECT_TRUE(r.output == bytesOf("abacadabzaaab"));
}

TEST(Unreduce, OutputStopsAtTheUncompressedSize) {
    ReduceWriter w(3);
    w.literals("abcdef").copy(100, 6).literals("tail");
    Result r = unreduce(w.bytes(), 3, 50);
    EXPECT_EQ(r.status, kUnreduceOk);
    EXPECT_TRUE(r.output == Bytes(w.plain().begin(), w.plain().begin() + 50));
}

TEST(Unreduce, EveryCutStopsWithAPrefix) {
    ReduceWriter w(4);
    w.literals("The quick brown fox ").copy(12, 20).literal(kDle).copy(30, 3).literals("end");
    const Bytes data = w.bytes();
    for (size_t k = 0; k < data.size(); ++k) {
        Result r = unreduce(Bytes(data.begin(), data.begin() + static_cast<long>(k)), 4, w.plain().size());
        EXPECT_EQ(r.status, kUnreduceTruncated) << k;
        EXPECT_LT(r.output.size(), w.plain().size()) << k;
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), w.plain().begin())) << k;
    }
}

TEST(Unreduce, IndexPastASetReadsZero) {
    // A set of 3 bytes has a 2-bit index; the index 3 lies past it.
    std::array<std::vector<uint8_t>, 256> sets;
    sets[0] = {'x', 'y', 'z'};
    ReduceWriter w(1, sets);
    // 256 counts of 6 bits and 3 bytes: the sets fill exactly 195 bytes.
    Bytes data = w.bytes();
    ASSERT_EQ(data.size(), 195u);
    // One symbol after the sets: 0 (take from the set), then the index 3.
    BitWriter symbol;
    symbol.bits(0, 1).bits(3, 2);
    data.insert(data.end(), symbol.bytes().begin(), symbol.bytes().end());
    Result r = unreduce(data, 1, 1);
    EXPECT_EQ(r.status, kUnreduceOk);
    EXPECT_TRUE(r.output == Bytes({0}));
}

TEST(Unreduce, FailedWriteStopsTheDecoder) {
    ReduceWriter w(1);
    w.literal('a').copy(3 + 127 + 255, 1);
    for (int i = 0; i < 100; ++i) w.copy(3 + 127 + 255, 1);
    MemoryIo io(w.bytes());
    ASSERT_TRUE(io.start(static_cast<uint32_t>(w.plain().size())));
    io.failWrite(1);
    Unreduce d(io, 1);
    EXPECT_EQ(d.unreduceMember(), kUnreduceOutputFailed);
}
