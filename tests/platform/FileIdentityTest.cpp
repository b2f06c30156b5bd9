// The services saving relies on, through the real file system: file
// identities by exact name, new files that refuse any existing name (links
// included), rewriting in place, and replacing a file with a backup so that
// its name never names nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/support/TempDir.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using testsupport::TempDir;

namespace {

// Goes straight to the system's platform and not through platform::os(), so a test platform
// installed there has no effect on these tests.
platform::Platform& os() { return platform::native(); }

#ifndef _WIN32
// The direct system calls in these tests know only '/' as a separator, while the paths from
// TempDir contain backslashes. Without this change, "T\A.TXT" would be one odd file name instead
// of A.TXT in folder T.
std::string sysPath(const std::string& path) {
    std::string sys = path;
    for (char& c : sys)
        if (c == '\\') c = '/';
    return sys;
}
#endif

// The marker keeps a missing file apart from an empty one, whose text is "".
std::string textOf(const std::string& path) {
    return TempDir::exists(path) ? TempDir::readAll(path) : "<missing>";
}

}  // namespace

TEST(FileIdentity, TellsFilesApartAndFindsTheSameFileAgain) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "aaa"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("B.TXT"), "bbb"));
    platform::FileIdentity a, again, b, missing;
    ASSERT_TRUE(os().fileIdentity(dir.file("A.TXT").c_str(), a));
    ASSERT_TRUE(os().fileIdentity(dir.file("A.TXT").c_str(), again));
    ASSERT_TRUE(os().fileIdentity(dir.file("B.TXT").c_str(), b));
    EXPECT_FALSE(os().fileIdentity(dir.file("C.TXT").c_str(), missing));
    EXPECT_TRUE(platform::sameContent(a, again));
    // Both files are three bytes long, so size alone could not tell them apart.
    EXPECT_FALSE(platform::sameFile(a, b));
    EXPECT_EQ(a.size, 3u);
    EXPECT_EQ(a.links, 1u);
    EXPECT_FALSE(a.isSymbolicLink);
    EXPECT_FALSE(a.readOnly);
    // The open handle names the same file.
    const int h = os().openFile(dir.file("A.TXT").c_str(), platform::kOpenRead);
    ASSERT_GT(h, 0);
    platform::FileIdentity opened;
    // The identity taken through an open handle must agree with the one taken by name. This lets a
    // caller check that the file it opened is the one it looked at before.
    EXPECT_TRUE(os().handleIdentity(h, opened));
    EXPECT_TRUE(platform::sameContent(a, opened));
    EXPECT_EQ(os().closeFile(h), 0);
}

#ifndef _WIN32
// Needs a file system that distinguishes upper and lower case; elsewhere the second write would
// replace the text of the first file. The texts have five and six bytes, so the sizes also show
// which file was found.
TEST(FileIdentity, NamesAreExactAndLinksAreSeen) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("a.txt"), "lower"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "UPPER!"));
    // A second name for the same file raises its link count to 2, which is how a writer can see
    // that replacing the file would leave another name with the old text.
    ASSERT_EQ(link(sysPath(dir.file("a.txt")).c_str(), sysPath(dir.file("hard.txt")).c_str()), 0);
    ASSERT_EQ(symlink(sysPath(dir.file("a.txt")).c_str(), sysPath(dir.file("soft.txt")).c_str()), 0);
    ASSERT_EQ(symlink(sysPath(dir.file("none.txt")).c_str(), sysPath(dir.file("dangling.txt")).c_str()), 0);
    platform::FileIdentity lower, upper, hard, soft, dangling;
    ASSERT_TRUE(os().fileIdentity(dir.file("a.txt").c_str(), lower));
    ASSERT_TRUE(os().fileIdentity(dir.file("A.TXT").c_str(), upper));
    ASSERT_TRUE(os().fileIdentity(dir.file("hard.txt").c_str(), hard));
    ASSERT_TRUE(os().fileIdentity(dir.file("soft.txt").c_str(), soft));
    // The identity is that of the link's target, and this link has none.
    EXPECT_FALSE(os().fileIdentity(dir.file("dangling.txt").c_str(), dangling));
    EXPECT_FALSE(platform::sameFile(lower, upper));
    EXPECT_EQ(lower.size, 5u);
    EXPECT_EQ(upper.size, 6u);
    EXPECT_TRUE(platform::sameFile(lower, hard));
    EXPECT_EQ(hard.links, 2u);
    EXPECT_TRUE(platform::sameFile(lower, soft));
    // The identity comes from the target, but this flag describes the name that was asked for. The
    // target's own name reports false.
    EXPECT_TRUE(soft.isSymbolicLink);
    EXPECT_FALSE(lower.isSymbolicLink);
}
#endif

