// What a path holds, judged in one place: ZIP-based formats made by real
// tools (zip, Python's zipfile) known by their content whatever their name,
// tarballs plain and compressed, single compressed files, and the kinds the
// extension still decides alone.
#include "sides/ContentKind.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

std::string fixture(const std::string& name) {
    return std::string(TALVE_SOURCE_DIR) + "/tests/archive/fixtures/" + name;
}

std::string readFixture(const std::string& name) {
    std::string bytes;
    TempDir::readFile(fixture(name), bytes);
    return bytes;
}

TEST(ContentKind, FilesAreKnownByTheirContent) {
    struct Case {
        const char* file;
        ContentKind kind;
    } cases[] = {
        // ZIP archives under the names of the formats built on ZIP.
        {"report.docx", ContentKind::ZipArchive},
        {"table.xlsx", ContentKind::ZipArchive},
        {"letter.odt", ContentKind::ZipArchive},
        {"book.epub", ContentKind::ZipArchive},
        {"tool-1.0-py3-none-any.whl", ContentKind::ZipArchive},
        {"app.apk", ContentKind::ZipArchive},
        {"Package.1.0.nupkg", ContentKind::ZipArchive},
        {"lib.jar", ContentKind::ZipArchive},
        {"payload-without-extension", ContentKind::ZipArchive},
        {"installer.bin", ContentKind::ZipArchive},  // data in front: known by the end record
        // Tarballs, whatever their compression and name.
        {"tree.gnu.tar", ContentKind::TarArchive},
        {"tree.pax.tar", ContentKind::TarArchive},
        {"tree.v7.tar", ContentKind::TarArchive},  // no magic: the name counts
        {"tree.tgz", ContentKind::TarArchive},
        {"tree.tar.bz2", ContentKind::TarArchive},
        {"tree.txz", ContentKind::TarArchive},
        {"proj-1.0.tar.gz", ContentKind::TarArchive},
        {"tarball-without-extension", ContentKind::TarArchive},
        // One compressed file.
        {"payload.gz", ContentKind::Compressed},
        {"payload.bz2", ContentKind::Compressed},
        {"payload.crc64.xz", ContentKind::Compressed},
        {"payload.cut.gz", ContentKind::Compressed},
        {"payload.txt", ContentKind::Text},
        {"MEMBERS.tsv", ContentKind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FilePath path(fixture(c.file).c_str());
        EXPECT_EQ(classifyPath(path), c.kind);
    }
}

TEST(ContentKind, TheExtensionDecidesWhereItAlwaysDid) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("NOTES.TXT"), "plain text\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("DATA.BIN"), std::string("bin\0ary", 7)));
    ASSERT_TRUE(TempDir::writeFile(dir.file("EMPTY"), ""));
    ASSERT_TRUE(TempDir::writeFile(dir.file("LIST.DIR"), " Directory of C:\\\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("SETUP.EXE"), "MZ not much of a program"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("BROKEN.ZIP"), "not an archive at all"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("PK.TXT"), "PK is how this line starts\n"));
    const std::string packed = readFixture("payload.gz");
    ASSERT_FALSE(packed.empty());
    ASSERT_TRUE(TempDir::writeFile(dir.file("LIST.ZIP.GZ"), packed));
    ASSERT_TRUE(TempDir::writeFile(dir.file("SETUP.EXE.XZ"), readFixture("payload.crc32.xz")));
    // A text that merely ends like an end record is no archive.
    ASSERT_TRUE(TempDir::writeFile(dir.file("TAIL.TXT"), std::string("text PK\5\6") + std::string(18, 'x')));
    struct Case {
        std::string path;
        const char* judged;
        ContentKind kind;
    } cases[] = {
        {dir.file("NOTES.TXT"), nullptr, ContentKind::Text},
        {dir.file("DATA.BIN"), nullptr, ContentKind::Binary},
        {dir.file("EMPTY"), nullptr, ContentKind::Text},
        {dir.file("LIST.DIR"), nullptr, ContentKind::Listing},
        {dir.file("SETUP.EXE"), nullptr, ContentKind::ProgramFile},
        {dir.file("BROKEN.ZIP"), nullptr, ContentKind::ZipArchive},
        {dir.file("PK.TXT"), nullptr, ContentKind::Text},
        {dir.file("TAIL.TXT"), nullptr, ContentKind::Text},
        // A temporary file is judged by the name it stands for.
        {dir.file("NOTES.TXT"), "A.ZIP\\SETUP.EXE", ContentKind::ProgramFile},
        {dir.file("NOTES.TXT"), "SETUP.EXE.GZ", ContentKind::Text},
        // A compressed file is one whatever it would hold.
        {dir.file("LIST.ZIP.GZ"), nullptr, ContentKind::Compressed},
        {dir.file("SETUP.EXE.XZ"), nullptr, ContentKind::Compressed},
        {dir.path(), nullptr, ContentKind::Directory},
        {dir.file("*.TXT"), nullptr, ContentKind::Directory},
        {dir.file("MISSING.TXT"), nullptr, ContentKind::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.judged ? std::string(" as ") + c.judged : std::string()));
        FilePath path(c.path.c_str());
        EXPECT_EQ(classifyPath(path, c.judged), c.kind);
    }
    EXPECT_TRUE(isArchive(ContentKind::TarArchive));
    EXPECT_FALSE(isArchive(ContentKind::Compressed));
    EXPECT_TRUE(isDirectoryList(ContentKind::Listing));
    EXPECT_FALSE(isDirectoryList(ContentKind::Binary));
}

}  // namespace
