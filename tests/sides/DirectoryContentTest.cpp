// Directory contents: scanning the file system, ZIP archives and listing
// files, and the cells, rows and item names of directory entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"
#include "sides/SidesTestSupport.h"
#include "support/FaultPlatform.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

// Follows the nextEntry chain and not the display order, so it also works on a content that has
// not been sorted yet and gives the names as the scan found them.
std::vector<std::string> namesOf(const DirectoryContent& content) {
    std::vector<std::string> names;
    for (const DirEntry* e = content.entries; e; e = e->nextEntry) names.push_back(e->name.str());
    return names;
}

// For directory scans, where the file system decides the order and a comparison of lists would
// depend on it. Duplicates vanish in the set, so the tests check the scan's count as well.
std::set<std::string> nameSet(const DirectoryContent& content) {
    const std::vector<std::string> names = namesOf(content);
    return std::set<std::string>(names.begin(), names.end());
}

// Compares the exact name including case and returns null if there is none. The entry still
// belongs to the content, so the pointer should not be kept over another scan of it.
const DirEntry* find(const DirectoryContent& content, const std::string& name) {
    for (const DirEntry* e = content.entries; e; e = e->nextEntry)
        if (name == e->name.str()) return e;
    return nullptr;
}

// A content holding the given entries, in display order.
void fill(DirectoryContent& content, std::vector<std::unique_ptr<DirEntry>> entries) {
    // Hands each entry over to the content, which leaves the vector with null pointers.
    for (auto& e : entries) content.appendEntry(std::move(e));
    // Mode -1 keeps the entries in the order they were appended, but the call is still needed:
    // until it has built the display order, itemName finds no rows.
    sortList(content, -1);
}

}  // namespace

TEST(DirectoryContent, ScansOneLevelOfADirectory) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("readme.txt"), "12345"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("Long File Name.txt"), ""));
    ASSERT_TRUE(TempDir::writeFile(dir.file("MAKEFILE"), "all:\n"));
    ASSERT_TRUE(dir.makeDir("sub"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("sub\\inner.txt"), "x"));
    CompareSide side((dir.path() + "*.*").c_str());

    DirectoryContent longNames;
    // The count takes in the subdirectory itself but not the file inside it: three files and sub
    // make 4.
    ASSERT_EQ(longNames.scan(side, true, nullptr), 4);
    EXPECT_EQ(nameSet(longNames),
              (std::set<std::string>{"readme.txt", "Long File Name.txt", "MAKEFILE", "sub"}));
    ASSERT_NE(find(longNames, "sub"), nullptr);
    EXPECT_EQ(find(longNames, "sub")->attributes, kAttrDirectory);
    EXPECT_EQ(find(longNames, "readme.txt")->attributes, 0);
    EXPECT_EQ(find(longNames, "readme.txt")->size, 5u);
    // A fresh scan is marked as unsorted, with -1, the same value that sortList takes for scan
    // order.
    EXPECT_EQ(longNames.sortMode, -1);

    DirectoryContent shortNames;
    // The same directory with short names: names are given in upper case, and one that does not
    // fit the 8.3 form gets the system's short name where there is one.
    ASSERT_EQ(shortNames.scan(side, false, nullptr), 4);
    std::set<std::string> names = nameSet(shortNames);
    EXPECT_EQ(names.count("README.TXT"), 1u);
    EXPECT_EQ(names.count("MAKEFILE"), 1u);
    EXPECT_EQ(names.count("SUB"), 1u);
#ifdef _WIN32
    // The system's 8.3 name of the long one, such as LONGFI~1.TXT.
    names.erase("README.TXT");
    // Taking out the names already checked leaves only the one made from the long name, whose
    // number after the tilde is up to the system.
    names.erase("MAKEFILE");
    names.erase("SUB");
    ASSERT_EQ(names.size(), 1u);
    const std::string shortName = *names.begin();
    EXPECT_NE(shortName.find('~'), std::string::npos) << shortName;
    // Eight characters, a dot and three for the extension make 12 at most.
    EXPECT_LE(shortName.size(), 12u);
    EXPECT_EQ(shortName.substr(shortName.size() - 4), ".TXT");
