// Extracting one member to a file: finding it, the dispatch on the method,
// every error text, write and close failures injected through the platform
// seam, and a table of corrupted header fields with their exact results.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/FaultPlatform.h"
#include "tests/zip/DeflateWriter.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipExtractor.h"

using namespace ziptest;
using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;

namespace {

// Packs the content as a single final fixed-Huffman block made of literals only, with no
// back-references. Size and CRC are taken from the plain content, so the member is consistent and
// a failing test has to break a field itself.
TestMember deflated(const std::string& name, const std::string& content) {
    DeflateWriter w;
    w.fixedBlock(true).literals(bytesOf(content)).endBlock();
    TestMember m;
    m.name = name;
    m.method = 8;
    m.data = w.bytes();
    m.uncompressedSize = static_cast<uint32_t>(content.size());
    m.crc32 = Crc32::of(content.data(), content.size());
    return m;
}

// Works on its own copy and changes only the method number. The data stays in its old encoding, so
// the header names a method the bytes were never written in.
TestMember withMethod(TestMember m, uint16_t method) {
    m.method = method;
    return m;
}

// What one extraction returned and what it left on disk. Content is empty both for a missing file
// and for an empty one; exists tells the two apart.
struct Outcome {
    int rc;
    std::string error;
    bool exists;
    std::string content;
};

class ZipExtractorTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so no test writes to paths built
    // from an empty directory name.
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }

    // Shares its counter with extract(), so archives and outputs in one test never reuse a number:
    // a first write gives archive1.zip and the extraction after it out2.000. Leftovers of an
    // earlier case therefore cannot pass for a later result.
    std::string write(const Bytes& bytes) {
        std::string path = tmp.file("archive" + std::to_string(++count) + ".zip");
        writeFileBytes(path, bytes);
        return path;
    }

    // Uses a new extractor for each call, so no error text carries over between cases. The output
    // is read back through standard streams after extractMember returns, whatever its result,
    // which lets tests check the partial file a failure leaves behind.
    Outcome extract(const std::string& archive, const std::string& member) {
        std::string out = tmp.file("out" + std::to_string(++count) + ".000");
        ZipExtractor x(archive.c_str());
        int rc = x.extractMember(nullptr, member.c_str(), out.c_str());
        Bytes got = readFileBytes(out);
        return {rc, x.errorText.str(), fileExists(out), std::string(got.begin(), got.end())};
    }

    TempDir tmp;
    int count = 0;
};

}  // namespace

// The archive holds names with forward slashes, but members are asked for in their listed form:
// SRC/LIB/X.C is found as SRC\LIB\X.C. The empty member has to succeed too, with no bytes written.
TEST_F(ZipExtractorTest, MembersOfEachKindAreFoundByTheirListedName) {
    ArchiveBuilder b;
    b.add(stored("README.TXT", "plain text\r\n"))
        .add(deflated("SRC/MAIN.C", "int main(void) { return 0; }\n"))
        .add(stored("EMPTY", ""))
        .add(deflated("SRC/LIB/X.C", "x"));
    const std::string zip = write(b.build());
    struct {
        const char* member;
        const char* content;
    } cases[] = {
        {"README.TXT", "plain text\r\n"},
        {"SRC\\MAIN.C", "int main(void) { return 0; }\n"},
        {"EMPTY", ""},
        {"SRC\\LIB\\X.C", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        Outcome o = extract(zip, c.member);
        EXPECT_EQ(o.rc, 0) << o.error;
        EXPECT_EQ(o.content, c.content);
    }
}

TEST_F(ZipExtractorTest, MissingMembersAndArchivesFailWithError) {
    const std::string zip = write(ArchiveBuilder().add(stored("Name.txt", "x")).add(stored("SRC/A.C", "a")).build());
    // Near misses of the two names present: wrong case, the stored slash instead of the listed
    // backslash, the last path part alone, an empty name and a trailing separator. Matching is
    // exact, and a failed lookup must not create the destination.
    for (const char* member : {"NAME.TXT", "name.txt", "SRC/A.C", "A.C", "", "Name.txt\\"}) {
        SCOPED_TRACE(member);
        Outcome o = extract(zip, member);
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, "Error");
        EXPECT_FALSE(o.exists);
    }
    Outcome o = extract(tmp.file("no-such.zip"), "Name.txt");
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.error, "Error");
}

// The two members use different methods and contents, so the result shows which entry was picked
// even though both could be decoded.
TEST_F(ZipExtractorTest, FirstOfTwoSameNamedMembersIsExtracted) {
    const std::string zip = write(ArchiveBuilder().add(stored("dup", "first")).add(deflated("dup", "second")).build());
    EXPECT_EQ(extract(zip, "dup").content, "first");
}

