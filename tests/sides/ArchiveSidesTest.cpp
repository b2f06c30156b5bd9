// Archives as sides: ZIP-based documents and tarballs list member by
// member, a single compressed file compares as its content, an archive's
// one top folder pairs with a folder's root (zip -r A.zip A, git archive
// --prefix), excludes and .gitignore members leave members out as they
// leave out folder entries, and damaged or unsupported archives say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/TarArchive.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"
#include "sides/SideLoading.h"
#include "sides/SidesTestSupport.h"
#include "sides/TemporaryFiles.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

// Opens ready-made archives from the fixture folder, and others built on the spot with ZipBuilder,
// through CompareSide. A side is read by open(); a member is reached by calling openEntry() on a
// new side with the opened parent, and then open() on that new side. itemsOf() turns one side into
// a sorted list of names, and compare() turns two sides into sorted rows, so the expected tables
// do not depend on the order inside an archive. The size limit test also swaps the program-wide
// settings and has to put them back.
std::string fixture(const std::string& name) {
    return std::string(TALVE_SOURCE_DIR) + "/tests/archive/fixtures/" + name;
}

// The entries form a linked list, so each index is reached by walking from the head again, which
// is fine for small fixtures. Folders get a trailing backslash, as in item names. Content that is
// not a directory gives an empty result. The sort goes by character code: "META-INF\" comes before
// "content.xml" because capitals sort first.
std::vector<std::string> itemsOf(CompareSide& side) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < side.lineCount(); ++i) {
        auto* list = dynamic_cast<DirectoryContent*>(side.content.get());
        if (!list) break;
        const DirEntry* e = list->entries;
        for (int32_t k = 0; e && k < i; ++k) e = e->nextEntry;
        if (e) items.push_back(std::string(e->systemText()) + ((e->attributes & kAttrDirectory) ? "\\" : ""));
    }
    std::sort(items.begin(), items.end());
    return items;
}

// A row is "left|right", with "-" where a side has no entry. differing repeats the rows of all
// that carry kPairDiffers, so a row can stand in both lists.
struct Rows {
    std::vector<std::string> all;       // "left|right|+" per row
    std::vector<std::string> differing;
};

Rows compare(CompareSide& left, CompareSide& right, const Settings& settings) {
    Rows out;
    PairList rows;
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the rows found so far are still returned.
    EXPECT_EQ(compareSides(left, right, rows, settings, nullptr), 0);
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        // The names are held in l and r until the row is built, since str() points into them.
        DynStringPtr l = left.itemName(p->left), r = right.itemName(p->right);
        const std::string row = std::string(l ? l->str() : "-") + "|" + (r ? r->str() : "-");
        out.all.push_back(row);
        if (p->flags & kPairDiffers) out.differing.push_back(row);
    }
    std::sort(out.all.begin(), out.all.end());
    std::sort(out.differing.begin(), out.differing.end());
    return out;
}

// Replaces DirOptions outright, so no default option is left on and a test sees just these flags
// and extra. The exclude patterns are overwritten too; a test that wants others has to assign them
// after this call.
void treeSettings(Settings& s, uint16_t extra = 0) {
    s.DirOptions = uint16_t(kDirLongNames | kDirWholeTree | kDirCompareContents | extra);
    s.SortMode = kSortName;
    s.ExcludePatterns.assign(".git;.svn;.hg");
}

