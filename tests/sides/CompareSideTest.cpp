// Compare sides: what a path opens as, opening the entry of a directory row
// (files, subdirectories, archive folders, archive members extracted to
// temporary files, listing entries), the temporary files' names and
// lifetime, and the row-by-row comparison of a text with a directory list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "sides/SidesTestSupport.h"
#include "sides/TemporaryFiles.h"
#include "sides/VersionInfoContent.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

// Runs CompareSide against a small tree of files, an archive and a directory listing. For a row, a
// test opens the parent side, calls openEntry() on a new side with the row's item name, and then
// opens that side, because openEntry() settles what is meant and open() reads it. openKind()
// reduces the result to one of four outcomes. An extracted member lives in a temporary file owned
// by the side that extracted it, and the names are shared by the whole process, so a file left
// behind would change the names a later test expects.
enum class Opens { Fails, Directory, Version, Text };

// Asks for the directory kind first; real folders, archives and listings all count as Directory. A
// side that opens without content, or with content of another type, is reported as Fails, so no
// test can take it for a success.
Opens openKind(CompareSide& side) {
    Settings settings;
    if (side.open(settings, nullptr) != CompareSide::kOk) return Opens::Fails;
    if (!side.content) return Opens::Fails;
    if (side.content->isDirectory()) return Opens::Directory;
    if (dynamic_cast<VersionInfoContent*>(side.content.get())) return Opens::Version;
    if (dynamic_cast<TextContent*>(side.content.get())) return Opens::Text;
    return Opens::Fails;
}

// The length is compared first because the subtraction is unsigned: a tail longer than the text
// would wrap to a huge position and make compare() throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> linesOf(CompareSide& side) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < side.lineCount(); ++i) {
        DynStringPtr line = side.lineText(i);
        lines.push_back(line ? line->str() : "<none>");
    }
    return lines;
}

// A directory with a few files, a subdirectory, an archive and a listing.
struct Tree {
    // Owns the folder on disk. The sides of a test are declared after the Tree and so are
    // destroyed before it, which closes their files before the folder goes.
    TempDir dir;
    Tree() {
        // EXPECT throughout, since the ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(dir.ok());
        EXPECT_TRUE(dir.makeDir("WORK"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("WORK\\MAIN.C"), "int main;\r\n"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("WORK\\NOTES.TXT"), "one\r\ntwo\r\nthree\r\n"));
        EXPECT_TRUE(dir.makeDir("WORK\\SUB"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("WORK\\SUB\\INNER.TXT"), "inner\r\n"));
        // The same bytes serve twice: as SUB/SETUP.EXE in the archive and as X.Dll on disk. Tests
        // that rely on the version resource need the nt.dll fixture.
        std::string program = TempDir::readAll(versionFixture("nt.dll").empty() ? std::string("-")
                                                                                 : versionFixture("nt.dll"));
        ZipBuilder zip;
        // SUB has no entry of its own and is known only from its members. ODD.TXT is the member
        // that cannot be unpacked; the test for failed extraction relies on it, and its row still
        // counts in the listing.
        zip.add("TOP.TXT", "top\r\n")
            .add("SUB/A.TXT", "alpha\r\nbeta\r\n")
            .add("SUB/SETUP.EXE", program)
            .add("SUB/ODD.TXT", "packed oddly", 0x7000, 0x2C6F, 7);
        EXPECT_TRUE(zip.writeTo(dir.file("B.ZIP")));
        // One section for C:\WORK with a folder and a file. There is no section for SUB, which the
        // listing test counts on.
        EXPECT_TRUE(TempDir::writeFile(dir.file("LIST.DIR"),
                                       " Directory of C:\\WORK\r\n\r\n"
                                       "SUB          <DIR>        15.01.96  9:30\r\n"
                                       "README   TXT      1,234 01-15-96  10:05p\r\n"
                                       "        1 file(s)      1,234 bytes\r\n"));
        EXPECT_TRUE(TempDir::writeFile(dir.file("X.Dll"), program));
    }
    std::string file(const std::string& name) const { return dir.file(name); }
};

}  // namespace

