// Tar archives against GNU tar and Python's tarfile: every fixture (GNU,
// pax, ustar and v7 formats, gzip, bzip2 and xz compressed, git archive's
// output, a tarball without extension) lists exactly the members `tar -tf`
// lists, with their kinds, sizes and contents; every member extracts to
// the bytes tarfile reads; names with ".." or a leading "/" are listed and
// links out of the archive shown, never followed; damaged and cut
// archives say so.
#include "archive/TarArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "archive/ArchiveFixtures.h"
#include "support/TempDir.h"

using archivetest::fixture;
using archivetest::ListedMember;

namespace {

// Groups the rows by archive. Rows of one archive keep their order in MEMBERS.tsv, and the
// archives come out sorted by name.
std::map<std::string, std::vector<ListedMember>> byFixture() {
    std::map<std::string, std::vector<ListedMember>> out;
    for (const ListedMember& m : archivetest::listedMembers()) out[m.fixture].push_back(m);
    return out;
}

// The name tar -tf prints, as the listing shows it.
std::string shownName(const std::string& listed) {
    // normalName also reports whether the name denotes a directory; that answer is dropped here,
    // as the callers need only the name.
    bool directory = false;
    return TarArchive::normalName(listed, directory);
}

// Checks each archive in both directions: every member tar lists must be in the listing with equal
// kind, size and CRC, and the listing may hold nothing beyond them. Members that are not
// directories are also extracted and their bytes checked against the same size and CRC.
TEST(TarArchive, ListingsAreGnuTarsWithContents) {
    const auto fixtures = byFixture();
    // A missing MEMBERS.tsv gives an empty list, and rows without exactly five fields are skipped,
    // so without this check the loop could pass having compared nothing.
    ASSERT_GE(fixtures.size(), 11u) << "MEMBERS.tsv is missing or short";
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    int extracted = 0;
    for (const auto& [name, members] : fixtures) {
        SCOPED_TRACE(name);
        TarArchive::forgetListings();
        TarArchive archive(fixture(name).c_str());
        std::shared_ptr<const TarListing> listing;
        std::string reason;
        ASSERT_EQ(archive.list(listing, nullptr, reason), TarArchive::kOk) << reason;
        // The pointers lead into listing->entries and stay valid while listing holds the object.
        std::map<std::string, const TarEntry*> listed;
        for (const TarEntry& e : listing->entries) listed[e.name] = &e;
        std::set<std::string> expected;
        for (const ListedMember& m : members) {
            const std::string shown = shownName(m.name);
            // A root member such as "./" normalises to an empty name and has no entry of its own.
            if (shown.empty()) continue;
            // A set, so a member stored more than once under one name is expected once.
            expected.insert(shown);
            SCOPED_TRACE(m.name);
            // Has to stop the test here: operator[] on a missing name would insert a null pointer,
            // which the next line would dereference.
            ASSERT_EQ(listed.count(shown), 1u);
            const TarEntry& e = *listed[shown];
            EXPECT_EQ(e.isDirectory, m.kind == "dir");
            EXPECT_EQ(e.isSymbolicLink, m.kind == "link");
            EXPECT_EQ(e.isHardLink, m.kind == "hardlink");
            EXPECT_EQ(e.size, m.size);
            EXPECT_EQ(e.crc, m.crc);
            // A directory has no bytes to extract. Links go on: what is extracted for them must
            // match the listed size and CRC too.
            if (m.kind == "dir") continue;
            // The counter runs on across all archives, so no output overwrites another, and the
            // member's own name with its separators never becomes part of the output path.
            const std::string out = dir.file("member-" + std::to_string(extracted++));
            ASSERT_EQ(archive.extract(shown.c_str(), out.c_str(), UINT64_MAX, nullptr, reason), TarArchive::kOk)
                << reason;
            const std::string bytes = archivetest::readAll(out);
            EXPECT_EQ(bytes.size(), m.size);
            EXPECT_EQ(Crc32::of(bytes.data(), bytes.size()), m.crc);
        }
        // The loop has found every expected name, so equal counts mean there are no extra entries
        // and no name listed twice.
        EXPECT_EQ(listing->entries.size(), expected.size());
    }
    EXPECT_GT(extracted, 40);
}

#ifndef _WIN32
// Returns the standard output of a shell command. When the command ends with a status other than
// 0, the output is replaced by a marker starting with the character 1, which the callers compare
// with.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The exit status is known only here, after the output has been read to its end.
    if (pclose(pipe) != 0) out = "\x01failed";
    return out;
}

