// The shared fixture archives, real archives from other projects' test
// suites and from other encoders: every member the local-header walk can
// reach decodes to its expected bytes, every listing shows the reachable
// members, and every cut of a member's compressed data stops its decoder
// with a prefix of the right output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/zip/ZipTestSupport.h"
#include "zip/Crc32.h"
#include "zip/Explode.h"
#include "zip/Inflate.h"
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

// Members whose local header carries another name than the central
// directory: the walk, which reads local headers only, knows them by it.
struct LocalName {
    const char* archive;
    const char* centralName;
    const char* localName;
    const char* why;
};
const LocalName kLocalNames[] = {
    {"libarchive/test_read_format_zip_7075_utf8_paths.zip", "File 2 - \xC3\xB6.txt",
     "File 2 - xx.txt", "the Unicode name is only in the 0x7075 extra field"},
    {"libarchive/test_read_format_zip_7075_utf8_paths.zip", "File 3 - \xC3\xA4.txt",
     "File 3 - xx.txt", "the Unicode name is only in the 0x7075 extra field"},
    {"libarchive/test_read_format_zip_7075_utf8_paths.zip", "File 4 - \xC3\xA5.txt",
     "File 4 - xx.txt", "the Unicode name is only in the 0x7075 extra field"},
};

std::string localNameOf(const FixtureMember& m) {
    for (const LocalName& l : kLocalNames)
        if (m.archive == l.archive && m.name == l.centralName) return l.localName;
    return m.rawName;
}

// What the walk makes of a member, from facts of the archive itself:
// nothing is found in a file that does not begin with a local header (a
// self-extractor's stub, padding); a Zip64 local header (sizes 0xFFFFFFFF)
// cannot be decoded with 32-bit sizes and ends the walk.
struct Reach {
    bool reachable = true;  // the walk gets to the member's local header
    bool zip64 = false;     // its local header holds Zip64 size markers
};

std::map<std::string, std::vector<FixtureMember>> byArchive(const std::vector<FixtureMember>& all) {
    std::map<std::string, std::vector<FixtureMember>> groups;
    for (const FixtureMember& m : all) groups[m.archive].push_back(m);
    for (auto& g : groups)
        std::sort(g.second.begin(), g.second.end(),
                  [](const FixtureMember& a, const FixtureMember& b) { return a.index < b.index; });
    return groups;
}

std::vector<Reach> reachOf(const std::string& archive, const std::vector<FixtureMember>& members) {
    Bytes head = readFileBytes(fixtureRoot() + archive);
    bool startsWithHeader = head.size() >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 &&
                            head[3] == 4;
    std::vector<Reach> reach(members.size());
    bool open = startsWithHeader;
    for (size_t i = 0; i < members.size(); ++i) {
        reach[i].reachable = open;
        reach[i].zip64 = members[i].localCompressedSize == 0xFFFFFFFFull;
        if (reach[i].zip64) open = false;
    }
    return reach;
}

bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Exposes the walk step, to read a member's compressed bytes.
class ArchiveProbe : public ZipArchive {
public:
    using ZipArchive::ZipArchive;
    // The compressed bytes of the member with that local name, and its header.
    bool compressedData(const std::string& name, Bytes& data) {
        if (openRead() != 0) return false;
        DynString found;
        int32_t offset = 0;
        for (;;) {
            int32_t dataStart = 0, next = 0;
            if (readLocalHeader(offset, found, dataStart, next) != 0) return false;
            if (found.equals(name.c_str())) {
                data.resize(header.compressedSize);
                return readExact(data.data(), static_cast<int32_t>(data.size()), dataStart) == 0 ||
                       data.empty();
            }
            if (next < 0) return false;
            offset = next;
        }
    }
};

}  // namespace

TEST(ZipFixtures, EveryReachableMemberExtractsToItsExpectedBytes) {
    REQUIRE_FIXTURES();
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    int checked = 0;
    for (const auto& group : byArchive(loadFixtureMembers())) {
        const std::vector<FixtureMember>& members = group.second;
        std::vector<Reach> reach = reachOf(group.first, members);
        for (size_t i = 0; i < members.size(); ++i) {
            const FixtureMember& m = members[i];
            if (m.result != "verified" && m.result != "directory") continue;
            SCOPED_TRACE(m.archive + " :: " + m.name);
            const std::string out = tmp.file("member-" + std::to_string(checked++));
            ZipExtractor extractor((fixtureRoot() + m.archive).c_str());
            int rc = extractor.extractMember(nullptr, dosName(localNameOf(m)).c_str(), out.c_str());
            if (!reach[i].reachable) {
                EXPECT_EQ(rc, 1);
                EXPECT_STREQ(extractor.errorText.str(), "Error");
                continue;
            }
            if (reach[i].zip64) {
                EXPECT_EQ(rc, 1);
                EXPECT_STREQ(extractor.errorText.str(), "Error during extraction");
                continue;
            }
            ASSERT_EQ(rc, 0) << extractor.errorText.str();
            Bytes got = readFileBytes(out);
            Bytes want = m.result == "directory" ? Bytes() : readFileBytes(fixtureRoot() + m.expectedPath);
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want);
            EXPECT_EQ(Crc32::of(got.data(), got.size()), m.crc);
        }
    }
}

