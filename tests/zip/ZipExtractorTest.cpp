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

TestMember deflated(const std::string& name, const std::string& content) {
    DeflateWriter w;
    w.fixedBlock(true).literals(bytesOf(content)).endBlock();
    TestMember m;
    m.name = name;
    m.method = 8;
    m.data = w.bytes();
    m.uncompressedSize = static_cast<uint32_t>(content.size());
    return m;
}

TestMember withMethod(TestMember m, uint16_t method) {
    m.method = method;
    return m;
}

struct Outcome {
    int rc;
    std::string error;
    bool exists;
    std::string content;
};

class ZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }

    std::string write(const Bytes& bytes) {
        std::string path = tmp.file("archive" + std::to_string(++count) + ".zip");
        writeFileBytes(path, bytes);
        return path;
    }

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

TEST_F(ZipExtractorTest, FirstOfTwoSameNamedMembersIsExtracted) {
    const std::string zip = write(ArchiveBuilder().add(stored("dup", "first")).add(deflated("dup", "second")).build());
    EXPECT_EQ(extract(zip, "dup").content, "first");
}

TEST_F(ZipExtractorTest, DataStartsAfterTheExtraField) {
    TestMember m = deflated("extra.txt", "after the extra field");
    m.extra = {0x55, 0x54, 5, 0, 1, 2, 3, 4, 5, 0x75, 0x78, 0, 0};
    TestMember s = stored("stored.txt", "stored too");
    s.extra = Bytes(300, 0xAB);
    const std::string zip = write(ArchiveBuilder().add(m).add(s).build());
    EXPECT_EQ(extract(zip, "extra.txt").content, "after the extra field");
    EXPECT_EQ(extract(zip, "stored.txt").content, "stored too");
}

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

TEST_F(ZipExtractorTest, GeneralPurposeFlagsAreNotConsulted) {
    TestMember m = deflated("flagged", "the flags say encrypted");
    m.flags = 0x0001 | 0x0040 | 0x0800;
    const std::string zip = write(ArchiveBuilder().add(m).build());
    Outcome o = extract(zip, "flagged");
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.content, "the flags say encrypted");
}

TEST_F(ZipExtractorTest, DamagedLegacyMembersCountAsExtractedButDamagedDeflateFails) {
    // Each method given data that its decoder cannot make sense of.
    struct {
        uint16_t method;
        Bytes data;
        int rc;
        const char* error;
    } cases[] = {
        {1, Bytes{0x41}, 0, nullptr},                            // shrunk: one byte, no whole code
        {3, Bytes{0xFF, 0xFF}, 0, nullptr},                      // reduced: follower sets cut short
        {6, Bytes{0x10, 0x00, 0x01}, 0, nullptr},               // imploded: bad tree description
        {8, Bytes{0x07}, 1, "Error during extraction"},         // deflated: block type 3
        {8, Bytes{0x02}, 1, "Error during extraction"},         // deflated: cut inside a fixed block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        TestMember m;
        m.name = "bad";
        m.method = c.method;
        m.data = c.data;
        m.uncompressedSize = 1000;
        Outcome o = extract(write(ArchiveBuilder().add(m).build()), "bad");
        EXPECT_EQ(o.rc, c.rc);
        if (c.error) {
            EXPECT_EQ(o.error, c.error);
        }
        EXPECT_TRUE(o.exists);
        EXPECT_LT(o.content.size(), 1000u);
    }
}

TEST_F(ZipExtractorTest, DestinationThatCannotBeCreatedIsNamed) {
    const std::string zip = write(ArchiveBuilder().add(stored("m", "x")).build());
    const std::string dest = tmp.file("no-such-dir") + "/out.000";
    ZipExtractor x(zip.c_str());
    EXPECT_EQ(x.extractMember(nullptr, "m", dest.c_str()), 1);
    EXPECT_EQ(std::string(x.errorText.str()), "error creating file: " + dest);
}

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
    // Shrunk: literal codes only.
    BitWriter codes;
    for (char c : text) codes.bits(static_cast<uint8_t>(c), 9);
    TestMember s;
    s.name = "s";
    s.method = 1;
    s.data = codes.bytes();
    s.uncompressedSize = static_cast<uint32_t>(text.size());
    const std::string zip = write(ArchiveBuilder().add(d).add(s).add(stored("t", text)).build());

    struct {
        const char* what;
        const char* member;
        Service service;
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
        FaultPlatform faults;
        Outcome o;
        {
            ScopedPlatform use(faults);
            faults.failAt(c.service, c.nth, c.fault);
            o = extract(zip, c.member);
        }
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.error, "Error during extraction");
        EXPECT_EQ(faults.failures(c.service), 1);
    }
}

namespace {

constexpr size_t kMethodAt = 8, kCompressedAt = 18, kUncompressedAt = 22, kNameLengthAt = 26,
                 kExtraLengthAt = 28;

struct Corruption {
    const char* what;
    std::function<void(Bytes&, const ArchiveBuilder&)> apply;
    const char* member;
    int rc;
    const char* error;    // errorText after a failure
    const char* content;  // nullptr: not checked
};

}  // namespace

TEST_F(ZipExtractorTest, CorruptedHeaderFieldsGiveTheirResult) {
    ArchiveBuilder b;
    b.add(stored("first", "1111")).add(deflated("second", "deflated second")).add(stored("third", "333"));
    const Bytes good = b.build();
    const Corruption cases[] = {
        {"nothing changed", [](Bytes&, const ArchiveBuilder&) {}, "third", 0, nullptr, "333"},
        {"first signature changed: nothing is found",
         [](Bytes& z, const ArchiveBuilder& a) { z[a.offsetOf(0)] = 'Q'; }, "first", 1, "Error", nullptr},
        {"first compressed size too small: the walk is lost",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 1); }, "third", 1,
         "Error", nullptr},
        {"first compressed size too small: the member is cut",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 1); }, "first", 0,
         nullptr, "1"},
        {"stored size beyond the file",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(2) + kCompressedAt, 5000); }, "third", 1,
         "Error during extraction", nullptr},
        {"stored size 0xFFFFFFFF",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(2) + kCompressedAt, 0xFFFFFFFF); }, "third",
         1, "Error during extraction", nullptr},
        {"deflated size too small",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(1) + kCompressedAt, 3); }, "second", 1,
         "Error during extraction", nullptr},
        {"uncompressed size is not compared",
         [](Bytes& z, const ArchiveBuilder& a) {
             set32(z, a.offsetOf(1) + kUncompressedAt, 2);
             set32(z, a.offsetOf(2) + kUncompressedAt, 99999);
         },
         "second", 0, nullptr, "deflated second"},
        {"method 7", [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kMethodAt, 7); }, "second",
         1, "Unknown compression method", ""},
        {"deflated data read as stored",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kMethodAt, 0); }, "second", 0,
         nullptr, nullptr},
        {"name length past the end of the file",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kNameLengthAt, 65535); }, "second", 1,
         "Error", nullptr},
        {"extra length moves the data start",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(0) + kExtraLengthAt, 2); }, "first", 0,
         nullptr, "11\x50\x4B"},
        {"file cut inside the stored data",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(2) + 30 + 5 + 1); }, "third", 1,
         "Error during extraction", nullptr},
        {"file cut inside the deflated data",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(1) + 30 + 6 + 4); }, "second", 1,
         "Error during extraction", nullptr},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.apply(bytes, b);
        Outcome o = extract(write(bytes), c.member);
        EXPECT_EQ(o.rc, c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(o.error, c.error);
        }
        if (c.content) {
            EXPECT_EQ(o.content, c.content);
        }
    }
}
