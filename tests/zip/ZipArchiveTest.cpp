// Listing an archive by walking its local headers: the folder prefix rules,
// where the walk stops, streamed members whose sizes come from the central
// directory, and a table of corrupted header fields with the listing each
// must give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/zip/ZipTestSupport.h"
#include "zip/CentralDirectory.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

using namespace ziptest;

namespace {

// Copies the fields of an entry, so that whole listings can be compared after the entries are
// gone.
struct Listed {
    std::string name;
    uint16_t attributes;
    uint32_t time, date, size;
    bool operator==(const Listed& o) const {
        return name == o.name && attributes == o.attributes && time == o.time && date == o.date && size == o.size;
    }
};

// GoogleTest finds this operator through the type's namespace and prints readable rows when two
// listings differ.
std::ostream& operator<<(std::ostream& os, const Listed& e) {
    return os << "{" << e.name << " attr " << e.attributes << " time " << e.time << " date " << e.date
              << " size " << e.size << "}";
}

// A failed open also gives an empty list. Tests that must tell the two apart call openRead
// themselves.
std::vector<Listed> list(const std::string& path, const char* prefix) {
    std::vector<Listed> out;
    ZipArchive archive(path.c_str());
    if (archive.openRead() != 0) return out;
    while (auto e = archive.readNextEntry(prefix))
        out.push_back({e->name.str(), e->attributes, e->time, e->date, e->size});
    return out;
}

std::vector<std::string> names(const std::vector<Listed>& entries) {
    std::vector<std::string> n;
    for (const Listed& e : entries) n.push_back(e.name);
    return n;
}

// DOS words of 1996-07-14 13:45:30 and 2005-01-02 08:09:10.
constexpr uint16_t kTime1 = (13 << 11) | (45 << 5) | 15, kDate1 = ((1996 - 1980) << 9) | (7 << 5) | 14;
// DOS time counts seconds in steps of two, so 10 seconds are stored as 5; the date counts years
// from 1980, so 2005 is stored as 25.
constexpr uint16_t kTime2 = (8 << 11) | (9 << 5) | 5, kDate2 = ((2005 - 1980) << 9) | (1 << 5) | 2;
// The archives hold DOS words while these values are packed from plain numbers, so a wrong
// conversion in the listing shows up as a mismatch.
const uint32_t kPackedTime1 = DirEntry::packTime(13, 45, 30), kPackedDate1 = DirEntry::packDate(1996, 7, 14);
const uint32_t kPackedTime2 = DirEntry::packTime(8, 9, 10), kPackedDate2 = DirEntry::packDate(2005, 1, 2);
// The DOS date word 0 (members stored without a date, and the directories
// implied by a deeper member) reads as day 0, month 0 of 1980.
const uint32_t kZeroDate = DirEntry::packDate(1980, 0, 0);

TestMember dated(TestMember m, uint16_t time, uint16_t date) {
    m.time = time;
    m.date = date;
    return m;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }
    std::string write(const Bytes& bytes, const std::string& name = "a.zip") {
        std::string path = tmp.file(name);
        writeFileBytes(path, bytes);
        return path;
    }
    TempDir tmp;
};

}  // namespace

// Members store their names with forward slashes, while the prefixes passed to the listing use
// backslashes.
TEST_F(ZipArchiveTest, FolderPrefixSelectsAndCutsNames) {
    ArchiveBuilder b;
    b.add(dated(stored("README.TXT", "read me"), kTime1, kDate1))
        .add(dated(stored("SRC/MAIN.C", "int main;"), kTime2, kDate2))
        .add(dated(stored("SRC/", ""), kTime2, kDate2))
        .add(dated(stored("SRC/LIB/X.C", "x"), kTime1, kDate1));
    const std::string path = write(b.build());

    // SRC appears three times because the listing does not merge duplicates: one row for each
    // member at or below the folder, in archive order. Only the row of the explicit SRC/ member
    // carries a date; the implied ones have zero time and size.
    const std::vector<Listed> top = {
        {"README.TXT", 0, kPackedTime1, kPackedDate1, 7},
        {"SRC", kAttrDirectory, 0, kZeroDate, 0},
        {"SRC", kAttrDirectory, kPackedTime2, kPackedDate2, 0},
        {"SRC", kAttrDirectory, 0, kZeroDate, 0},
    };
    EXPECT_EQ(list(path, ""), top);
    EXPECT_EQ(list(path, nullptr), top);
    // The SRC/ member itself is missing here, since nothing of its name is left once the prefix is
    // cut. SRC/LIB/X.C shows only its next level, LIB.
    const std::vector<Listed> src = {
        {"MAIN.C", 0, kPackedTime2, kPackedDate2, 9},
        {"LIB", kAttrDirectory, 0, kZeroDate, 0},
    };
    EXPECT_EQ(list(path, "SRC\\"), src);
    const std::vector<Listed> lib = {{"X.C", 0, kPackedTime1, kPackedDate1, 1}};
    EXPECT_EQ(list(path, "SRC\\LIB\\"), lib);
    EXPECT_TRUE(list(path, "SRC\\NONE\\").empty());
}

