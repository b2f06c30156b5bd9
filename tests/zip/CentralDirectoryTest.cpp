// The central directory as the archive's index: finding the end record
// (comments, data in front, a false end record, a damaged one), zip64
// records and fields, names in code page 437 and UTF-8 and the Unicode path
// field, extra field times, more than 65,535 members, and tables of
// corrupted fields each with what listing and extraction then do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/CentralDirectory.h"
#include "zip/MemberNames.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

using namespace ziptest;

namespace {

// The low 32 bits go first, so 0x120000000 is written as 0x20000000 and then 1. Tests that patch
// one half of a 64-bit field depend on this order.
inline void put64(Bytes& b, uint64_t v) {
    put32(b, static_cast<uint32_t>(v));
    put32(b, static_cast<uint32_t>(v >> 32));
}

// A stored member as both headers describe it.
struct Member {
    std::string name;         // stored bytes of the name
    std::string data;
    uint16_t flags = 0;
    // build() writes these bytes ahead of any zip64 field it adds itself, so the zip64 field
    // directly follows the name only while this is empty.
    Bytes centralExtra;       // extra field of the central record
    Bytes localExtra;
    // The data stays short; only the place where its length is stored changes, so the 64-bit path
    // is taken without a large file.
    bool zip64Sizes = false;  // 0xFFFFFFFF sizes in both headers and zip64 fields
    // Needed once a member's stored offset reaches 4 GiB, because the plain 32-bit field would
    // receive just the low half of it.
    bool zip64Offset = false; // 0xFFFFFFFF local offset and a zip64 field in the central record
    // Read as DOS fields these are 12:00:00 on 2017-01-01 (0x4A21 >> 9 is 37, and 1980 + 37 is
    // 2017), which no extra field time used below can be mistaken for.
    uint16_t dosTime = 0x6000, dosDate = 0x4A21;
};

// Builds an archive with full control of the directory: data in front,
// members, the central directory, optionally zip64 end records, the end
// record and a comment. Offsets of the parts are kept for corrupting them.
struct Builder {
    Bytes prefix;
    std::vector<Member> members;
    bool zip64End = false;
    Bytes comment;
    // A negative value means the real number of members. The override changes the stored count
    // alone; the records themselves are still all written.
    int64_t countOverride = -1;  // end record (or zip64 end record) count
    // Where the built bytes sit in the file: every stored offset counts it,
    // as a self-extractor's do when the zeros of a sparse file come first.
    uint64_t at = 0;

    // Positions in the vector that build() returns, so they count the prefix but not the value of
    // at. They mean something only after build(), and zip64EndAt only when zip64End is set.
    size_t directoryAt = 0, endAt = 0, zip64EndAt = 0;
    std::vector<size_t> localAt, recordAt;