#else
    // No short names here: the long name in upper case.
    EXPECT_EQ(names.count("LONG FILE NAME.TXT"), 1u);
#endif
}

TEST(DirectoryContent, EmptyDirectoryScansAndUnmatchedPatternFails) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    DirectoryContent content;
    CompareSide all((dir.path() + "*.*").c_str());
    // An empty directory is a valid result of 0 entries, while a pattern without a match gives
    // kScanFailed. Callers have to keep the two apart.
    EXPECT_EQ(content.scan(all, true, nullptr), 0);
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "a"));
    CompareSide none((dir.path() + "*.XYZ").c_str());
    EXPECT_EQ(content.scan(none, true, nullptr), DirectoryContent::kScanFailed);
    CompareSide some((dir.path() + "*.TXT").c_str());
    // The same content object is scanned again after the failure, which must not affect the later
    // result.
    EXPECT_EQ(content.scan(some, true, nullptr), 1);
}

// A file system whose directory search breaks off after its first item,
// either on a read error or with the report that nothing more matches.
class BrokenSearchPlatform : public testsupport::FaultPlatform {
public:
    explicit BrokenSearchPlatform(bool error) : error_(error) {}
    // Ends the search after the item that the first call found. findFailed then decides whether
    // this means the normal end or a read error.
    bool findNext(long, platform::FoundItem&) override { return false; }
    bool findFailed(long) override { return error_; }

private:
    bool error_;
};

TEST(DirectoryContent, SearchThatBreaksOffOnAnErrorFailsTheScan) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) ASSERT_TRUE(TempDir::writeFile(dir.file(name), name));
    struct Case {
        const char* description;
        bool error;
        int expected;
    };
    const Case cases[] = {
        {"no more items after the first", false, 1},
        {"read error after the first item", true, DirectoryContent::kScanFailed},
    };
    for (const Case& c : cases) {
        BrokenSearchPlatform broken(c.error);
        // Installed only after the files were written through the normal platform. It is declared
        // after the broken platform, so it goes out of scope first and the object is not destroyed
        // while still in use.
        testsupport::ScopedPlatform use(broken);
        CompareSide side((dir.path() + "*.TXT").c_str());
        DirectoryContent content;
        EXPECT_EQ(content.scan(side, true, nullptr), c.expected) << c.description;
        // Both cases keep the first of the three files. Only the return value shows whether the
        // list is complete, so the entry count alone must not be taken as success.
        EXPECT_EQ(content.entryCount, 1) << c.description << ": what was found stays";
    }
}

TEST(DirectoryContent, CancelStopsTheScanKeepingWhatWasFound) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"A", "B", "C", "D"}) ASSERT_TRUE(TempDir::writeFile(dir.file(name), name));
    CompareSide side((dir.path() + "*.*").c_str());
    DirectoryContent content;
    // The second argument makes the monitor cancel at its second step.
    RecordingMonitor monitor(1, 2);
    EXPECT_EQ(content.scan(side, true, &monitor), DirectoryContent::kScanFailed);
    // In a directory the entry is added before the monitor is asked, so cancelling at the second
    // step leaves two of the four files.
    EXPECT_EQ(content.entryCount, 2);
    ASSERT_EQ(monitor.steps.size(), 2u);
    EXPECT_EQ(monitor.steps[0].total, 1);
    EXPECT_EQ(monitor.steps[0].done, 1);

    // A listing asks before it counts the entry.
    ASSERT_TRUE(TempDir::writeFile(dir.file("LIST.DIR"),
                                   "Directory of C:\\X\r\nA 1 1.1.96 1:00\r\nB 1 1.1.96 1:00\r\n"));
    CompareSide listing(dir.file("LIST.DIR").c_str());
    RecordingMonitor early(1, 2);
    EXPECT_EQ(content.scan(listing, true, &early), DirectoryContent::kScanFailed);
    // The listing was cancelled at the same step but holds one entry, as B had not been counted
    // yet. The two entries of the earlier scan are gone, so each of these scans started with an
    // empty list.
    EXPECT_EQ(content.entryCount, 1);
}

