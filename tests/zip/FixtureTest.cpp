// The shared fixture archives, real archives from other projects' test
// suites and from other encoders, and the archives of tests/zip/fixtures
// (Deflate64, BZip2 and LZMA members made by p7zip and Python's zipfile):
// every member with expected bytes extracts to them, every listing shows
// the central directory's members, and every cut of a member's compressed
// data stops its decoder with a prefix of the right output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/zip/ZipTestSupport.h"
#include "zip/BZip2Decoder.h"
#include "zip/Crc32.h"
#include "zip/Explode.h"
#include "zip/Inflate.h"
#include "zip/LzmaDecoder.h"
#include "zip/Unreduce.h"
#include "zip/Unshrink.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

using namespace ziptest;

namespace {

#define REQUIRE_FIXTURES()                                                              \
    if (!haveFixtures())                                                                \
    GTEST_SKIP() << "shared ZIP fixtures not found at " << fixtureRoot()                \
                 << " (../shared/fixtures/zip beside the repository)"

std::map<std::string, std::vector<FixtureMember>> byArchive(const std::vector<FixtureMember>& all) {
    std::map<std::string, std::vector<FixtureMember>> groups;
    for (const FixtureMember& m : all) groups[m.archive].push_back(m);
    for (auto& g : groups)
        std::sort(g.second.begin(), g.second.end(),
                  [](const FixtureMember& a, const FixtureMember& b) { return a.index < b.index; });
    return groups;
}

bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Reads a member's compressed bytes through the central directory and
// its local header.
class ArchiveProbe : public ZipArchive {
public:
    using ZipArchive::ZipArchive;
    bool compressedData(const std::string& name, Bytes& data, uint16_t& flags) {
        if (openRead() != 0 || !useCentralDirectory()) return false;
        const ZipMember* m = centralDirectory().find(name.c_str());
        if (!m || m->localOffset < 0) return false;
        DynString found;
        int64_t dataStart = 0, next = 0;
        if (readLocalHeader(m->localOffset, found, dataStart, next) != 0) return false;
        flags = m->flags;
        data.resize(m->compressedSize);
        return data.empty() || readExactAt(data.data(), static_cast<int32_t>(data.size()), dataStart) == 0;
    }
};

// The members of tests/zip/fixtures (MEMBERS.tsv there: archive, name,
// method, size, CRC-32 as 7z extracted them).
struct MethodFixture {
    std::string archive;  // full path
    std::string name;     // with backslashes
    uint16_t method = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
};

std::string methodFixtureRoot() { return std::string(TALVE_SOURCE_DIR) + "/tests/zip/fixtures/"; }

std::vector<MethodFixture> loadMethodFixtures() {
    std::vector<MethodFixture> all;
    std::ifstream in(methodFixtureRoot() + "MEMBERS.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        auto c = splitTabs(line);
        if (c.size() < 5) continue;
        MethodFixture f;
        f.archive = methodFixtureRoot() + c[0];
        f.name = dosName(c[1]);
        f.method = static_cast<uint16_t>(std::stoi(c[2]));
        f.size = static_cast<uint32_t>(std::stoul(c[3]));
        f.crc = static_cast<uint32_t>(std::stoul(c[4], nullptr, 16));
        all.push_back(f);
    }
    return all;
}

}  // namespace

TEST(ZipFixtures, EveryMemberWithExpectedBytesExtractsToThem) {
    REQUIRE_FIXTURES();
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    int checked = 0;
    for (const FixtureMember& m : loadFixtureMembers()) {
        if (m.result != "verified" && m.result != "directory") continue;
        SCOPED_TRACE(m.archive + " :: " + m.name);
        const std::string out = tmp.file("member-" + std::to_string(checked++));
        ZipExtractor extractor((fixtureRoot() + m.archive).c_str());
        ASSERT_EQ(extractor.extractMember(nullptr, dosName(m.name).c_str(), out.c_str()), 0)
            << extractor.errorText.str();
        Bytes got = readFileBytes(out);
        Bytes want = m.result == "directory" ? Bytes() : readFileBytes(fixtureRoot() + m.expectedPath);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
        EXPECT_EQ(Crc32::of(got.data(), got.size()), m.crc);
    }
}

