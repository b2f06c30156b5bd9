// Saved directory listings: which lines are entries and what they hold, the
// search for the section header, and where a section ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sides/ListingReader.h"
#include "sides/SidesTestSupport.h"
#include "strings/Tokenizer.h"

using testsupport::TempDir;

namespace {

// Holds the date and time as calendar parts, which the test packs before comparing. Lines that are
// no entry carry an empty one that is never read.
struct Expected {
    const char* name;
    uint16_t attributes;
    uint32_t size;
    int year, month, day, hour, minute;
};

// Feeds one line straight to the parser, so neither the header search nor the end of a section
// takes part. A null result means that the line is no entry.
std::unique_ptr<DirEntry> parse(const char* line) {
    Tokenizer tokens(line);
    return ListingReader::parseEntryLine(tokens);
}

// The names the reader delivers from a listing text, and its header.
struct Section {
    std::vector<std::string> names;
    std::string header;
    // Kept apart from the header text so that a test can tell a header that was never found from
    // any text found.
    bool headerFound = false;
};

// Writes the listing to a file of its own and drains the reader, collecting names until it returns
// null. With no folder the first section is read. The reader is declared after dir and so is
// destroyed before it.
Section readSection(const std::string& listing, const char* folder = nullptr) {
    TempDir dir;
    EXPECT_TRUE(dir.ok());
    const std::string path = dir.file("LIST.DIR");
    EXPECT_TRUE(TempDir::writeFile(path, listing));
    ListingReader reader(path.c_str(), folder);
    EXPECT_EQ(reader.openRead(), 0);
    Section section;
    while (std::unique_ptr<DirEntry> entry = reader.nextListedEntry()) section.names.push_back(entry->name.str());
    // Read after the loop, so this is the header as it stands once reading has stopped.
    section.headerFound = !reader.header.ownsNothing();
    section.header = reader.header.str();
    return section;
}

// Ends every line with CR LF, the last one too, so an empty string in the list becomes a blank
// line.
std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& line : all) text += line + "\r\n";
    return text;
}

}  // namespace

