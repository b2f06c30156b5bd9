// Single compressed files against the tools that made them: every gzip,
// bzip2 and xz fixture decodes to the payload that xz, gzip and bzip2 read
// from it, and every damaged, cut, unsupported or oversized one fails with
// the message a user is shown.
#include "archive/CompressedFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/ArchiveFixtures.h"
#include "engine/ProgressMonitor.h"
#include "support/TempDir.h"

using archivetest::Collector;
using archivetest::fixture;

namespace {

// Decodes each fixture through a new CompressedFile with UINT64_MAX as the limit, which no fixture
// can reach, and no progress monitor. payload.txt is both the expected content and the last case,
// so an uncompressed file must come through byte for byte as well.
TEST(CompressedFile, EveryFixtureDecodesToWhatItsToolReads) {
    const std::string payload = archivetest::readAll(fixture("payload.txt"));
    // readAll drops the result of its read, so an unreadable payload has to be caught here, before
    // its text serves as the expected value for the cases.
    ASSERT_GT(payload.size(), 10000u);
    struct Case {
        const char* file;
        Compression compression;
    } cases[] = {
        {"payload.none.xz", Compression::Xz},       {"payload.crc32.xz", Compression::Xz},
        {"payload.crc64.xz", Compression::Xz},      {"payload.sha256.xz", Compression::Xz},
        {"payload.blocks.xz", Compression::Xz},     {"payload.python.xz", Compression::Xz},
        {"payload.streams.xz", Compression::Xz},    {"payload.gz", Compression::Gzip},
        {"payload.fast.gz", Compression::Gzip},     {"payload.members.gz", Compression::Gzip},
        {"payload.fields.gz", Compression::Gzip},   {"payload.padded.gz", Compression::Gzip},
        {"payload.bz2", Compression::BZip2},        {"payload.streams.bz2", Compression::BZip2},
        {"payload.txt", Compression::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CompressedFile file(fixture(c.file).c_str());
        EXPECT_EQ(file.compression(), c.compression);
        Collector out;
        std::string reason;
        // A failed decode ends the whole test, not just this case, because comparing the bytes
        // afterwards would say nothing more.
        ASSERT_EQ(file.decode(out, UINT64_MAX, nullptr, reason), CompressedFile::kOk) << reason;
        EXPECT_EQ(out.bytes, payload);
        EXPECT_EQ(reason, "");
    }
    // Compressed data that holds no content is a success with zero bytes, not a failure.
    CompressedFile empty(fixture("empty.xz").c_str());
    Collector none;
    std::string reason;
    EXPECT_EQ(empty.decode(none, UINT64_MAX, nullptr, reason), CompressedFile::kOk);
    EXPECT_EQ(none.count, 0u);
}

// Both the result code and the exact wording are compared, since the reason is text shown to the
// user. An unreadable file is reported by decode through the same result and reason as a damaged
// one; the constructor gives no sign of it.
TEST(CompressedFile, DamagedCutAndUnsupportedFilesSayWhy) {
    struct Case {
        const char* file;
        int result;
        const char* reason;
    } cases[] = {
        {"payload.cut.xz", CompressedFile::kFailed, "is truncated"},
        {"payload.cut.gz", CompressedFile::kFailed, "is truncated"},
        {"payload.cut.bz2", CompressedFile::kFailed, "is truncated"},
        {"payload.badcheck.xz", CompressedFile::kFailed, "is damaged"},
        {"payload.badcrc.gz", CompressedFile::kFailed, "is damaged"},
        {"payload.bcj.xz", CompressedFile::kFailed, "uses the xz filter BCJ x86, which is not supported"},
        {"payload.check2.xz", CompressedFile::kFailed, "uses the xz integrity check 2, which is not supported"},
        {"no-such-file.gz", CompressedFile::kFailed, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CompressedFile file(fixture(c.file).c_str());
        Collector out;
        // Declared inside the loop, so a message left by an earlier case cannot satisfy this one.
        std::string reason;
        EXPECT_EQ(file.decode(out, UINT64_MAX, nullptr, reason), c.result);
        EXPECT_EQ(reason, c.reason);
    }
}

// A small file that unpacks to 20 MB stops at the limit, in bounded output.
TEST(CompressedFile, ABombStopsAtTheLimit) {
    // The limit is 1 << 20 = 1,048,576 bytes, against a content of 20 << 20 = 20,971,520 bytes.
    CompressedFile file(fixture("zeros.gz").c_str());
    Collector out;
    std::string reason;
    EXPECT_EQ(file.decode(out, 1u << 20, nullptr, reason), CompressedFile::kTooLarge);
    EXPECT_EQ(reason, "is too large to extract");
    // count adds up what the sink was handed, so this shows that the excess was held back before
    // the sink and not merely reported afterwards.
    EXPECT_LE(out.count, 1u << 20);
    Collector all;
    // The same object decodes again from the beginning: a decode stopped at its limit must not
    // leave a position or state behind that affects the next one.
    EXPECT_EQ(file.decode(all, UINT64_MAX, nullptr, reason), CompressedFile::kOk);
    EXPECT_EQ(all.count, 20u << 20);
    // A plain file is held to the limit too.
    CompressedFile plain(fixture("payload.txt").c_str());
    Collector some;
    EXPECT_EQ(plain.decode(some, 100, nullptr, reason), CompressedFile::kTooLarge);
}

// Answers every poll with a cancel, so a decode given this monitor has to stop at the first poll
// it makes.
class CancelAtOnce : public ProgressMonitor {
public:
    CancelAtOnce() : ProgressMonitor(1) {}
    void setCaption(const char*) override {}
    int pollCancel() override { return 1; }
};

// A gzip file of stored Deflate blocks (RFC 1951 type 0) holding data.
std::string storedGzip(const std::string& data) {
    // The length 10 is given because the header contains NULs; without it the string would end
    // after its first three bytes.
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\3", 10);
    // A stored block has a 16-bit length, so it holds at most 65535 bytes: 70000 bytes become
    // blocks of 65535 and 4465. The test for at == 0 lets empty data through once, giving one
    // final block of length 0.
    for (size_t at = 0; at < data.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        const bool last = at + n >= data.size();
        // Bit 0 marks the final block and the two type bits stay 0 for "stored". A whole byte can
        // be written because the length of a stored block starts at the next byte boundary, and
        // its data ends on one.
        out += static_cast<char>(last ? 1 : 0);
        // The length goes out low byte first, followed by its complement, which a decoder checks:
        // 4465 is 0x1171 and gives 71 11 8E EE.
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(data, at, n);
        if (last) break;
    }
    const uint32_t crc = Crc32::of(data.data(), data.size());
    const uint32_t size = static_cast<uint32_t>(data.size());
    // The gzip trailer is the CRC-32 and then the uncompressed size, each as four bytes, lowest
    // first.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(crc >> (8 * i));
    for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (8 * i));
    return out;
}

TEST(CompressedFile, ACancelEndsTheDecoding) {
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string data(6u << 20, '\0');
    uint32_t seed = 12345;
    // The fixed seed gives the same bytes on every run. The top byte of the state is taken because
    // the low bits of such a generator repeat after short periods.
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("big.gz"), storedGzip(data)));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("big.bin"), data));
    for (const char* name : {"big.gz", "big.bin"}) {
        SCOPED_TRACE(name);
        CompressedFile file(dir.file(name).c_str());
        Collector out;
        std::string reason;
        // The run without a monitor comes first to show that the file itself decodes, so the later
        // kCancelled can only come from the cancel.
        EXPECT_EQ(file.decode(out, UINT64_MAX, nullptr, reason), CompressedFile::kOk) << reason;
        EXPECT_EQ(out.crc, Crc32::of(data.data(), data.size()));
        CancelAtOnce cancel;
        Collector cut;
        EXPECT_EQ(file.decode(cut, UINT64_MAX, &cancel, reason), CompressedFile::kCancelled);
        // Some bytes may reach the sink before the first poll, but not all 6,291,456: the cancel
        // has to be seen during the decode and not after it.
        EXPECT_LT(cut.count, data.size());
    }
}