// Writes every member of a tarball below dir, the way tar -x would (files
// only; each through the archive's own extraction).
void extractTree(const std::string& archive, const TempDir& dir, const std::string& root) {
    TarArchive tar(archive.c_str());
    std::shared_ptr<const TarListing> listing;
    std::string reason;
    // A failed ASSERT returns from this helper only; the calling test goes on with whatever was
    // written.
    ASSERT_EQ(tar.list(listing, nullptr, reason), TarArchive::kOk) << reason;
    if (!TempDir::exists(dir.file(root))) ASSERT_TRUE(dir.makeDir(root));
    for (const TarEntry& e : listing->entries) {
        const std::string path = root + "\\" + e.name;
        // Creates each missing parent, as an archive may list a file without an entry for its
        // folder. The search starts behind the root and its backslash: for root "unpacked" and
        // name "proj-1.0\src\a.c" it starts at 9 and makes "unpacked\proj-1.0", then
        // "unpacked\proj-1.0\src".
        for (size_t s = path.find('\\', root.size() + 1); s != std::string::npos; s = path.find('\\', s + 1))
            if (!TempDir::exists(dir.file(path.substr(0, s)))) ASSERT_TRUE(dir.makeDir(path.substr(0, s)));
        if (e.isDirectory) {
            if (!TempDir::exists(dir.file(path))) ASSERT_TRUE(dir.makeDir(path));
            continue;
        }
        // UINT64_MAX sets no practical size limit, so the tree is written out whole whatever the
        // settings say.
        ASSERT_EQ(tar.extract(e.name.c_str(), dir.file(path).c_str(), UINT64_MAX, nullptr, reason), TarArchive::kOk)
            << e.name << ": " << reason;
    }
}

TEST(ArchiveSides, DocumentsAndTarballsListTheirMembers) {
    struct Case {
        const char* file;
        std::vector<std::string> top;
    } cases[] = {
        {"report.docx", {"[Content_Types].xml", "_rels\\", "word\\"}},
        {"letter.odt", {"META-INF\\", "content.xml", "mimetype"}},
        {"lib.jar", {"META-INF\\", "org\\"}},
        {"installer.bin", {"META-INF\\", "org\\"}},
        {"tree.txz", {"tree\\"}},
        {"tarball-without-extension", {"tree\\"}},
        {"proj-1.0.tar.gz", {"proj-1.0\\"}},
    };
    // Default settings list one level, so a tarball with a single top folder shows just that
    // folder. installer.bin must list the same top as lib.jar, and the tarball without an
    // extension its folder, so the extension cannot be what decides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CompareSide side(fixture(c.file).c_str());
        Settings settings;
        ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk) << side.errorText.str();
        EXPECT_TRUE(side.namesArchive());
        EXPECT_EQ(itemsOf(side), c.top);
    }
    // A member of a tarball opens as its file; a link shows as a link.
    CompareSide tree(fixture("tree.tgz").c_str());
    Settings settings;
    ASSERT_EQ(tree.open(settings, nullptr), CompareSide::kOk);
    CompareSide src;
    // The name may lead down several levels at once. openEntry() only settles what the side stands
    // for; the listing is read by the open() that follows.
    ASSERT_EQ(src.openEntry(std::make_unique<DynString>("tree\\src\\"), tree, nullptr), CompareSide::kOk);
    ASSERT_EQ(src.open(settings, nullptr), CompareSide::kOk);
    auto* list = static_cast<DirectoryContent*>(src.content.get());
    sortList(*list, kSortName);
    // Without this flag the loop would also pass if the link were not listed at all.
    bool sawLink = false;
    for (int32_t i = 0; i < list->lineCount(); ++i) {
        DynStringPtr name = list->itemName(i);
        // Column 2 is the size column, where a link shows a marker in place of a number.
        DynStringPtr size = list->cellText(i, 2);
        if (std::string(name->str()) == "escape") {
            sawLink = true;
            EXPECT_STREQ(size->str(), "<LINK>");
        }
    }
    EXPECT_TRUE(sawLink);
    CompareSide main;
    ASSERT_EQ(main.openEntry(std::make_unique<DynString>("main.c"), src, nullptr), CompareSide::kOk);
    ASSERT_EQ(main.open(settings, nullptr), CompareSide::kOk);
    DynStringPtr line = main.lineText(0);
    ASSERT_TRUE(line);
    EXPECT_STREQ(line->str(), "int main(void) { return 0; }");
    // The side has two names: shownName() is the archive path with the member's path behind it,
    // while path is the extracted file that is really read.
    EXPECT_EQ(std::string(main.shownName()), fixture("tree.tgz") + "\\tree\\src\\main.c");
    const std::string temporary = main.path.str();
    // compare() over the length of the directory tests for a prefix: the file has to lie in the
    // directory for temporary files.
    EXPECT_EQ(temporary.compare(0, TemporaryFiles::directory().size(), TemporaryFiles::directory()), 0);
}