// Prefixes are compared with case as well, so Src and SRC are two folders, each listing just its
// own file.
TEST_F(ZipArchiveTest, NamesKeepTheirStoredCase) {
    ArchiveBuilder b;
    b.add(stored("Src/A.C", "a")).add(stored("SRC/b.c", "b"));
    const std::string path = write(b.build());
    EXPECT_EQ(names(list(path, "SRC\\")), std::vector<std::string>{"b.c"});
    EXPECT_EQ(names(list(path, "Src\\")), std::vector<std::string>{"A.C"});
    EXPECT_EQ(names(list(path, "")), (std::vector<std::string>{"Src", "SRC"}));
}

TEST_F(ZipArchiveTest, ExplicitDirectoryMemberKeepsItsDateTimeAndSize) {
    ArchiveBuilder b;
    TestMember docs = dated(stored("DOCS/", ""), kTime1, kDate1);
    docs.uncompressedSize = 12;  // whatever the header says
    b.add(docs).add(stored("a/b.txt", "b"));
    // The explicit folder reports the 12 from its header, while the folder implied by a/b.txt has
    // no header of its own and reports 0.
    const std::vector<Listed> want = {{"DOCS", kAttrDirectory, kPackedTime1, kPackedDate1, 12},
                                      {"a", kAttrDirectory, 0, kZeroDate, 0}};
    EXPECT_EQ(list(write(b.build()), ""), want);
}

// Only the row is dropped: the walk still has to step over the nameless member's data to reach the
// next one.
TEST_F(ZipArchiveTest, MemberWithEmptyNameIsSkipped) {
    ArchiveBuilder b;
    b.add(stored("", "nameless")).add(stored("after", "x"));
    EXPECT_EQ(names(list(write(b.build()), "")), std::vector<std::string>{"after"});
}

TEST_F(ZipArchiveTest, WalkStopsAtTheCentralDirectory) {
    ArchiveBuilder b;
    b.add(stored("one", "1")).add(stored("two", "22")).add(stored("three", "333"));
    const std::string path = write(b.build());
    ZipArchive archive(path.c_str());
    // walkOffset is -1 whenever no walk is under way: before opening and after the last member. A
    // successful open sets it to 0.
    EXPECT_EQ(archive.walkOffset, -1);
    EXPECT_EQ(archive.readNextEntry(""), nullptr);  // not open: the walk has not started
    ASSERT_EQ(archive.openRead(), 0);
    EXPECT_EQ(archive.walkOffset, 0);
    std::vector<std::string> got;
    while (auto e = archive.readNextEntry("")) got.push_back(e->name.str());
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(archive.walkOffset, -1);
    // Reading on after the end gives null again and does not restart the walk.
    EXPECT_EQ(archive.readNextEntry(""), nullptr);
    // Reaching the end is not an error, so no text is set.
    EXPECT_EQ(archive.errorText.text(), nullptr);
}

TEST_F(ZipArchiveTest, FilesWithoutALocalHeaderListNothing) {
    // The 8-byte file is shorter than the 30 bytes of a local header. In the last case the first
    // header lies behind the 7 bytes of the stub, so the walk, which starts at offset 0, finds no
    // signature.
    struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"an empty file", {}},
        {"a file shorter than a header", {'P', 'K', 3, 4, 20, 0, 0, 0}},
        {"a text file", bytesOf("This is not an archive, but it is long enough to hold a header.")},
        {"an archive without central directory behind a program stub",
         ArchiveBuilder().withPrefix(bytesOf("MZ stub")).add(stored("x", "x")).withoutCentralDirectory().build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipArchive archive(write(c.bytes).c_str());
        // Opening succeeds for these files too; their content matters only from the first read on.
        ASSERT_EQ(archive.openRead(), 0);
        EXPECT_EQ(archive.readNextEntry(""), nullptr);
        EXPECT_EQ(archive.walkOffset, -1);
    }
}

