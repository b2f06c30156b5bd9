// The LZMA decoder: the ZIP header's fields with their exact statuses, the
// declared size as the end of decoding, and the dictionary bound. The
// streams are members of the fixtures made by p7zip (7z a -mm=LZMA).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/zip/ZipTestSupport.h"
#include "zip/LzmaDecoder.h"

using namespace ziptest;

namespace {

struct Result {
    int status;
    Bytes output;
    bool marker;
};

// start() allocates and begins the member, so it must succeed before decoding. It gets no size
// here, so the expected size reaches the decoder only through its constructor. Bytes still
// buffered reach output() through flushOutput(), which is why the output is copied after it.
Result decode(const Bytes& data, uint64_t size) {
    MemoryIo io(data);
    EXPECT_TRUE(io.start());
    LzmaDecoder decoder(io, size);
    Result r{decoder.decodeMember(), {}, false};
    io.flushOutput();
    r.output = io.output();
    r.marker = decoder.sawEndMarker();
    return r;
}

// Tries each offset for a local header signature, compares the stored name, and returns the
// compressed bytes that follow the name and extra field. An unknown name gives an empty vector,
// which the first test's size assertion catches.
Bytes memberData(const std::string& archive, const std::string& name) {
    const Bytes z = readFileBytes(std::string(TALVE_SOURCE_DIR) + "/tests/zip/fixtures/" + archive);
    for (size_t at = 0; at + 30 <= z.size(); ++at) {
        if (z[at] != 'P' || z[at + 1] != 'K' || z[at + 2] != 3 || z[at + 3] != 4) continue;
        // The fields are little-endian: for dir/inner.txt the name length bytes 13 and 0 give n =
        // 13.
        const size_t n = z[at + 26] | z[at + 27] << 8, m = z[at + 28] | z[at + 29] << 8;
        // The top byte is widened before its shift, because 0x80 or more shifted by 24 would not
        // fit an int.
        const size_t size = z[at + 18] | z[at + 19] << 8 | z[at + 20] << 16 | size_t(z[at + 21]) << 24;
        if (std::string(z.begin() + static_cast<long>(at + 30), z.begin() + static_cast<long>(at + 30 + n)) != name)
            continue;
        const size_t start = at + 30 + n + m;
        return Bytes(z.begin() + static_cast<long>(start), z.begin() + static_cast<long>(start + size));
    }
    return {};
}

// 50 lines of 17 bytes make 850 bytes that repeat every 17, which suits long matches.
const std::string kInner = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "inside a folder\r\n";
    return s;
}();

}  // namespace

TEST(LzmaDecoder, HeaderFieldsGiveTheirExactStatus) {
    const Bytes good = memberData("lzma.zip", "dir/inner.txt");
    ASSERT_GT(good.size(), 13u);
    // The edits address the version at b[0..1], the properties length at b[2..3], lc/lp/pb at
    // b[4], the dictionary size at b[5..8] and the range coder from b[9]. As lc/lp/pb is (pb * 5 +
    // lp) * 9 + lc, 224 is the largest valid value.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        uint64_t size;
        int status;
    } cases[] = {
        {"as made", [](Bytes&) {}, kInner.size(), kLzmaOk},
        {"properties length 6", [](Bytes& b) { b[2] = 6; }, kInner.size(), kLzmaBadHeader},
        {"properties length 0x105", [](Bytes& b) { b[3] = 1; }, kInner.size(), kLzmaBadHeader},
        {"lc/lp/pb byte 225", [](Bytes& b) { b[4] = 225; }, kInner.size(), kLzmaBadHeader},
        {"lc/lp/pb byte 255", [](Bytes& b) { b[4] = 255; }, kInner.size(), kLzmaBadHeader},
        {"range coder's first byte not 0", [](Bytes& b) { b[9] = 1; }, kInner.size(), kLzmaBadData},
        {"a 4 GB dictionary for a 4 GB member", [](Bytes& b) { b[5] = b[6] = b[7] = b[8] = 0xFF; },
         uint64_t(1) << 32, kLzmaBadDictionary},
        {"a 4 GB dictionary for a small member", [](Bytes& b) { b[5] = b[6] = b[7] = b[8] = 0xFF; },
         kInner.size(), kLzmaOk},
        {"the encoder version is not consulted", [](Bytes& b) { b[0] = 0xEE; b[1] = 0xEE; }, kInner.size(),
         kLzmaOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = good;
        c.change(data);
        Result r = decode(data, c.size);
        EXPECT_EQ(r.status, c.status);
        if (c.status == kLzmaOk) {
            EXPECT_EQ(std::string(r.output.begin(), r.output.end()), kInner);
        } else {
            // A rejected member must leave no bytes behind, even after the flush in decode().
            EXPECT_TRUE(r.output.empty());
        }
    }
}

TEST(LzmaDecoder, DecodingEndsAtTheDeclaredSizeOrTheEndMarker) {
    const Bytes good = memberData("lzma.zip", "dir/inner.txt");
    // p7zip writes an end marker (general purpose bit 1).
    Result whole = decode(good, kInner.size());
    EXPECT_EQ(whole.status, kLzmaOk);
    EXPECT_FALSE(whole.marker);  // the size was reached first
    // A declared size beyond the data: the marker ends it.
    Result longer = decode(good, kInner.size() + 100);
    EXPECT_EQ(longer.status, kLzmaOk);
    EXPECT_TRUE(longer.marker);
    EXPECT_EQ(std::string(longer.output.begin(), longer.output.end()), kInner);
    // Shorter declared sizes stop there, also inside a match.
    for (uint64_t size : {uint64_t(0), uint64_t(1), uint64_t(17), uint64_t(18), uint64_t(500)}) {
        // 500 is 29 whole lines and 7 bytes more. Stopping early at the declared size counts as
        // success, not as truncation.
        SCOPED_TRACE(size);
        Result r = decode(good, size);
        EXPECT_EQ(r.status, kLzmaOk);
        EXPECT_EQ(std::string(r.output.begin(), r.output.end()), kInner.substr(0, size));
    }
}