// The builder writes the extra field into the local header only and gives length 0 in the central
// directory. The data start must therefore come from the local header; going by the directory
// would begin 13 bytes early for the first member and 300 for the second.
TEST_F(ZipExtractorTest, DataStartsAfterTheExtraField) {
    TestMember m = deflated("extra.txt", "after the extra field");
    // Two well-formed records: a two-byte id, length 5 and five bytes, then an id with length 0,
    // 13 bytes in all.
    m.extra = {0x55, 0x54, 5, 0, 1, 2, 3, 4, 5, 0x75, 0x78, 0, 0};
    TestMember s = stored("stored.txt", "stored too");
    // Not a valid chain of records, as its first length would read 0xABAB, far beyond the 300
    // bytes. The field has to be skipped by its total length, which also needs both bytes of the
    // length field (0x012C).
    s.extra = Bytes(300, 0xAB);
    const std::string zip = write(ArchiveBuilder().add(m).add(s).build());
    EXPECT_EQ(extract(zip, "extra.txt").content, "after the extra field");
    EXPECT_EQ(extract(zip, "stored.txt").content, "stored too");
}

// The destination is created before the method is looked at, so an unsupported method leaves an
// empty file, unlike a missing or encrypted member, which leaves none.
TEST_F(ZipExtractorTest, UnknownMethodsLeaveAnEmptyDestination) {
    for (uint16_t method : {7, 10, 11, 13, 15, 99, 0xFFFF}) {
        SCOPED_TRACE(method);
        const std::string zip = write(ArchiveBuilder().add(withMethod(stored("m", "data"), method)).build());
        Outcome o = extract(zip, "m");
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, "Unknown compression method");
        EXPECT_TRUE(o.exists);
        EXPECT_EQ(o.content, "");
    }
}

// Only bit 0 leads to refusal, and that happens before the destination is created. The data is
// plain Deflate in all cases, so the last row, with other bits set, must extract normally.
TEST_F(ZipExtractorTest, EncryptedMembersAreRefusedOtherFlagsAreNot) {
    struct {
        uint16_t flags;
        int rc;
        const char* error;
    } cases[] = {
        {0x0001, 1, "flagged is encrypted"},
        {0x0001 | 0x0040 | 0x0800, 1, "flagged is encrypted"},
        {0x0040 | 0x0800 | 0x0002, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        TestMember m = deflated("flagged", "the flags say encrypted");
        m.flags = c.flags;
        // The flags stand in both headers. Each row runs once with the central directory and once
        // with local headers alone, so both ways of finding a member must apply the same rule.
        for (bool central : {true, false}) {
            ArchiveBuilder b;
            b.add(m);
            if (!central) b.withoutCentralDirectory();
            Outcome o = extract(write(b.build()), "flagged");
            EXPECT_EQ(o.rc, c.rc);
            if (c.error) {
                EXPECT_EQ(o.error, c.error);
                EXPECT_FALSE(o.exists);
            } else {
                EXPECT_EQ(o.content, "the flags say encrypted");
            }
        }
    }
}

TEST_F(ZipExtractorTest, DamagedMembersOfEveryMethodFail) {
    // Each method given data that its decoder cannot make sense of. The
    // legacy decoders' own statuses do not fail a member; the size and CRC
    // check does.
    struct {
        uint16_t method;
        // The Deflate bytes read from the lowest bit up. 0x07 is a final block (1) of type 3 (11).
        // 0x02 is a non-final block (0) of type 1 (01), which leaves five bits, too few for the
        // shortest fixed code of seven.
        Bytes data;
        const char* error;
    } cases[] = {
        {1, Bytes{0x41}, "bad is damaged"},                       // shrunk: one byte, no whole code
        {3, Bytes{0xFF, 0xFF}, "bad is damaged"},                 // reduced: follower sets cut short
        {6, Bytes{0x10, 0x00, 0x01}, "bad is damaged"},           // imploded: bad tree description
        {8, Bytes{0x07}, "Error during extraction"},              // deflated: block type 3
        {8, Bytes{0x02}, "Error during extraction"},              // deflated: cut inside a fixed block
        {9, Bytes{0x07}, "Error during extraction"},              // Deflate64: block type 3
        {12, bytesOf("BZh0"), "Error during extraction"},         // BZip2: block size 0
        {12, bytesOf("BZh91AY&SY"), "Error during extraction"},   // BZip2: cut in the block header
        {14, Bytes{9, 20, 6, 0, 0x5D, 0, 0, 1, 0, 0}, "Error during extraction"},  // LZMA: properties of 6 bytes
        {0, bytesOf("short"), "bad is damaged"},                  // stored: 5 bytes of 1000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        TestMember m;
        m.name = "bad";
        m.method = c.method;
        m.data = c.data;
        // The claimed size is far more than any of these inputs yields, and the CRC stays 0. A
        // decoder that stops quietly is thus still caught by the final check, and the partial
        // output must stay below 1000 bytes.
        m.uncompressedSize = 1000;
        Outcome o = extract(write(ArchiveBuilder().add(m).build()), "bad");
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, c.error);
        EXPECT_TRUE(o.exists);
        EXPECT_LT(o.content.size(), 1000u);
    }
}