TEST_F(ZipArchiveTest, OpenReadFailsForMissingFileAndOpenStream) {
    ZipArchive missing(tmp.file("missing.zip").c_str());
    EXPECT_EQ(missing.openRead(), 1);
    EXPECT_EQ(missing.readNextEntry(""), nullptr);

    ZipArchive twice(write(ArchiveBuilder().add(stored("x", "x")).build()).c_str());
    ASSERT_EQ(twice.openRead(), 0);
    // A second open of an archive already open is refused with the same code as a missing file.
    EXPECT_EQ(twice.openRead(), 1);
}

// A data descriptor with a signature is four bytes longer than one without, and the members that
// follow must be listed correctly in both cases.
TEST_F(ZipArchiveTest, StreamedMembersTakeTheirSizesFromTheCentralDirectory) {
    for (bool signature : {true, false}) {
        SCOPED_TRACE(signature ? "descriptor with signature" : "descriptor without signature");
        TestMember a = stored("first.txt", "streamed content");
        a.streamed = true;
        a.descriptorSignature = signature;
        TestMember empty = stored("empty", "");
        empty.streamed = true;
        empty.descriptorSignature = signature;
        TestMember sized = stored("sized", "sizes in both places");
        sized.streamed = true;
        // Gives this member its sizes in the local header as well, so both sources are present and
        // must lead to the same listing.
        sized.localSizes = true;
        sized.descriptorSignature = signature;
        ArchiveBuilder b;
        b.add(a).add(empty).add(sized).add(stored("last", "plain"));
        const std::vector<Listed> want = {{"first.txt", 0, 0, kZeroDate, 16},
                                          {"empty", 0, 0, kZeroDate, 0},
                                          {"sized", 0, 0, kZeroDate, 20},
                                          {"last", 0, 0, kZeroDate, 5}};
        EXPECT_EQ(list(write(b.build()), ""), want);
    }
}

TEST_F(ZipArchiveTest, StreamedMemberWithoutCentralDirectoryEndsTheWalkAtItsData) {
    TestMember a = stored("first.txt", "streamed content");
    a.streamed = true;
    ArchiveBuilder b;
    b.add(stored("before", "b")).add(a).add(stored("last", "plain")).withoutCentralDirectory();
    // With no directory to ask, first.txt is listed with the size 0 of its local header. The walk
    // then looks for the next header where the data begins, finds none and ends, so "last" is not
    // reached.
    const std::vector<Listed> want = {{"before", 0, 0, kZeroDate, 1}, {"first.txt", 0, 0, kZeroDate, 0}};
    EXPECT_EQ(list(write(b.build()), ""), want);
}

namespace {

// Offsets of the local header fields.
constexpr size_t kSignatureAt = 0, kMethodAt = 8, kCrcAt = 14, kCompressedAt = 18, kUncompressedAt = 22,
                 kNameLengthAt = 26, kExtraLengthAt = 28;

struct Corruption {
    const char* what;
    // Receives the archive's bytes to alter, and the builder to look up where each member's header
    // starts.
    std::function<void(Bytes&, const ArchiveBuilder&)> apply;
    std::vector<Listed> listing;
};

}  // namespace

// The walk over local headers, for archives without a central directory.
TEST_F(ZipArchiveTest, CorruptedHeaderFieldsGiveTheirListing) {
    ArchiveBuilder b;
    b.add(stored("alpha", "AAAA")).add(stored("beta", "BB")).add(stored("gamma", "G")).withoutCentralDirectory();
    const Bytes good = b.build();
    const Listed alpha{"alpha", 0, 0, kZeroDate, 4}, beta{"beta", 0, 0, kZeroDate, 2}, gamma{"gamma", 0, 0, kZeroDate, 1};
    // A damaged header hides its own member and those after it, while rows already read stay. With
    // the extra length too large, beta is still listed because its name can be read, but the next
    // offset lies past the end. With the name length too large, the name cannot be read, so beta
    // is missing as well.
    const Corruption cases[] = {
        {"nothing changed", [](Bytes&, const ArchiveBuilder&) {}, {alpha, beta, gamma}},
        {"second signature changed",
         [](Bytes& z, const ArchiveBuilder& a) { z[a.offsetOf(1) + kSignatureAt + 3] = 5; },
         {alpha}},
        {"first uncompressed size changed",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kUncompressedAt, 123456); },
         {{"alpha", 0, 0, kZeroDate, 123456}, beta, gamma}},
        {"method, CRC and flags are not consulted",
         [](Bytes& z, const ArchiveBuilder& a) {
             set16(z, a.offsetOf(1) + kMethodAt, 99);
             set32(z, a.offsetOf(1) + kCrcAt, 0xDEADBEEF);
             // Sets every flag bit except bit 3, the mark of a streamed member, which would change
             // where the sizes come from.
             set16(z, a.offsetOf(1) + 6, 0xFFF7);
         },
         {alpha, beta, gamma}},
        {"first compressed size too small: the walk lands in data",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 2); },
         {alpha}},
        {"first compressed size near 2 GB: the next offset would not fit",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 0x7FFFFFF0); },
         {alpha}},
        {"first compressed size 0xFFFFFFFF",
         [](Bytes& z, const ArchiveBuilder& a) { set32(z, a.offsetOf(0) + kCompressedAt, 0xFFFFFFFF); },
         {alpha}},
        {"second name length past the end of the file",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kNameLengthAt, 60000); },
         {alpha}},
        {"second extra length past the end of the file",
         [](Bytes& z, const ArchiveBuilder& a) { set16(z, a.offsetOf(1) + kExtraLengthAt, 60000); },
         {alpha, beta}},
        {"file cut inside the second header",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(1) + 29); },
         {alpha}},
        {"file cut inside the second name",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(1) + 32); },
         {alpha}},
        {"file cut right after the third member's data",
         [](Bytes& z, const ArchiveBuilder& a) { z.resize(a.offsetOf(2) + 30 + 5 + 1); },
         {alpha, beta, gamma}},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so corruptions do not add up.
        Bytes bytes = good;
        c.apply(bytes, b);
        EXPECT_EQ(list(write(bytes), ""), c.listing);
    }
}