TEST(DirectoryContent, CellsOfAnEntry) {
    DirectoryContent content;
    std::vector<std::unique_ptr<DirEntry>> entries;
    entries.push_back(fileEntry("README.TXT", 1234, 1996, 3, 15, 14, 5));
    entries.push_back(fileEntry("MAKEFILE", 77, 2000, 1, 1, 0, 0));
    // The size is above 2147483647, the largest signed 32-bit value, so it would show as negative
    // if it were handled as signed anywhere on the way.
    entries.push_back(fileEntry("FOO.BAR.TXT", 4000000000u, 2005, 12, 31, 23, 59));
    entries.push_back(dirEntry("SUB", 1999, 10, 9));
    fill(content, std::move(entries));
    // The extension starts at the last dot, so FOO.BAR.TXT splits into FOO.BAR and .TXT, and a
    // name without one still shows a dot. Years show two digits padded with a blank: 2000 gives "
    // 0" and 2005 gives " 5". Directories show <DIR> for the size.
    struct Case {
        int32_t line;
        int column;
        const char* text;  // nullptr: none
    } cases[] = {
        {0, 0, "README"}, {0, 1, ".TXT"}, {0, 2, "1234"}, {0, 3, "15.03.96 14:05"}, {0, 4, nullptr},
        {1, 0, "MAKEFILE"}, {1, 1, "."}, {1, 2, "77"}, {1, 3, " 1.01. 0  0:00"},
        {2, 0, "FOO.BAR"}, {2, 1, ".TXT"}, {2, 2, "4000000000"}, {2, 3, "31.12. 5 23:59"},
        {3, 0, "SUB"}, {3, 1, "."}, {3, 2, "<DIR>"}, {3, 3, " 9.10.99  0:00"},
        {4, 0, nullptr}, {-1, 0, nullptr},
    };
    for (const Case& c : cases) {
        DynStringPtr cell = content.cellText(c.line, c.column);
        if (!c.text) {
            EXPECT_EQ(cell, nullptr) << c.line << "/" << c.column;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.line << "/" << c.column;
        EXPECT_STREQ(cell->str(), c.text) << c.line << "/" << c.column;
    }
}

TEST(DirectoryContent, RowsAreLaidOutInColumns) {
    DirectoryContent content;
    std::vector<std::unique_ptr<DirEntry>> entries;
    entries.push_back(fileEntry("README.TXT", 1234, 1996, 3, 15, 14, 5));
    // Ten letters do not fit the 8 columns of the name. The row shows six letters and two dots for
    // the cut, and the third dot is the empty extension.
    entries.push_back(fileEntry("ABCDEFGHIJ", 5, 1996, 3, 15, 14, 5));
    entries.push_back(dirEntry("SUB", 1996, 3, 15));
    fill(content, std::move(entries));
    EXPECT_STREQ(content.lineText(0)->str(), "README  .TXT      1234 15.03.96 14:05");
    // Name in 0-7, extension in 8-11, a blank, the size right-aligned in
    // 13-21, a blank, the date and time in 23-36.
    EXPECT_EQ(std::string(content.lineText(1)->str()), "ABCDEF..." + std::string(12, ' ') + "5 15.03.96 14:05");
    EXPECT_EQ(std::string(content.lineText(2)->str()), "SUB     ." + std::string(8, ' ') + "<DIR> 15.03.96  0:00");
    // The date and time end in column 36, counted from 0, which makes 37 characters.
    EXPECT_EQ(content.lineText(0)->length(), 37);
}

TEST(DirectoryContent, ItemNamesAndTheColumnTable) {
    DirectoryContent content;
    EXPECT_EQ(content.itemName(0), nullptr);  // no order yet
    std::vector<std::unique_ptr<DirEntry>> entries;
    entries.push_back(fileEntry("A.TXT"));
    entries.push_back(dirEntry("SUB"));
    // Appended by hand and not through fill, because the check that follows needs the entries in
    // place without a display order.
    for (auto& e : entries) content.appendEntry(std::move(e));
    EXPECT_EQ(content.itemName(0), nullptr);
    sortList(content, -1);  // builds the order in scan order
    EXPECT_STREQ(content.itemName(0)->str(), "A.TXT");
    // The backslash after a directory name is added by itemName and is not part of the stored
    // name. openEntry uses it to tell folders from files.
    EXPECT_STREQ(content.itemName(1)->str(), "SUB\\");
    EXPECT_EQ(content.itemName(2), nullptr);
    EXPECT_TRUE(content.isDirectory());
    EXPECT_EQ(content.lineCount(), 2);

    // The argument picks the column at which the returned table starts. A negative value is taken
    // as 0, and one past the filler leads to the closing entry with width 0 and no caption, so a
    // caller can always read the result.
    struct Case {
        int layout;
        int32_t width;
        const char* caption;
    } cases[] = {{0, 9, "Name"}, {1, 4, "Ext"}, {2, 10, "Size"}, {3, 15, "Date"},
                 {4, 10000, ""}, {5, 0, ""},    {9, 0, ""},      {-3, 9, "Name"}};
    for (const Case& c : cases) {
        const ColumnSpec* table = content.columnTable(c.layout);
        EXPECT_EQ(table->width, c.width) << c.layout;
        EXPECT_STREQ(table->caption, c.caption) << c.layout;
    }
    // The extension follows the name without a gap in the row text too, where it starts in column
    // 8 right after the name's 0 to 7.
    EXPECT_EQ(content.columnTable(0)[1].flags & kColumnNoSeparator, kColumnNoSeparator);
    EXPECT_EQ(content.columnTable(0)[2].flags & kColumnRightAligned, kColumnRightAligned);
    // Every cell column sorts when its header is pressed; the filler does not.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(content.columnTable(0)[k].flags & kColumnSortable) << k;
    EXPECT_FALSE(content.columnTable(0)[4].flags & kColumnSortable);
}

TEST(DirectoryContent, ArchiveFoldersListTheirMembersOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The hour is in the top five bits: 0x7000 shifted right by 11 is 14. In 0x2C6F the top seven
    // bits are 22, counted from 1980, followed by month 3 and day 15.
    const uint16_t time = 0x7000, date = 0x2C6F;  // 14:00:00, 15 March 2002
    // SUB has no entry of its own and is known only from the paths of its members, while DOCS/ is
    // stored as an entry with its own stamp.
    ZipBuilder zip;
    zip.add("README.TXT", "hello", time, date)
        .add("SUB/A.TXT", "a", time, date)
        .add("SUB/B.TXT", "bb", time, date)
        .add("SUB/DEEP/C.TXT", "ccc", time, date)
        .add("a.txt", "lower", time, date)
        .add("DOCS/", "", 0x6000, 0x2C70);
    ASSERT_TRUE(zip.writeTo(dir.file("B.ZIP")));

    CompareSide top(dir.file("B.ZIP").c_str());
    DirectoryContent content;
    // Six members give four rows: the three paths below SUB, one of them two levels deep, fold
    // into a single folder.
    ASSERT_EQ(content.scan(top, false, nullptr), 4);
    // Stored case, whatever the long-names choice; each folder once.
    EXPECT_EQ(namesOf(content), (std::vector<std::string>{"README.TXT", "SUB", "a.txt", "DOCS"}));
    const DirEntry* sub = find(content, "SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->attributes, kAttrDirectory);
    EXPECT_EQ(sub->time, 0u);
    // The expected date is built through DirEntry from a zero stamp, so the test does not depend
    // on how a date is held inside. A folder known only from its members has no stamp to show.
    EXPECT_EQ(sub->date, DirEntry(0, DosStamp{0, 0}, 0, "x").date);
    EXPECT_EQ(sub->size, 0u);
    const DirEntry* docs = find(content, "DOCS");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->date, DirEntry(0, DosStamp{0x6000, 0x2C70}, 0, "x").date);

    CompareSide folder(dir.file("B.ZIP").c_str());
    folder.archiveFolder.assign("SUB\\");
    // Names are relative to the chosen folder and again one level deep, so C.TXT appears only
    // through its folder DEEP.
    ASSERT_EQ(content.scan(folder, false, nullptr), 3);
    EXPECT_EQ(namesOf(content), (std::vector<std::string>{"A.TXT", "B.TXT", "DEEP"}));
    // reopen compares the archive file with what the scan noted about it: 0 means unchanged, 2
    // changed and 1 gone.
    EXPECT_EQ(content.reopen(), 0);
    // The builder still holds the earlier members, so this writes the whole archive again with one
    // more. NEW.TXT lies outside SUB, yet the list of SUB is reported as changed, because the file
    // as a whole is compared.
    ASSERT_TRUE(zip.add("NEW.TXT", "n").writeTo(dir.file("B.ZIP")));
    EXPECT_EQ(content.reopen(), 2);
    ASSERT_TRUE(platform::native().removeFile(dir.file("B.ZIP").c_str()));
    EXPECT_EQ(content.reopen(), 1);
}

TEST(DirectoryContent, UnreadableArchiveOrListingIsAnEmptyList) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("JUNK.ZIP"), "not an archive at all"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("EMPTY.DIR"), "no header\r\n"));
    for (const char* name : {"JUNK.ZIP", "EMPTY.DIR"}) {
        CompareSide side(dir.file(name).c_str());
        DirectoryContent content;
        // Neither file yields an entry, but the scan does not fail. As both could be read, reopen
        // can still tell that they are unchanged.
        EXPECT_EQ(content.scan(side, true, nullptr), 0) << name;
        EXPECT_EQ(content.reopen(), 0) << name;
    }
    // An archive that cannot be opened at all has no snapshot to compare.
    testsupport::FaultPlatform faults;
    // The platform is swapped by hand, and the checks up to the restoring call are EXPECT, so a
    // failed one cannot leave the test with the local fault platform still installed.
    platform::Platform* previous = platform::install(&faults);
    faults.failMatching(testsupport::Service::OpenFile, "JUNK.ZIP");
    CompareSide side(dir.file("JUNK.ZIP").c_str());
    DirectoryContent content;
    EXPECT_EQ(content.scan(side, true, nullptr), 0);
    // The archive could not be opened during the scan, so there is nothing to compare with. This
    // gives -1, which is distinct from the value 1 for a file that has gone.
    EXPECT_EQ(content.reopen(), -1);
    platform::install(previous);
}