TEST(ArchiveSides, ACompressedFileComparesAsItsContent) {
    Settings settings;
    for (const char* name : {"payload.gz", "payload.bz2", "payload.sha256.xz", "payload.members.gz"}) {
        SCOPED_TRACE(name);
        CompareSide packed(fixture(name).c_str());
        // The uncompressed twin. Each packed file must give the same kind of content, the same
        // number of lines and no differing row against it.
        CompareSide plain(fixture("payload.txt").c_str());
        ASSERT_EQ(packed.open(settings, nullptr), CompareSide::kOk) << packed.errorText.str();
        ASSERT_EQ(plain.open(settings, nullptr), CompareSide::kOk);
        EXPECT_EQ(packed.kind, ContentKind::Text);
        EXPECT_EQ(std::string(packed.shownName()), fixture(name));
        EXPECT_EQ(packed.lineCount(), plain.lineCount());
        PairList rows;
        ASSERT_EQ(compareSides(packed, plain, rows, settings, nullptr), 0);
        EXPECT_FALSE(rows.anyFlag(kPairDiffers));
        // Copied beforehand, so that the name of the temporary file is still at hand once the side
        // has been closed.
        const std::string copy = packed.path.str();
        EXPECT_TRUE(TempDir::exists(copy));
        EXPECT_EQ(packed.closeAndRemoveTemporary(), 0);
        EXPECT_FALSE(TempDir::exists(copy));
    }
}

TEST(ArchiveSides, DamagedAndUnsupportedFilesSayWhich) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"payload.cut.gz", "payload.cut.gz is truncated"},
        {"payload.bcj.xz", "payload.bcj.xz uses the xz filter BCJ x86, which is not supported"},
        {"payload.check2.xz", "payload.check2.xz uses the xz integrity check 2, which is not supported"},
        {"payload.badcheck.xz", "payload.badcheck.xz is damaged"},
        {"badsum.tar", "is damaged (bad header checksum at byte 1024)"},
        {"cut.tar.gz", "cut.tar.gz is truncated"},
    };
    Settings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Listings held by TarArchive are dropped, so that each case starts from its file and not
        // from an earlier open.
        TarArchive::forgetListings();
        CompareSide side(fixture(c.file).c_str());
        EXPECT_EQ(side.open(settings, nullptr), CompareSide::kFailed);
        const std::string text = side.errorText.str();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(text.compare(0, fixture(c.file).size(), fixture(c.file)), 0) << "the shown name first";
        // After a failure the side must not claim a temporary file, or it would later try to
        // remove one it does not have.
        EXPECT_EQ(side.isTemporary, 0);
    }
}

// A small file unpacking to 20 MB, and a tarball's large member, stop at the
// "ExtractLimit" setting as a ZIP member does.
TEST(ArchiveSides, TheExtractLimitHoldsForCompressedFilesAndTarMembers) {
    Settings limited;
    limited.ExtractLimit = 1;  // megabytes
    // The installed pointer leads to a local variable, so it has to be put back before the test
    // ends. The checks in the block are EXPECTs for that reason: an ASSERT would return early and
    // leave the program-wide settings pointing at a dead object.
    Settings* before = setSettings(&limited);
    {
        CompareSide bomb(fixture("zeros.gz").c_str());
        EXPECT_EQ(bomb.open(limited, nullptr), CompareSide::kFailed);
        EXPECT_NE(std::string(bomb.errorText.str()).find("zeros.gz is too large to extract"), std::string::npos)
            << bomb.errorText.str();
        EXPECT_EQ(bomb.isTemporary, 0);
    }
    setSettings(before);
    CompareSide bomb(fixture("zeros.gz").c_str());
    // limited still says 1 megabyte, yet this open has to succeed. The limit therefore follows the
    // settings installed with setSettings() and not the ones handed to open(); 20 MB is far below
    // the default.
    ASSERT_EQ(bomb.open(limited, nullptr), CompareSide::kOk) << "the default limit is 1 GB";
    EXPECT_EQ(bomb.kind, ContentKind::Binary);
}