// A sink that has what it wants stops the decoding early: the head.
TEST(CompressedFile, TheHeadIsReadWithoutDecodingTheRest) {
    const std::string payload = archivetest::readAll(fixture("payload.txt"));
    for (const char* name : {"payload.gz", "payload.bz2", "payload.crc64.xz", "payload.txt"}) {
        SCOPED_TRACE(name);
        CompressedFile file(fixture(name).c_str());
        uint8_t head[600];
        size_t got = 0;
        ASSERT_TRUE(file.readHead(head, sizeof head, got));
        // Must hold before the comparison, because head is not initialised and only its first got
        // bytes have been written.
        ASSERT_EQ(got, sizeof head);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head), got), payload.substr(0, sizeof head));
    }
}

// The cases show how much of the head counts: a gzip mark with another method byte is no gzip, and
// "BZh9" followed by ordinary words is no bzip2. Samples containing NULs carry their length, and
// the empty sample is passed with size 0.
TEST(CompressedFile, SignaturesNameTheFormat) {
    struct Case {
        std::string head;
        Compression expected;
    } cases[] = {
        {std::string("\x1f\x8b\x08\0\0\0\0\0\0\3", 10), Compression::Gzip},
        {std::string("\x1f\x8b\x07\0\0\0\0\0\0\3", 10), Compression::None},  // not Deflate
        {std::string("\xfd" "7zXZ\0\0\4", 8), Compression::Xz},
        {std::string("BZh91AY&SY"), Compression::BZip2},
        {std::string("BZh9\x17\x72\x45\x38\x50\x90", 10), Compression::BZip2},
        {std::string("BZh9 is a word"), Compression::None},
        {std::string("PK\3\4"), Compression::None},
        {std::string(""), Compression::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sniffCompression(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()), c.expected)
            << c.head;
}

}  // namespace