    // Writes the parts in file order and notes where each begins. The position lists are cleared
    // first, so one Builder can be built again, for example to get a fresh copy to cut or corrupt.
    Bytes build() {
        Bytes out = prefix;
        localAt.clear();
        recordAt.clear();
        for (const Member& m : members) {
            localAt.push_back(out.size());
            const uint32_t crc = Crc32::of(m.data.data(), m.data.size());
            Bytes extra = m.localExtra;
            // The 32-bit sizes hold 0xFFFFFFFF in this case, and the real ones follow in a field
            // with id 1 and 16 bytes of content: uncompressed, then compressed. Both are the data
            // length because members are stored without compression.
            if (m.zip64Sizes) {
                put16(extra, 1);
                put16(extra, 16);
                put64(extra, m.data.size());
                put64(extra, m.data.size());
            }
            put32(out, 0x04034B50);
            put16(out, 45);
            put16(out, m.flags);
            put16(out, 0);
            put16(out, m.dosTime);
            put16(out, m.dosDate);
            put32(out, crc);
            put32(out, m.zip64Sizes ? 0xFFFFFFFFu : static_cast<uint32_t>(m.data.size()));
            put32(out, m.zip64Sizes ? 0xFFFFFFFFu : static_cast<uint32_t>(m.data.size()));
            put16(out, static_cast<uint32_t>(m.name.size()));
            put16(out, static_cast<uint32_t>(extra.size()));
            out.insert(out.end(), m.name.begin(), m.name.end());
            out.insert(out.end(), extra.begin(), extra.end());
            out.insert(out.end(), m.data.begin(), m.data.end());
        }
        directoryAt = out.size();
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            recordAt.push_back(out.size());
            // Stored offsets leave out the prefix, as if it had been put in front of a finished
            // archive. With a prefix of 5000 the first member lies at 5000 but its record says 0,
            // so a reader has to work out the shift itself. The value of at is added instead,
            // because there the offsets do count what lies in front.
            const uint64_t offset = localAt[i] - prefix.size() + at;
            Bytes extra = m.centralExtra;
            // A zip64 field holds only the values whose 32-bit places are 0xFFFFFFFF, in a fixed
            // order: both sizes, then the offset. Its content is therefore 16, 8 or 24 bytes long,
            // and a reader must look at the 32-bit fields to know which value comes first.
            if (m.zip64Sizes || m.zip64Offset) {
                put16(extra, 1);
                put16(extra, static_cast<uint32_t>((m.zip64Sizes ? 16 : 0) + (m.zip64Offset ? 8 : 0)));
                if (m.zip64Sizes) {
                    put64(extra, m.data.size());
                    put64(extra, m.data.size());
                }
                if (m.zip64Offset) put64(extra, offset);
            }
            put32(out, 0x02014B50);
            put16(out, 0x031E);
            put16(out, 45);
            put16(out, m.flags);
            put16(out, 0);
            put16(out, m.dosTime);
            put16(out, m.dosDate);
            put32(out, Crc32::of(m.data.data(), m.data.size()));
            put32(out, m.zip64Sizes ? 0xFFFFFFFFu : static_cast<uint32_t>(m.data.size()));
            put32(out, m.zip64Sizes ? 0xFFFFFFFFu : static_cast<uint32_t>(m.data.size()));
            put16(out, static_cast<uint32_t>(m.name.size()));
            put16(out, static_cast<uint32_t>(extra.size()));
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            // This is byte 42 of the record. The name starts at byte 46, with the extra field
            // directly behind it; the tests patch records by these distances.
            put32(out, m.zip64Offset ? 0xFFFFFFFFu : static_cast<uint32_t>(offset));
            out.insert(out.end(), m.name.begin(), m.name.end());
            out.insert(out.end(), extra.begin(), extra.end());
        }
        // Taken before any end record is appended, so the size covers the central records and
        // nothing else.
        const uint64_t dirSize = out.size() - directoryAt;
        const uint64_t dirOffset = directoryAt - prefix.size() + at;
        const uint64_t count = countOverride >= 0 ? static_cast<uint64_t>(countOverride) : members.size();
        if (zip64End) {
            zip64EndAt = out.size();
            put32(out, 0x06064B50);
            // The record's length without its signature and this field itself: 56 bytes in all,
            // less 12. That puts the directory size at byte 40 and the directory offset at byte
            // 48, where the tests patch them.
            put64(out, 44);
            put16(out, 45);
            put16(out, 45);
            put32(out, 0);
            put32(out, 0);
            put64(out, count);
            put64(out, count);
            put64(out, dirSize);
            put64(out, dirOffset);
            // The locator stands between the zip64 end record and the plain one. A reader coming
            // from the end of the file meets it first and takes the zip64 record's position from
            // it; that position leaves out the prefix like the other stored offsets.
            put32(out, 0x07064B50);
            put32(out, 0);
            put64(out, zip64EndAt - prefix.size() + at);
            put32(out, 1);
        }
        endAt = out.size();
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        // With zip64 records, 0xFFFF sends the reader to the 64-bit count. Without them the count
        // wraps: 70000 members are stored as 4464.
        put16(out, zip64End ? 0xFFFF : static_cast<uint32_t>(count & 0xFFFF));
        put16(out, zip64End ? 0xFFFF : static_cast<uint32_t>(count & 0xFFFF));
        put32(out, zip64End ? 0xFFFFFFFFu : static_cast<uint32_t>(dirSize));
        put32(out, zip64End ? 0xFFFFFFFFu : static_cast<uint32_t>(dirOffset));
        put16(out, static_cast<uint32_t>(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
        return out;
    }
};

Member member(const std::string& name, const std::string& data) {
    Member m;
    m.name = name;
    m.data = data;
    return m;
}

class CentralDirectoryTest : public ::testing::Test {
protected:
    // The counter is shared with extract(), so no archive or output file of a test reuses an
    // earlier path.
    std::string write(const Bytes& bytes) {
        const std::string path = tmp.file("archive-" + std::to_string(count++) + ".zip");
        writeFileBytes(path, bytes);
        return path;
    }
    // The names listed at the top level, and whether the directory was the index.
    std::vector<std::string> list(const std::string& path, bool* central = nullptr) {
        // If the archive can't be opened, the result is empty and the flag behind central stays
        // untouched. Callers therefore start that flag at the opposite of what they expect, so
        // that a value never written fails the check.
        std::vector<std::string> names;
        ZipArchive archive(path.c_str());
        if (archive.openRead() != 0) return names;
        while (auto e = archive.readNextEntry("")) names.push_back(e->name.str());
        if (central) *central = archive.centralDirectory().usable();
        return names;
    }
    struct Extracted {
        int rc;
        std::string error;
        std::string content;
    };
    // The output path is new for each call, so content found there was written by this extraction.
    // A missing file gives empty content, which looks the same as an empty member; rc and error
    // tell the two apart.
    Extracted extract(const std::string& path, const char* name) {
        const std::string out = tmp.file("out-" + std::to_string(count++));
        ZipExtractor x(path.c_str());
        int rc = x.extractMember(nullptr, name, out.c_str());
        Bytes got = fileExists(out) ? readFileBytes(out) : Bytes();
        return {rc, x.errorText.str(), std::string(got.begin(), got.end())};
    }
    TempDir tmp;
    int count = 0;
};

// Two members at the top level and one in a folder, with data of different lengths. Without a
// prefix or extra fields the local headers lie at 0, 39 and 79 (30 bytes, the name, the data), the
// directory at 115 and the end record at 271.
Builder threeMembers() {
    Builder b;
    b.members = {member("alpha", "AAAA"), member("dir/beta", "BB"), member("gamma", "G")};
    return b;
}

}  // namespace

// An archive beyond 4 GiB: a sparse file whose archive starts 4.5 GiB in
// (the zeros in front stand for a large member or a self-extractor's
// program). The zip64 records' 64-bit offsets are followed all the way to
// the member's data.
TEST_F(CentralDirectoryTest, AMemberPastFourGigabytesListsAndExtracts) {
    // The low 32 bits are 0x20000000, so an offset cut to 32 bits would land among the zeros in
    // front and not on a header.
    constexpr uint64_t kAt = 0x120000000;
    Builder b;
    b.at = kAt;
    Member m = member("FAR.TXT", "far away\r\n");
    m.zip64Offset = true;
    b.members.push_back(m);
    // The directory itself also lies past 4 GiB, and only the zip64 end record can hold its
    // offset.
    b.zip64End = true;
    const Bytes bytes = b.build();
    const std::string path = tmp.file("far.zip");
    platform::Platform& os = platform::native();
    const int h = os.openFile(path.c_str(), platform::kOpenReadWrite);
    ASSERT_GT(h, 0);
    // Seeking past the end and writing there leaves the gap reading as zeros, so only the few
    // bytes of the archive are really written.
    ASSERT_EQ(os.seekFile64(h, int64_t(kAt), platform::kSeekSet), int64_t(kAt));
    ASSERT_EQ(os.writeFile(h, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(os.closeFile(h), 0);
    bool central = false;
    EXPECT_EQ(list(path, &central), std::vector<std::string>{"FAR.TXT"});
    EXPECT_TRUE(central);
    const Extracted e = extract(path, "FAR.TXT");
    EXPECT_EQ(e.rc, 0) << e.error;
    EXPECT_EQ(e.content, "far away\r\n");
}

TEST_F(CentralDirectoryTest, TheEndRecordIsFoundBehindCommentsDataInFrontAndFalseEndRecords) {
    struct Case {
        const char* what;
        std::function<void(Builder&)> setUp;
        // Runs on the finished bytes, since the positions in the Builder are known only after
        // build(). setUp runs before it and changes what gets built.
        std::function<void(Bytes&, const Builder&)> corrupt;
    } cases[] = {
        {"as built", [](Builder&) {}, nullptr},
        {"a comment", [](Builder& b) { b.comment = Bytes(300, 'c'); }, nullptr},
        {"the longest comment", [](Builder& b) { b.comment = Bytes(65535, 'c'); }, nullptr},
        {"a false end record inside the comment",
         [](Builder& b) {
             // The signature here lies nearer to the end of the file than the real one, so a
             // backward search meets it first and has to go on after rejecting it.
             b.comment = bytesOf("PK\x05\x06 not an end record: its directory does not parse");
         },
         nullptr},
        {"a self-extractor's program in front", [](Builder& b) { b.prefix = Bytes(5000, 'M'); }, nullptr},
        {"data in front of a zip64 archive",
         [](Builder& b) {
             // The directory offset, the local offsets and the locator's offset are all 777 too
             // low here, so the shift must be applied before the zip64 end record can even be
             // found.
             b.prefix = Bytes(777, 'M');
             b.zip64End = true;
         },
         nullptr},
        {"a comment length past the end of the file",
         [](Builder&) {},
         [](Bytes& z, const Builder& b) { set16(z, b.endAt + 20, 500); }},
        {"bytes after the end record", [](Builder&) {}, [](Bytes& z, const Builder&) { z.resize(z.size() + 40, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b = threeMembers();
        c.setUp(b);
        Bytes z = b.build();
        if (c.corrupt) c.corrupt(z, b);
        // The local headers differ from the directory's names, to tell
        // which one was read.
        for (size_t at : b.localAt) z[at + 30] ^= 0x20;
        const std::string path = write(z);
        bool central = false;
        EXPECT_EQ(list(path, &central), (std::vector<std::string>{"alpha", "dir", "gamma"}));
        EXPECT_TRUE(central);
        // The local header now says "Dir/beta", so finding the member by this spelling shows that
        // extraction takes its name from the directory too.
        Extracted e = extract(path, "dir\\beta");
        EXPECT_EQ(e.rc, 0) << e.error;
        EXPECT_EQ(e.content, "BB");
    }
}

TEST_F(CentralDirectoryTest, ADirectoryThatDoesNotParseFallsBackToTheWalk) {
    // With the directory unusable, the walk over local headers lists the
    // members by their local names (made upper case here to tell).
    struct Case {
        const char* what;
        std::function<void(Builder&)> setUp;
        // In the end record the directory size is at byte 12 and its offset at byte 16. In the
        // zip64 end record, byte 44 is the high half of the size, so writing 1 there adds 4 GiB to
        // it.
        std::function<void(Bytes&, const Builder&)> corrupt;
    } cases[] = {
        {"no end record", [](Builder&) {}, [](Bytes& z, const Builder& b) { z[b.endAt + 3] = 7; }},
        {"directory offset past the file", [](Builder&) {},
         [](Bytes& z, const Builder& b) { set32(z, b.endAt + 16, 0x7FFFFF00); }},
        {"directory size larger than the file", [](Builder&) {},
         [](Bytes& z, const Builder& b) { set32(z, b.endAt + 12, 0x00FFFFFF); }},
        {"directory overlapping the end record", [](Builder&) {},
         [](Bytes& z, const Builder& b) { set32(z, b.endAt + 12, static_cast<uint32_t>(z.size())); }},
        {"a count one too high", [](Builder& b) { b.countOverride = 4; }, nullptr},
        {"a count one too low", [](Builder& b) { b.countOverride = 2; }, nullptr},
        {"zip64: a count of 4 billion",
         [](Builder& b) {
             b.zip64End = true;
             // Such a count fits only the zip64 record; the plain end record holds 0xFFFF. Three
             // records can't match it, so the directory has to be refused.
             b.countOverride = 4000000000ll;
         },
         nullptr},
        {"zip64: directory offset past the file", [](Builder& b) { b.zip64End = true; },
         [](Bytes& z, const Builder& b) { set32(z, b.zip64EndAt + 48, 0x40000000); }},
        {"zip64: directory size past the file", [](Builder& b) { b.zip64End = true; },
         [](Bytes& z, const Builder& b) { set32(z, b.zip64EndAt + 44, 1); }},
        {"a record's signature", [](Builder&) {}, [](Bytes& z, const Builder& b) { z[b.recordAt[1] + 2] = 9; }},
        {"a record's name running past the directory", [](Builder&) {},
         [](Bytes& z, const Builder& b) { set16(z, b.recordAt[2] + 28, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b = threeMembers();
        // This capital goes into both headers. The loop after build() then turns it back to lower
        // case in the central records, leaving the two sets of names distinguishable.
        for (Member& m : b.members) m.name[0] = static_cast<char>(std::toupper(m.name[0]));
        c.setUp(b);
        Bytes z = b.build();
        if (c.corrupt) c.corrupt(z, b);
        for (size_t i = 0; i < b.recordAt.size(); ++i) z[b.recordAt[i] + 46] ^= 0x20;  // directory names lower case
        bool central = true;
        EXPECT_EQ(list(write(z), &central), (std::vector<std::string>{"Alpha", "Dir", "Gamma"}));
        EXPECT_FALSE(central);
    }
}

// A bad record must not cost the whole index: the directory still parses, so all members are
// listed from it, and the fault shows only when the member concerned is extracted. Each case
// patches the record of dir/beta: flags at byte 8, CRC at 16, compressed size at 20, uncompressed
// size at 24, local offset at 42.
TEST_F(CentralDirectoryTest, RecordsPointingOutsideTheLocalDataAreDamagedMembers) {
    struct Case {
        const char* what;
        std::function<void(Bytes&, const Builder&)> corrupt;
        const char* error;
    } cases[] = {
        {"local offset inside the directory",
         [](Bytes& z, const Builder& b) { set32(z, b.recordAt[1] + 42, static_cast<uint32_t>(b.directoryAt)); },
         "dir\\beta is damaged"},
        {"local offset past the file", [](Bytes& z, const Builder& b) { set32(z, b.recordAt[1] + 42, 0x7FFFFFF0); },
         "dir\\beta is damaged"},
        {"local offset at another member's data",
         [](Bytes& z, const Builder& b) { set32(z, b.recordAt[1] + 42, static_cast<uint32_t>(b.localAt[0] + 30)); },
         "dir\\beta is damaged"},
        {"compressed size running into the directory",
         [](Bytes& z, const Builder& b) { set32(z, b.recordAt[1] + 20, 0x10000); },
         "dir\\beta is damaged"},
        {"CRC disagreeing with the data", [](Bytes& z, const Builder& b) { z[b.recordAt[1] + 16] ^= 1; },
         "dir\\beta is damaged"},
        {"uncompressed size disagreeing", [](Bytes& z, const Builder& b) { set32(z, b.recordAt[1] + 24, 3); },
         "dir\\beta is damaged"},
        {"encrypted in the directory only", [](Bytes& z, const Builder& b) { z[b.recordAt[1] + 8] |= 1; },
         "dir\\beta is encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b = threeMembers();
        Bytes z = b.build();
        c.corrupt(z, b);
        const std::string path = write(z);
        bool central = false;
        EXPECT_EQ(list(path, &central), (std::vector<std::string>{"alpha", "dir", "gamma"}));
        EXPECT_TRUE(central);
        Extracted e = extract(path, "dir\\beta");
        EXPECT_EQ(e.rc, 1);
        // The message names the member with a backslash although the archive stores a slash.
        EXPECT_EQ(e.error, c.error);
        // The neighbouring member still extracts, so the damage stays with the one record.
        EXPECT_EQ(extract(path, "gamma").content, "G");
    }
}

TEST_F(CentralDirectoryTest, Zip64FieldsGiveSizesAndOffsets) {
    Builder b;
    b.zip64End = true;
    Member sized = member("sized.txt", "zip64 sizes");
    sized.zip64Sizes = true;
    Member placed = member("placed.txt", "zip64 offset");
    placed.zip64Offset = true;
    // The plain member comes last, so its position depends on both zip64 members having been
    // measured correctly.
    b.members = {sized, placed, member("plain.txt", "plain")};
    const std::string path = write(b.build());
    bool central = false;
    EXPECT_EQ(list(path, &central), (std::vector<std::string>{"sized.txt", "placed.txt", "plain.txt"}));
    EXPECT_TRUE(central);
    for (const auto& [name, content] : {std::pair<const char*, const char*>{"sized.txt", "zip64 sizes"},
                                        {"placed.txt", "zip64 offset"},
                                        {"plain.txt", "plain"}}) {
        SCOPED_TRACE(name);
        Extracted e = extract(path, name);
        EXPECT_EQ(e.rc, 0) << e.error;
        EXPECT_EQ(e.content, content);
    }
    // Without the directory, the walk reads the zip64 sizes of the local
    // header and steps over the member.
    Bytes z = b.build();
    // Drops the directory and both end records and leaves the local headers. The first member
    // takes 30 + 9 + 20 + 11 = 70 bytes; a walk that took 0xFFFFFFFF as its size would run past
    // the file and miss the other two.
    z.resize(b.directoryAt);
    const std::string walked = write(z);
    bool centralWalk = true;
    EXPECT_EQ(list(walked, &centralWalk), (std::vector<std::string>{"sized.txt", "placed.txt", "plain.txt"}));
    EXPECT_FALSE(centralWalk);
    EXPECT_EQ(extract(walked, "sized.txt").content, "zip64 sizes");
}

TEST_F(CentralDirectoryTest, SizesOf4GiBAndMoreAreListedAsTheLargest32BitValue) {
    Builder b;
    Member m = member("huge", "");
    m.zip64Sizes = true;
    b.members = {m};
    Bytes z = b.build();
    // The zip64 field's uncompressed size: 5 GiB.
    set32(z, b.recordAt[0] + 46 + 4 + 4, 0x40000000);
    // The field starts behind the 46 fixed bytes and the four letters of the name, and its own id
    // and length take four more. The low half became 0x40000000 above, and this 1 in the high half
    // adds 4 GiB.
    set32(z, b.recordAt[0] + 46 + 4 + 4 + 4, 1);
    ZipArchive archive(write(z).c_str());
    ASSERT_EQ(archive.openRead(), 0);
    auto e = archive.readNextEntry("");
    ASSERT_NE(e, nullptr);
    // A listed entry caps the size; merely dropping the high half would show 0x40000000, a
    // believable but wrong 1 GiB. The directory's own member record keeps the full 64-bit value.
    EXPECT_EQ(e->size, 0xFFFFFFFFu);
    ASSERT_EQ(archive.centralDirectory().members().size(), 1u);
    EXPECT_EQ(archive.centralDirectory().members()[0].uncompressedSize, 0x140000000ull);
}

// Without zip64 records the stored count is 70000 - 65536 = 4464, and the directory can be
// accepted only if counts are compared modulo 65536. With them the full 70000 is stored.
TEST_F(CentralDirectoryTest, MoreThan65535MembersAreAllListed) {
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64 count" : "16-bit count, taken modulo 65536");
        Builder b;
        b.zip64End = zip64;
        for (int i = 0; i < 70000; ++i) b.members.push_back(member("m" + std::to_string(i), ""));
        const std::vector<std::string> names = list(write(b.build()));
        // This has to stop the test on a short list, because the index 65536 below would otherwise
        // read outside the vector.
        ASSERT_EQ(names.size(), 70000u);
        EXPECT_EQ(names.front(), "m0");
        EXPECT_EQ(names[65536], "m65536");
        EXPECT_EQ(names.back(), "m69999");
    }
}

TEST_F(CentralDirectoryTest, NamesAreShownInUtf8) {
    // Makes a Unicode path field: a version byte, the CRC of the name as stored, then the UTF-8
    // name. The length counts 5 bytes before the name, so the six bytes of the first name used
    // below give 11. A crcXor of 0 leaves the CRC matching; any other value makes the field look
    // as if it belonged to a different name.
    auto unicodePath = [](const std::string& stored, const std::string& utf8, uint32_t crcXor) {
        Bytes f;
        put16(f, 0x7075);
        put16(f, static_cast<uint32_t>(5 + utf8.size()));
        f.push_back(1);
        put32(f, Crc32::of(stored.data(), stored.size()) ^ crcXor);
        f.insert(f.end(), utf8.begin(), utf8.end());
        return f;
    };
    struct Case {
        const char* what;
        std::string stored;
        uint16_t flags;
        Bytes extra;
        std::string shown;
    } cases[] = {
        {"code page 437", "\x80\x94\xE1\xFF.txt", 0, {}, "\xC3\x87\xC3\xB6\xC3\x9F\xC2\xA0.txt"},
        {"box drawing in code page 437", "\xC9\xCD\xBB", 0, {}, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
        {"bit 11: UTF-8", "\xC3\xB6l.txt", 0x0800, {}, "\xC3\xB6l.txt"},
        {"bit 11 with bytes that are not UTF-8: code page 437", "\xFF\xC3", 0x0800, {}, "\xC2\xA0\xE2\x94\x9C"},
        {"Unicode path field with a matching CRC", "x.txt", 0, unicodePath("x.txt", "\xC3\xA4.txt", 0),
         "\xC3\xA4.txt"},
        {"Unicode path field with another CRC", "x.txt", 0, unicodePath("x.txt", "\xC3\xA4.txt", 1), "x.txt"},
        {"slashes become backslashes", "a/b/c.txt", 0, {}, "a\\b\\c.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b;
        Member m = member(c.stored, "content");
        m.flags = c.flags;
        m.centralExtra = c.extra;
        b.members = {m};
        const std::string path = write(b.build());
        ZipArchive archive(path.c_str());
        ASSERT_EQ(archive.openRead(), 0);
        ASSERT_NE(archive.readNextEntry(""), nullptr);
        ASSERT_EQ(archive.centralDirectory().members().size(), 1u);
        EXPECT_EQ(archive.centralDirectory().members()[0].name, c.shown);
        // The local header still holds the stored bytes and has no extra field, so the member can
        // be found by its shown name only through the directory.
        EXPECT_EQ(extract(path, c.shown.c_str()).content, "content");
    }
}

TEST_F(CentralDirectoryTest, ExtraFieldTimesGiveTheDate) {
    // 2021-06-15 12:34:56 UTC, as Unix seconds and as a FILETIME.
    const int64_t unix = 1623760496;
    // A FILETIME counts 100-nanosecond steps from 1601, hence ten million per second plus the
    // distance from 1601 to 1970.
    const uint64_t filetime = uint64_t(unix) * 10000000ull + 116444736000000000ull;
    Bytes extended, ntfs, both, old;
    put16(extended, 0x5455);
    put16(extended, 5);
    // Bit 0 of this byte says that a modification time follows; with its four bytes the content is
    // 5 long.
    extended.push_back(1);
    put32(extended, static_cast<uint32_t>(unix));
    put16(ntfs, 0x000A);
    // Four reserved bytes, a tag and its length (2 + 2), and three 8-byte times make 32. The
    // modification time is the first of the three; the other two stay zero.
    put16(ntfs, 32);
    put32(ntfs, 0);
    put16(ntfs, 1);
    put16(ntfs, 24);
    put64(ntfs, filetime);
    put64(ntfs, 0);
    put64(ntfs, 0);
    // Both fields hold the same moment, so this case expects the same stamp whichever of them is
    // read.
    both = extended;
    both.insert(both.end(), ntfs.begin(), ntfs.end());
    put16(old, 0x5455);
    put16(old, 5);
    old.push_back(1);
    put32(old, 86400);  // 1970: no DOS stamp holds it
    // The expected stamp comes from the conversion function itself, so the cases below check that
    // the extra field reaches the entry. The conversion is checked here only for a date that isn't
    // empty and for its year, which sits in the top seven bits.
    const DosStamp fromUnix = membernames::dosStampOf(unix, DosStamp{});
    EXPECT_NE(fromUnix.date, 0);
    EXPECT_EQ(fromUnix.date >> 9, 2021 - 1980);
    struct Case {
        const char* what;
        Bytes extra;
        bool fromExtra;
    } cases[] = {
        {"extended timestamp", extended, true},
        {"NTFS times", ntfs, true},
        {"both", both, true},
        {"a time before 1980 keeps the DOS fields", old, false},
        {"no field: the DOS fields", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b;
        Member m = member("t.txt", "t");
        m.centralExtra = c.extra;
        b.members = {m};
        ZipArchive archive(write(b.build()).c_str());
        ASSERT_EQ(archive.openRead(), 0);
        auto e = archive.readNextEntry("");
        ASSERT_NE(e, nullptr);
        // The expected stamp passes through a DirEntry as well, so both sides are compared in the
        // form that an entry keeps.
        const DirEntry want(0, c.fromExtra ? fromUnix : DosStamp{m.dosTime, m.dosDate}, 1, "t.txt");
        EXPECT_EQ(e->time, want.time);
        EXPECT_EQ(e->date, want.date);
    }
}

TEST_F(CentralDirectoryTest, AnMsDosArchiveMemberIsFoundThroughItsFolder) {
    // Old DOS tools stored names in upper case with backslashes.
    Builder b;
    b.members = {member("SRC\\MAIN.C", "int main;"), member("README.TXT", "r")};
    const std::string path = write(b.build());
    // The backslash must split the path just as a slash does, or the listing would show
    // "SRC\MAIN.C" as one top-level name.
    EXPECT_EQ(list(path), (std::vector<std::string>{"SRC", "README.TXT"}));
    ZipArchive archive(path.c_str());
    ASSERT_EQ(archive.openRead(), 0);
    // The folder is given with its closing backslash, and the entry comes back with the name
    // relative to it.
    auto e = archive.readNextEntry("SRC\\");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name.str(), "MAIN.C");
    EXPECT_EQ(extract(path, "SRC\\MAIN.C").content, "int main;");
}