// Names climbing out of the archive are listed; their files land in the
// temporary folder all the same, and a link opens as its target's text.
TEST(ArchiveSides, MembersNeverLandOutsideTheTemporaryFolder) {
    CompareSide archive(fixture("danger.tar").c_str());
    Settings settings;
    // Adds the whole-tree flag to the defaults, so members are listed with their full path instead
    // of by their top folder.
    settings.DirOptions = uint16_t(settings.DirOptions | kDirWholeTree);
    ASSERT_EQ(archive.open(settings, nullptr), CompareSide::kOk);
    EXPECT_EQ(itemsOf(archive), (std::vector<std::string>{"..\\evil.txt", "abs\\root.txt", "dot\\x.txt", "hard-out",
                                                           "ok.txt", "rooted", "up"}));
    for (const char* member : {"..\\evil.txt", "abs\\root.txt", "up"}) {
        SCOPED_TRACE(member);
        CompareSide side;
        ASSERT_EQ(side.openEntry(std::make_unique<DynString>(member), archive, nullptr), CompareSide::kOk)
            << side.errorText.str();
        const std::string path = side.path.str();
        EXPECT_EQ(path.compare(0, TemporaryFiles::directory().size(), TemporaryFiles::directory()), 0) << path;
        // It is not enough that the path starts in the right directory: a ".." further on could
        // still lead out of it.
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
        ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk);
        if (std::string(member) == "up") {
            DynStringPtr line = side.lineText(0);
            ASSERT_TRUE(line);
            // The line is the target as written in the archive. The link is not followed, so
            // nothing outside is read.
            EXPECT_STREQ(line->str(), "../../../../etc/passwd");
        }
    }
}

