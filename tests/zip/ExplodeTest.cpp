// Implode decoding over streams composed here, for the four variants (4 KB
// or 8 KB dictionary, two or three trees): tree descriptions, literals,
// matches with the long length code, references before the member's start,
// and damaged or cut data with their statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/zip/DeflateWriter.h"
#include "tests/zip/MemoryIo.h"
#include "zip/Explode.h"

using namespace ziptest;

namespace {

// A complete code of `count` lengths no longer than maxLen, made by
// splitting random leaves.
std::vector<uint8_t> completeLengths(unsigned seed, int count, int maxLen) {
    // Splitting a leaf of depth d into two of depth d+1 keeps the sum of 2^-length at exactly 1,
    // so the code is complete after each pass: {0}, {1,1}, then for instance {2,1,2}. The loop
    // ends only if count is at most 2^maxLen, as with 64 lengths and a limit of 10.
    std::mt19937 rng(seed);
    std::vector<int> depths{0};
    while (static_cast<int>(depths.size()) < count) {
        size_t pick = rng() % depths.size();
        if (depths[pick] >= maxLen) continue;
        int d = ++depths[pick];
        depths.push_back(d);
    }
    std::vector<uint8_t> lengths(depths.begin(), depths.end());
    // Splitting leaves related depths near each other, so the shuffle spreads them over the
    // symbols. The same seed gives the same lengths again, which the cut test needs to work out
    // the size of the trees.
    std::shuffle(lengths.begin(), lengths.end(), rng);
    return lengths;
}

// Writes the trees and the data of an imploded member, and keeps the
// output the data must give.
class ImplodeWriter {
public:
    ImplodeWriter(bool bigDictionary, bool literalTree, std::vector<uint8_t> literalLengths,
                  std::vector<uint8_t> lengthLengths, std::vector<uint8_t> distanceLengths)
        : big_(bigDictionary), tree_(literalTree), lit_(std::move(literalLengths)),
          len_(std::move(lengthLengths)), dist_(std::move(distanceLengths)) {
        // The descriptions go out before any data, in the order literal, length, distance, and the
        // literal one only in the three-tree variants.
        if (tree_) describe(lit_);
        describe(len_);
        describe(dist_);
        litCodes_ = DeflateWriter::canonical(lit_);
        lenCodes_ = DeflateWriter::canonical(len_);
        distCodes_ = DeflateWriter::canonical(dist_);
    }

    // Value 2 selects the 8 KB dictionary and value 4 the literal tree, so 8 KB with three trees
    // gives 6.
    uint16_t flags() const { return static_cast<uint16_t>((big_ ? 2 : 0) | (tree_ ? 4 : 0)); }
    int minimumLength() const { return tree_ ? 3 : 2; }
    int longestDistance() const { return big_ ? 8192 : 4096; }

    ImplodeWriter& literal(uint8_t b) {
        // A 1 bit announces a literal, a 0 bit a match.
        bits_.bit(1);
        if (tree_) {
            code(litCodes_[b], lit_[b]);
        } else {
            bits_.bits(b, 8);
        }
        plain_.push_back(b);
        return *this;
    }
    ImplodeWriter& literals(const std::string& s) {
        for (char c : s) literal(static_cast<uint8_t>(c));
        return *this;
    }
    ImplodeWriter& match(int length, int distance) {
        // The distance is sent less one: its low 6 or 7 bits plainly, the upper 6 as a symbol of
        // the 64-entry distance code. With the 8 KB dictionary, distance 3000 becomes 2999, which
        // is low bits 55 and symbol 23 (23 * 128 + 55).
        const int lowBits = big_ ? 7 : 6;
        const int d = distance - 1;
        bits_.bit(0).bits(static_cast<uint32_t>(d & ((1 << lowBits) - 1)), lowBits);
        code(distCodes_[d >> lowBits], dist_[d >> lowBits]);
        const int l = length - minimumLength();
        // Symbol 63 means that a further byte follows, so an excess of exactly 63 must also take
        // this branch and send a zero byte. The longest match is the minimum plus 63 + 255, which
        // is 321 bytes with three trees.
        if (l >= 63) {
            code(lenCodes_[63], len_[63]);
            bits_.bits(static_cast<uint32_t>(l - 63), 8);
        } else {
            code(lenCodes_[l], len_[l]);
        }
        // Copying byte by byte lets a match overlap its own output: with distance 1 it repeats the
        // last byte. Positions before the start count as zeros.
        for (int i = 0; i < length; ++i) {
            long at = static_cast<long>(plain_.size()) - distance;
            plain_.push_back(at >= 0 ? plain_[static_cast<size_t>(at)] : 0);
        }
        return *this;
    }

    const Bytes& bytes() const { return bits_.bytes(); }
    const Bytes& plain() const { return plain_; }