TEST(ZipFixtures, EveryMemberOfTheMethodFixturesExtractsToItsReferenceBytes) {
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::vector<MethodFixture> all = loadMethodFixtures();
    ASSERT_FALSE(all.empty()) << "no " << methodFixtureRoot() << "MEMBERS.tsv";
    std::set<uint16_t> methods;
    int n = 0;
    for (const MethodFixture& f : all) {
        SCOPED_TRACE(f.archive + " :: " + f.name);
        methods.insert(f.method);
        const std::string out = tmp.file("method-" + std::to_string(n++));
        ZipExtractor extractor(f.archive.c_str());
        ASSERT_EQ(extractor.extractMember(nullptr, f.name.c_str(), out.c_str()), 0) << extractor.errorText.str();
        const Bytes got = readFileBytes(out);
        EXPECT_EQ(got.size(), f.size);
        EXPECT_EQ(Crc32::of(got.data(), got.size()), f.crc);
    }
    EXPECT_EQ(methods, (std::set<uint16_t>{0, 9, 12, 14}));
}

TEST(ZipFixtures, ListingShowsTheCentralDirectorysMembersInStoredOrder) {
    REQUIRE_FIXTURES();
    for (const auto& group : byArchive(loadFixtureMembers())) {
        const std::vector<FixtureMember>& members = group.second;
        SCOPED_TRACE(group.first);

        // Top-level entries as the central directory says they must appear.
        std::vector<std::string> want;
        std::vector<uint32_t> wantSize;
        std::vector<uint16_t> wantAttr;
        for (const FixtureMember& m : members) {
            std::string name = dosName(m.name);
            if (name.empty()) continue;
            size_t slash = name.find('\\');
            // A listing shows sizes of 4 GiB and more as 0xFFFFFFFF.
            uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(m.uncompressedSize, 0xFFFFFFFFu));
            if (slash != std::string::npos) {
                if (slash + 1 < name.size()) size = 0;
                name.resize(slash);
            }
            want.push_back(name);
            wantSize.push_back(size);
            wantAttr.push_back(slash != std::string::npos ? kAttrDirectory : 0);
        }

        ZipArchive archive((fixtureRoot() + group.first).c_str());
        ASSERT_EQ(archive.openRead(), 0);
        std::vector<std::string> got;
        std::vector<uint32_t> gotSize;
        std::vector<uint16_t> gotAttr;
        while (auto e = archive.readNextEntry("")) {
            got.push_back(e->name.str());
            gotSize.push_back(e->size);
            gotAttr.push_back(e->attributes);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(gotSize, wantSize);
        EXPECT_EQ(gotAttr, wantAttr);
        EXPECT_EQ(archive.walkOffset, -1);
        EXPECT_EQ(archive.readNextEntry(""), nullptr);
    }
}