// kOpenCreateNew makes a new file or nothing: whatever has the name stays
// as it is, and no link is followed.
TEST(FileIdentity, CreateNewRefusesEveryTakenName) {
    struct Case {
        const char* description;
        int what;  // 0 nothing, 1 a file, 2 a folder, 3 a link to a file, 4 a dangling link
        bool created;
    } cases[] = {
        {"a free name", 0, true},
        {"a file", 1, false},
        {"a folder", 2, false},
#ifndef _WIN32
        {"a symbolic link to a file", 3, false},
        {"a dangling symbolic link", 4, false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case gets an empty folder, so the name N.000 is taken only by what the case puts
        // there.
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string name = dir.file("N.000");
        const std::string target = dir.file("TARGET.TXT");
        if (c.what == 1) {
            ASSERT_TRUE(TempDir::writeFile(name, "taken"));
        }
        if (c.what == 2) {
            ASSERT_TRUE(dir.makeDir("N.000"));
        }
#ifndef _WIN32
        if (c.what == 3) {
            ASSERT_TRUE(TempDir::writeFile(target, "target"));
        }
        // Both link cases make the same link. Only case 3 has written the target before, so in
        // case 4 the link points to nothing.
        if (c.what >= 3) {
            ASSERT_EQ(symlink(sysPath(target).c_str(), sysPath(name).c_str()), 0);
        }
#endif
        const int h = os().openFile(name.c_str(), platform::kOpenCreateNew);
        // The handle must be above 0 exactly when the name was free. The checks further down then
        // look at what had the name in the refused cases.
        EXPECT_EQ(h > 0, c.created);
        if (h > 0) {
            EXPECT_EQ(os().writeFile(h, "new", 3), 3);
            EXPECT_EQ(os().closeFile(h), 0);
            EXPECT_EQ(textOf(name), "new");
#ifndef _WIN32
            struct stat st;
            ASSERT_EQ(stat(sysPath(name).c_str(), &st), 0);
            // The mask 0077 selects the group and other permissions: 0600 gives 0, while 0644
            // would give 044. Text written before the final mode is set thus cannot be read by
            // other users.
            EXPECT_EQ(st.st_mode & 0077, 0u) << "a new file starts private";
#endif
        }
        if (c.what == 1) {
            EXPECT_EQ(textOf(name), "taken");
        }
        if (c.what == 3) {
            EXPECT_EQ(textOf(target), "target");
        }
        // An open that followed the link would have created TARGET.TXT, even if it then reported a
        // failure.
        if (c.what == 4) {
            EXPECT_FALSE(TempDir::exists(target));
        }
    }
}

TEST(FileIdentity, RewriteTruncatesTheFileItself) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("R.TXT");
    // The old text is longer than the new one on purpose. Without truncation the result would be
    // "newonger old text".
    ASSERT_TRUE(TempDir::writeFile(path, "a longer old text"));
    platform::FileIdentity before, after;
    ASSERT_TRUE(os().fileIdentity(path.c_str(), before));
    const int h = os().openFile(path.c_str(), platform::kOpenRewrite);
    ASSERT_GT(h, 0);
    EXPECT_EQ(os().writeFile(h, "new", 3), 3);
    // Must come before the close, since it works on the open handle.
    EXPECT_TRUE(os().flushFile(h));
    EXPECT_EQ(os().closeFile(h), 0);
    EXPECT_EQ(textOf(path), "new");
    ASSERT_TRUE(os().fileIdentity(path.c_str(), after));
    // Compares the file and not its content, which has changed. Because the same file is
    // rewritten, other hard links to it see the new text too.
    EXPECT_TRUE(platform::sameFile(before, after));
    // Unlike kOpenReadWrite, this mode needs an existing file, and the failed open must not leave
    // an empty one behind.
    EXPECT_LT(os().openFile(dir.file("MISSING.TXT").c_str(), platform::kOpenRewrite), 0);
    EXPECT_FALSE(TempDir::exists(dir.file("MISSING.TXT")));
}

