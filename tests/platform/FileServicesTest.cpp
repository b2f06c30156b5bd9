// The system's own platform: file status, directory search with wildcards,
// current directory, delete, rename, directories and handle-based file I/O.
// The same expectations hold for every implementation, so running these
// under Windows (or Wine) checks the POSIX mapping against the real thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "platform/Platform.h"
#include "tests/support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testsupport::TempDir;

namespace {

// The tests below use the system's platform directly, so the results do not depend on what is
// installed in platform::os().
platform::Platform& sys() { return platform::native(); }

// Wine's directory search leaves out two rules of the Windows one ('?' before
// a dot matching nothing, "*." meaning "no extension"); under Wine those
// cases are not asked of the system.
bool underWine() {
#ifdef _WIN32
    // ntdll.dll is loaded in every Windows process, so asking for its handle is enough. Wine's
    // copy exports wine_get_version, while the one in Windows does not.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    // The POSIX implementation has to follow the Windows rules itself, so there no case is
    // skipped.
    return false;
#endif
}

// Collects the names as a set, because the order of a directory search is not fixed. A search that
// cannot start gives an empty set, the same as one without matches, so tests that care about the
// difference call findFirst themselves.
std::set<std::string> search(const std::string& pattern) {
    std::set<std::string> names;
    platform::FoundItem item;
    const long h = sys().findFirst(pattern.c_str(), item);
    if (h < 0) return names;
    // findFirst has already filled the item, so it is stored before findNext overwrites it.
    do {
        names.insert(item.name);
    } while (sys().findNext(h, item));
    sys().findClose(h);
    return names;
}

// Well-formed UTF-8 with a byte above ASCII.
bool isUtf8(const std::string& text) {
    bool high = false;
    for (unsigned char c : text) high = high || c >= 0x80;
    // Plain ASCII is answered with false: its bytes are the same in both encodings, so they give
    // no sign of UTF-8.
    if (!high) return false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xD0 >> 5 is 6, so two bytes; 0xE6 >> 4
        // is 14, so three; 0xF0 >> 3 is 30, so four. Any other high byte gives 0 and is refused,
        // for example 0xFC, the Windows-1252 byte for ü, or a continuation byte without a lead.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, before the loop below could read
        // past it.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class FileServices : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on the
    // folder. Each test has its own fixture object and therefore its own TempDir.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
};

// The steps build on each other: the file is missing, then created, then partly overwritten, then
// extended. Moving one changes the text that the later ones expect.
TEST_F(FileServices, OpenModes) {
    const std::string path = dir.file("DATA.BIN");
    EXPECT_LT(sys().openFile(path.c_str(), platform::kOpenRead), 0) << "read needs the file";
    EXPECT_LT(sys().openFile(path.c_str(), platform::kOpenAppend), 0) << "append needs the file";

    int h = sys().openFile(path.c_str(), platform::kOpenReadWrite);
    ASSERT_GT(h, 0) << "read-write creates the file; handles are above 0";
    EXPECT_EQ(sys().writeFile(h, "0123456789", 10), 10);
    EXPECT_EQ(sys().closeFile(h), 0);

    // Opening again starts at position 0, so the two bytes replace "01" and the other eight stay.
    h = sys().openFile(path.c_str(), platform::kOpenReadWrite);
    ASSERT_GT(h, 0);
    EXPECT_EQ(sys().writeFile(h, "ab", 2), 2);
    EXPECT_EQ(sys().closeFile(h), 0);
    EXPECT_EQ(TempDir::readAll(path), "ab23456789") << "read-write never truncates";

    h = sys().openFile(path.c_str(), platform::kOpenAppend);
    ASSERT_GT(h, 0);
    // The seek itself succeeds and reports 0, yet the write after it still goes to the end. Append
    // mode chooses the place for each write, whatever the position was.
    EXPECT_EQ(sys().seekFile(h, 0, platform::kSeekSet), 0);
    EXPECT_EQ(sys().writeFile(h, "XY", 2), 2);
    EXPECT_EQ(sys().closeFile(h), 0);
    EXPECT_EQ(TempDir::readAll(path), "ab23456789XY") << "append writes at the end";

    // The folder's path ends in a backslash, and the check with SUB repeats the question without
    // one, since a system may treat the two forms differently.
    EXPECT_LT(sys().openFile(dir.path().c_str(), platform::kOpenRead), 0)
        << "a directory is not opened as a file";
    ASSERT_TRUE(dir.makeDir("SUB"));
    EXPECT_LT(sys().openFile(dir.file("SUB").c_str(), platform::kOpenRead), 0);
}

TEST_F(FileServices, ReadSeekAndBinaryBytes) {
    std::string bytes;
    // Every byte value once, followed by line ends in unusual order and Ctrl-Z, makes 256 + 5 =
    // 261 bytes. A text-mode read would change or end early on some of them.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\r\n\n\r\x1A";
    const std::string path = dir.file("BYTES.BIN");
    ASSERT_TRUE(TempDir::writeFile(path, bytes));

    const int h = sys().openFile(path.c_str(), platform::kOpenRead);
    ASSERT_GT(h, 0);
    // Each seek returns the new position from the start of the file: 261 at the end, then 10, then
    // 10 + 5 = 15. Seeking to the end is thus also a way to get the size.
    EXPECT_EQ(sys().seekFile(h, 0, platform::kSeekEnd), static_cast<long>(bytes.size()));
    EXPECT_EQ(sys().seekFile(h, 10, platform::kSeekSet), 10);
    EXPECT_EQ(sys().seekFile(h, 5, platform::kSeekCur), 15);
    char buffer[400];
    EXPECT_EQ(sys().readFile(h, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), bytes.substr(15, 4));
    EXPECT_EQ(sys().seekFile(h, 0, platform::kSeekSet), 0);
    // The buffer is larger than the file, so the read returns fewer bytes than asked for. That is
    // no error, and only the next read returns 0.
    EXPECT_EQ(sys().readFile(h, buffer, sizeof buffer), static_cast<int>(bytes.size()))
        << "binary mode: no line-end translation, Ctrl-Z is a byte";
    EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    EXPECT_EQ(sys().readFile(h, buffer, sizeof buffer), 0) << "end of file";
    EXPECT_EQ(sys().closeFile(h), 0);
}

TEST_F(FileServices, FileStatus) {
    ASSERT_TRUE(TempDir::writeFile(dir.file("F.TXT"), "12345"));
    ASSERT_TRUE(dir.makeDir("D"));
    platform::FileStatus status;
    ASSERT_TRUE(sys().fileStatus(dir.file("F.TXT").c_str(), status));
    EXPECT_FALSE(status.isDirectory);
    EXPECT_EQ(status.size, 5u);

    // The last-write time is local civil time, within a day of now.
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    ASSERT_NE(local, nullptr);
    // Turns a date into one growing number without calendar arithmetic; tm_year counts from 1900
    // and tm_mon from 0. Months and years leave gaps, so neighbouring days can differ by more than
    // 1: 31 December gives 415 above its year's base and 1 January 433, a step of 18. The limit of
    // 32 therefore covers a test that runs across midnight.
    const long today = (local->tm_year + 1900) * 400L + (local->tm_mon + 1) * 32L + local->tm_mday;
    const long stamp = status.lastWrite.year * 400L + status.lastWrite.month * 32L + status.lastWrite.day;
    EXPECT_LE(std::abs(today - stamp), 32L) << "year " << status.lastWrite.year;

    ASSERT_TRUE(sys().fileStatus(dir.file("D").c_str(), status));
    EXPECT_TRUE(status.isDirectory);
    EXPECT_FALSE(sys().fileStatus(dir.file("NONE").c_str(), status));
    EXPECT_FALSE(sys().fileStatus("", status));
    // F.TXT would match this pattern, so a status call that went through a directory search would
    // wrongly succeed.
    EXPECT_FALSE(sys().fileStatus(dir.file("*.TXT").c_str(), status)) << "no wildcard expansion";
}

TEST_F(FileServices, DirectorySearchFollowsWindowsWildcards) {
    for (const char* name : {"README", "README.TXT", "A.B.TXT", "AB.C", "A.C", "ABC.C", "x.txt"})
        ASSERT_TRUE(TempDir::writeFile(dir.file(name), name));
    ASSERT_TRUE(dir.makeDir("SUBDIR"));

    using S = std::set<std::string>;
    // Matching ignores case, so "*.TXT" also finds x.txt. A '?' before the dot may match nothing,
    // so "A?.C" finds A.C as well as AB.C but not ABC.C. "*." finds the names without an
    // extension, among them the folder and the two dot entries.
    struct Case {
        const char* pattern;
        S expected;
        bool dosRule;  // a rule Wine's search does not follow
    } cases[] = {
        {"*.TXT", {"README.TXT", "A.B.TXT", "x.txt"}, false},
        {"readme.*", {"README", "README.TXT"}, false},
        {"A?.C", {"AB.C", "A.C"}, true},
        {"A??.C", {"AB.C", "A.C", "ABC.C"}, true},
        {"*.", {".", "..", "README", "SUBDIR"}, true},
        {"SUB*", {"SUBDIR"}, false},
        {"readme", {"README"}, false},
        {"*.NONE", {}, false},
    };
    for (const Case& c : cases) {
        if (c.dosRule && underWine()) continue;
        EXPECT_EQ(search(dir.file(c.pattern)), c.expected) << c.pattern;
    }
    // "*.*" has to find README and SUBDIR too, although their names contain no dot.
    const S all = search(dir.file("*.*"));
    EXPECT_EQ(all.size(), 10u) << "seven files, SUBDIR, '.' and '..'";
    EXPECT_TRUE(all.count(".") && all.count(".."));

    platform::FoundItem item;
    const long h = sys().findFirst(dir.file("SUBDIR").c_str(), item);
    ASSERT_GE(h, 0) << "a name without wildcards finds the item itself";
    EXPECT_TRUE(item.isDirectory);
    EXPECT_STREQ(item.name, "SUBDIR");
    sys().findClose(h);

    // A missing folder is reported by findFirst itself with a value below 0, so there is no search
    // to close.
    EXPECT_LT(sys().findFirst(dir.file("NOPE\\*").c_str(), item), 0);
    EXPECT_LT(sys().findFirst(dir.path().c_str(), item), 0) << "a trailing backslash names no item";
}

TEST_F(FileServices, SearchItemsCarrySizeAndTimes) {
    ASSERT_TRUE(TempDir::writeFile(dir.file("SIZED.DAT"), std::string(1234, 'z')));
    platform::FoundItem item;
    const long h = sys().findFirst(dir.file("SIZED.DAT").c_str(), item);
    ASSERT_GE(h, 0);
    // The item belongs to the caller, so its size and times can still be read after the search is
    // closed.
    sys().findClose(h);
    EXPECT_EQ(item.size, 1234u);
    EXPECT_FALSE(item.isDirectory);
    EXPECT_TRUE(item.hasLastWrite);
    platform::FileStatus status;
    ASSERT_TRUE(sys().fileStatus(dir.file("SIZED.DAT").c_str(), status));
    // The search and the status call may get their times from different system functions, but for
    // one file they must give the same local time.
    EXPECT_EQ(item.lastWrite.year, status.lastWrite.year);
    EXPECT_EQ(item.lastWrite.minute, status.lastWrite.minute);
    EXPECT_EQ(item.lastWrite.second, status.lastWrite.second);
}

TEST_F(FileServices, SeveralSearchesAtOnce) {
    for (const char* name : {"1.A", "2.A", "3.B"}) ASSERT_TRUE(TempDir::writeFile(dir.file(name), ""));
    platform::FoundItem a, b;
    // Each handle keeps its own place. If the searches shared their state, starting the second or
    // running it to its end would change what the first one finds.
    const long ha = sys().findFirst(dir.file("*.A").c_str(), a);
    const long hb = sys().findFirst(dir.file("*.B").c_str(), b);
    ASSERT_GE(ha, 0);
    ASSERT_GE(hb, 0);
    EXPECT_NE(ha, hb);
    EXPECT_STREQ(b.name, "3.B");
    EXPECT_FALSE(sys().findNext(hb, b));
    sys().findClose(hb);
    // Starts with the item from findFirst, which was kept in its own variable while the other
    // search ran.
    std::set<std::string> names{a.name};
    while (sys().findNext(ha, a)) names.insert(a.name);
    sys().findClose(ha);
    EXPECT_EQ(names, (std::set<std::string>{"1.A", "2.A"}));
    EXPECT_FALSE(sys().findNext(ha, a)) << "a closed search finds nothing";
}

TEST_F(FileServices, CurrentDirectoryLikeTheSystemCall) {
    char saved[4096];
    // On success the result is the length without the final NUL. If the buffer is too small, it is
    // the size needed with the NUL: a path of 20 characters gives 20 here and 21 for the tiny
    // buffer. A result below the buffer size therefore means that the text fits.
    const unsigned long length = sys().currentDirectory(saved, sizeof saved);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof saved);
    EXPECT_EQ(std::strlen(saved), length);
    EXPECT_EQ(std::strchr(saved, '/'), nullptr) << "the text is in DOS form";