namespace {

// Runs the decoder of a method over bytes in memory; returns its status.
int decode(uint16_t method, uint16_t flags, const Bytes& data, uint32_t declaredSize,
           uint32_t uncompressedSize, Bytes& out) {
    MemoryIo io(data);
    if (!io.start(uncompressedSize, declaredSize)) return -1;
    int status;
    if (method == 1) {
        Unshrink d(io);
        status = d.unshrinkMember();
    } else if (method >= 2 && method <= 5) {
        Unreduce d(io, method - 1);
        status = d.unreduceMember();
    } else if (method == 6) {
        Explode d(io, flags, declaredSize);
        status = d.explodeMember();
    } else if (method == 12) {
        BZip2Decoder d(io);
        status = d.decodeMember();
    } else if (method == 14) {
        LzmaDecoder d(io, uncompressedSize);
        status = d.decodeMember();
    } else {
        Inflate d(io, method == 9);
        status = d.inflateMember();
    }
    io.flushOutput();
    out = io.output();
    return status;
}

// Cuts of one member's compressed data: every cut of a small member, an
// even spread of a large one. Each keeps the declared compressed size
// (which picks Implode's table size), while the bytes themselves end early.
void checkCuts(uint16_t method, uint16_t flags, const Bytes& data, uint32_t uncompressedSize, const Bytes& want) {
    Bytes whole;
    int full = decode(method, flags, data, static_cast<uint32_t>(data.size()), uncompressedSize, whole);
    ASSERT_TRUE(whole == want);
    if (method >= 8) {
        ASSERT_EQ(full, 0);
    }
    std::vector<size_t> cuts;
    const size_t n = data.size();
    const size_t step = n <= 600 ? 1 : n / 300;
    for (size_t k = 0; k < n; k += step) cuts.push_back(k);
    for (size_t k = n > 8 ? n - 8 : 0; k < n; ++k) cuts.push_back(k);
    bool treesRead = false;  // Implode: the cuts have passed the tree descriptions
    for (size_t k : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(k) + " of " + std::to_string(n));
        Bytes cut(data.begin(), data.begin() + static_cast<long>(k));
        Bytes got;
        int status = decode(method, flags, cut, static_cast<uint32_t>(n), uncompressedSize, got);
        ASSERT_TRUE(isPrefix(got, want)) << "wrong bytes before the decoder stopped";
        switch (method) {
            case 1:
                EXPECT_EQ(status, kUnshrinkOk);
                break;
            case 2: case 3: case 4: case 5:
                EXPECT_EQ(status, kUnreduceTruncated);
                break;
            case 6:
                // A cut inside the trees is a bad tree description.
                if (status == kExplodeTruncated) treesRead = true;
                EXPECT_EQ(status, treesRead ? kExplodeTruncated : kExplodeBadTree);
                break;
            case 12:
                // A block is output only once all of it has been read; a
                // cut in the end record leaves all of the output.
                EXPECT_EQ(status, kBZip2Truncated);
                break;
            case 14:
                // Decoding stops at the declared size, so the end marker
                // and the range coder's last bytes are not needed.
                EXPECT_EQ(status, got.size() == want.size() ? kLzmaOk : kLzmaTruncated);
                break;
            default:
                EXPECT_EQ(status, kInflateTruncated);
                break;
        }
        // Reduce and Implode stop at the uncompressed size, so a cut
        // always shows; Deflate may have all its output before the
        // end-of-block code that the cut removed.
        if (method >= 2 && method <= 6) {
            EXPECT_LT(got.size(), want.size());
        }
    }
}

}  // namespace

TEST(ZipFixtures, EveryCutOfCompressedDataStopsTheDecoderWithAPrefix) {
    REQUIRE_FIXTURES();
    std::set<std::string> seen;  // one member per archive and method keeps the run short
    for (const FixtureMember& m : loadFixtureMembers()) {
        if (m.result != "verified" || m.method == 0) continue;
        if (!seen.insert(m.archive + "#" + std::to_string(m.method)).second) continue;
        SCOPED_TRACE(m.archive + " :: " + m.name);
        ArchiveProbe probe((fixtureRoot() + m.archive).c_str());
        Bytes data;
        uint16_t flags = 0;
        ASSERT_TRUE(probe.compressedData(dosName(m.name), data, flags));
        checkCuts(m.method, flags, data, static_cast<uint32_t>(m.uncompressedSize),
                  readFileBytes(fixtureRoot() + m.expectedPath));
    }
}

TEST(ZipFixtures, EveryCutOfTheNewMethodsStopsTheDecoderWithAPrefix) {
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    std::set<uint16_t> methods;
    int n = 0;
    for (const MethodFixture& f : loadMethodFixtures()) {
        if (f.method == 0 || f.size == 0) continue;
        // The smallest and a multi-block member of each archive.
        if (f.name != "dir\\inner.txt" && f.name != "blocks.txt" && f.name != "one.txt") continue;
        SCOPED_TRACE(f.archive + " :: " + f.name);
        ArchiveProbe probe(f.archive.c_str());
        Bytes data;
        uint16_t flags = 0;
        ASSERT_TRUE(probe.compressedData(f.name, data, flags));
        const std::string out = tmp.file("whole-" + std::to_string(n++));
        methods.insert(f.method);
        ZipExtractor extractor(f.archive.c_str());
        ASSERT_EQ(extractor.extractMember(nullptr, f.name.c_str(), out.c_str()), 0);
        checkCuts(f.method, flags, data, f.size, readFileBytes(out));
    }
    EXPECT_EQ(methods, (std::set<uint16_t>{9, 12, 14}));
}