// A NUL inside a stored name is a byte of the name, shown as U+2400: the
// member never reads as a shorter name, so it cannot hide the folder "a"
// beside it, with or without a central directory, and it extracts by the
// name it is listed under.
TEST_F(ZipArchiveTest, NulInANameIsShownAndHidesNothing) {
    // The length is given explicitly because construction from the bare literal would stop at the
    // NUL.
    const std::string nul("a\0b.txt", 7);
    // The three bytes are U+2400 in UTF-8. The literal is split because the b would otherwise be
    // read as another hex digit of \x80.
    const std::string shown = "a\xE2\x90\x80" "b.txt";
    for (const bool central : {true, false}) {
        ArchiveBuilder builder;
        builder.add(stored(nul, "zero")).add(stored("a/b/c/d/e/f/g.txt", "deep"));
        if (!central) builder.withoutCentralDirectory();
        const std::string path = write(builder.build(), central ? "central.zip" : "walked.zip");
        const std::vector<std::string> top = names(list(path, ""));
        // The second member implies the folder "a", which must appear beside the name that starts
        // with the same letter.
        EXPECT_EQ(top, (std::vector<std::string>{shown, "a"})) << (central ? "central" : "walk");
        EXPECT_EQ(names(list(path, "a\\b\\c\\d\\e\\f\\")), std::vector<std::string>{"g.txt"});

        ZipExtractor extractor(path.c_str());
        // Each round writes to its own file, so the second cannot pass on output left by the
        // first.
        const std::string out = tmp.file(central ? "nul-c.out" : "nul-w.out");
        // The name is passed as the listing shows it, not with the stored NUL, and must still find
        // the member.
        ASSERT_EQ(extractor.extractMember(nullptr, shown.c_str(), out.c_str()), 0) << extractor.errorText.str();
        const Bytes bytes = readFileBytes(out);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "zero");
    }
}

// A listing that stops at the member limit says so, from the central
// directory and from the walk; one within the limit does not. (The limit is
// lowered for the test: the real one is 4,194,304 members.)
TEST_F(ZipArchiveTest, AListingCutAtTheMemberLimitSaysSo) {
    // The limit is static and would carry over into later tests. The destructor resets it even
    // when a failed ASSERT returns from the test early.
    struct LimitGuard {
        ~LimitGuard() { CentralDirectory::setMemberLimitForTests(0); }
    } guard;
    CentralDirectory::setMemberLimitForTests(3);
    for (const bool central : {true, false}) {
        // Exactly at the limit, one above it, and well above it.
        for (const int members : {3, 4, 6}) {
            ArchiveBuilder builder;
            for (int i = 0; i < members; ++i) builder.add(stored("m" + std::to_string(i), "x"));
            if (!central) builder.withoutCentralDirectory();
            const std::string path = write(builder.build(), "cut" + std::to_string(members) + ".zip");
            ZipArchive archive(path.c_str());
            ASSERT_EQ(archive.openRead(), 0);
            int listed = 0;
            while (archive.readNextEntry("")) ++listed;
            EXPECT_EQ(listed, 3) << members << (central ? " central" : " walked");
            // All three archives list 3 members, so the count alone does not reveal a cut. With 3
            // members the flag must stay clear even though the limit was reached.
            EXPECT_EQ(archive.listingCut(), members > 3) << members << (central ? " central" : " walked");
        }
    }
}