// The rows separate the two checks. In the first the length is right and only the CRC differs. In
// the second the output stops at 8 bytes as declared, but the CRC belongs to all 16. In the third
// the CRC is right and only the length falls short of 100.
TEST_F(ZipExtractorTest, OutputDifferingFromTheDirectoryIsDamaged) {
    TestMember good = deflated("m", "deflated content");
    struct {
        const char* what;
        uint32_t crc;
        uint32_t size;
        const char* content;  // what is left on disk: up to the declared size
    } cases[] = {
        {"CRC off by one bit", good.crc32 ^ 1, good.uncompressedSize, "deflated content"},
        {"declared size shorter: output stops there", good.crc32, 8, "deflated"},
        {"declared size longer", good.crc32, 100, "deflated content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMember m = good;
        m.crc32 = c.crc;
        m.uncompressedSize = c.size;
        Outcome o = extract(write(ArchiveBuilder().add(m).build()), "m");
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, "m is damaged");
        EXPECT_EQ(o.content, c.content);
    }
}

TEST_F(ZipExtractorTest, OutputStopsAtTheSizeLimit) {
    // 300 KB of zeros from a few hundred bytes of Deflate data, declared
    // with its true size: the limit, not the size, stops it.
    const std::string zeros(300000, '\0');
    DeflateWriter w;
    w.fixedBlock(true).literals(Bytes{0});
    // A match of length 258 at distance 1 repeats the previous byte 258 times. With the leading
    // literal and the closing match that makes 1 + 1201 * 258 = 309859 zeros, the size declared
    // below.
    for (int i = 0; i < 1200; ++i) w.match(258, 1);
    w.match(258, 1).endBlock();
    TestMember m;
    m.name = "bomb";
    m.method = 8;
    m.data = w.bytes();
    m.uncompressedSize = 1 + 1201 * 258;
    const std::string all(m.uncompressedSize, '\0');
    m.crc32 = Crc32::of(all.data(), all.size());
    const std::string zip = write(ArchiveBuilder().add(m).build());
    // The larger limits fall inside a match: 100000 is the literal, 387 whole matches and 153
    // bytes of the next; 16000 is 62 matches and 3 bytes. Limit 1 ends right after the literal.
    // The file must hold exactly the limit, so a match has to be cut, not written whole or
    // dropped.
    for (uint64_t limit : {uint64_t(100000), uint64_t(16000), uint64_t(1)}) {
        SCOPED_TRACE(limit);
        // Each limit gets its own file, so the size measured cannot come from an earlier round.
        const std::string out = tmp.file("limited-" + std::to_string(limit));
        ZipExtractor x(zip.c_str());
        x.setSizeLimit(limit);
        EXPECT_EQ(x.extractMember(nullptr, "bomb", out.c_str()), 1);
        EXPECT_STREQ(x.errorText.str(), "bomb is too large to extract");
        EXPECT_EQ(readFileBytes(out).size(), limit);
    }
    ZipExtractor x(zip.c_str());
    // The limit is inclusive: a member of exactly that size is extracted whole.
    x.setSizeLimit(m.uncompressedSize);
    EXPECT_EQ(x.extractMember(nullptr, "bomb", tmp.file("whole").c_str()), 0) << x.errorText.str();
    EXPECT_EQ(readFileBytes(tmp.file("whole")).size(), m.uncompressedSize);
}

// The parent directory does not exist, so creating the file fails. The message must carry the
// destination path just as it was passed in.
TEST_F(ZipExtractorTest, DestinationThatCannotBeCreatedIsNamed) {
    const std::string zip = write(ArchiveBuilder().add(stored("m", "x")).build());
    const std::string dest = tmp.file("no-such-dir") + "/out.000";
    ZipExtractor x(zip.c_str());
    EXPECT_EQ(x.extractMember(nullptr, "m", dest.c_str()), 1);
    EXPECT_EQ(std::string(x.errorText.str()), "error creating file: " + dest);
}

