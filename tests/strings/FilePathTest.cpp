// FilePath: splitting and rebuilding, the setters, what a path names in a
// real directory tree, the existence tests, numbered extensions, snapshots
// and the file-system actions, with failures injected through the platform.
#include "strings/FilePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

// Keeps a string that holds no text apart from an empty one. The parse tests need this: "." has an
// empty name, while "DIR\" has none.
std::string show(const DynString& s) { return s.ownsNothing() ? "<none>" : std::string(s.text()); }

std::string currentDir() {
    char buffer[4096];
    const unsigned long n = platform::native().currentDirectory(buffer, sizeof buffer);
    // A result as large as the buffer or larger is the size needed, not a length, and nothing
    // usable was written; it is treated like a failure and gives an empty string.
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

// Restores the process's current directory when the test ends.
class CurrentDirGuard {
public:
    // The directory is saved at construction, so the guard has to be declared before the first
    // change of directory in a test.
    CurrentDirGuard() : saved_(currentDir()) {}
    // In a fixture test this local object is destroyed before the fixture's TempDir member, so the
    // process has left the temporary directory by then.
    ~CurrentDirGuard() { platform::native().setCurrentDirectory(saved_.c_str()); }

private:
    std::string saved_;
};

// Records the texts that existence questions ask the system about.
class RecordingPlatform : public FaultPlatform {
public:
    // Notes the question and passes it on, so the answers are still those of the real system. The
    // null check is needed because a std::string can't be built from a null pointer.
    bool fileStatus(const char* path, platform::FileStatus& status) override {
        asked.push_back(path ? path : "<none>");
        return FaultPlatform::fileStatus(path, status);
    }
    std::vector<std::string> asked;
};

TEST(FilePath, ParseSplitsDriveDirNameExt) {
    // The directory keeps its trailing separator and the extension its dot, so joining the parts
    // gives the text back. The last dot starts the extension ("a.b.c" gives "a.b" and ".c"), but a
    // dot inside a directory does not count. Slashes separate just where the text has no
    // backslash: "A/B/C.TXT" has the directory "A/B/", while "A\B/C" has "A\" and the name "B/C".
    // A drive of 0 means none.
    struct Case {
        const char* text;
        char drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\A\\B.TXT", 'C', "\\A\\", "B", ".TXT"},
        {"a.b.c", 0, "<none>", "a.b", ".c"},
        {"..", 0, "<none>", ".", "."},
        {".", 0, "<none>", "", "."},
        {"C:FOO", 'C', "<none>", "FOO", "<none>"},
        {"\\\\SERVER\\SHARE\\X", 0, "\\\\SERVER\\SHARE\\", "X", "<none>"},
        {"A/B/C.TXT", 0, "A/B/", "C", ".TXT"},
        {"A\\B/C", 0, "A\\", "B/C", "<none>"},
        {"", 0, "<none>", "<none>", "<none>"},
        {"DIR\\", 0, "DIR\\", "<none>", "<none>"},
        {"C:", 'C', "<none>", "<none>", "<none>"},
        {"..\\X", 0, "..\\", "X", "<none>"},
        {"\\DIR.EXT\\NAME", 0, "\\DIR.EXT\\", "NAME", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p(c.text);
        EXPECT_EQ(p.drive[0], c.drive);
        EXPECT_EQ(show(p.dir), c.dir);
        EXPECT_EQ(show(p.name), c.name);
        EXPECT_EQ(show(p.ext), c.ext);
        EXPECT_EQ(show(p.text), c.text) << "the parts rebuild the text";
        // Splitting works on the text alone; what the path names is left open until it is asked
        // for.
        EXPECT_EQ(p.kind, PathKind::Undetermined);
        EXPECT_EQ(p.snapshot, nullptr);
    }
}

TEST(FilePath, ParseWithoutTextSplitsTheCurrentOne) {
    FilePath empty;
    EXPECT_FALSE(empty.text.ownsNothing()) << "a new path has the empty text, not none";
    // Called without an argument, parse splits the text the path already has, and the empty text
    // must survive that.
    empty.parse();
    EXPECT_EQ(show(empty.text), "");

    FilePath p("C:\\A\\B.TXT");
    // parse must be done with its argument before it releases or overwrites the text, because here
    // they are the same memory.
    p.parse(p.text.text());  // an argument inside the path's own text
    EXPECT_EQ(show(p.text), "C:\\A\\B.TXT");
    EXPECT_EQ(show(p.name), "B");
}

TEST(FilePath, SettersRebuildTheText) {
    // setDir takes what stands before the last separator, so "\A\B" sets "\A\" and drops the B.
    // setDirPath takes its whole argument as a directory and adds the missing separator: "D:\WORK"
    // becomes "D:\WORK\". It also replaces the drive, so "\WORK" removes the C:. setNameExt
    // ignores a directory in its argument. Null or empty arguments clear the part.
    struct Case {
        const char* what;
        const char* start;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer.
        void (*change)(FilePath&);
        const char* expected;
    } cases[] = {
        {"setDrive", "C:\\A\\B.TXT", [](FilePath& p) { p.setDrive("d:"); }, "d:\\A\\B.TXT"},
        {"setDrive none", "C:\\A\\B.TXT", [](FilePath& p) { p.setDrive(nullptr); }, "\\A\\B.TXT"},
        {"setDir with trailing", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setDir("\\A\\B\\"); },
         "C:\\A\\B\\X.TXT"},
        {"setDir without trailing", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setDir("\\A\\B"); },
         "C:\\A\\X.TXT"},
        {"setDir empty", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setDir(""); }, "C:X.TXT"},
        {"setNameExt", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setNameExt("\\IGNORED\\Y.C"); },
         "C:\\OLD\\Y.C"},
        {"setNameExt clears", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setNameExt(nullptr); },
         "C:\\OLD\\"},
        {"setExt", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setExt(".BAK"); }, "C:\\OLD\\X.BAK"},
        {"setExt clears", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setExt(""); }, "C:\\OLD\\X"},
        {"setDirPath", "C:\\OLD\\X.TXT", [](FilePath& p) { p.setDirPath("D:\\WORK"); },
         "D:\\WORK\\X.TXT"},
        {"setDirPath with trailing", "C:\\OLD\\X.TXT",
         [](FilePath& p) { p.setDirPath("D:\\WORK\\"); }, "D:\\WORK\\X.TXT"},
        {"setDirPath without drive", "C:\\OLD\\X.TXT",
         [](FilePath& p) { p.setDirPath("\\WORK"); }, "\\WORK\\X.TXT"},
        {"setDirPath slash form", "X.TXT", [](FilePath& p) { p.setDirPath("/home/u/"); },
         "/home/u/X.TXT"},
        {"copyDriveDir", "X.TXT",
         [](FilePath& p) { p.copyDriveDir(FilePath("E:\\SRC\\MAIN.C")); }, "E:\\SRC\\X.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilePath p(c.start);
        c.change(p);
        EXPECT_EQ(show(p.text), c.expected);
        // A setter could build the right text and still leave stale parts behind. Parsing the
        // expected text afresh gives the directory, name and extension the changed path must hold.
        FilePath reparsed(c.expected);
        EXPECT_EQ(show(p.dir), show(reparsed.dir));
        EXPECT_EQ(show(p.name), show(reparsed.name));
        EXPECT_EQ(show(p.ext), show(reparsed.ext));
    }
}