// Each row is one line and the entry it must give, or none. Dashes mean month first and dots day
// first: 01-15-96 and 15.01.96 are both 15 January, while 15-01-96 is refused for its month 15. An
// "a" or "p" selects the 12-hour clock, so 12:30a is 0:30 and 10:05p is 22:05.
TEST(ListingReader, EntryLines) {
    const Expected kDir{"SUB", kAttrDirectory, 0, 1996, 1, 15, 9, 30};
    struct Case {
        const char* line;
        bool isEntry;
        Expected expected;
    } cases[] = {
        {"README   TXT      1,234 01-15-96  10:05p", true, {"README.TXT", 0, 1234, 1996, 1, 15, 22, 5}},
        {"SUB          <DIR>        15.01.96  9:30", true, kDir},
        {"NOTES.TXT 512 15.01.96 09:30", true, {"NOTES.TXT", 0, 512, 1996, 1, 15, 9, 30}},
        {"README   TXT      1,234 01-15-96  10:05p readme.txt", true, {"README.TXT", 0, 1234, 1996, 1, 15, 22, 5}},
        {"readme.txt\t1\t15.01.96\t9:30", true, {"README.TXT", 0, 1, 1996, 1, 15, 9, 30}},
        {"NAME .TXT 7 15.01.96 9:30", true, {"NAME.TXT", 0, 7, 1996, 1, 15, 9, 30}},
        {"ABCDEFGH.TXT 1 15.01.96 9:30", true, {"ABCDEFGH.TXT", 0, 1, 1996, 1, 15, 9, 30}},
        {"BIG 1.234.567 15.01.96 9:30", true, {"BIG", 0, 1234567, 1996, 1, 15, 9, 30}},
        {"ODD abc 15.01.96 9:30", true, {"ODD", 0, 0, 1996, 1, 15, 9, 30}},
        {"LATE 1 15.01.2005 9:30", true, {"LATE", 0, 1, 2113, 1, 15, 9, 30}},
        {"FIRST 1 1.1.20 0:00", true, {"FIRST", 0, 1, 1920, 1, 1, 0, 0}},
        // 12-hour clock.
        {"NOON 1 15.01.96 12:30p", true, {"NOON", 0, 1, 1996, 1, 15, 12, 30}},
        {"NIGHT 1 15.01.96 12:30a", true, {"NIGHT", 0, 1, 1996, 1, 15, 0, 30}},
        {"MORNING 1 15.01.96 9:30a", true, {"MORNING", 0, 1, 1996, 1, 15, 9, 30}},
        {"ZERO 1 15.01.96 0:30p", true, {"ZERO", 0, 1, 1996, 1, 15, 12, 30}},
        // Not entries.
        {"Volume in drive D is DATA", false, {}},
        {"3 file(s)  12,345 bytes", false, {}},
        {".   <DIR>   15.01.96  9:30", false, {}},
        {"..  <DIR>   15.01.96  9:30", false, {}},
        {"WRONG 1 15-01-96 9:30", false, {}},
        {"EARLY 1 15.01.05 9:30", false, {}},
        {"DAY0 1 00.01.96 9:30", false, {}},
        {"DAY32 1 32.01.96 9:30", false, {}},
        {"MONTH13 1 15.13.96 9:30", false, {}},
        {"NODATE 1 15.01 9:30", false, {}},
        {"HOUR 1 15.01.96 24:00", false, {}},
        {"MINUTE 1 15.01.96 9:60", false, {}},
        {"ONEDIGIT 1 15.01.96 9:5", false, {}},
        {"NOCOLON 1 15.01.96 930", false, {}},
        {"NEGATIVE 1 15.01.96 -1:30", false, {}},
        {"LOWEST 1 15.01.96 -2147483648:00", false, {}},
        {"LOWDAY 1 -2147483648.01.96 9:30", false, {}},
        {"LONGNAMEX 1 15.01.96 9:30", false, {}},
        {"ABCDEFGHI.TXT 1 15.01.96 9:30", false, {}},
        {"PAGE .HTML 1 15.01.96 9:30", false, {}},
        {"PAGE HTML 1 15.01.96 9:30", false, {}},
        {"SHORT 15.01.96 9:30", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<DirEntry> entry = parse(c.line);
        // Stops the whole test at the first line wrongly taken or refused, because the checks
        // below would dereference a null entry.
        ASSERT_EQ(entry != nullptr, c.isEntry);
        if (!entry) continue;
        EXPECT_STREQ(entry->name.str(), c.expected.name);
        EXPECT_EQ(entry->attributes, c.expected.attributes);
        EXPECT_EQ(entry->size, c.expected.size);
        // Compares packed dates, not calendar years: the row with 15.01.2005 passes when its date
        // packs to the same value as one in 2113.
        EXPECT_EQ(entry->date, DirEntry::packDate(c.expected.year, c.expected.month, c.expected.day));
        EXPECT_EQ(entry->time, DirEntry::packTime(c.expected.hour, c.expected.minute, 0));
    }
}

// The dot entries stand before SUB and are passed over without ending the section. After MAKEFILE
// the section is over, so OTHER.TXT under the second header must not appear.
TEST(ListingReader, ReadsTheEntriesOfTheFirstSection) {
    const std::string listing = lines({
        " Volume in drive C is WORK",
        " Volume Serial Number is 1234-5678",
        "",
        " Directory of C:\\WORK",
        "",
        ".            <DIR>        15.01.96  9:30",
        "..           <DIR>        15.01.96  9:30",
        "SUB          <DIR>        15.01.96  9:30",
        "README   TXT      1,234 01-15-96  10:05p",
        "NOTES.TXT 512 15.01.96 09:30",
        "MAKEFILE        77 15.01.96 09:31",
        "        5 file(s)      1,823 bytes",
        "",
        " Directory of C:\\WORK\\SUB",
        "",
        "OTHER.TXT 1 15.01.96 09:31",
    });
    const Section section = readSection(listing);
    EXPECT_EQ(section.names, (std::vector<std::string>{"SUB", "README.TXT", "NOTES.TXT", "MAKEFILE"}));
    // Still the first header, although another one follows in the listing.
    EXPECT_EQ(section.header, "C:\\WORK");
}

// With 9 lines before it the header is the tenth line and is found; with 10 it is the eleventh and
// the reader gives neither entries nor a header.
TEST(ListingReader, HeaderMustBeAmongTheFirstTenLines) {
    for (int before : {9, 10}) {
        std::vector<std::string> all(size_t(before), "no header here");
        all.push_back("Directory of D:\\DATA\\*.*");
        all.push_back("A.TXT 1 15.01.96 9:30");
        const Section section = readSection(lines(all));
        if (before < 10) {
            EXPECT_EQ(section.names, std::vector<std::string>{"A.TXT"}) << before;
            EXPECT_EQ(section.header, "D:\\DATA\\*.*");
        } else {
            EXPECT_TRUE(section.names.empty()) << before;
            EXPECT_FALSE(section.headerFound);
        }
    }
}

TEST(ListingReader, UpToEightOtherLinesMayPrecedeTheFirstEntry) {
    for (int between : {8, 9}) {
        std::vector<std::string> all{"Directory of D:\\DATA"};
        // Alternates text and blank lines, since both kinds count towards the limit: 8 in between
        // are allowed, a ninth makes the section empty.
        for (int k = 0; k < between; ++k) all.push_back(k % 2 ? "" : "not an entry");
        all.push_back("A.TXT 1 15.01.96 9:30");
        all.push_back("B.TXT 1 15.01.96 9:30");
        const Section section = readSection(lines(all));
        if (between == 8)
            EXPECT_EQ(section.names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
        else
            EXPECT_TRUE(section.names.empty());
    }
}

TEST(ListingReader, WantedFolderSelectsItsSection) {
    std::vector<std::string> all{"Directory of C:\\WORK\\*.*", "A.TXT 1 15.01.96 9:30", "1 file(s)"};
    for (int k = 0; k < 20; ++k) all.push_back("filler line");
    all.push_back("Directory of C:\\WORK\\SUB\\*.*");
    all.push_back("");
    all.push_back("B.TXT 1 15.01.96 9:30");
    all.push_back("C.TXT 1 15.01.96 9:30");
    const std::string listing = lines(all);

    // The folder is given in lower case and without the pattern, yet must match the header
    // "C:\WORK\SUB\*.*".
    Section sub = readSection(listing, "c:\\work\\sub\\");
    EXPECT_EQ(sub.names, (std::vector<std::string>{"B.TXT", "C.TXT"}));
    EXPECT_EQ(sub.header, "C:\\WORK\\SUB\\*.*");

    // A section header without a trailing backslash or pattern names its
    // parent directory, so no section is the wanted subfolder.
    std::string plain = listing;
    // Cuts the four characters of the pattern from both headers, turning "C:\WORK\SUB\*.*" into
    // "C:\WORK\SUB"; the loop ends when no pattern is left.
    for (size_t at; (at = plain.find("\\*.*")) != std::string::npos;) plain.erase(at, 4);
    Section none = readSection(plain, "C:\\WORK\\SUB\\");
    EXPECT_TRUE(none.names.empty());
    EXPECT_FALSE(none.headerFound);
}

TEST(ListingReader, WantedFolderMatchesHeadersWhateverTheirLetterCase) {
    // The folder of a row opened in a listing is built from the upper-case
    // entry name, while listings of later systems keep the directory's own
    // spelling in their headers.
    struct Case {
        const char* description;
        const char* header;
        const char* folder;
    };
    const Case cases[] = {
        {"upper-case header", "Directory of C:\\WORK\\SUB\\*.*", "C:\\WORK\\SUB\\"},
        {"mixed-case header", "Directory of C:\\Work\\Sub\\*.*", "C:\\Work\\SUB\\"},
        {"lower-case header", " Directory of c:\\work\\sub\\*.*", "C:\\WORK\\SUB\\"},
    };
    for (const Case& c : cases) {
        // The parent's section comes first and holds SUB, so a reader that ignored the folder
        // would deliver SUB instead of B.TXT.
        const std::vector<std::string> all{"Directory of C:\\Work\\*.*", "SUB <DIR> 15.01.96 9:30",
                                           "1 file(s)", c.header, "B.TXT 1 15.01.96 9:30"};
        const Section section = readSection(lines(all), c.folder);
        EXPECT_EQ(section.names, std::vector<std::string>{"B.TXT"}) << c.description;
        EXPECT_TRUE(section.headerFound) << c.description;
    }
}