// Streamed members have zero CRC and sizes in their local headers, so these can only come from the
// central directory. The descriptor takes 16 bytes after the first member and 12 after the second,
// which has no signature; the third member shows that entries behind them are still reached.
TEST_F(ZipExtractorTest, StreamedMembersAreExtractedWithTheCentralDirectorySizes) {
    TestMember a = deflated("one", "streamed and deflated");
    a.streamed = true;
    TestMember s = stored("two", "streamed and stored");
    s.streamed = true;
    s.descriptorSignature = false;
    const std::string zip = write(ArchiveBuilder().add(a).add(s).add(stored("three", "plain")).build());
    EXPECT_EQ(extract(zip, "one").content, "streamed and deflated");
    EXPECT_EQ(extract(zip, "two").content, "streamed and stored");
    EXPECT_EQ(extract(zip, "three").content, "plain");
}

TEST_F(ZipExtractorTest, LargeMembersCrossTheBufferSizes) {
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    DeflateWriter w;
    // A stored Deflate block has a 16-bit length, so 60000 bytes fit in one. The rest follows as a
    // fixed block, which makes the decoder change block type in the middle of a long output.
    w.stored(bytesOf(text.substr(0, 60000)), false);
    w.fixedBlock(true).literals(bytesOf(text.substr(60000))).endBlock();
    TestMember m;
    m.name = "big";
    m.method = 8;
    m.data = w.bytes();
    m.uncompressedSize = static_cast<uint32_t>(text.size());
    const std::string zip = write(ArchiveBuilder().add(m).add(stored("big.txt", text)).build());
    EXPECT_EQ(extract(zip, "big").content, text);
    EXPECT_EQ(extract(zip, "big.txt").content, text);
}

// The text is long enough to need several writes, and the row numbers depend on that: the fifth
// write of the deflated member is its final flush. Changing the text length or the size of the
// output buffer moves that write, and the row must follow.
TEST_F(ZipExtractorTest, FailedWritesAndCloseFailTheExtraction) {
    std::string text(70000, 'w');
    for (size_t i = 0; i < text.size(); i += 37) text[i] = static_cast<char>('a' + i % 26);
    DeflateWriter w;
    w.fixedBlock(true).literals(bytesOf(text)).endBlock();
    TestMember d;
    d.name = "d";
    d.method = 8;
    d.data = w.bytes();
    d.uncompressedSize = static_cast<uint32_t>(text.size());
    d.crc32 = Crc32::of(text.data(), text.size());
    // Shrunk: literal codes only.
    BitWriter codes;
    // Shrink starts with 9-bit codes, and values up to 255 stand for themselves. The width grows
    // only on a control code, which never appears here, so all 70000 codes stay at 9 bits. The
    // cast keeps a signed char from giving a negative value.
    for (char c : text) codes.bits(static_cast<uint8_t>(c), 9);
    TestMember s;
    s.name = "s";
    s.method = 1;
    s.data = codes.bytes();
    s.uncompressedSize = static_cast<uint32_t>(text.size());
    // Both members decode to the same text, so they share its CRC.
    s.crc32 = d.crc32;
    const std::string zip = write(ArchiveBuilder().add(d).add(s).add(stored("t", text)).build());

    struct {
        const char* what;
        const char* member;
        Service service;
        // Counted from 1 among the calls to that service during one extraction. The close rows
        // rely on the destination being the first file closed.
        int nth;
        Fault fault;
    } cases[] = {
        {"deflated, first write fails", "d", Service::WriteFile, 1, Fault::Error},
        {"deflated, last write (final flush) is short", "d", Service::WriteFile, 5, Fault::Short},
        {"shrunk, a write fails", "s", Service::WriteFile, 2, Fault::Error},
        {"stored, a write is short", "t", Service::WriteFile, 3, Fault::Short},
        {"deflated, closing the destination fails", "d", Service::CloseFile, 1, Fault::Error},
        {"stored, closing the destination fails", "t", Service::CloseFile, 1, Fault::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fault platform per row starts the call counts afresh. It is installed only around
        // the extraction, and the inner scope takes it out again before the results are checked.
        FaultPlatform faults;
        Outcome o;
        {
            ScopedPlatform use(faults);
            faults.failAt(c.service, c.nth, c.fault);
            o = extract(zip, c.member);
        }
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, "Error during extraction");
        // Shows that the planned fault really fired. A row whose call number is never reached
        // would otherwise not be testing the failure it describes.
        EXPECT_EQ(faults.failures(c.service), 1);
    }
}