TEST(CompareSide, OpensByWhatThePathNames) {
    Tree tree;
    // pathAfter is what path must read after opening. A folder, with or without a trailing
    // backslash, gains "*.*"; a pattern already given stays as it is. A pattern that matches
    // nothing fails just as a missing file does.
    struct Case {
        std::string path;
        Opens expected;
        std::string pathAfter;  // empty: unchanged
    } cases[] = {
        {tree.file("WORK"), Opens::Directory, tree.file("WORK\\*.*")},
        {tree.file("WORK\\"), Opens::Directory, tree.file("WORK\\*.*")},
        {tree.file("WORK\\*.C"), Opens::Directory, ""},
        {tree.file("WORK\\*.XYZ"), Opens::Fails, ""},
        {tree.file("WORK\\MISSING.TXT"), Opens::Fails, ""},
        {tree.file("MISSING\\*.*"), Opens::Fails, ""},
        {tree.file("B.ZIP"), Opens::Directory, ""},
        {tree.file("LIST.DIR"), Opens::Directory, ""},
        {tree.file("WORK\\NOTES.TXT"), Opens::Text, ""},
        {tree.file("X.Dll"), Opens::Version, ""},
        {tree.dir.path(), Opens::Directory, tree.dir.path() + "*.*"},
    };
    for (const Case& c : cases) {
        CompareSide side(c.path.c_str());
        EXPECT_EQ(openKind(side), c.expected) << c.path;
        if (!c.pathAfter.empty()) {
            EXPECT_STREQ(side.path.str(), c.pathAfter.c_str()) << c.path;
        }
        // A path that does not exist must leave no content behind. The pattern without a match
        // also fails, but its content is not checked here.
        if (c.expected == Opens::Fails && c.path.find("MISSING") != std::string::npos) {
            EXPECT_EQ(side.content, nullptr) << c.path;
        }
    }
    CompareSide pattern(tree.file("WORK\\*.C").c_str());
    ASSERT_EQ(openKind(pattern), Opens::Directory);
    // WORK holds MAIN.C, NOTES.TXT and SUB. Only MAIN.C matches, so a pattern does not bring the
    // subfolder along.
    EXPECT_EQ(pattern.lineCount(), 1);
}

TEST(CompareSide, RelativeDirectoryOpensFromTheCurrentDirectory) {
    Tree tree;
    char saved[1024];
    ASSERT_GT(platform::native().currentDirectory(saved, sizeof saved), 0u);
    ASSERT_TRUE(platform::native().setCurrentDirectory(tree.dir.path().c_str()));
    CompareSide side("WORK");
    // The results are taken down here and checked only after the old directory is back. The
    // current directory belongs to the whole process, and Windows does not remove a folder that is
    // some process's current directory.
    const Opens kind = openKind(side);
    const std::string path = side.path.str();
    ASSERT_TRUE(platform::native().setCurrentDirectory(saved));
    EXPECT_EQ(kind, Opens::Directory);
    // A relative name is stored with a leading ".\", so it still depends on the current directory.
    EXPECT_EQ(path, ".\\WORK\\*.*");
}