// Turns backslashes into slashes, for paths used in shell commands and with std::ifstream.
std::string native(const std::string& dos) {
    std::string p = dos;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// This repository as `git archive` and GNU tar pack it (with gzip, xz and
// bzip2): every member tar lists, with the bytes tar extracts.
TEST(TarArchive, TarballsOfThisRepositoryMatchGnuTar) {
    const std::string source = TALVE_SOURCE_DIR;
    // The first archive is made from HEAD, so the test needs a checkout with a commit. Looking at
    // the first character is enough: a commit hash starts with a hexadecimal digit, never with the
    // marker.
    if (run("git -C '" + source + "' rev-parse HEAD 2>/dev/null").compare(0, 1, "\x01") == 0)
        GTEST_SKIP() << "not a git checkout";
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // File names are appended to this directly, so it relies on path() ending with a separator.
    const std::string out = native(dir.path());
    // The git archive holds the committed state, while the two tar commands pack the files as they
    // are on disk now. Nothing is compared with a fixed list; tar's own listing of each archive is
    // the reference.
    struct Made {
        std::string name, command;
    } made[] = {
        {"git.tar.gz", "git -C '" + source + "' archive --prefix=talve/ -o '" + out + "git.tar.gz' HEAD"},
        {"docs.tar.xz", "tar -C '" + source + "' -cJf '" + out + "docs.tar.xz' docs"},
        {"zip.tar.bz2", "tar -C '" + source + "' --format=pax -cjf '" + out + "zip.tar.bz2' zip tests/zip"},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.name);
        ASSERT_NE(run(m.command + " 2>&1"), "\x01failed");
        // With literal quoting tar prints unusual characters as stored; its default style would
        // escape them and the names would not match.
        const std::string listed = run("tar --quoting-style=literal -tf '" + out + m.name + "'");
        ASSERT_NE(listed, "\x01failed");
        std::set<std::string> theirs;
        std::map<std::string, std::string> stored;  // shown name -> the name as stored
        // Takes one line at a time: "a/\na/b\n" gives "a/" and "a/b", with at moving from 0 to 3
        // to 7, the size. A last line without a newline is taken up to the end.
        for (size_t at = 0; at < listed.size();) {
            const size_t end = listed.find('\n', at);
            const std::string line = listed.substr(at, end - at);
            at = end == std::string::npos ? listed.size() : end + 1;
            const std::string shown = shownName(line);
            if (!shown.empty()) theirs.insert(shown);
            stored[shown] = line;
        }
        TarArchive::forgetListings();
        TarArchive archive(dir.file(m.name).c_str());
        std::shared_ptr<const TarListing> listing;
        std::string reason;
        ASSERT_EQ(archive.list(listing, nullptr, reason), TarArchive::kOk) << reason;
        // Sets on both sides, so the order of the members and repeated names do not matter.
        std::set<std::string> ours;
        for (const TarEntry& e : listing->entries) ours.insert(e.name);
        EXPECT_EQ(ours, theirs);
        EXPECT_GT(ours.size(), 20u);
        // Every file as tar extracts it.
        const std::string into = out + "x-" + m.name;
        // The directory is made first because tar -C needs it to exist. Each archive gets its own,
        // so equal names in different archives do not meet.
        ASSERT_NE(run("mkdir -p '" + into + "' && tar -C '" + into + "' -xf '" + out + m.name + "'"), "\x01failed");
        for (const TarEntry& e : listing->entries) {
            // Hard links are not skipped: tar extracts them as files with the full content, so
            // their entries must carry the size and CRC of that content.
            if (e.isDirectory || e.isSymbolicLink) continue;
            std::string bytes;
            // Read natively: a stored name may hold a backslash of its own.
            std::ifstream file(into + "/" + stored[e.name], std::ios::binary);
            ASSERT_TRUE(file.good()) << e.name;
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.size(), e.size) << e.name;
            EXPECT_EQ(Crc32::of(bytes.data(), bytes.size()), e.crc) << e.name;
        }
    }
}
#endif

// Names that lead upwards or start at the root are shown in normalised form, and extraction writes
// only to the path the caller passes, whatever the member is called.
TEST(TarArchive, DangerousNamesAreListedAndLinksNeverFollowed) {
    TarArchive archive(fixture("danger.tar").c_str());
    std::shared_ptr<const TarListing> listing;
    std::string reason;
    ASSERT_EQ(archive.list(listing, nullptr, reason), TarArchive::kOk);
    std::map<std::string, TarEntry> byName;
    for (const TarEntry& e : listing->entries) byName[e.name] = e;
    const std::set<std::string> names = [&] {
        std::set<std::string> s;
        for (const auto& e : byName) s.insert(e.first);
        return s;
    }();
    // A leading separator is dropped ("abs\root.txt"), while ".." is kept in the name, so the user
    // can see where the member would lead.
    EXPECT_EQ(names, (std::set<std::string>{"..\\evil.txt", "abs\\root.txt", "dot\\x.txt", "ok.txt", "up", "rooted",
                                            "hard-out"}));
    EXPECT_TRUE(byName["up"].isSymbolicLink);
    EXPECT_EQ(byName["up"].linkTarget, "../../../../etc/passwd");
    // A hard link to something outside the archive is shown as a link.
    EXPECT_TRUE(byName["hard-out"].isSymbolicLink);
    EXPECT_FALSE(byName["hard-out"].isHardLink);

    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Extracting a link succeeds and writes the text of its target to the output file, so the
    // result can be compared with linkTarget without the target having to exist.
    for (const char* link : {"up", "rooted", "hard-out"}) {
        SCOPED_TRACE(link);
        const std::string out = dir.file(std::string(link) + ".out");
        ASSERT_EQ(archive.extract(link, out.c_str(), UINT64_MAX, nullptr, reason), TarArchive::kOk) << reason;
        EXPECT_EQ(archivetest::readAll(out), byName[link].linkTarget) << "the link's text, not what it points at";
    }
    const std::string out = dir.file("evil.out");
    // The ".." belongs only to the name being looked up; the content lands in evil.out in the
    // temporary directory.
    ASSERT_EQ(archive.extract("..\\evil.txt", out.c_str(), UINT64_MAX, nullptr, reason), TarArchive::kOk);
    EXPECT_EQ(archivetest::readAll(out), "climbs out\n");
}