    // The tree description: a count byte, then (repeat - 1, length - 1)
    // nibble pairs for runs of up to 16 equal lengths.
    static Bytes description(const std::vector<uint8_t>& lengths) {
        // Lengths must be 1 to 16, since each is stored less one in a nibble. Sixty-four lengths
        // of 6 make four runs of 16, each 0xF5, after a count byte of 3.
        Bytes runs;
        for (size_t i = 0; i < lengths.size();) {
            size_t j = i;
            while (j < lengths.size() && j - i < 16 && lengths[j] == lengths[i]) ++j;
            runs.push_back(static_cast<uint8_t>(((j - i - 1) << 4) | (lengths[i] - 1)));
            i = j;
        }
        Bytes out;
        out.reserve(runs.size() + 1);
        out.push_back(static_cast<uint8_t>(runs.size() - 1));
        for (uint8_t r : runs) out.push_back(r);
        return out;
    }

private:
    // Whole bytes written from the start of the stream, so the data begins on a byte boundary
    // right after the trees.
    void describe(const std::vector<uint8_t>& lengths) {
        for (uint8_t b : description(lengths)) bits_.bits(b, 8);
    }
    // Shannon-Fano codes are sent as the complements of canonical codes.
    void code(uint32_t canonical, int length) { bits_.code(~canonical & ((1u << length) - 1), length); }

    bool big_, tree_;
    std::vector<uint8_t> lit_, len_, dist_;
    std::vector<uint32_t> litCodes_, lenCodes_, distCodes_;
    BitWriter bits_;
    // Both the expected output and the history that matches copy from.
    Bytes plain_;
};

ImplodeWriter standardWriter(bool big, bool tree) {
    return ImplodeWriter(big, tree, completeLengths(1, 256, 16), completeLengths(2, 64, 12),
                         completeLengths(3, 64, 10));
}

// Literals, short and long matches, the long length code, the longest
// distance of the dictionary and a reference before the first byte.
void writeSample(ImplodeWriter& w) {
    // This has to come first, while the output is still empty, for the whole match to lie before
    // the start.
    w.match(w.minimumLength() + 2, 5);  // before the start: zeros
    w.literals("implode, implode, explode; ");
    w.match(8, 9).match(w.minimumLength(), 1);
    // Enough literals to put the longest distance well inside the output.
    for (int i = 0; i < w.longestDistance() + 100; ++i) w.literal(static_cast<uint8_t>((i * 31) ^ (i >> 5)));
    // The two ends of the extra length byte: 0 here, 255 in the next match.
    w.match(w.minimumLength() + 63, w.longestDistance());
    w.match(w.minimumLength() + 63 + 255, 3000);
    w.literals("end");
}

struct Result {
    int status;
    Bytes output;
};

// A negative declared size means the real size of the data. Passing a larger one tells the decoder
// of bytes that are not there.
Result explode(const Bytes& data, uint16_t flags, size_t size, int64_t declared = -1) {
    MemoryIo io(data);
    // No decoding took place; -1 marks that.
    if (!io.start(static_cast<uint32_t>(size), declared)) return {-1, {}};
    Explode d(io, flags, declared < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declared));
    int status = d.explodeMember();
    // Done whatever the status, so that tests can also compare the output of a decode that stopped
    // early.
    io.flushOutput();
    return {status, io.output()};
}

struct Variant {
    const char* what;
    bool big, tree;
};
const Variant kVariants[] = {
    {"4 KB, two trees", false, false},
    {"4 KB, three trees", false, true},
    {"8 KB, two trees", true, false},
    {"8 KB, three trees", true, true},
};

}  // namespace

TEST(Explode, EachVariantDecodesLiteralsAndMatches) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.what);
        ImplodeWriter w = standardWriter(v.big, v.tree);
        writeSample(w);
        Result r = explode(w.bytes(), w.flags(), w.plain().size());
        EXPECT_EQ(r.status, kExplodeOk);
        ASSERT_EQ(r.output.size(), w.plain().size());
        EXPECT_TRUE(r.output == w.plain());
        // Checks the zeros directly, without relying on the writer's own idea of the output. The
        // size assertion above keeps this range inside the output.
        EXPECT_TRUE(std::all_of(r.output.begin(), r.output.begin() + w.minimumLength() + 2,
                                [](uint8_t b) { return b == 0; }));
    }
}

TEST(Explode, LargeMembersUseTheWiderDistanceTable) {
    // Above 200000 compressed bytes the distance table has 8 lookup bits;
    // the decoded bytes are the same.
    ImplodeWriter w = standardWriter(true, true);
    writeSample(w);
    // The 300000 is only declared; the real stream is far shorter. Only the output is compared
    // here.
    Result r = explode(w.bytes(), w.flags(), w.plain().size(), 300000);
    EXPECT_TRUE(r.output == w.plain());
}