TEST(FilePath, WildcardsAndExtensionTests) {
    struct Case {
        // Name and extension are tested separately: "NAME.*" is wild in its extension alone.
        // hasExt ignores the case of letters but compares the whole extension, so ".Zip" matches
        // ".zip" and ".ZIPPED" does not; "ZIP" without a dot is a name.
        const char* text;
        bool wildName, wildExt;
        bool zipExt;
    } cases[] = {
        {"C:\\D\\*.TXT", true, false, false}, {"A?.C", true, false, false},
        {"NAME.*", false, true, false},        {"X.Zip", false, false, true},
        {"X.ZIPPED", false, false, false},     {"ZIP", false, false, false},
        {"*.zip", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p(c.text);
        EXPECT_EQ(p.hasWildName(), c.wildName);
        EXPECT_EQ(p.hasWildExt(), c.wildExt);
        EXPECT_EQ(p.hasExt(".zip"), c.zipExt);
        EXPECT_EQ(p.kind, PathKind::Undetermined) << "these tests do not determine the kind";
    }
    FilePath p("X.TXT");
    // Null and empty arguments match nothing, and a path without an extension does not match a
    // lone dot either.
    EXPECT_FALSE(p.hasExt(nullptr));
    EXPECT_FALSE(p.hasExt(""));
    EXPECT_FALSE(FilePath("X").hasExt("."));
}

class FilePathOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // tree being complete.
        ASSERT_TRUE(dir.ok());
        // The lengths matter to later tests: this text has 6 bytes and INNER.C has 7.
        ASSERT_TRUE(TempDir::writeFile(dir.file("NOTE.TXT"), "note\r\n"));
        ASSERT_TRUE(TempDir::writeFile(dir.file("ARCHIVE.ZIP"), "PK"));
        ASSERT_TRUE(dir.makeDir("SUB"));
        ASSERT_TRUE(TempDir::writeFile(dir.file("SUB\\INNER.C"), "int x;\n"));
    }
    // GoogleTest builds a new fixture object for each test, so a test may rename or delete these
    // files without affecting the next.
    TempDir dir;
};