// A tar archive is made of 512-byte blocks, so byte 1024 in the first message is the start of the
// third block. A cut archive gives the same words whether it is compressed or not.
TEST(TarArchive, DamagedAndCutArchivesSayWhy) {
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"badsum.tar", "is damaged (bad header checksum at byte 1024)"},
        {"cut.tar.gz", "is truncated"},
        {"cut.tar", "is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TarArchive::forgetListings();
        TarArchive archive(fixture(c.file).c_str());
        std::shared_ptr<const TarListing> listing;
        std::string reason;
        EXPECT_EQ(archive.list(listing, nullptr, reason), TarArchive::kFailed);
        EXPECT_EQ(reason, c.reason);
    }
}

// The limit of 1000 bytes lies below the size of the payload, so the extraction has to stop
// partway.
TEST(TarArchive, ExtractionStopsAtTheLimitAndForUnknownNames) {
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    TarArchive archive(fixture("tree.tgz").c_str());
    std::string reason;
    EXPECT_EQ(archive.extract("tree\\data\\payload.txt", dir.file("a").c_str(), 1000, nullptr, reason),
              TarArchive::kTooLarge);
    EXPECT_EQ(reason, "is too large to extract");
    // A stopped extraction may leave a partial file, but never one longer than the limit.
    EXPECT_LE(archivetest::readAll(dir.file("a")).size(), 1000u);
    // An unknown name and a folder both give kFailed, which keeps them apart from a member that is
    // merely too large.
    EXPECT_EQ(archive.extract("tree\\no such member", dir.file("b").c_str(), UINT64_MAX, nullptr, reason),
              TarArchive::kFailed);
    EXPECT_EQ(archive.extract("tree\\src", dir.file("c").c_str(), UINT64_MAX, nullptr, reason), TarArchive::kFailed)
        << "a folder is no file";
}

// The flag named matters for the v7 archive, which appears twice: it counts as a tar only when the
// flag is true. The other tar fixtures are recognised with the flag false, also through their
// compression and without an extension, while gzip data alone does not make a tarball.
TEST(TarArchive, ContentTellsATarballWhateverItsName) {
    struct Case {
        const char* file;
        bool named;
        bool tar;
    } cases[] = {
        {"tree.gnu.tar", false, true},  {"tree.pax.tar", false, true}, {"tree.tgz", false, true},
        {"tree.tar.bz2", false, true},  {"tree.txz", false, true},     {"tarball-without-extension", false, true},
        {"proj-1.0.tar.gz", false, true}, {"tree.v7.tar", true, true},  {"tree.v7.tar", false, false},
        {"payload.gz", false, false},   {"payload.txt", false, false}, {"lib.jar", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TarArchive::holdsTar(fixture(c.file).c_str(), c.named), c.tar) << c.file;
}

// Empty and "." parts disappear, the rest is joined with backslashes, and a trailing slash marks a
// directory: "./a/./b/" keeps "a" and "b" and gives "a\b" with directory true. "./" and "." both
// become empty, but only the first reports a directory.
TEST(TarArchive, NamesAreNormalised) {
    struct Case {
        const char* stored;
        const char* shown;
        bool directory;
    } cases[] = {
        {"a/b/c.txt", "a\\b\\c.txt", false}, {"./a/./b/", "a\\b", true}, {"/etc/passwd", "etc\\passwd", false},
        {"//x//y", "x\\y", false},           {"../up", "..\\up", false}, {"./", "", true},
        {".", "", false},                    {"dir/", "dir", true},
    };
    for (const Case& c : cases) {
        bool directory = false;
        EXPECT_EQ(TarArchive::normalName(c.stored, directory), c.shown) << c.stored;
        EXPECT_EQ(directory, c.directory) << c.stored;
    }
}

}  // namespace