TEST(ArchiveSides, OneTopFolderPairsWithTheOtherRoot) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // zip -r A.zip A, against A.
    ASSERT_TRUE(dir.makeDir("A"));
    ASSERT_TRUE(dir.makeDir("A\\sub"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("A\\one.txt"), "one\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("A\\sub\\two.txt"), "two\n"));
    // The same tree as on disk except for sub/two.txt, which holds "changed" here and "two" there:
    // the one difference the whole-tree run has to find.
    ASSERT_TRUE(ZipBuilder().add("A/").add("A/one.txt", "one\n").add("A/sub/").add("A/sub/two.txt", "changed\n")
                    .writeTo(dir.file("A.zip")));
    // git archive --prefix=proj-1.0/, against its tree written out.
    extractTree(fixture("proj-1.0.tar"), dir, "unpacked");
    for (uint16_t tree : {uint16_t(0), kDirWholeTree}) {
        SCOPED_TRACE(tree ? "whole tree" : "one level");
        Settings settings;
        treeSettings(settings);
        // treeSettings() turns the whole-tree flag on, so it is cleared first and then set again
        // only in the run that wants it.
        settings.DirOptions = uint16_t((settings.DirOptions & ~kDirWholeTree) | tree);
        {
            CompareSide left(dir.file("A.zip").c_str()), right(dir.file("A").c_str());
            // Both sides are opened in one call because the pairing depends on the other side: the
            // archive's folder A is entered when the other side is itself the folder A.
            ASSERT_EQ(openSides(left, right, settings, nullptr), 0);
            EXPECT_EQ(std::string(left.archiveFolder.str()), "A\\");
            EXPECT_TRUE(left.pairsTopFolder);
            EXPECT_NE(left.titleName().find("top folder"), std::string::npos) << left.titleName();
            const Rows rows = compare(left, right, settings);
            if (tree)
                EXPECT_EQ(rows.all, (std::vector<std::string>{"one.txt|one.txt", "sub\\two.txt|sub\\two.txt"}));
            else
                EXPECT_EQ(rows.all, (std::vector<std::string>{"one.txt|one.txt", "sub\\|sub\\"}));
            // Checked for the whole tree only, where the file is a row of its own; on one level
            // the change lies inside the row for sub.
            if (tree) EXPECT_EQ(rows.differing, (std::vector<std::string>{"sub\\two.txt|sub\\two.txt"}));
        }
        {
            // The tarball on the right, the folder on the left.
            CompareSide left(dir.file("unpacked\\proj-1.0").c_str()), right(fixture("proj-1.0.tar.gz").c_str());
            // The folder was written out from the plain tar and is compared with the gzipped one,
            // so the two must match in full.
            ASSERT_EQ(openSides(left, right, settings, nullptr), 0);
            EXPECT_EQ(std::string(right.archiveFolder.str()), "proj-1.0\\");
            const Rows rows = compare(left, right, settings);
            // Guards the next check, which an empty comparison would pass as well.
            EXPECT_GE(rows.all.size(), 3u);
            // front() is reached only when the check has failed, and then the list has at least
            // one row.
            EXPECT_TRUE(rows.differing.empty()) << rows.differing.front();
        }
        {
            // Against the folder that holds A, nothing is paired anew.
            CompareSide left(dir.file("A.zip").c_str()), right(dir.path().c_str());
            ASSERT_EQ(openSides(left, right, settings, nullptr), 0);
            // The right side has a folder A of its own, which can pair with the archive's A as an
            // ordinary row, so the side stays at the archive's root.
            EXPECT_STREQ(left.archiveFolder.str(), "");
            EXPECT_FALSE(left.pairsTopFolder);
        }
    }
}

TEST(ArchiveSides, ExcludesAndGitignoreLeaveMembersOut) {
    TempDir dir;
    // The archive has no entries for folders; .git, build and src are known only from the paths of
    // their members.
    ASSERT_TRUE(ZipBuilder()
                    .add(".git/HEAD", "ref: refs/heads/main\n")
                    .add(".git/config", "[core]\n")
                    .add(".gitignore", "*.o\nbuild/\n!keep.o\n")
                    .add("main.c", "int main;\n")
                    .add("main.o", "object")
                    .add("keep.o", "kept")
                    .add("build/out.bin", "built")
                    .add("src/.gitignore", "local.tmp\n")
                    .add("src/local.tmp", "tmp")
                    .add("src/util.c", "util\n")
                    .writeTo(dir.file("checkout.zip")));
    struct Case {
        const char* what;
        uint16_t options;
        const char* patterns;
        std::vector<std::string> items;
        int32_t filtered;
    } cases[] = {
        {"default patterns", 0, ".git;.svn;.hg",
         {".gitignore", "build\\out.bin", "keep.o", "main.c", "main.o", "src\\.gitignore", "src\\local.tmp",
          "src\\util.c"},
         1},
        {"with --exclude *.c", 0, ".git;.svn;.hg;*.c",
         {".gitignore", "build\\out.bin", "keep.o", "main.o", "src\\.gitignore", "src\\local.tmp"}, 3},
        {"with .gitignore", kDirGitignore, ".git;.svn;.hg",
         {".gitignore", "keep.o", "main.c", "src\\.gitignore", "src\\util.c"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        treeSettings(settings, c.options);
        // Has to follow treeSettings(), which assigns patterns of its own.
        settings.ExcludePatterns.assign(c.patterns);
        CompareSide side(dir.file("checkout.zip").c_str());
        ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk);
        EXPECT_EQ(itemsOf(side), c.items);
        EXPECT_EQ(static_cast<DirectoryContent*>(side.content.get())->filteredCount, c.filtered);
        EXPECT_NE(side.titleName().find(std::to_string(c.filtered) + " filtered"), std::string::npos);
    }
    // One level: the folder's own entries only.
    Settings settings;
    // Without kDirGitignore the line "!keep.o" has no effect, so *.o takes both object files. With
    // .git that makes the 3 filtered entries below, while build and src show as folders.
    settings.ExcludePatterns.assign(".git;*.o");
    CompareSide side(dir.file("checkout.zip").c_str());
    ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk);
    EXPECT_EQ(itemsOf(side), (std::vector<std::string>{".gitignore", "build\\", "main.c", "src\\"}));
    EXPECT_EQ(static_cast<DirectoryContent*>(side.content.get())->filteredCount, 3);
}

}  // namespace