TEST(Explode, BytesLeftAfterTheLastByteAreReported) {
    ImplodeWriter w = standardWriter(false, true);
    // The match overlaps itself, giving "abcbcbcb".
    w.literals("abc").match(5, 2);
    Bytes data = w.bytes();
    data.push_back(0x55);
    data.push_back(0xAA);
    Result r = explode(data, w.flags(), w.plain().size());
    EXPECT_EQ(r.status, kExplodeInputLeft);
    EXPECT_TRUE(r.output == w.plain());
}

namespace {

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> uniform(int count, uint8_t length) { return std::vector<uint8_t>(count, length); }

struct BadTrees {
    const char* what;
    Bytes data;
    uint16_t flags;
    int status;
};

}  // namespace

TEST(Explode, DamagedTreesEndDecodingWithTheirStatus) {
    const Bytes six = ImplodeWriter::description(uniform(64, 6));
    std::vector<uint8_t> over = uniform(64, 6);
    over[0] = 1;  // 1/2 + 63/64: more than the code space
    std::vector<uint8_t> under = uniform(64, 6);
    under[0] = 7;  // 1/128 short
    // The first case describes 4 * 16 + 1 = 65 lengths, the second 3 * 16 = 48, where 64 are due.
    // The third promises four runs and holds two. With flag 4 the first tree must have 256
    // lengths, so 64 are too few.
    const BadTrees cases[] = {
        {"more lengths than the tree's symbols", concat({Bytes{4, 0xF5, 0xF5, 0xF5, 0xF5, 0x05}, six}), 0,
         kExplodeBadTree},
        {"fewer lengths than the tree's symbols", concat({Bytes{2, 0xF5, 0xF5, 0xF5}, six}), 0, kExplodeBadTree},
        {"description cut short", Bytes{3, 0xF5, 0xF5}, 0, kExplodeBadTree},
        {"no data at all", Bytes{}, 0, kExplodeBadTree},
        {"literal tree of 64 lengths", concat({six, six, six}), 4, kExplodeBadTree},
        {"over-subscribed length tree", concat({ImplodeWriter::description(over), six}), 0,
         kExplodeOversubscribed},
        {"incomplete distance tree", concat({six, ImplodeWriter::description(under)}), 0, kExplodeBadCode},
    };
    for (const BadTrees& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = explode(c.data, c.flags, 100);
        EXPECT_EQ(r.status, c.status);
        // A bad tree must be noticed before any byte is written.
        EXPECT_TRUE(r.output.empty());
    }
}

TEST(Explode, EveryCutStopsWithAPrefix) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.what);
        ImplodeWriter w = standardWriter(v.big, v.tree);
        // The closing literal needs the last bits of the stream, so even a cut of one byte loses
        // output.
        w.literals("cut me anywhere").match(9, 4).match(w.minimumLength() + 70, 2).literals("!");
        const Bytes data = w.bytes();
        // Size in bytes of the descriptions, rebuilt from the seeds and limits of standardWriter;
        // the two must stay in step. A cut below this size damages a tree, while a cut at or above
        // it leaves the trees whole and truncates the data.
        const size_t trees = (v.tree ? ImplodeWriter::description(completeLengths(1, 256, 16)).size() : 0) +
                             ImplodeWriter::description(completeLengths(2, 64, 12)).size() +
                             ImplodeWriter::description(completeLengths(3, 64, 10)).size();
        for (size_t k = 0; k < data.size(); ++k) {
            // The declared size stays that of the whole stream, so the cut shows only when the
            // input runs out.
            Result r = explode(Bytes(data.begin(), data.begin() + static_cast<long>(k)), w.flags(),
                               w.plain().size(), static_cast<int64_t>(data.size()));
            EXPECT_EQ(r.status, k < trees ? kExplodeBadTree : kExplodeTruncated) << k;
            EXPECT_LT(r.output.size(), w.plain().size()) << k;
            EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), w.plain().begin())) << k;
        }
    }
}

TEST(Explode, FailedWriteStopsTheDecoder) {
    ImplodeWriter w = standardWriter(true, false);
    w.literal('a');
    // Each match gives 2 + 63 + 255 = 320 bytes, so 64001 bytes come from a short stream, several
    // times the dictionary size.
    for (int i = 0; i < 200; ++i) w.match(w.minimumLength() + 63 + 255, 1);
    // Set up by hand because the explode helper keeps its MemoryIo to itself, leaving no place to
    // arm the failing write.
    MemoryIo io(w.bytes());
    ASSERT_TRUE(io.start(static_cast<uint32_t>(w.plain().size())));
    io.failWrite(1);
    Explode d(io, w.flags(), static_cast<uint32_t>(w.bytes().size()));
    EXPECT_EQ(d.explodeMember(), kExplodeOutputFailed);
}