TEST(DirectoryContent, ListingSectionBecomesTheSideFolder) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The four rows differ in form: a folder, a name and extension in separate columns, a name
    // with its dot, and a name without extension. Sizes come with and without a thousands comma,
    // dates in two orders, and one time with a p for the afternoon.
    ASSERT_TRUE(TempDir::writeFile(dir.file("LIST.DIR"),
                                   " Directory of C:\\WORK\r\n\r\n"
                                   "SUB          <DIR>        15.01.96  9:30\r\n"
                                   "README   TXT      1,234 01-15-96  10:05p\r\n"
                                   "NOTES.TXT 512 15.01.96 09:30\r\n"
                                   "MAKEFILE        77 15.01.96 09:31\r\n"
                                   "        3 file(s)      1,823 bytes\r\n"));
    CompareSide side(dir.file("LIST.DIR").c_str());
    DirectoryContent content;
    // The header, the blank line and the closing total add no rows.
    ASSERT_EQ(content.scan(side, true, nullptr), 4);
    // Listed order is kept, and README and TXT from separate columns are joined with a dot.
    EXPECT_EQ(namesOf(content), (std::vector<std::string>{"SUB", "README.TXT", "NOTES.TXT", "MAKEFILE"}));
    // The scan writes the directory of the section it found back into the side, so the side passed
    // in is changed by the call.
    EXPECT_STREQ(side.archiveFolder.str(), "C:\\WORK");
    EXPECT_EQ(content.reopen(), 0);
}