#ifdef _WIN32
TEST(CompareSide, DriveLetterDirectoryBecomesItsPattern) {
    // C:\WORK-like paths on a real drive.
    std::string dir = "C:\\talve-sides-" + std::to_string(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder left over from a run that broke off is accepted, so the test can be repeated.
    ASSERT_TRUE(platform::native().makeDirectory(dir.c_str()) || FilePath::isExistingDirectory(dir.c_str()));
    ASSERT_TRUE(TempDir::writeFile(dir + "\\A.C", "a"));
    ASSERT_TRUE(TempDir::writeFile(dir + "\\B.TXT", "b"));
    {
        // Both sides live in an inner block, so they are closed before their files are removed
        // below.
        CompareSide side(dir.c_str());
        EXPECT_EQ(openKind(side), Opens::Directory);
        EXPECT_EQ(std::string(side.path.str()), dir + "\\*.*");
        EXPECT_EQ(side.lineCount(), 2);
        CompareSide pattern((dir + "\\*.C").c_str());
        EXPECT_EQ(openKind(pattern), Opens::Directory);
        EXPECT_EQ(pattern.lineCount(), 1);
    }
    // The files go first, as only an empty directory can be removed.
    platform::native().removeFile((dir + "\\A.C").c_str());
    platform::native().removeFile((dir + "\\B.TXT").c_str());
    platform::native().removeDirectory(dir.c_str());
}
#endif

TEST(CompareSide, EntriesOfARealDirectory) {
    Tree tree;
    CompareSide parent(tree.file("WORK").c_str());
    ASSERT_EQ(openKind(parent), Opens::Directory);

    CompareSide file;
    // The name is resolved against the parent's folder: its pattern "*.*" gives way to the entry,
    // and WORK\*.* becomes WORK\NOTES.TXT.
    ASSERT_EQ(file.openEntry(std::make_unique<DynString>("NOTES.TXT"), parent, nullptr), CompareSide::kOk);
    EXPECT_EQ(std::string(file.path.str()), tree.file("WORK\\NOTES.TXT"));
    // With no display name set, the shown name is the path itself.
    EXPECT_STREQ(file.shownName(), file.path.str());
    EXPECT_EQ(openKind(file), Opens::Text);
    EXPECT_EQ(linesOf(file), (std::vector<std::string>{"one", "two", "three"}));

    CompareSide sub;
    // The trailing backslash of the item name marks the entry as a folder; opening it then adds
    // the pattern.
    ASSERT_EQ(sub.openEntry(std::make_unique<DynString>("SUB\\"), parent, nullptr), CompareSide::kOk);
    EXPECT_EQ(openKind(sub), Opens::Directory);
    EXPECT_EQ(std::string(sub.path.str()), tree.file("WORK\\SUB\\*.*"));
    EXPECT_EQ(sub.lineCount(), 1);

    // A row with no entry on this side: the whole parent side.
    CompareSide whole;
    ASSERT_EQ(whole.openEntry(nullptr, parent, nullptr), CompareSide::kOk);
    EXPECT_STREQ(whole.path.str(), parent.path.str());
    EXPECT_EQ(openKind(whole), Opens::Directory);
    EXPECT_EQ(whole.lineCount(), parent.lineCount());

    CompareSide gone;
    // A missing file is already noticed by openEntry(), before any open().
    EXPECT_EQ(gone.openEntry(std::make_unique<DynString>("GONE.TXT"), parent, nullptr), CompareSide::kFailed);
}

// Entries that went away between the listing and the opening of their row:
// the failure names the path that is gone, so the message shown is never
// empty, and an earlier message does not linger.
TEST(CompareSide, AnEntryGoneSinceTheListingSaysWhichPath) {
    Tree tree;
    CompareSide parent(tree.file("WORK").c_str());
    ASSERT_EQ(openKind(parent), Opens::Directory);
    // The parent was listed before and is not read again, so it still has rows for what is deleted
    // here. Files go before their folder.
    ASSERT_TRUE(platform::native().removeFile(tree.file("WORK\\NOTES.TXT").c_str()));
    ASSERT_TRUE(platform::native().removeFile(tree.file("WORK\\SUB\\INNER.TXT").c_str()));
    ASSERT_TRUE(platform::native().removeDirectory(tree.file("WORK\\SUB").c_str()));

    // The message quotes the path as it was built, so that of a folder keeps its trailing
    // backslash.
    const struct {
        const char* description;
        const char* entry;  // the row's item name on this side
        std::string gone;   // the path the message names
    } cases[] = {
        {"a file", "NOTES.TXT", tree.file("WORK\\NOTES.TXT")},
        {"a subdirectory", "SUB\\", tree.file("WORK\\SUB\\")},
    };
    for (const auto& c : cases) {
        CompareSide side;
        // A message from an earlier attempt must be replaced and not kept or added to.
        side.errorText.assign("an older message");
        EXPECT_EQ(side.openEntry(std::make_unique<DynString>(c.entry), parent, nullptr), CompareSide::kFailed)
            << c.description;
        EXPECT_EQ(std::string(side.errorText.str()), c.gone + "\n\nFile no longer available!") << c.description;
    }

    // The parent directory itself went away: a row with no entry on this
    // side stands for the whole parent, which is gone too.
    ASSERT_TRUE(platform::native().removeFile(tree.file("WORK\\MAIN.C").c_str()));
    // Possible only now that MAIN.C, the last entry in WORK, is gone too.
    ASSERT_TRUE(platform::native().removeDirectory(tree.file("WORK").c_str()));
    CompareSide whole;
    EXPECT_EQ(whole.openEntry(nullptr, parent, nullptr), CompareSide::kFailed);
    // With no entry to name, the message names the parent as it was shown, pattern included.
    EXPECT_EQ(std::string(whole.errorText.str()), std::string(parent.shownName()) + "\n\nFile no longer available!");

    // A listing whose file is gone fails the same way for its entries.
    CompareSide listing(tree.file("LIST.DIR").c_str());
    ASSERT_EQ(openKind(listing), Opens::Directory);
    ASSERT_TRUE(platform::native().removeFile(tree.file("LIST.DIR").c_str()));
    CompareSide listed;
    // A listed file has no content of its own, so the file that has to exist is the listing
    // itself, and the message names that one.
    EXPECT_EQ(listed.openEntry(std::make_unique<DynString>("README.TXT"), listing, nullptr), CompareSide::kFailed);
    EXPECT_EQ(std::string(listed.errorText.str()), std::string(listing.shownName()) + "\n\nFile no longer available!");
}

TEST(CompareSide, ArchiveFoldersAndMembers) {
    Tree tree;
    CompareSide archive(tree.file("B.ZIP").c_str());
    ASSERT_EQ(openKind(archive), Opens::Directory);
    EXPECT_EQ(archive.lineCount(), 2);  // TOP.TXT and SUB

    CompareSide folder;
    ASSERT_EQ(folder.openEntry(std::make_unique<DynString>("SUB\\"), archive, nullptr), CompareSide::kOk);
    // Entering a folder of an archive leaves path on the archive file; only archiveFolder moves
    // on. The shown name joins the two.
    EXPECT_STREQ(folder.path.str(), archive.path.str());
    EXPECT_STREQ(folder.archiveFolder.str(), "SUB\\");
    EXPECT_EQ(std::string(folder.shownName()), tree.file("B.ZIP") + "\\SUB\\");
    ASSERT_EQ(openKind(folder), Opens::Directory);
    // A.TXT, SETUP.EXE and ODD.TXT.
    EXPECT_EQ(folder.lineCount(), 3);

    CompareSide member;
    ASSERT_EQ(member.openEntry(std::make_unique<DynString>("A.TXT"), folder, nullptr), CompareSide::kOk);
    EXPECT_EQ(member.isTemporary, 1);
    const std::string temporary = member.path.str();
    // The temporary name keeps the member's base name and puts a number in place of its extension,
    // so A.TXT becomes A.000. This expects that no A.000 is left from an earlier test.
    EXPECT_EQ(temporary, TemporaryFiles::directory() + "A.000");
    EXPECT_TRUE(endsWith(member.shownName(), "\\SUB\\A.TXT")) << member.shownName();
    EXPECT_EQ(std::string(member.shownName()), tree.file("B.ZIP") + "\\SUB\\A.TXT");
    ASSERT_EQ(openKind(member), Opens::Text);
    EXPECT_EQ(linesOf(member), (std::vector<std::string>{"alpha", "beta"}));

    // The name is taken while its file lives: the next one is numbered on.
    {
        CompareSide again;
        ASSERT_EQ(again.openEntry(std::make_unique<DynString>("A.TXT"), folder, nullptr), CompareSide::kOk);
        // The second name is A.100 and not A.001: the numbers are not handed out in steps of one.
        EXPECT_EQ(std::string(again.path.str()), TemporaryFiles::directory() + "A.100");
        const std::string second = again.path.str();
        EXPECT_TRUE(TempDir::exists(second));
    }
    // The side went out of scope with its block, and its destructor removed the file it owned.
    EXPECT_FALSE(TempDir::exists(TemporaryFiles::directory() + "A.100"));

    // A copy of the side names the same file but does not own it.
    CompareSide copy(member);
    // Just one side may own the file. If the copy were an owner too, its destructor would delete
    // the file while member still reads it. assignFrom() keeps to the same rule.
    EXPECT_EQ(copy.isTemporary, 0);
    CompareSide assigned;
    assigned.assignFrom(member);
    EXPECT_EQ(assigned.isTemporary, 0);
    EXPECT_STREQ(assigned.shownName(), member.shownName());

    EXPECT_TRUE(TempDir::exists(temporary));
    EXPECT_EQ(member.closeAndRemoveTemporary(), 0);
    EXPECT_EQ(member.isTemporary, 0);
    // The owner removes the file even though the copies still name it, so a copy is of use only as
    // long as its original.
    EXPECT_FALSE(TempDir::exists(temporary));
    // A second call finds nothing to remove and still reports success, so closing twice does no
    // harm.
    EXPECT_EQ(member.closeAndRemoveTemporary(), 0);
}

TEST(CompareSide, ArchiveMemberIsJudgedByItsOwnName) {
    Tree tree;
    SKIP_WITHOUT_FIXTURE(versionFixture("nt.dll"));
    CompareSide archive(tree.file("B.ZIP").c_str());
    // Enters the folder directly, in place of an openEntry() with "SUB\". It has to be set before
    // the side is opened, as open() lists this folder.
    archive.archiveFolder.assign("SUB\\");
    ASSERT_EQ(openKind(archive), Opens::Directory);
    CompareSide member;
    ASSERT_EQ(member.openEntry(std::make_unique<DynString>("SETUP.EXE"), archive, nullptr), CompareSide::kOk);
    // On disk the extension is .000, which says nothing about the content. That the side still
    // opens as version information shows that the member's own name, SETUP.EXE, is what counts.
    EXPECT_TRUE(endsWith(member.path.str(), "SETUP.000")) << member.path.str();
    ASSERT_EQ(openKind(member), Opens::Version);
    // An ASSERT, because the next line takes the first element.
    ASSERT_GT(member.lineCount(), 0);
    EXPECT_EQ(linesOf(member)[0], "FILEVERSION 4.0.950.0");
}

TEST(CompareSide, FailedExtractionLeavesItsMessageAndNoFile) {
    Tree tree;
    CompareSide archive(tree.file("B.ZIP").c_str());
    archive.archiveFolder.assign("SUB\\");
    ASSERT_EQ(openKind(archive), Opens::Directory);
    // Two ways to fail: ODD.TXT is listed but packed in a way that cannot be read, and NOWHERE.TXT
    // is not in the archive at all.
    struct Case {
        const char* member;
        const char* message;
    } cases[] = {
        {"ODD.TXT", "Unknown compression method"},
        {"NOWHERE.TXT", "Error"},
    };
    for (const Case& c : cases) {
        CompareSide member;
        member.errorText.assign("old message");
        EXPECT_EQ(member.openEntry(std::make_unique<DynString>(c.member), archive, nullptr), CompareSide::kFailed);
        EXPECT_STREQ(member.errorText.str(), c.message) << c.member;
        // The text lands on both sides: on the new one, and on the archive that did the
        // extracting.
        EXPECT_STREQ(archive.errorText.str(), c.message) << c.member;
        EXPECT_EQ(member.isTemporary, 0);
        const std::string base = TemporaryFiles::cleanName(c.member);
        // Builds the first name that would have been tried, ODD.000 for ODD.TXT, to make sure that
        // no half-written file stays behind.
        EXPECT_FALSE(TempDir::exists(TemporaryFiles::directory() + base.substr(0, base.find('.')) + ".000"))
            << c.member;
    }
    // A later success empties the message.
    CompareSide member;
    ASSERT_EQ(member.openEntry(std::make_unique<DynString>("A.TXT"), archive, nullptr), CompareSide::kOk);
    // The archive side was left with the last failure's text, so a success has to clear it.
    EXPECT_STREQ(archive.errorText.str(), "");
}

TEST(CompareSide, NoFreeTemporaryName) {
    Tree tree;
    CompareSide archive(tree.file("B.ZIP").c_str());
    ASSERT_EQ(openKind(archive), Opens::Directory);
    const std::string dir = TemporaryFiles::directory();
    // Checked because the clean-up at the end cuts off the last character, which an empty string
    // does not have.
    ASSERT_FALSE(dir.empty());
    std::vector<std::string> taken;
    // Takes the whole range from TOP.000 to TOP.999. With all thousand names in use, a search for
    // a free one has to give up instead of overwriting a file or going on without end.
    for (int n = 0; n < 1000; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        taken.push_back(dir + "TOP" + ext);
        ASSERT_TRUE(TempDir::writeFile(taken.back(), ""));
    }
    CompareSide member;
    EXPECT_EQ(member.openEntry(std::make_unique<DynString>("TOP.TXT"), archive, nullptr), CompareSide::kFailed);
    EXPECT_STREQ(member.errorText.str(), "cannot create temp file");
    // The names have to be freed again, because a later test extracts TOP.TXT too. The directory
    // is then removed by its name without the trailing backslash.
    for (const std::string& path : taken) platform::native().removeFile(path.c_str());
    platform::native().removeDirectory(dir.substr(0, dir.size() - 1).c_str());
}

TEST(CompareSide, EntriesOfAListing) {
    Tree tree;
    CompareSide listing(tree.file("LIST.DIR").c_str());
    ASSERT_EQ(openKind(listing), Opens::Directory);
    // The folder comes from the header line inside the listing, not from where the listing file
    // lies.
    EXPECT_STREQ(listing.archiveFolder.str(), "C:\\WORK");
    EXPECT_EQ(std::string(listing.shownName()), tree.file("LIST.DIR") + "\\C:\\WORK");

    // A listed file has no content: it is compared with the whole listing.
    CompareSide file;
    ASSERT_EQ(file.openEntry(std::make_unique<DynString>("README.TXT"), listing, nullptr), CompareSide::kOk);
    // The side stays on the listing file and nothing is extracted, hence no temporary file either.
    EXPECT_STREQ(file.path.str(), listing.path.str());
    EXPECT_EQ(file.isTemporary, 0);

    // A listed folder looks for its own section, keyed by the header's
    // directory part.
    CompareSide folder;
    ASSERT_EQ(folder.openEntry(std::make_unique<DynString>("SUB\\"), listing, nullptr), CompareSide::kOk);
    EXPECT_STREQ(folder.archiveFolder.str(), "C:\\SUB\\");
    EXPECT_EQ(openKind(folder), Opens::Directory);
    // The listing has no such section. That is an empty directory and not a failure.
    EXPECT_EQ(folder.lineCount(), 0);
}

TEST(CompareSide, TemporaryNamesCannotLeaveTheTemporaryDirectory) {
    // Only what follows the last slash, backslash or colon is kept. Characters that a file name
    // cannot hold become "_"; the one in "tab\there" is a real tab. Dots and spaces at the end are
    // dropped, and "MEMBER" stands in when nothing is left. Device names get a leading "_", with
    // an extension or spaces behind them as well: "CON .txt" counts as CON, while CONSOLE and
    // CONIN are ordinary names.
    struct Case {
        const char* member;
        const char* name;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"..\\..\\EVIL.TXT", "EVIL.TXT"},
        {"../../evil.txt", "evil.txt"},
        {"C:EVIL.TXT", "EVIL.TXT"},
        {"C:\\WINDOWS\\WIN.INI", "WIN.INI"},
        {"..", "MEMBER"},
        {".", "MEMBER"},
        {"", "MEMBER"},
        {nullptr, "MEMBER"},
        {"DIR\\", "MEMBER"},
        {"a<b>c|d?e*f\"g.txt", "a_b_c_d_e_f_g.txt"},
        {"tab\there", "tab_here"},
        {"trail. . ", "trail"},
        {"CON.TXT", "_CON.TXT"},
        {"nul", "_nul"},
        {"COM1.LOG", "_COM1.LOG"},
        {"lpt9", "_lpt9"},
        {"CONSOLE.TXT", "CONSOLE.TXT"},
        {"CON .txt", "_CON .txt"},
        {"con..x", "_con..x"},
        {"AUX  .c", "_AUX  .c"},
        {"CONIN$", "_CONIN$"},
        {"conout$.log", "_conout$.log"},
        {"CONIN", "CONIN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemporaryFiles::cleanName(c.member), c.name) << (c.member ? c.member : "(none)");

    FilePath path;
    ASSERT_EQ(TemporaryFiles::pathFor("..\\..\\EVIL.TXT", path), TemporaryFiles::kOk);
    // Drive and directory together must be exactly the temporary directory; the climbing part of
    // the name has left no trace.
    EXPECT_EQ(std::string(path.driveText()) + path.dir.str(), TemporaryFiles::directory());
    EXPECT_STREQ(path.name.str(), "EVIL");
    // The extension .TXT has given way to the number, as for extracted members.
    EXPECT_STREQ(path.ext.str(), ".000");
    const std::string dir = TemporaryFiles::directory();
    platform::native().removeDirectory(dir.substr(0, dir.size() - 1).c_str());
}

TEST(CompareSide, ExtractionReportsItsStage) {
    Tree tree;
    CompareSide archive(tree.file("B.ZIP").c_str());
    ASSERT_EQ(openKind(archive), Opens::Directory);
    // Created with 2 and expected at 3 after the extraction, which counts as one further stage
    // with its own caption.
    RecordingMonitor monitor(2);
    std::unique_ptr<CompareSide> extracted = archive.extractToTemporary("TOP.TXT", &monitor);
    ASSERT_NE(extracted, nullptr);
    EXPECT_EQ(extracted->isTemporary, 1);
    EXPECT_EQ(monitor.stageCount, 3);
    EXPECT_EQ(monitor.captions, std::vector<std::string>{"extract TOP.TXT"});
    // Copied, because the side that holds the path is destroyed two lines on.
    const std::string temporary = extracted->path.str();
    EXPECT_TRUE(TempDir::exists(temporary));
    // Destroying the returned side is enough to remove the file; no explicit close is needed.
    extracted.reset();
    EXPECT_FALSE(TempDir::exists(temporary));
    // Without a member name there is nothing to extract, and the result is a null pointer.
    EXPECT_EQ(archive.extractToTemporary(nullptr, &monitor), nullptr);
}

// A side that was never opened has no content to pass calls on to. Each call must then give a
// neutral answer: 0 lines, null for a line or a name, -1 for the removal, and success for
// reopen(). A display name, once set, takes the place of the empty path.
TEST(CompareSide, ForwardingWithoutContent) {
    CompareSide side;
    EXPECT_EQ(side.reopen(), 0);
    side.closeSource();
    EXPECT_EQ(side.lineText(0), nullptr);
    EXPECT_EQ(side.itemName(0), nullptr);
    EXPECT_EQ(side.removeInsertedLine(-2), -1);
    EXPECT_EQ(side.lineCount(), 0);
    EXPECT_STREQ(side.shownName(), "");
    side.displayName.assign("shown");
    EXPECT_STREQ(side.shownName(), "shown");
}

TEST(CompareSide, TextAgainstDirectoryPairsRowByRow) {
    Tree tree;
    ASSERT_TRUE(tree.dir.makeDir("FIVE"));
    for (const char* name : {"A", "B", "C", "D", "E"}) ASSERT_TRUE(TempDir::writeFile(tree.file(std::string("FIVE\\") + name), name));
    CompareDocument document;
    document.left.path.parse(tree.file("WORK\\NOTES.TXT").c_str());
    document.right.path.parse(tree.file("FIVE").c_str());
    Settings settings;
    // Sorting by name gives the five entries a fixed order, so that row r is entry r.
    settings.SortMode = kSortName;
    ASSERT_EQ(document.left.open(settings, nullptr), 0);
    ASSERT_EQ(document.right.open(settings, nullptr), 0);
    // The second round swaps the sides but fills the same pairs object. Five rows and not ten show
    // that a comparison clears the earlier result.
    for (bool swap : {false, true}) {
        // A new monitor for each round, or captions and steps would pile up.
        RecordingMonitor monitor;
        ASSERT_EQ(swap ? compareSides(document.right, document.left, document.pairs, settings, &monitor)
                       : compareSides(document.left, document.right, document.pairs, settings, &monitor),
                  0);
        ASSERT_EQ(document.pairs.pairCount, 5);
        for (int32_t r = 0; r < 5; ++r) {
            const AlignedPair* p = document.pairs.getPair(r);
            const int32_t textLine = swap ? p->right : p->left;
            const int32_t entry = swap ? p->left : p->right;
            // The text has 3 lines and the folder 5 entries. Rows 0 to 2 pair line r with entry r;
            // rows 3 and 4 have no line left, which is -1.
            EXPECT_EQ(textLine, r < 3 ? r : -1);
            EXPECT_EQ(entry, r);
            // A line of text and a directory entry never count as equal, so each row is marked as
            // differing, the paired ones too.
            EXPECT_TRUE(p->flags & kPairDiffers);
        }
        EXPECT_GE(document.pairs.maxWidth, 40);
        EXPECT_EQ(monitor.captions, std::vector<std::string>{"comparing"});
        ASSERT_EQ(monitor.steps.size(), 5u);
        // The total is the lines of both sides: 3 + 5 = 8.
        EXPECT_EQ(monitor.steps[0].total, 8);
        EXPECT_EQ(monitor.steps[0].done, 0);
        // Progress is the sum of the two row indices: 0 + 0 in the first row, -1 + 4 = 3 in the
        // last. It therefore ends below the total when one side is shorter.
        EXPECT_EQ(monitor.steps[4].done, -1 + 4);  // no text line left, entry 4
    }
    // The directory list was sorted by the sort key for the rows.
    EXPECT_STREQ(document.right.itemName(0)->str(), "A");
}