    char tiny[2];
    EXPECT_EQ(sys().currentDirectory(tiny, sizeof tiny), length + 1) << "the size needed, with the NUL";

    // The marker file identifies the folder by what is in it. Comparing the path texts would not
    // do, since the system may spell the same folder differently, for instance after resolving a
    // symbolic link.
    ASSERT_TRUE(TempDir::writeFile(dir.file("MARKER"), "m"));
    ASSERT_TRUE(sys().setCurrentDirectory(dir.path().c_str()));
    char now[4096];
    ASSERT_GT(sys().currentDirectory(now, sizeof now), 0u);
    EXPECT_EQ(TempDir::readAll(std::string(now) + "\\MARKER"), "m")
        << "the current directory is the one just set: " << now;
    EXPECT_EQ(TempDir::readAll("MARKER"), "m") << "relative names start there";
    EXPECT_FALSE(sys().setCurrentDirectory(dir.file("MISSING").c_str()));
    // The current directory belongs to the whole process. It is put back for the later tests, and
    // also because Windows does not remove a folder that is some process's current directory.
    EXPECT_TRUE(sys().setCurrentDirectory(saved));
}

TEST_F(FileServices, RemoveRenameAndDirectories) {
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "a"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("B.TXT"), "b"));
    // The POSIX rename call silently replaces an existing file, so an implementation built on it
    // has to refuse this case itself. Both texts are checked afterwards to show that nothing was
    // lost.
    EXPECT_FALSE(sys().renameFile(dir.file("A.TXT").c_str(), dir.file("B.TXT").c_str()))
        << "renaming onto an existing file fails";
    EXPECT_EQ(TempDir::readAll(dir.file("A.TXT")), "a");
    EXPECT_EQ(TempDir::readAll(dir.file("B.TXT")), "b");
    EXPECT_TRUE(sys().renameFile(dir.file("A.TXT").c_str(), dir.file("C.TXT").c_str()));
    EXPECT_EQ(TempDir::readAll(dir.file("C.TXT")), "a");
    EXPECT_FALSE(TempDir::exists(dir.file("A.TXT")));
    EXPECT_FALSE(sys().renameFile(dir.file("A.TXT").c_str(), dir.file("D.TXT").c_str()));

    ASSERT_TRUE(sys().makeDirectory(dir.file("SUB").c_str()));
    EXPECT_FALSE(sys().makeDirectory(dir.file("SUB").c_str())) << "exists already";
    EXPECT_FALSE(sys().removeFile(dir.file("SUB").c_str())) << "delete removes files only";
    // Renaming works for folders as well as files, and the next lines use the folder under its new
    // name.
    EXPECT_TRUE(sys().renameFile(dir.file("SUB").c_str(), dir.file("MOVED").c_str()));
    ASSERT_TRUE(TempDir::writeFile(dir.file("MOVED\\IN.TXT"), "in"));
    // The folder must keep its file when the removal is refused. The same call succeeds once the
    // file has been deleted.
    EXPECT_FALSE(sys().removeDirectory(dir.file("MOVED").c_str())) << "not empty";
    EXPECT_TRUE(sys().removeFile(dir.file("MOVED\\IN.TXT").c_str()));
    EXPECT_TRUE(sys().removeDirectory(dir.file("MOVED").c_str()));

    EXPECT_TRUE(sys().removeFile(dir.file("C.TXT").c_str()));
    EXPECT_FALSE(sys().removeFile(dir.file("C.TXT").c_str()));
}

