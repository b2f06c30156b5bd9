// DirEntry: the packed time and date layout from each of its three sources,
// and the extension pointer into the entry's own name.
#include "strings/DirEntry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Platform.h"

namespace {

TEST(DirEntry, PackedValuesOrderInTime) {
    // Byte order: comparing packed values as integers orders moments.
    EXPECT_LT(DirEntry::packTime(9, 59, 59), DirEntry::packTime(10, 0, 0));
    // The year sits above month and day and counts from 1920, so 1996, 12, 31 packs as the bytes
    // 76, 12, 31 and stays below 77, 1, 1 for New Year 1997. This order holds up to 2175, whose
    // year byte is 255; the year after it starts again at 0.
    EXPECT_LT(DirEntry::packDate(1996, 12, 31), DirEntry::packDate(1997, 1, 1));
    EXPECT_EQ(DirEntry::packDate(1996, 5, 12), (76u << 16) | (5u << 8) | 12u);
    EXPECT_EQ(DirEntry::packDate(2005, 1, 2) >> 16, 85u);
    // The low byte stays zero: 13:04:05 packs as the bytes 13, 4, 5, 0.
    EXPECT_EQ(DirEntry::packTime(13, 4, 5), (13u << 24) | (4u << 16) | (5u << 8));
    // The year byte wraps: 2176 is 256 years after 1920.
    EXPECT_EQ(DirEntry::packDate(2176, 1, 1) >> 16, 0u);
}

// DOS words count seconds in steps of two and years from 1980, so 29 becomes 58 and 16 becomes
// 1996. The last case holds the largest year count, 127: 2107 packs as 187 and still fits the year
// byte.
TEST(DirEntry, DosWordsAreUnpacked) {
    struct Case {
        const char* what;
        uint16_t time, date;
        int hour, minute, second, year, month, day;
    } cases[] = {
        {"14:35:58 on 1996-05-12", (14 << 11) | (35 << 5) | 29, (16 << 9) | (5 << 5) | 12,
         14, 35, 58, 1996, 5, 12},
        {"midnight 1980-01-01", 0, (0 << 9) | (1 << 5) | 1, 0, 0, 0, 1980, 1, 1},
        {"23:59:58 on 2107-12-31", (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31,
         23, 59, 58, 2107, 12, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirEntry e(0, DosStamp{c.time, c.date}, 1234, "MEMBER.TXT");
        EXPECT_EQ(e.time, DirEntry::packTime(c.hour, c.minute, c.second));
        EXPECT_EQ(e.date, DirEntry::packDate(c.year, c.month, c.day));
        EXPECT_EQ(e.size, 1234u);
        EXPECT_EQ(e.attributes, 0);
    }
}

TEST(DirEntry, FileSystemItemUsesLastWriteElseCreation) {
    platform::FoundItem item;
    std::strcpy(item.name, "Long Name.txt");
    item.isDirectory = false;
    item.size = 0x100000005ull;  // above 4 GB: the low 32 bits remain
    item.creation = {1990, 1, 2, 3, 4, 5};
    item.lastWrite = {2001, 6, 7, 8, 9, 10};

    item.hasLastWrite = true;
    DirEntry written(item, item.name);
    EXPECT_EQ(written.date, DirEntry::packDate(2001, 6, 7));
    EXPECT_EQ(written.time, DirEntry::packTime(8, 9, 10));
    EXPECT_EQ(written.size, 5u);
    EXPECT_EQ(written.attributes, 0);

    item.hasLastWrite = false;
    item.isDirectory = true;
    // The name is passed apart from the item, so a short name can stand in for item.name while the
    // date, time and directory attribute still come from the item.
    DirEntry created(item, "LONGNA~1.TXT");
    EXPECT_EQ(created.date, DirEntry::packDate(1990, 1, 2));
    EXPECT_EQ(created.time, DirEntry::packTime(3, 4, 5));
    EXPECT_EQ(created.attributes, kAttrDirectory);
    EXPECT_STREQ(created.name.text(), "LONGNA~1.TXT");
}

// The last dot starts the extension, so "A.B.TXT" gives ".TXT". A name without a dot, or no name
// at all, gives the text "." and not a null pointer.
TEST(DirEntry, ExtensionPointsIntoTheName) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"A.B.TXT", ".TXT"}, {"README", "."}, {".profile", ".profile"}, {"X.", "."}};
    for (const Case& c : cases) {
        DirEntry e(0, 0u, 0u, 0u, c.name);
        EXPECT_STREQ(e.ext, c.ext) << c.name;
        EXPECT_EQ(e.nextEntry, nullptr);
    }
    DirEntry with(0, 0u, 0u, 0u, "A.TXT");
    // Addresses are compared here, not texts: ext has to point at offset 1 of the entry's own copy
    // of the name.
    EXPECT_EQ(with.ext, with.name.text() + 1);
    DirEntry none(0, 0u, 0u, 0u, nullptr);
    EXPECT_STREQ(none.ext, ".");
}

TEST(DirEntry, CopyHasItsOwnNameAndNoChain) {
    DirEntry original(kAttrDirectory, 1u, 2u, 3u, "SUB.DIR");
    DirEntry other(0, 0u, 0u, 0u, "X");
    original.nextEntry = &other;
    DirEntry copy(original);
    EXPECT_EQ(copy.nextEntry, nullptr);
    EXPECT_NE(copy.name.text(), original.name.text());
    // The copy has to derive ext from its own name, where the dot of "SUB.DIR" is at offset 3.
    // Taking over the pointer would leave it in the original's buffer.
    EXPECT_EQ(copy.ext, copy.name.text() + 3);
    EXPECT_EQ(copy.attributes, kAttrDirectory);
    EXPECT_EQ(copy.time, 1u);
    EXPECT_EQ(copy.date, 2u);
    EXPECT_EQ(copy.size, 3u);
}

}  // namespace