TEST_F(FilePathOnDisk, DetermineKindOfFullPaths) {
    const std::string root = dir.path();
    // A directory gets a trailing separator when its kind is determined. A pattern counts as one
    // just when the folder in front of it exists and is a folder: "MISSING\*.TXT" and
    // "NOTE.TXT\*.C" stay undetermined and keep their text. A pattern need not match a file to be
    // accepted.
    struct Case {
        std::string text;
        PathKind kind;
        std::string after;  // the text afterwards
    } cases[] = {
        {root + "NOTE.TXT", PathKind::File, root + "NOTE.TXT"},
        {root + "SUB", PathKind::Directory, root + "SUB\\"},
        {root + "SUB\\", PathKind::Directory, root + "SUB\\"},
        {root + "*.TXT", PathKind::Pattern, root + "*.TXT"},
        {root + "SUB\\*.*", PathKind::Pattern, root + "SUB\\*.*"},
        {root + "MISSING\\*.TXT", PathKind::Undetermined, root + "MISSING\\*.TXT"},
        {root + "MISSING.TXT", PathKind::Undetermined, root + "MISSING.TXT"},
        {root + "NOTE.TXT\\*.C", PathKind::Undetermined, root + "NOTE.TXT\\*.C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p(c.text.c_str());
        // determineKind returns the kind and also stores it; both have to agree.
        EXPECT_EQ(p.determineKind(), c.kind);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(show(p.text), c.after);
    }
}

TEST_F(FilePathOnDisk, BareNamesAreTakenRelativeToTheCurrentDirectory) {
    // Has to come before the change of directory in the next line, or it would save the temporary
    // directory as the one to return to.
    CurrentDirGuard guard;
    ASSERT_TRUE(platform::native().setCurrentDirectory(dir.path().c_str()));

    FilePath file("NOTE.TXT");
    EXPECT_EQ(file.determineKind(), PathKind::File);
    EXPECT_EQ(show(file.text), "NOTE.TXT") << "an existing file gets no prefix";

    // The name is first tried as a file. When that fails the path gets ".\" in front, and a
    // directory also gets its trailing separator, so "SUB" ends as ".\SUB\".
    FilePath sub("SUB");
    EXPECT_EQ(sub.determineKind(), PathKind::Directory);
    EXPECT_EQ(show(sub.text), ".\\SUB\\");

    FilePath missing("NOFILE");
    EXPECT_EQ(missing.determineKind(), PathKind::Undetermined);
    EXPECT_EQ(show(missing.text), ".\\NOFILE") << "the prefix stays once added";

    // namesPattern determines the kind itself, so the prefix appears here without a call of
    // determineKind.
    FilePath pattern("*.TXT");
    EXPECT_TRUE(pattern.namesPattern());
    EXPECT_EQ(show(pattern.text), ".\\*.TXT");
}

TEST_F(FilePathOnDisk, NamesTestsDetermineTheKindOnce) {
    const std::string root = dir.path();
    // namesZip needs an existing file with the right extension, so GONE.ZIP fails it, yet that
    // path is still expected to be browsable. An ordinary file such as NOTE.TXT is not.
    struct Case {
        std::string text;
        bool file, directory, pattern, nothing, zip, browsable;
    } cases[] = {
        {root + "NOTE.TXT", true, false, false, false, false, false},
        {root + "ARCHIVE.ZIP", true, false, false, false, true, true},
        {root + "SUB", false, true, false, false, false, true},
        {root + "*.C", false, false, true, false, false, true},
        {root + "GONE.ZIP", false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p(c.text.c_str());
        // This first question determines the kind and may change the path's text; the questions
        // after it have to agree with that result, so at most one of the first four is true.
        EXPECT_EQ(p.namesFile(), c.file);
        EXPECT_EQ(p.namesDirectory(), c.directory);
        EXPECT_EQ(p.namesPattern(), c.pattern);
        EXPECT_EQ(p.namesNothing(), c.nothing);
        EXPECT_EQ(p.namesZip(), c.zip);
        EXPECT_EQ(p.isBrowsable(), c.browsable);
    }

    // A path that names nothing is examined again: it is found once it exists.
    FilePath later((root + "LATER.TXT").c_str());
    EXPECT_TRUE(later.namesNothing());
    ASSERT_TRUE(TempDir::writeFile(dir.file("LATER.TXT"), "x"));
    EXPECT_TRUE(later.namesFile());

    // Every change of the path forgets the kind.
    later.setExt(".ZIP");
    // The stored kind was that of LATER.TXT and says nothing about LATER.ZIP.
    EXPECT_EQ(later.kind, PathKind::Undetermined);
}

TEST_F(FilePathOnDisk, ExistenceTestsOnPlainTexts) {
    const std::string root = dir.path();
    // These tests work on a text without building a path from it. They are not opposites: for a
    // name that doesn't exist, or a pattern without a match, both are false. With a pattern the
    // kind of the match counts, so "S?B" finds the directory SUB and "N*.TXT" the file NOTE.TXT.
    struct Case {
        std::string text;
        bool file, directory;
    } cases[] = {
        {root + "NOTE.TXT", true, false},
        {root + "NOTE.TXT\\", true, false},  // a trailing backslash is dropped
        {root + "SUB", false, true},
        {root + "SUB\\", false, true},
        {root + "N*.TXT", true, false},      // the first match decides
        {root + "S?B", false, true},
        {root + "SUB\\*.C", true, false},
        {root + "*.NONE", false, false},
        {root + "MISSING", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath::isExistingFile(c.text.c_str()), c.file);
        EXPECT_EQ(FilePath::isExistingDirectory(c.text.c_str()), c.directory);
    }
    // Null is accepted and answered like an empty text.
    EXPECT_FALSE(FilePath::isExistingFile(nullptr));
    EXPECT_FALSE(FilePath::isExistingDirectory(nullptr));
}

TEST(FilePath, DirectoryTestKeepsTheBackslashOfRoots) {
    RecordingPlatform recorder;
    // Declared after the recorder, so it is destroyed first and the platform is switched back
    // while the recorder still exists.
    ScopedPlatform use(recorder);
    // The trailing backslash is dropped before the system is asked, except where it makes the
    // root: on Windows "C:" means the current directory of that drive, and "\" would become an
    // empty text.
    struct Case {
        const char* text;
        const char* asked;
    } cases[] = {
        {"C:\\", "C:\\"},
        {"\\", "\\"},
        {"C:\\DIR\\", "C:\\DIR"},
        {"DIR\\", "DIR"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below is that of a single call.
        recorder.asked.clear();
        (void)FilePath::isExistingDirectory(c.text);
        // Exactly one question per test, and a fatal check because asked[0] is read next.
        ASSERT_EQ(recorder.asked.size(), 1u) << c.text;
        EXPECT_EQ(recorder.asked[0], c.asked);
    }
    EXPECT_TRUE(FilePath::isExistingDirectory("\\")) << "the root exists everywhere";
}

// Candidates count from 0 to 999 with the digits written in reverse: number 1 is ".100", number 10
// is ".010", number 123 is ".321". The search asks for existence and takes the first name that is
// free; it creates no file itself.
TEST_F(FilePathOnDisk, MakeUniqueExtCountsFirstDigitFastest) {
    const std::string base = dir.file("NOTE");
    FilePath p((base + ".TXT").c_str());
    EXPECT_EQ(p.makeUniqueExt(), 0);
    EXPECT_EQ(show(p.text), base + ".000");

    ASSERT_TRUE(TempDir::writeFile(base + ".000", ""));
    // The path already ends in ".000" here. Without an argument the search starts at the beginning
    // again, finds that name taken and moves on to ".100".
    EXPECT_EQ(p.makeUniqueExt(), 0);
    EXPECT_EQ(show(p.text), base + ".100");

    // With ".000" to ".900" taken, the first digit wraps to 0 and the second one moves, which
    // gives ".010".
    for (char d = '1'; d <= '9'; ++d) ASSERT_TRUE(TempDir::writeFile(base + "." + d + "00", ""));
    EXPECT_EQ(p.makeUniqueExt(), 0);
    EXPECT_EQ(show(p.text), base + ".010");

    // Behind a name that turned out to be taken after all: the next free one.
    EXPECT_EQ(p.makeUniqueExt(".010"), 0);
    // The argument is the extension to continue behind: ".010" is passed over although no such
    // file exists, and ".110" follows it.
    EXPECT_EQ(show(p.text), base + ".110");
    EXPECT_EQ(p.makeUniqueExt(".999"), -1) << "nothing is left behind the last";
}

// Reports every path as an existing file.
class EverythingExists : public FaultPlatform {
public:
    // Ignores the path and answers with a default status. The counter lets a test see how many
    // names were tried, without a file on disk.
    bool fileStatus(const char*, platform::FileStatus& status) override {
        status = platform::FileStatus();
        ++asked;
        return true;
    }
    int asked = 0;
};

TEST(FilePath, MakeUniqueExtFailsWhenAllThousandExist) {
    EverythingExists all;
    ScopedPlatform use(all);
    FilePath p("C:\\TMP\\NOTE.TXT");
    EXPECT_EQ(p.makeUniqueExt(), -1);
    // After a failure the path keeps the last candidate tried and not its former extension, so a
    // caller must not take the text for a free name.
    EXPECT_EQ(show(p.text), "C:\\TMP\\NOTE.999");
    EXPECT_EQ(all.asked, 1000) << "each candidate is tried exactly once";
}

TEST_F(FilePathOnDisk, RemoveAndRename) {
    FilePath target(dir.file("RENAMED.TXT").c_str());
    // The path is the destination and the argument the source: renameFrom moves the named file to
    // where the path points.
    EXPECT_EQ(target.renameFrom(dir.file("NOTE.TXT").c_str()), 0);
    EXPECT_TRUE(TempDir::exists(dir.file("RENAMED.TXT")));
    EXPECT_FALSE(TempDir::exists(dir.file("NOTE.TXT")));
    // A null source is refused with the same -1 as a failure of the system.
    EXPECT_EQ(target.renameFrom(nullptr), -1);
    EXPECT_EQ(target.renameFrom(dir.file("NOTE.TXT").c_str()), -1) << "the source is gone";

    // A rename never replaces an existing file.
    FilePath zip(dir.file("ARCHIVE.ZIP").c_str());
    // The source exists at this point, so the existing destination is the one reason left to fail.
    EXPECT_EQ(zip.renameFrom(dir.file("RENAMED.TXT").c_str()), -1);
    EXPECT_EQ(TempDir::readAll(dir.file("ARCHIVE.ZIP")), "PK");

    EXPECT_EQ(target.removeFile(), 0);
    EXPECT_FALSE(TempDir::exists(dir.file("RENAMED.TXT")));
    // Removing the same file twice fails the second time; a missing file does not count as
    // success.
    EXPECT_EQ(target.removeFile(), -1);
    EXPECT_EQ(FilePath(dir.file("SUB").c_str()).removeFile(), -1) << "directories are not deleted";
}

TEST_F(FilePathOnDisk, FailuresOfTheSystemAreReported) {
    FaultPlatform faults;
    ScopedPlatform use(faults);
    // The number says which call of the service fails: here the first rename and the first remove,
    // with later calls going through.
    faults.failAt(Service::RenameFile, 1);
    faults.failAt(Service::RemoveFile, 1);
    FilePath target(dir.file("RENAMED.TXT").c_str());
    EXPECT_EQ(target.renameFrom(dir.file("NOTE.TXT").c_str()), -1);
    // The injected failure comes in place of the real action, so the file is still under its old
    // name.
    EXPECT_TRUE(TempDir::exists(dir.file("NOTE.TXT")));
    FilePath note(dir.file("NOTE.TXT").c_str());
    EXPECT_EQ(note.removeFile(), -1);
    EXPECT_TRUE(TempDir::exists(dir.file("NOTE.TXT")));
    EXPECT_EQ(note.removeFile(), 0) << "only the first remove was made to fail";
}

TEST_F(FilePathOnDisk, ChangeToDirAndBack) {
    CurrentDirGuard guard;
    FilePath p(dir.file("SUB\\INNER.C").c_str());
    // The path names a file; changeToDir uses its drive and directory and leaves the name aside.
    ASSERT_EQ(p.changeToDir(), 0);
    // A bare name is found just if SUB really became the current directory.
    EXPECT_TRUE(FilePath::isExistingFile("INNER.C"));

    FilePath here;
    here.setToCurrentDir();
    EXPECT_TRUE(here.namesDirectory());
    // The text ends in a separator here, so a file name can be put straight behind it.
    EXPECT_TRUE(FilePath::isExistingFile((std::string(here.str()) + "INNER.C").c_str()));

    FilePath missing(dir.file("NOWHERE\\X").c_str());
    // Failure is 1 here, unlike the -1 of removeFile and renameFrom.
    EXPECT_EQ(missing.changeToDir(), 1);
}

// Reports a fixed current directory with the semantics of the system call.
class FixedCurrentDir : public FaultPlatform {
public:
    explicit FixedCurrentDir(std::string dir) : dir_(std::move(dir)) {}
    unsigned long currentDirectory(char* buffer, unsigned long size) override {
        // Noted before the size is checked, so a call that turned out too small is recorded as
        // well.
        sizes.push_back(size);
        // Too small a buffer gives the size needed with the terminator, success gives the length
        // without it. A directory of 99 characters fits 100 bytes; one of 100 characters returns
        // 101 and leaves the buffer untouched.
        if (dir_.size() + 1 > size) return static_cast<unsigned long>(dir_.size() + 1);
        std::copy(dir_.begin(), dir_.end(), buffer);
        buffer[dir_.size()] = 0;
        return static_cast<unsigned long>(dir_.size());
    }
    std::vector<unsigned long> sizes;

private:
    std::string dir_;
};

TEST(FilePath, SetToCurrentDirHasNoLengthLimit) {
    // 99 and 100 lie on either side of the limit of the first buffer: the first needs one call,
    // the second a retry. The larger lengths show that the retry follows the size reported and not
    // a second fixed limit.
    for (size_t length : {4u, 99u, 100u, 139u, 140u, 1000u, 40000u}) {
        SCOPED_TRACE(length);
        // "C:\" takes three characters, so the whole text has the wanted length.
        std::string cwd = "C:\\" + std::string(length - 3, 'd');
        FixedCurrentDir fixed(cwd);
        ScopedPlatform use(fixed);
        FilePath p("OLD\\NAME.TXT");
        p.setToCurrentDir();
        // Drive and directory are replaced and the name stays. The separator before it has to be
        // added, since the reported directory has none at its end.
        EXPECT_EQ(show(p.text), cwd + "\\NAME.TXT");
        EXPECT_EQ(fixed.sizes.front(), 100u);
        EXPECT_LE(fixed.sizes.size(), 2u) << "one retry with a big enough buffer";
    }
}

TEST(FilePath, SetToCurrentDirKeepsThePathWhenTheSystemFails) {
    FaultPlatform faults;
    ScopedPlatform use(faults);
    // The first question for the current directory fails, so no new directory is known and the old
    // path must remain whole.
    faults.failAt(Service::CurrentDirectory, 1);
    FilePath p("C:\\OLD\\NAME.TXT");
    p.setToCurrentDir();
    EXPECT_EQ(show(p.text), "C:\\OLD\\NAME.TXT");
}

// Shifts the last-write time that searches report by a number of minutes.
class ShiftedTimes : public FaultPlatform {
public:
    long findFirst(const char* pattern, platform::FoundItem& item) override {
        const long search = FaultPlatform::findFirst(pattern, item);
        // Changed just when the search found something, as otherwise the item holds no result. The
        // minute wraps at 60 without touching the hour: 59 becomes 0, which still differs from the
        // time recorded.
        if (search >= 0) item.lastWrite.minute = (item.lastWrite.minute + shift) % 60;
        return search;
    }
    int shift = 0;
};

// Reports every file as another one (its index moved on), its time and
// size as they are: a file put in place within the same second.
class AnotherFile : public FaultPlatform {
public:
    bool fileIdentity(const char* path, platform::FileIdentity& identity) override {
        // A failed query is passed on unchanged, so just files that exist get a different
        // identity.
        if (!FaultPlatform::fileIdentity(path, identity)) return false;
        ++identity.index;
        return true;
    }
};

TEST_F(FilePathOnDisk, SnapshotsTellChanges) {
    FilePath p(dir.file("NOTE.TXT").c_str());
    // Without a snapshot there is nothing to compare with, and that has its own answer instead of
    // counting as changed or unchanged.
    EXPECT_EQ(p.checkChanged(), ChangeState::NoSnapshot);

    const DirEntry* taken = p.takeSnapshot();
    ASSERT_NE(taken, nullptr);
    EXPECT_STREQ(taken->name.text(), "NOTE.TXT");
    // The size on disk: "note" plus CR and LF. An ordinary file has no attribute bits set.
    EXPECT_EQ(taken->size, 6u);
    EXPECT_EQ(taken->attributes, 0);
    EXPECT_EQ(p.checkChanged(), ChangeState::Unchanged);

    {
        // The inner block limits the replaced platform to one check; behind it the real times are
        // seen again.
        ShiftedTimes later;
        later.shift = 1;
        ScopedPlatform use(later);
        EXPECT_EQ(p.checkChanged(), ChangeState::Modified) << "same size, new time";
    }
    {
        AnotherFile other;
        ScopedPlatform use(other);
        EXPECT_EQ(p.checkChanged(), ChangeState::Modified) << "the same second and size, another file";
    }

    // 13 bytes instead of 6, so the change shows in the size even if the write time is the same.
    ASSERT_TRUE(TempDir::writeFile(dir.file("NOTE.TXT"), "longer note\r\n"));
    EXPECT_EQ(p.checkChanged(), ChangeState::Modified);
    EXPECT_EQ(p.checkChanged(), ChangeState::Modified) << "the snapshot is kept";
    // Taking a new snapshot is what accepts the changed state; checkChanged alone leaves the old
    // one in place.
    p.takeSnapshot();
    EXPECT_EQ(p.checkChanged(), ChangeState::Unchanged);

    ASSERT_EQ(p.removeFile(), 0);
    // The snapshot still exists while the file doesn't, which gives Missing.
    EXPECT_EQ(p.checkChanged(), ChangeState::Missing);
    // A failed takeSnapshot also drops the old snapshot, so the next check answers NoSnapshot and
    // not Missing.
    EXPECT_EQ(p.takeSnapshot(), nullptr);
    EXPECT_EQ(p.checkChanged(), ChangeState::NoSnapshot);

    FilePath copy(p);
    EXPECT_EQ(copy.snapshot, nullptr) << "copies take no snapshot along";
}

TEST_F(FilePathOnDisk, ReadEntryOfDirectoriesAndPatterns) {
    // The trailing separator does not lead to the contents: the entry is that of SUB itself.
    const std::unique_ptr<DirEntry> sub = FilePath(dir.file("SUB\\").c_str()).readEntry();
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->name.text(), "SUB");
    EXPECT_EQ(sub->attributes, kAttrDirectory);

    // For a pattern the entry describes the file it matches, with that file's name and size.
    const std::unique_ptr<DirEntry> match = FilePath(dir.file("SUB\\*.C").c_str()).readEntry();
    ASSERT_NE(match, nullptr);
    EXPECT_STREQ(match->name.text(), "INNER.C");
    EXPECT_STREQ(match->ext, ".C");
    EXPECT_EQ(match->size, 7u);

    // No match gives a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(FilePath(dir.file("NONE.*").c_str()).readEntry(), nullptr);
}

TEST_F(FilePathOnDisk, BrowsePatternForASide) {
    const std::string root = dir.path();
    // A side that is itself a pattern replaces the browse path completely. Otherwise the directory
    // comes from the side: an own pattern such as "*.H" is kept, and a plain own name gives way to
    // "*" plus the side's extension. From X.Y and NOTE.TXT comes "*.TXT", from a directory just
    // "*".
    struct Case {
        const char* what;
        std::string own;   // the browse path before
        std::string side;  // the side's path
        std::string expected;
    } cases[] = {
        {"a wild side is copied", "X.Y", root + "SUB\\*.C", root + "SUB\\*.C"},
        {"side's extension", "X.Y", root + "NOTE.TXT", root + "*.TXT"},
        {"side without extension", "X.Y", root + "SUB\\", root + "SUB\\*"},
        {"own pattern kept where it matches a directory", "*.H", root + "NOTE.TXT", root + "*.H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilePath browse(c.own.c_str());
        FilePath side(c.side.c_str());
        browse.setBrowsePattern(side);
        EXPECT_EQ(show(browse.text), c.expected);
    }
}

#ifdef _WIN32
TEST(FilePath, DriveRootIsADirectory) {
    FilePath root("C:\\");
    EXPECT_TRUE(FilePath::isExistingDirectory("C:\\"));
    EXPECT_TRUE(root.namesDirectory());
    // The root already ends in its separator, so determining the kind must not add a second one.
    EXPECT_EQ(show(root.text), "C:\\");
}
#else
// Without drives "C:\" is no existing place, and the path has to report that it names nothing.
TEST(FilePath, DriveLettersNameNothingHere) {
    FilePath root("C:\\");
    EXPECT_FALSE(FilePath::isExistingDirectory("C:\\"));
    EXPECT_TRUE(root.namesNothing());
}
#endif

}  // namespace

namespace {

// Where names match whatever their letters (the directory search does), a
// path takes the name its folder gives the file it names, found by identity:
// a spelling that is exactly an entry stays, another spelling becomes the
// entry that is the file, never a different file of a similar name.
TEST(FilePathNameOnDisk, TheFileKeepsTheNameItsFolderGivesIt) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("Notes.txt"), "one\r\n"));
    platform::FileIdentity notes;
    // The identity comes from the system and not from the name, so it can later show which of two
    // similar names is this file.
    ASSERT_TRUE(platform::os().fileIdentity(dir.file("Notes.txt").c_str(), notes));
    // Natively names differ by case: a second file with other letters.
    // (Under Wine two such entries are each found by either spelling, and
    // the system never makes them: no such case there.)
#ifdef _WIN32
    const bool caseSensitive = false;
#else
    // Creates the second file and records whether that worked; the cases that need two names
    // differing just by case depend on it.
    const bool caseSensitive = TempDir::writeFile(dir.file("NOTES.TXT"), "two, longer\r\n");
#endif
    // Filled in just when the second file exists. The case that refers to it is marked
    // needsCaseSensitive, so it is skipped when there is no such file.
    platform::FileIdentity upper;
    if (caseSensitive) ASSERT_TRUE(platform::os().fileIdentity(dir.file("NOTES.TXT").c_str(), upper));

    // The identity says which file is meant, the path how it was spelled, and "changed" is the
    // expected return value. With both files present, "notes.txt" fits two entries and the
    // identity picks NOTES.TXT. A spelling that exactly equals an entry wins over the identity,
    // and a pattern or a name without an entry is left alone.
    struct Case {
        const char* description;
        std::string path;
        const platform::FileIdentity* file;
        bool changed;
        std::string after;
        bool needsCaseSensitive;
    } cases[] = {
        {"the exact spelling stays", dir.file("Notes.txt"), &notes, false, dir.file("Notes.txt"), false},
        {"another spelling takes the file's own name", dir.file("notes.TXT"), &notes, true, dir.file("Notes.txt"),
         false},
        {"of two similar names the one that is the file", dir.file("notes.txt"), &upper, true, dir.file("NOTES.TXT"),
         true},
        {"an exact spelling is kept even for another identity", dir.file("NOTES.TXT"), &notes, false,
         dir.file("NOTES.TXT"), true},
        {"a pattern stays", dir.file("*.txt"), &notes, false, dir.file("*.txt"), false},
        {"a name of nothing stays", dir.file("other.txt"), &notes, false, dir.file("other.txt"), false},
    };
    for (const Case& c : cases) {
        if (c.needsCaseSensitive && !caseSensitive) continue;
        SCOPED_TRACE(c.description);
        FilePath path(c.path.c_str());
        EXPECT_EQ(path.takeNameOnDisk(*c.file), c.changed);
        // The whole text is compared, so the directory in front of the name must come through
        // unchanged.
        EXPECT_EQ(std::string(path.str()), c.after);
    }
}

}  // namespace