TEST(FileServicesTemp, TemporaryDirectoryEndsInABackslash) {
    char buffer[1024];
    ASSERT_TRUE(sys().temporaryDirectory(buffer, sizeof buffer));
    const size_t n = std::strlen(buffer);
    // Guards the index below and makes sure that the tiny buffer is too small: two characters and
    // the NUL need at least three bytes.
    ASSERT_GT(n, 1u);
    EXPECT_EQ(buffer[n - 1], '\\');
    platform::FileStatus status;
    // A status call accepts the trailing backslash that findFirst refuses for a folder.
    EXPECT_TRUE(sys().fileStatus(buffer, status));
    EXPECT_TRUE(status.isDirectory);
    char tiny[2];
    EXPECT_FALSE(sys().temporaryDirectory(tiny, sizeof tiny));
}

#ifndef _WIN32
TEST_F(FileServices, PosixTakesBackslashesAndSlashesAlike) {
    std::string slashed = dir.file("S.TXT");
    // Writes through a path that has only slashes and reads through the one with backslashes. Both
    // must reach the same file.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ASSERT_TRUE(TempDir::writeFile(slashed, "s"));
    EXPECT_EQ(TempDir::readAll(dir.file("S.TXT")), "s");
}

TEST(FileServicesPosix, DriveLettersNameNothing) {
    platform::FileStatus status;
    platform::FoundItem item;
    EXPECT_FALSE(sys().fileStatus("C:\\", status));
    EXPECT_FALSE(sys().fileStatus("c:", status));
    EXPECT_LT(sys().findFirst("C:\\*.*", item), 0);
    // This mode creates missing files, so a path taken literally would leave a file with a drive
    // letter in its name instead of failing.
    EXPECT_LT(sys().openFile("C:\\X.TXT", platform::kOpenReadWrite), 0);
    EXPECT_FALSE(sys().setCurrentDirectory("C:\\"));
}
#else
TEST(FileServicesWin32, DriveRootExists) {
    platform::FileStatus status;
    EXPECT_TRUE(sys().fileStatus("C:\\", status));
    EXPECT_TRUE(status.isDirectory);
}