namespace {

// Byte offsets within a local header, counted from its signature: 4 bytes of signature, 2 of
// version and 2 of flags put the method at 8. The CRC is at 14, and the name starts at 30, after
// the fixed part.
constexpr size_t kMethodAt = 8, kCompressedAt = 18, kUncompressedAt = 22, kNameLengthAt = 26,
                 kExtraLengthAt = 28;

struct Corruption {
    const char* what;
    // Changes the archive bytes in place, or shortens them; the builder supplies the offset of the
    // header to hit.
    std::function<void(Bytes&, const ArchiveBuilder&)> apply;
    const char* member;
    int rc;
    const char* error;    // errorText after a failure
    const char* content;  // nullptr: not checked
};

}  // namespace

// The walk over local headers, for archives without a central directory.
TEST_F(ZipExtractorTest, CorruptedHeaderFieldsGiveTheirResult) {
    // The headers start at 0, 39 and 92: the first member takes 30 + 5 + 4 bytes, the second 30 +
    // 6 + 17. With no central directory, each header is reached only through the lengths in the
    // one before it.
    ArchiveBuilder b;
    b.add(stored("first", "1111")).add(deflated("second", "deflated second")).add(stored("third", "333"));
    b.withoutCentralDirectory();
    // Building also records the header offsets, so it has to come before any row asks for them.
    const Bytes good = b.build();
    // With a compressed size of 1 in the first header, the walk looks for the next one at 36,
    // inside the data, and the third member is lost, while the first still yields "1". With an
    // extra length of 2, the first member's data starts two bytes late and runs into the next
    // signature: "11", then 0x50 0x4B.
    const Corruption cases[] = {
        {"nothing changed", [](Bytes&, const ArchiveBuilder&) {}, "third", 0, nullptr, "333"},
        {"first signature changed: nothing is found",
         [](Bytes& z, const ArchiveBuilder& a) { z[a.offsetOf(0)] = 'Q'; }, "first", 1, "Error", nullptr},
        {"first compressed size too small: the walk is lost",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 1); }, "third", 1,
         "Error", nullptr},
        {"first compressed size too small: the member is cut",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 1); }, "first", 1,
         "first is damaged", "1"},
        {"stored size beyond the file",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(2) + kCompressedAt, 5000); }, "third", 1,
         "Error during extraction", nullptr},
        {"stored size 0xFFFFFFFF",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(2) + kCompressedAt, 0xFFFFFFFF); }, "third",
         1, "Error during extraction", nullptr},
        {"deflated size too small",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(1) + kCompressedAt, 3); }, "second", 1,
         "Error during extraction", nullptr},
        {"uncompressed size too small: output stops there",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(1) + kUncompressedAt, 2); }, "second", 1,
         "second is damaged", "de"},
        {"uncompressed size too large",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(2) + kUncompressedAt, 99999); }, "third",
         1, "third is damaged", "333"},
        {"CRC changed",
         [](Bytes& z, const ArchiveBuilder& a) { z[a.offsetOf(2) + 14] ^= 0x80; }, "third", 1,
         "third is damaged", "333"},
        {"method 7", [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kMethodAt, 7); }, "second",
         1, "Unknown compression method", ""},
        {"deflated data read as stored",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kMethodAt, 0); }, "second", 1,
         "second is damaged", nullptr},
        {"name length past the end of the file",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kNameLengthAt, 65535); }, "second", 1,
         "Error", nullptr},
        {"extra length moves the data start",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(0) + kExtraLengthAt, 2); }, "first", 1,
         "first is damaged", "11\x50\x4B"},
        {"file cut inside the stored data",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(2) + 30 + 5 + 1); }, "third", 1,
         "Error during extraction", nullptr},
        {"file cut inside the deflated data",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(1) + 30 + 6 + 4); }, "second", 1,
         "Error during extraction", nullptr},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row damages its own copy, so changes do not add up.
        Bytes bytes = good;
        c.apply(bytes, b);
        Outcome o = extract(write(bytes), c.member);
        EXPECT_EQ(o.rc, c.rc);
        // Rows that succeed have a null error, which must not reach the string comparison.
        if (c.rc != 0) {
            EXPECT_EQ(o.error, c.error);
        }
        if (c.content) {
            EXPECT_EQ(o.content, c.content);
        }
    }
}