TEST(ZipFixtures, ListingShowsTheReachableMembersInStoredOrder) {
    REQUIRE_FIXTURES();
    for (const auto& group : byArchive(loadFixtureMembers())) {
        const std::vector<FixtureMember>& members = group.second;
        SCOPED_TRACE(group.first);
        std::vector<Reach> reach = reachOf(group.first, members);

        // Top-level entries as the central directory says they must appear.
        std::vector<std::string> want;
        std::vector<uint32_t> wantSize;
        std::vector<uint16_t> wantAttr;
        for (size_t i = 0; i < members.size() && reach[i].reachable; ++i) {
            std::string name = dosName(localNameOf(members[i]));
            if (name.empty()) continue;
            size_t slash = name.find('\\');
            bool streamed = (members[i].localFlags & 8) && members[i].localCompressedSize == 0;
            uint32_t size = streamed ? members[i].uncompressedSize
                                     : static_cast<uint32_t>(members[i].localUncompressedSize);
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
    } else {
        Inflate d(io);
        status = d.inflateMember();
    }
    io.flushOutput();
    out = io.output();
    return status;
}

}  // namespace

// Each cut keeps the declared compressed size (which picks Implode's table
// size), while the bytes themselves end early.
TEST(ZipFixtures, EveryCutOfCompressedDataStopsTheDecoderWithAPrefix) {
    REQUIRE_FIXTURES();
    std::set<std::string> seen;  // one member per archive and method keeps the run short
    for (const auto& group : byArchive(loadFixtureMembers())) {
        std::vector<Reach> reach = reachOf(group.first, group.second);
        for (size_t i = 0; i < group.second.size(); ++i) {
            const FixtureMember& m = group.second[i];
            if (m.result != "verified" || m.method == 0 || !reach[i].reachable || reach[i].zip64)
                continue;
            if (!seen.insert(m.archive + "#" + std::to_string(m.method)).second) continue;
            SCOPED_TRACE(m.archive + " :: " + m.name);
            ArchiveProbe probe((fixtureRoot() + m.archive).c_str());
            Bytes data;
            ASSERT_TRUE(probe.compressedData(dosName(localNameOf(m)), data));
            const Bytes want = readFileBytes(fixtureRoot() + m.expectedPath);
            const uint16_t flags = probe.header.flags;

            Bytes whole;
            int full = decode(m.method, flags, data, static_cast<uint32_t>(data.size()),
                              m.uncompressedSize, whole);
            ASSERT_TRUE(whole == want);
            if (m.method == 8) {
                ASSERT_EQ(full, kInflateOk);
            }

            // Every cut of a small member, an even spread of a large one.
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
                int status = decode(m.method, flags, cut, static_cast<uint32_t>(n), m.uncompressedSize, got);
                ASSERT_TRUE(isPrefix(got, want)) << "wrong bytes before the decoder stopped";
                switch (m.method) {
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
                    default:
                        EXPECT_EQ(status, kInflateTruncated);
                        break;
                }
                // Reduce and Implode stop at the uncompressed size, so a cut
                // always shows; Deflate may have all its output before the
                // end-of-block code that the cut removed.
                if (m.method >= 2 && m.method <= 6) {
                    EXPECT_LT(got.size(), want.size());
                }
            }
        }
    }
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
    {"libarchive/test_read_format_zip_size_exceeds_declared_stored.zip", "first", 0, nullptr, 20,
     "a stored member is as long as its compressed size, whatever the uncompressed size says"},
    {"libarchive/test_read_format_zip_size_exceeds_declared_deflate.zip", "first", 0, nullptr, 262150,
     "the Deflate output is not compared with the declared size"},
    {"libarchive/test_read_format_zip.zip", "file2", 0, nullptr, 18,
     "streamed member with a wrong CRC: no CRC is checked"},
    {"libarchive/test_read_format_zip_uncompressed_size_off_by_4gib.zip", "hello.txt", 1,
     "Error during extraction", 0, "Zip64 size markers in the local header cannot be copied"},
    {"libarchive/test_read_format_zip_malformed1.zip", "0000", 1, "Unknown compression method", 0,
     "a fuzzed header: method 0x3030"},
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

TEST(ZipFixtures, EncryptedMembersAreDecodedAsIfTheFlagWereClear) {
    // The general purpose flags are not consulted: a member marked as
    // encrypted gives exactly what the same bytes without the mark give.
    REQUIRE_FIXTURES();
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string archive = "libarchive/test_read_format_zip_traditional_encryption_data.zip";
    Bytes bytes = readFileBytes(fixtureRoot() + archive);
    Bytes cleared = bytes;
    for (size_t at = 0; at + 8 <= cleared.size(); ++at)
        if (cleared[at] == 'P' && cleared[at + 1] == 'K' && cleared[at + 2] == 3 && cleared[at + 3] == 4)
            cleared[at + 6] &= static_cast<uint8_t>(~1);  // local header flags, bit 0
    const std::string marked = tmp.file("marked.zip"), plain = tmp.file("plain.zip");
    writeFileBytes(marked, bytes);
    writeFileBytes(plain, cleared);
    for (const char* member : {"bar.txt", "foo.txt"}) {
        SCOPED_TRACE(member);
        ZipExtractor a(marked.c_str()), b(plain.c_str());
        const std::string outA = tmp.file(std::string("a-") + member), outB = tmp.file(std::string("b-") + member);
        EXPECT_EQ(a.extractMember(nullptr, member, outA.c_str()), b.extractMember(nullptr, member, outB.c_str()));
        EXPECT_STREQ(a.errorText.str(), b.errorText.str());
        EXPECT_EQ(a.decoderStatus(), b.decoderStatus());
        EXPECT_TRUE(readFileBytes(outA) == readFileBytes(outB));
    }
}
