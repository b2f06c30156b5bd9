// Saving that loses no file, through the real file system: backup names
// that pass over compared files and each other, the change check by exact
// name and full identity, new files that follow no link, modes and owners,
// read-only files, symbolic and hard links saved in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MergedFile.h"
#include "engine/PairList.h"
#include "engine/SafeWriter.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "strings/FilePath.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/FileEdits.h"
#include "tests/support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;
using testsupport::rewriteInPlace;
using testsupport::setModified;

namespace {

std::string oldText(const std::string& name) { return "old " + name + "\r\n"; }

// One side of a save: its loaded file and rows that replace every line by
// one inserted line.
struct Side {
    std::unique_ptr<TextContent> content;
    PairList rows;
    std::unique_ptr<LineList> merged;
    std::string newText;

    bool load(const std::string& path, const std::string& text) {
        content = std::make_unique<TextContent>();
        if (content->loadFile(path.c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return false;
        rows.clear();
        newText = text;
        for (int32_t i = 0; i < content->lineCount(); ++i) {
            if (rows.appendPair(kNoLine, kNoLine) != 0) return false;
            rows.getPair(i)->flags = kPairDiffers | kPairLeftEdited;
        }
        if (rows.appendPair(content->addInsertedLine(text.substr(0, text.size() - 2).c_str()), kNoLine) != 0)
            return false;
        rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
        return true;
    }
    bool write() {
        merged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        return merged != nullptr;
    }
    int replace(SaveSession& session) {
        const int result = merged ? content->replaceSource(*merged, session) : -1;
        merged.reset();
        return result;
    }
};

#ifndef _WIN32
std::string sysPath(const std::string& path) {
    std::string sys = path;
    for (char& c : sys)
        if (c == '\\') c = '/';
    return sys;
}
struct stat statOf(const std::string& path, bool followLink = true) {
    struct stat st {};
    if ((followLink ? stat(sysPath(path).c_str(), &st) : lstat(sysPath(path).c_str(), &st)) != 0) st.st_ino = 0;
    return st;
}
#endif

// The files of a folder after a save, by name: "<missing>" for none.
std::string textOf(const TempDir& dir, const std::string& name) {
    return TempDir::exists(dir.file(name)) ? TempDir::readAll(dir.file(name)) : "<missing>";
}

}  // namespace

// Which backup each saved side gets, with the compared files kept: the
// first free name of .BAK, .$RK, .B01 ... that is no compared file and no
// backup of this save; dotfiles keep their whole name.
TEST(SaveSession, BackupNamesPassOverComparedFilesAndEachOther) {
    struct Case {
        const char* description;
        std::vector<std::string> files;     // made first, each with oldText(name)
        std::vector<std::string> folders;   // made as folders
        std::vector<std::string> compared;  // the two sides
        std::vector<std::string> saved;     // the sides saved, in order
        std::vector<int> results;           // replaceSource of each
        std::vector<bool> passedOver;       // a name was passed over for each
        std::vector<std::pair<std::string, std::string>> after;  // name, text ("#i": side i's new text)
    };
    const Case cases[] = {
        {"X.TXT with X.BAK: the compared backup stays",
         {"X.TXT", "X.BAK"}, {}, {"X.TXT", "X.BAK"}, {"X.TXT"}, {0}, {true},
         {{"X.TXT", "#0"}, {"X.BAK", oldText("X.BAK")}, {"X.$RK", oldText("X.TXT")}}},
        {"main.c with main.orig, both saved: two backups",
         {"main.c", "main.orig"}, {}, {"main.c", "main.orig"}, {"main.c", "main.orig"}, {0, 0}, {false, true},
         {{"main.c", "#0"}, {"main.orig", "#1"}, {"main.BAK", oldText("main.c")}, {"main.$RK", oldText("main.orig")}}},
        {"an older backup makes room only for the first",
         {"main.c", "main.orig", "main.BAK"}, {}, {"main.c", "main.orig"}, {"main.c", "main.orig"}, {0, 0},
         {false, true},
         {{"main.BAK", oldText("main.c")}, {"main.$RK", oldText("main.orig")}, {"main.B01", "<missing>"}}},
        {"dotfiles keep their whole name",
         {".bashrc", ".profile"}, {}, {".bashrc", ".profile"}, {".bashrc", ".profile"}, {0, 0}, {false, false},
         {{".bashrc", "#0"}, {".profile", "#1"}, {".bashrc.BAK", oldText(".bashrc")},
          {".profile.BAK", oldText(".profile")}, {".BAK", "<missing>"}}},
        {"a name without extension keeps it whole",
         {"README", "README.TXT"}, {}, {"README", "README.TXT"}, {"README"}, {0}, {false},
         {{"README", "#0"}, {"README.BAK", oldText("README")}}},
        {"a backup file saved beside its compared .$RK goes to .B01",
         {"OLD.BAK", "OLD.$RK"}, {}, {"OLD.BAK", "OLD.$RK"}, {"OLD.BAK"}, {0}, {true},
         {{"OLD.BAK", "#0"}, {"OLD.$RK", oldText("OLD.$RK")}, {"OLD.B01", oldText("OLD.BAK")}}},
        {"a folder under the backup name is passed over",
         {"DATA.TXT", "OTHER.TXT"}, {"DATA.BAK"}, {"DATA.TXT", "OTHER.TXT"}, {"DATA.TXT"}, {0}, {true},
         {{"DATA.TXT", "#0"}, {"DATA.$RK", oldText("DATA.TXT")}}},
        {"a file compared with itself: the second save finds it changed",
         {"SAME.TXT"}, {}, {"SAME.TXT", "SAME.TXT"}, {"SAME.TXT", "SAME.TXT"}, {0, 1}, {false, false},
         {{"SAME.TXT", "#0"}, {"SAME.BAK", oldText("SAME.TXT")}, {"SAME.$RK", "<missing>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        for (const std::string& f : c.files) ASSERT_TRUE(TempDir::writeFile(dir.file(f), oldText(f)));
        for (const std::string& f : c.folders) ASSERT_TRUE(dir.makeDir(f));
        SaveSession session;
        std::vector<Side> sides(c.saved.size());
        for (size_t i = 0; i < sides.size(); ++i) {
            ASSERT_TRUE(sides[i].load(dir.file(c.saved[i]), "side " + std::to_string(i) + "\r\n"));
            session.keep(*sides[i].content);
        }
        for (const std::string& f : c.compared) session.keep(dir.file(f).c_str());
        // As the window does it: every side written, then every side replaced.
        for (Side& s : sides) ASSERT_TRUE(s.write());
        for (size_t i = 0; i < sides.size(); ++i) {
            EXPECT_EQ(sides[i].replace(session), c.results[i]) << "side " << i;
            if (c.results[i] == 0) {
                EXPECT_EQ(session.lastBackupPassedOver(), c.passedOver[i]) << "side " << i;
            }
        }
        for (const auto& [name, text] : c.after) {
            const std::string expected = text[0] == '#' ? sides[std::stoul(text.substr(1))].newText : text;
            EXPECT_EQ(textOf(dir, name), expected) << name;
        }
        // No temporary is left behind.
        for (const std::string& f : c.saved) {
            const std::string temporary = SafeWriter::temporaryName(dir.file(f), 0);
            EXPECT_FALSE(TempDir::exists(temporary)) << temporary;
        }
    }
}

TEST(SaveSession, NoFreeBackupNameSavesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("F.TXT"), oldText("F.TXT")));
    SaveSession session;
    session.keep(dir.file("F.TXT").c_str());
    for (const char* ext : {".BAK", ".$RK"}) session.keep(dir.file(std::string("F") + ext).c_str());
    for (int n = 1; n <= 99; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".B%02d", n);
        ASSERT_TRUE(dir.makeDir(std::string("F") + ext));
    }
    Side side;
    ASSERT_TRUE(side.load(dir.file("F.TXT"), "new\r\n"));
    ASSERT_TRUE(side.write());
    EXPECT_EQ(side.replace(session), 1);
    EXPECT_EQ(textOf(dir, "F.TXT"), oldText("F.TXT"));
    EXPECT_EQ(textOf(dir, "F.TXT.~talve-000"), "<missing>");
}

// Another program's write that keeps the size and lands in the same
// 2-second step (the same second, even) is still a change, seen by the
// write and by the replace.
TEST(SaveSession, ASameSizeChangeWithinTheSameSecondIsNoticed) {
    const std::string original = "alpha\r\nbeta\r\ngamma!\r\n";
    const std::string other = "ALPHA\r\nBETA\r\nGAMMA!\r\n";
    const long long second = 1600000000;  // even
    struct Case {
        const char* description;
        bool beforeWriting;  // the change comes before writeMerged, else before replaceSource
    } cases[] = {{"changed before writing", true}, {"changed between writing and replacing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.file("A.TXT");
        ASSERT_TRUE(TempDir::writeFile(path, original));
        ASSERT_TRUE(setModified(path, second, 100000000));
        Side side;
        ASSERT_TRUE(side.load(path, "new\r\n"));
        ASSERT_EQ(side.content->changedSinceLoad(), 0);
        auto change = [&] {
            ASSERT_TRUE(rewriteInPlace(path, other));
            ASSERT_TRUE(setModified(path, second, 600000000));
        };
        if (c.beforeWriting) {
            change();
            EXPECT_EQ(side.content->changedSinceLoad(), 2);
            EXPECT_FALSE(side.write());
        } else {
            ASSERT_TRUE(side.write());
            change();
            SaveSession session;
            EXPECT_EQ(side.replace(session), 1);
            EXPECT_TRUE(session.refusedAsChanged());
        }
        EXPECT_EQ(TempDir::readAll(path), other);
        EXPECT_EQ(textOf(dir, "A.BAK"), "<missing>");
        EXPECT_EQ(textOf(dir, "A.TXT.~talve-000"), "<missing>");
    }
}

// The focus check reopens a closed source only when it is still the file
// that was loaded.
TEST(SaveSession, ReopenRefusesAReplacedOrChangedFile) {
    struct Case {
        const char* description;
        int change;  // 0 none, 1 same size in place with a later time, 2 replaced by another file, 3 removed
        int expected;
    } cases[] = {
        {"unchanged", 0, 0},
        {"rewritten in place, same size", 1, 2},
        {"replaced by another file of the same size and time", 2, 2},
        {"removed", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.file("A.TXT");
        ASSERT_TRUE(TempDir::writeFile(path, "one\r\ntwo\r\n"));
        ASSERT_TRUE(setModified(path, 1600000000, 0));
        TextContent content;
        ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        ASSERT_EQ(content.closeSource(), 0);
        if (c.change == 1) {
            ASSERT_TRUE(rewriteInPlace(path, "ONE\r\nTWO\r\n"));
            ASSERT_TRUE(setModified(path, 1600000000, 1000));
        } else if (c.change == 2) {
            ASSERT_TRUE(TempDir::writeFile(dir.file("B.TXT"), "ONE\r\nTWO\r\n"));
            ASSERT_TRUE(setModified(dir.file("B.TXT"), 1600000000, 0));
            ASSERT_TRUE(platform::native().removeFile(path.c_str()));
            ASSERT_TRUE(platform::native().renameFile(dir.file("B.TXT").c_str(), path.c_str()));
        } else if (c.change == 3) {
            ASSERT_TRUE(platform::native().removeFile(path.c_str()));
        }
        EXPECT_EQ(content.reopen(), c.expected);
        if (c.expected == 0) {
            const DynStringPtr line = content.lineText(1);
            ASSERT_NE(line, nullptr);
            EXPECT_STREQ(line->str(), "two");
        } else {
            EXPECT_EQ(content.lineText(1), nullptr);
        }
    }
}

TEST(SaveSession, AReadOnlyFileSaysSo) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("A.TXT");
    ASSERT_TRUE(TempDir::writeFile(path, "a\r\n"));
    TextContent content;
    ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
    EXPECT_FALSE(content.sourceReadOnly());
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    ASSERT_EQ(chmod(sysPath(path).c_str(), 0444), 0);
#endif
    EXPECT_TRUE(content.sourceReadOnly());
    ASSERT_EQ(content.closeSource(), 0);
    // Saved anyway (the question was answered Yes): the new file is
    // read-only again and the old text is in the backup.
    Side side;
    ASSERT_TRUE(side.load(path, "b\r\n"));
    ASSERT_TRUE(side.write());
    SaveSession session;
    ASSERT_EQ(side.replace(session), 0);
    EXPECT_EQ(TempDir::readAll(path), "b\r\n");
    EXPECT_EQ(textOf(dir, "A.BAK"), "a\r\n");
    EXPECT_TRUE(side.content->sourceReadOnly());
#ifdef _WIN32
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(dir.file("A.BAK").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

// Rows copied between two UTF-16 files: the saved file is UTF-16 through
// and through, its NUL bytes never taken for line ends. Runs where text
// loading knows UTF-16 (a UTF-16 file loads as its own lines).
TEST(SaveSession, RowsCopiedBetweenUtf16FilesStayUtf16) {
    auto utf16 = [](const std::string& text) {
        std::string bytes = "\xFF\xFE";
        for (char c : text) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string leftBytes = utf16("one\r\ntwo\r\nthree\r\n");
    const std::string rightBytes = utf16("one\r\nTWO\r\nthree\r\n");
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), leftBytes));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), rightBytes));
    TextContent left, right;
    ASSERT_EQ(left.loadFile(dir.file("L.TXT").c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
    ASSERT_EQ(right.loadFile(dir.file("R.TXT").c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
    if (left.lineCount() != 3 || right.lineCount() != 3) GTEST_SKIP() << "UTF-16 files load as bytes here";
    // Right's line 1 copied over the left's line 1.
    const DynStringPtr copied = right.lineText(1);
    ASSERT_NE(copied, nullptr);
    PairList rows;
    ASSERT_EQ(rows.appendPair(0, 0), 0);
    ASSERT_EQ(rows.appendPair(left.addInsertedLine(copied->str()), 1), 0);
    rows.getPair(1)->flags = kPairDiffers | kPairLeftEdited;
    ASSERT_EQ(rows.appendPair(2, 2), 0);
    std::unique_ptr<LineList> merged = left.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    ASSERT_NE(merged, nullptr);
    SaveSession session;
    session.keep(left);
    session.keep(right);
    ASSERT_EQ(left.replaceSource(*merged, session), 0);
    EXPECT_EQ(TempDir::readAll(dir.file("L.TXT")), rightBytes);
    EXPECT_EQ(TempDir::readAll(dir.file("L.BAK")), leftBytes);
}

#ifndef _WIN32

// On POSIX a.txt and A.TXT are two files: the check of one never looks at
// the other.
TEST(SaveSession, TheChangeCheckLooksUpTheExactName) {
    struct Case {
        const char* description;
        const char* touched;  // rewritten (another size); none: removed a.txt
        int expected;
    } cases[] = {
        {"only A.TXT changes", "A.TXT", 0},
        {"a.txt changes", "a.txt", 2},
        {"a.txt is removed while A.TXT stays", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "upper\r\n"));
        ASSERT_TRUE(TempDir::writeFile(dir.file("a.txt"), "lower\r\n"));
        TextContent content;
        ASSERT_EQ(content.loadFile(dir.file("a.txt").c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        ASSERT_EQ(content.closeSource(), 0);
        if (c.touched)
            ASSERT_TRUE(rewriteInPlace(dir.file(c.touched), "rewritten, longer\r\n"));
        else
            ASSERT_TRUE(platform::native().removeFile(dir.file("a.txt").c_str()));
        EXPECT_EQ(content.reopen(), c.expected);
    }
}

// A symbolic link planted at the numbered name is never followed: the save
// passes over a link to a file, and a create that meets a link the
// existence check cannot see (a dangling one, or a check that missed it)
// writes nothing through it and takes the next number.
TEST(SaveSession, ALinkAtTheTemporaryNameIsNotFollowed) {
    struct Case {
        const char* description;
        bool dangling;      // the link points at nothing
        bool blindChecks;   // existence checks miss the link
    } cases[] = {
        {"a link to another file", false, false},
        {"a dangling link", true, false},
        {"a link to another file the existence check missed", false, true},
        {"a dangling link the existence check missed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.makeDir("ELSEWHERE"));
        const std::string target = dir.file("ELSEWHERE\\VICTIM.TXT");
        if (!c.dangling) {
            ASSERT_TRUE(TempDir::writeFile(target, "the victim's text\r\n"));
        }
        ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "a\r\n"));
        ASSERT_EQ(symlink(sysPath(target).c_str(), sysPath(dir.file("A.TXT.~talve-000")).c_str()), 0);
        Side side;
        ASSERT_TRUE(side.load(dir.file("A.TXT"), "new\r\n"));
        bool written;
        {
            FaultPlatform faults;
            ScopedPlatform use(faults);
            if (c.blindChecks) {
                faults.failMatching(Service::NameKind, "~talve-0");
                faults.failMatching(Service::FileStatus, "~talve-0");
                faults.failMatching(Service::FindFirst, "~talve-0");
            }
            written = side.write();
        }
        ASSERT_TRUE(written);
        EXPECT_EQ(std::string(side.merged->sourcePath()), dir.file("A.TXT.~talve-001"));
        SaveSession session;
        ASSERT_EQ(side.replace(session), 0);
        EXPECT_EQ(TempDir::readAll(dir.file("A.TXT")), "new\r\n");
        EXPECT_TRUE(S_ISREG(statOf(dir.file("A.TXT"), false).st_mode));
        EXPECT_TRUE(S_ISLNK(statOf(dir.file("A.TXT.~talve-000"), false).st_mode));
        if (c.dangling)
            EXPECT_FALSE(TempDir::exists(target));
        else
            EXPECT_EQ(TempDir::readAll(target), "the victim's text\r\n");
    }
}

// The new file has the old one's mode (a private file stays private, a
// script stays executable), and its owner where the process may give one.
TEST(SaveSession, TheModeIsKept) {
    for (mode_t mode : {0600, 0755, 0640, 0604, 0700}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.file("A.TXT");
        ASSERT_TRUE(TempDir::writeFile(path, "a\r\n"));
        ASSERT_EQ(chmod(sysPath(path).c_str(), mode), 0);
        Side side;
        ASSERT_TRUE(side.load(path, "b\r\n"));
        ASSERT_TRUE(side.write());
        SaveSession session;
        ASSERT_EQ(side.replace(session), 0);
        EXPECT_EQ(TempDir::readAll(path), "b\r\n");
        EXPECT_EQ(statOf(path).st_mode & 07777, mode);
        EXPECT_EQ(statOf(dir.file("A.BAK")).st_mode & 07777, mode);
    }
}

TEST(SaveSession, AFileSavedByRootForAnotherUserKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("A.TXT");
    ASSERT_TRUE(TempDir::writeFile(path, "a\r\n"));
    ASSERT_EQ(chown(sysPath(path).c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(sysPath(path).c_str(), 0640), 0);
    Side side;
    ASSERT_TRUE(side.load(path, "b\r\n"));
    ASSERT_TRUE(side.write());
    SaveSession session;
    ASSERT_EQ(side.replace(session), 0);
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::readAll(path), "b\r\n");
}

// An unprivileged user (a child process that drops root): what it may not
// write is read-only to it, a folder it may not write makes no file and
// loses nothing, and its own private file stays private and its own.
TEST(SaveSession, AnUnprivilegedUserLosesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make the fixtures of another user";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const uid_t user = 65534;
    const std::string base = sysPath(dir.path());
    ASSERT_EQ(chown(base.c_str(), user, user), 0);
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    // Root's file in the user's folder; the user's files in root's folder.
    ASSERT_TRUE(TempDir::writeFile(dir.file("ROOTS.TXT"), "root's\r\n"));
    ASSERT_EQ(chmod(sysPath(dir.file("ROOTS.TXT")).c_str(), 0644), 0);
    ASSERT_TRUE(dir.makeDir("LOCKED"));
    ASSERT_EQ(chmod(sysPath(dir.file("LOCKED")).c_str(), 0755), 0);
    ASSERT_TRUE(TempDir::writeFile(dir.file("LOCKED\\MINE.TXT"), "mine\r\n"));
    ASSERT_EQ(chown(sysPath(dir.file("LOCKED\\MINE.TXT")).c_str(), user, user), 0);
    ASSERT_TRUE(TempDir::writeFile(dir.file("PRIVATE.TXT"), "private\r\n"));
    ASSERT_EQ(chown(sysPath(dir.file("PRIVATE.TXT")).c_str(), user, user), 0);
    ASSERT_EQ(chmod(sysPath(dir.file("PRIVATE.TXT")).c_str(), 0600), 0);
    ASSERT_TRUE(TempDir::writeFile(dir.file("KEEP.TXT"), "keep\r\n"));
    ASSERT_EQ(chown(sysPath(dir.file("KEEP.TXT")).c_str(), user, user), 0);
    ASSERT_EQ(chmod(sysPath(dir.file("KEEP.TXT")).c_str(), 0444), 0);

    // Each check of the child is one bit of its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        if (setgid(user) != 0 || setuid(user) != 0) _exit(255);
        auto readOnly = [&](const std::string& name) {
            TextContent content;
            return content.loadFile(dir.file(name).c_str(), CompareOptions(0u, 8), nullptr) == FileLineList::kLoaded &&
                   content.sourceReadOnly();
        };
        if (!readOnly("ROOTS.TXT")) failed |= 1;
        if (!readOnly("KEEP.TXT")) failed |= 2;
        if (readOnly("PRIVATE.TXT")) failed |= 4;
        {
            Side side;
            if (!side.load(dir.file("LOCKED\\MINE.TXT"), "new\r\n") || side.write()) failed |= 8;
        }
        {
            Side side;
            SaveSession session;
            if (!side.load(dir.file("PRIVATE.TXT"), "new\r\n") || !side.write() || side.replace(session) != 0)
                failed |= 16;
        }
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int failed = WEXITSTATUS(status);
    ASSERT_NE(failed, 255) << "could not become the unprivileged user";
    EXPECT_EQ(failed & 1, 0) << "another user's file did not read as read-only";
    EXPECT_EQ(failed & 2, 0) << "a 444 file did not read as read-only";
    EXPECT_EQ(failed & 4, 0) << "a writable file read as read-only";
    EXPECT_EQ(failed & 8, 0) << "writing into a locked folder did not fail";
    EXPECT_EQ(failed & 16, 0) << "saving a private file failed";
    EXPECT_EQ(TempDir::readAll(dir.file("LOCKED\\MINE.TXT")), "mine\r\n");
    EXPECT_FALSE(TempDir::exists(dir.file("LOCKED\\MINE.TXT.~talve-000")));
    EXPECT_EQ(TempDir::readAll(dir.file("PRIVATE.TXT")), "new\r\n");
    const struct stat st = statOf(dir.file("PRIVATE.TXT"));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(TempDir::readAll(dir.file("PRIVATE.BAK")), "private\r\n");
}

// A symbolic link and a hard-linked file are saved in place: the link stays
// a link, every name of the file sees the new text, and the backup is a
// copy of the old text.
TEST(SaveSession, LinkedFilesAreSavedInPlace) {
    struct Case {
        const char* description;
        bool symbolic;
    } cases[] = {{"a symbolic link", true}, {"a hard-linked file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.makeDir("REAL"));
        const std::string real = dir.file("REAL\\R.TXT");
        const std::string saved = dir.file("L.TXT");
        ASSERT_TRUE(TempDir::writeFile(real, "old one\r\nold two\r\n"));
        ASSERT_EQ(chmod(sysPath(real).c_str(), 0640), 0);
        if (c.symbolic)
            ASSERT_EQ(symlink(sysPath(real).c_str(), sysPath(saved).c_str()), 0);
        else
            ASSERT_EQ(link(sysPath(real).c_str(), sysPath(saved).c_str()), 0);
        const ino_t inode = statOf(real).st_ino;
        Side side;
        ASSERT_TRUE(side.load(saved, "new\r\n"));
        ASSERT_TRUE(side.write());
        SaveSession session;
        ASSERT_EQ(side.replace(session), 0);
        EXPECT_EQ(TempDir::readAll(real), "new\r\n");
        EXPECT_EQ(TempDir::readAll(saved), "new\r\n");
        EXPECT_EQ(statOf(real).st_ino, inode);
        EXPECT_EQ(statOf(saved).st_ino, inode);
        if (c.symbolic) EXPECT_TRUE(S_ISLNK(statOf(saved, false).st_mode));
        else EXPECT_EQ(statOf(real).st_nlink, 2u);
        const struct stat backup = statOf(dir.file("L.BAK"), false);
        EXPECT_TRUE(S_ISREG(backup.st_mode));
        EXPECT_NE(backup.st_ino, inode);
        EXPECT_EQ(backup.st_mode & 07777, 0640u);
        EXPECT_EQ(TempDir::readAll(dir.file("L.BAK")), "old one\r\nold two\r\n");
        EXPECT_FALSE(TempDir::exists(dir.file("L.TXT.~talve-000")));
    }
}

// A link and its target compared and both saved: in place, so the file's
// identity stays; the session still refuses the second save.
TEST(SaveSession, ALinkComparedWithItsTargetSavesOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string real = dir.file("R.TXT");
    const std::string linkName = dir.file("L.TXT");
    ASSERT_TRUE(TempDir::writeFile(real, "old\r\n"));
    ASSERT_EQ(symlink(sysPath(real).c_str(), sysPath(linkName).c_str()), 0);
    SaveSession session;
    Side left, right;
    ASSERT_TRUE(left.load(linkName, "lft\r\n"));  // the same size as the right's
    ASSERT_TRUE(right.load(real, "rgt\r\n"));
    session.keep(*left.content);
    session.keep(*right.content);
    ASSERT_TRUE(left.write());
    ASSERT_TRUE(right.write());
    EXPECT_EQ(left.replace(session), 0);
    EXPECT_EQ(right.replace(session), 1);
    EXPECT_EQ(TempDir::readAll(real), "lft\r\n");
    EXPECT_EQ(TempDir::readAll(dir.file("L.BAK")), "old\r\n");
    EXPECT_EQ(textOf(dir, "R.BAK"), "<missing>");
}

// A disk that fills while a linked file is rewritten in place: every write
// failing in turn leaves the old text in the file or the new one, and the
// old text in the backup.
TEST(SaveSession, AFullDiskWhileSavingInPlaceKeepsTheOldText) {
    const std::string oldBytes = std::string(40000, 'o') + "\r\n";
    const std::string newBytes = std::string(50000, 'n') + "\r\n";
    for (int nth = 1; nth < 40; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth));
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.file("H.TXT");
        ASSERT_TRUE(TempDir::writeFile(path, oldBytes));
        ASSERT_EQ(link(sysPath(path).c_str(), sysPath(dir.file("H2.TXT")).c_str()), 0);
        Side side;
        ASSERT_TRUE(side.load(path, newBytes));
        ASSERT_TRUE(side.write());
        FaultPlatform faults;
        int result;
        {
            ScopedPlatform use(faults);
            faults.failAt(Service::WriteFile, nth, testsupport::Fault::Short);
            SaveSession session;
            result = side.replace(session);
        }
        const std::string now = TempDir::readAll(path);
        EXPECT_EQ(now, result == 0 ? newBytes : oldBytes);
        EXPECT_EQ(TempDir::readAll(dir.file("H2.TXT")), now);
        if (TempDir::exists(dir.file("H.BAK"))) {
            EXPECT_EQ(TempDir::readAll(dir.file("H.BAK")), oldBytes);
        }
        if (result != 0) {
            EXPECT_GT(faults.failures(Service::WriteFile), 0);
        }
        if (faults.failures(Service::WriteFile) == 0) break;
    }
}

#endif  // !_WIN32

#ifdef _WIN32
// Where the system gives hard links (NTFS; Wine on a POSIX file system), a
// hard-linked file is saved in place too.
TEST(SaveSession, AHardLinkedFileIsSavedInPlace) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("H.TXT");
    ASSERT_TRUE(TempDir::writeFile(path, "old\r\n"));
    if (!CreateHardLinkA(dir.file("H2.TXT").c_str(), path.c_str(), nullptr))
        GTEST_SKIP() << "no hard links here";
    platform::FileIdentity identity;
    ASSERT_TRUE(platform::native().fileIdentity(path.c_str(), identity));
    if (identity.links < 2) GTEST_SKIP() << "the system does not count the links";
    Side side;
    ASSERT_TRUE(side.load(path, "new\r\n"));
    ASSERT_TRUE(side.write());
    SaveSession session;
    ASSERT_EQ(side.replace(session), 0);
    EXPECT_EQ(TempDir::readAll(path), "new\r\n");
    EXPECT_EQ(TempDir::readAll(dir.file("H2.TXT")), "new\r\n");
    EXPECT_EQ(TempDir::readAll(dir.file("H.BAK")), "old\r\n");
    EXPECT_FALSE(TempDir::exists(dir.file("H.TXT.~talve-000")));
}
#endif