namespace {

struct Negative {
    const char* archive;
    const char* member;
    int rc;
    const char* error;     // errorText after a failure
    long outputSize;       // -1: no destination expected
    const char* why;
};

const Negative kNegatives[] = {
    {"commons-compress/moby.zip", "README", 1, "Unknown compression method", 0,
     "method 7 (tokenizing) is not supported; the destination is left empty"},
    {"libarchive/test_read_format_zip_size_exceeds_declared_stored.zip", "first", 1, "first is damaged", 10,
     "a stored member whose data is longer than its uncompressed size: output stops at that size"},
    {"libarchive/test_read_format_zip_size_exceeds_declared_deflate.zip", "first", 1, "first is damaged", 10,
     "Deflate output beyond the declared size: output stops at that size"},
    {"libarchive/test_read_format_zip.zip", "file2", 1, "file2 is damaged", 18,
     "streamed member with a wrong CRC in its central directory record"},
    {"libarchive/test_read_format_zip_uncompressed_size_off_by_4gib.zip", "hello.txt", 1, "hello.txt is damaged",
     5, "the zip64 field declares 4 GiB more than the data gives"},
    {"libarchive/test_read_format_zip_malformed1.zip", "0000", 1, "Unknown compression method", 0,
     "a fuzzed header without central directory: method 0x3030"},
    {"libarchive/test_read_format_zip_malformed1.zip", "", 1, "Error", -1,
     "no member without a name, and the walk ends behind the only header"},
};

}  // namespace

TEST(ZipFixtures, MalformedArchivesFailWhereTheirDecoderMust) {
    REQUIRE_FIXTURES();
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    int n = 0;
    for (const Negative& c : kNegatives) {
        SCOPED_TRACE(std::string(c.archive) + ": " + c.why);
        const std::string out = tmp.file("negative-" + std::to_string(n++));
        ZipExtractor extractor((fixtureRoot() + c.archive).c_str());
        EXPECT_EQ(extractor.extractMember(nullptr, c.member, out.c_str()), c.rc);
        if (c.rc != 0) {
            EXPECT_STREQ(extractor.errorText.str(), c.error);
        }
        if (c.outputSize < 0) {
            EXPECT_FALSE(fileExists(out));
        } else {
            EXPECT_EQ(static_cast<long>(readFileBytes(out).size()), c.outputSize);
        }
    }
    // Its one header claims 0x30303030 compressed bytes: listed as it is,
    // then the walk finds no header there and ends.
    ZipArchive malformed((fixtureRoot() + "libarchive/test_read_format_zip_malformed1.zip").c_str());
    ASSERT_EQ(malformed.openRead(), 0);
    auto only = malformed.readNextEntry("");
    ASSERT_NE(only, nullptr);
    EXPECT_STREQ(only->name.str(), "0000");
    EXPECT_EQ(only->size, 0x30303030u);
    EXPECT_EQ(malformed.readNextEntry(""), nullptr);
}

TEST(ZipFixtures, EncryptedMembersAreRefused) {
    // Traditional encryption (general purpose bit 0): no destination, a
    // message naming the member. The same bytes without the mark decode to
    // what the decoder makes of ciphertext, which the CRC check calls
    // damaged.
    REQUIRE_FIXTURES();
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string archive = "libarchive/test_read_format_zip_traditional_encryption_data.zip";
    Bytes bytes = readFileBytes(fixtureRoot() + archive);
    Bytes cleared = bytes;
    for (size_t at = 0; at + 12 <= cleared.size(); ++at) {
        if (cleared[at] != 'P' || cleared[at + 1] != 'K') continue;
        if (cleared[at + 2] == 3 && cleared[at + 3] == 4) cleared[at + 6] &= static_cast<uint8_t>(~1);
        if (cleared[at + 2] == 1 && cleared[at + 3] == 2) cleared[at + 8] &= static_cast<uint8_t>(~1);
    }
    const std::string marked = tmp.file("marked.zip"), plain = tmp.file("plain.zip");
    writeFileBytes(marked, bytes);
    writeFileBytes(plain, cleared);
    for (const char* member : {"bar.txt", "foo.txt"}) {
        SCOPED_TRACE(member);
        ZipExtractor a(marked.c_str()), b(plain.c_str());
        const std::string outA = tmp.file(std::string("a-") + member), outB = tmp.file(std::string("b-") + member);
        EXPECT_EQ(a.extractMember(nullptr, member, outA.c_str()), 1);
        EXPECT_EQ(std::string(a.errorText.str()), std::string(member) + " is encrypted");
        EXPECT_FALSE(fileExists(outA));
        EXPECT_EQ(b.extractMember(nullptr, member, outB.c_str()), 1);
        EXPECT_NE(std::string(b.errorText.str()), std::string(member) + " is encrypted");
    }
}