// Devices are read once, front to back: they are no regular files.
TEST(FileServicesWin32, DevicesAreSpecial) {
    // The device is recognised in lower case, with an extension and in its device path form. None
    // of these names a file on disk.
    for (const char* name : {"NUL", "nul.txt", "\\\\.\\NUL"}) {
        platform::FileStatus status;
        ASSERT_TRUE(sys().fileStatus(name, status)) << name;
        EXPECT_TRUE(status.isSpecial) << name;
        EXPECT_FALSE(status.isDirectory) << name;
    }
    TempDir dir;
    // The name begins with the device name CON, so a check of the first letters alone would
    // wrongly call it a device.
    ASSERT_TRUE(dir.writeFile(dir.file("CONSOLE.TXT"), "x"));
    platform::FileStatus status;
    ASSERT_TRUE(sys().fileStatus(dir.file("CONSOLE.TXT").c_str(), status));
    EXPECT_FALSE(status.isSpecial) << "only the device names themselves";
}
#endif

// Names beyond ASCII, also outside the ANSI code page, name their own files
// through every service: found by a search, opened, renamed, removed. A name
// the code page holds keeps its ANSI bytes on Windows; any other is UTF-8.
TEST_F(FileServices, NamesBeyondAsciiNameTheirOwnFiles) {
    struct NameCase {
        const char* utf8;
        bool inCodePage;  // Windows-1252 holds it
    };
    // The first name can be written in Windows-1252. The others need UTF-8, and the last one lies
    // outside the 16-bit range and takes four bytes for its symbol.
    const NameCase cases[] = {
        {"Grüße aus Köln.txt", true},
        {"日本語のファイル.txt", false},
        {"Привет.txt", false},
        {"emoji \xF0\x9F\x98\x80.txt", false},
    };
    // The search may return either encoding, so names are brought to UTF-8 before they are
    // compared. In an ANSI "Grüße" the byte 0xFC starts no UTF-8 sequence, so the name is
    // converted, while a name that is already UTF-8 is left alone.
    auto shownAsUtf8 = [](const std::string& name) {
        return isUtf8(name) ? name : sys().ansiToUtf8(name.data(), name.size());
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string path = dir.file(c.utf8);
        // The file contains its own name, so reading it later through the name found by the search
        // proves that the right file was opened.
        ASSERT_TRUE(dir.writeFile(path, c.utf8));
        const std::set<std::string> found = search(dir.file("*.txt"));
        // The folder is shared by all cases, so exactly one match also shows that the previous
        // round removed its file.
        ASSERT_EQ(found.size(), 1u);
        const std::string name = *found.begin();
        EXPECT_EQ(shownAsUtf8(name), c.utf8);
#ifdef _WIN32
        if (c.inCodePage) EXPECT_FALSE(isUtf8(name)) << "an ANSI name keeps its bytes";
#endif
        // The name as the search gave it opens the same file.
        EXPECT_EQ(TempDir::readAll(dir.file(name)), c.utf8);
        platform::FileStatus status;
        ASSERT_TRUE(sys().fileStatus(dir.file(name).c_str(), status));
        EXPECT_EQ(status.size, std::strlen(c.utf8));
        // The ending is added to the bytes as the search returned them, so the rename is tested
        // with the system's form of the name and not with the literal above.
        const std::string moved = dir.file(name + ".old");
        ASSERT_TRUE(sys().renameFile(dir.file(name).c_str(), moved.c_str()));
        EXPECT_TRUE(TempDir::exists(moved));
        EXPECT_TRUE(sys().removeFile(moved.c_str()));
        // Asks with the original UTF-8 spelling, which must name the same, now removed, file as
        // the name from the search.
        EXPECT_FALSE(TempDir::exists(path));
    }
}

}  // namespace