// replaceFile: the target takes the replacement's text, the old text goes
// to the backup; on failure the target keeps its old text and no backup is
// left behind.
TEST(FileIdentity, ReplaceKeepsTheTargetWhole) {
    // The two failing cases guard different steps. A taken backup name must not be overwritten,
    // and a missing replacement must not be noticed only after the target has been moved to the
    // backup name.
    struct Case {
        const char* description;
        bool backupExists;
        bool replacementExists;
        bool replaced;
    } cases[] = {
        {"replaced", false, true, true},
        {"the backup name is taken", true, true, false},
        {"no replacement", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string target = dir.file("T.TXT");
        const std::string replacement = dir.file("T.000");
        const std::string backup = dir.file("T.BAK");
        ASSERT_TRUE(TempDir::writeFile(target, "old"));
        if (c.replacementExists) {
            ASSERT_TRUE(TempDir::writeFile(replacement, "new"));
        }
        if (c.backupExists) {
            ASSERT_TRUE(TempDir::writeFile(backup, "older"));
        }
        EXPECT_EQ(os().replaceFile(target.c_str(), replacement.c_str(), backup.c_str()), c.replaced);
        // Takes the path of a file and flushes the folder that holds it, so that the changed names
        // reach the disk as well as the data. It succeeds after a refused replacement too, as the
        // folder is there in either case.
        EXPECT_TRUE(os().flushFolderOf(target.c_str()));
        if (c.replaced) {
            EXPECT_EQ(textOf(target), "new");
            EXPECT_EQ(textOf(backup), "old");
            // The replacement is moved and not copied, so its own name is gone afterwards.
            EXPECT_EQ(textOf(replacement), "<missing>");
        } else {
            EXPECT_EQ(textOf(target), "old");
            // A backup that was there before keeps its text. Where there was none, a half-done
            // replacement must not leave one.
            EXPECT_EQ(textOf(backup), c.backupExists ? "older" : "<missing>");
            EXPECT_EQ(textOf(replacement), c.replacementExists ? "new" : "<missing>");
        }
    }
}

#ifndef _WIN32
TEST(FileIdentity, CopyOwnerAndModeGivesTheOldMode) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string from = dir.file("OLD.TXT");
    ASSERT_TRUE(TempDir::writeFile(from, "old"));
    // The values are octal. 0444 shows that a mode without write permission can be set through the
    // handle that is open for writing, and 02755 carries the set-group-ID bit besides the usual
    // nine.
    for (mode_t mode : {0600, 0755, 0444, 02755}) {
        // The number appears in decimal in a failure message: 0755 is printed as 493.
        SCOPED_TRACE("mode " + std::to_string(mode));
        ASSERT_EQ(chmod(sysPath(from).c_str(), mode), 0);
        const std::string to = dir.file("NEW.TXT");
        // kOpenCreateNew refuses a taken name, so the file of the previous round has to go first.
        // In the first round there is nothing to remove, and the result is ignored.
        os().removeFile(to.c_str());
        const int h = os().openFile(to.c_str(), platform::kOpenCreateNew);
        ASSERT_GT(h, 0);
        // The new file starts without any group or other permissions, so modes such as 0755 can
        // come only from this call.
        EXPECT_TRUE(os().copyOwnerAndMode(from.c_str(), h));
        EXPECT_EQ(os().closeFile(h), 0);
        struct stat st;
        ASSERT_EQ(stat(sysPath(to).c_str(), &st), 0);
        // The mask 07777 keeps the set-group-ID bit in the comparison; 0777 would drop it, and
        // 02755 could never be equal.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}
#endif

#ifdef _WIN32
TEST(FileIdentity, ReplaceKeepsTheReadOnlyAttribute) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string target = dir.file("T.TXT");
    ASSERT_TRUE(TempDir::writeFile(target, "old"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("T.000"), "new"));
    platform::FileIdentity before, after;
    ASSERT_TRUE(os().fileIdentity(target.c_str(), before));
    EXPECT_FALSE(before.readOnly);
    // Read-only through the platform's own file functions' view: the
    // attribute is what fileIdentity reports.
    ASSERT_EQ(_chmod(target.c_str(), _S_IREAD), 0);
    // Taken again after the change, so the comparison at the end uses the read-only state of the
    // old file.
    ASSERT_TRUE(os().fileIdentity(target.c_str(), before));
    EXPECT_TRUE(before.readOnly);
    // T.000 is writable, so the attribute seen on the target afterwards must have been carried
    // over from the old file.
    EXPECT_TRUE(os().replaceFile(target.c_str(), dir.file("T.000").c_str(), dir.file("T.BAK").c_str()));
    EXPECT_EQ(textOf(target), "new");
    EXPECT_EQ(textOf(dir.file("T.BAK")), "old");
    ASSERT_TRUE(os().fileIdentity(target.c_str(), after));
    EXPECT_TRUE(after.readOnly);
    // The name now belongs to the file that was T.000, which is a different file from the one
    // before.
    EXPECT_FALSE(platform::sameFile(before, after));
    // Windows refuses to delete read-only files. The target and the backup, which is the old file
    // itself, must both be writable again before the folder can be removed.
    _chmod(target.c_str(), _S_IREAD | _S_IWRITE);
    _chmod(dir.file("T.BAK").c_str(), _S_IREAD | _S_IWRITE);
}
#endif
