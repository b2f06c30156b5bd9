// The version listing of program files: the lines made from each field of
// the version resource, the files without one, how the lines are hashed,
// and change checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/TextContent.h"
#include "sides/SidesTestSupport.h"
#include "sides/VersionBlockBuilder.h"
#include "sides/VersionInfoContent.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

std::vector<std::string> linesOf(VersionInfoContent& content) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < content.lineCount(); ++i) {
        DynStringPtr line = content.lineText(i);
        lines.push_back(line ? line->str() : "<none>");
    }
    return lines;
}

// The line a file without version information lists: its size and the ZIP
// format's CRC-32 of its bytes, computed here bit by bit.
std::string bytesLine(const std::string& path) {
    std::string bytes;
    // No listing has this text, so a file that can't be read fails the comparison that uses the
    // result.
    if (!TempDir::readFile(path, bytes)) return "<unreadable>";
    // CRC-32 starts with every bit set. For an empty file the loop does not run, the final
    // inversion gives 0, and the line ends in "0 bytes, CRC-32 00000000".
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The subtraction makes a mask without a branch: a low bit of 1 gives 0xFFFFFFFF and
        // applies the polynomial, a low bit of 0 gives 0 and leaves just the shift. The register
        // moves right because this CRC takes the low bit of a byte first.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The longest text is 23 + 20 + 15 + 8 = 66 characters with a 20-digit size, so 96 bytes leave
    // room for the terminator.
    char line[96];
    // %08X keeps leading zeros, so the checksum has a fixed width of eight digits; the cast gives
    // the variadic call the type that %X expects.
    std::snprintf(line, sizeof line, "NO VERSION INFORMATION %zu bytes, CRC-32 %08X", bytes.size(),
                  static_cast<unsigned>(~crc));
    return line;
}

// Loads a file into a fresh content object and returns its lines. EXPECT is needed here because
// the ASSERT macros return without a value and do not compile in a function that returns one;
// after a failed load the lines are still returned and compared.
std::vector<std::string> listingOf(const std::string& path) {
    VersionInfoContent content;
    EXPECT_EQ(content.loadVersionInfo(path.c_str()), 0) << path;
    return linesOf(content);
}

// Indexed by the k in "os-k.exe", in step with kTypes, so an entry moved in one table must match
// the fixture of that number. Fixture 5, for example, expects "FILEOS DOS-Win16" and "FILETYPE
// Lib".
const char* const kSystems[] = {"Win16",   "PM-16",         "PM-32",   "Win32",         "DOS",
                                "DOS-Win16", "DOS-Win32",   "OS/2-16", "OS/2-16 PM-16", "OS/2-32",
                                "OS/2-32 PM-32", "NT",      "NT-Win32", "Unknown"};
// The types the os-k fixtures carry: 1 2 3 4 5 7 0 6 1 2 3 4 5 8.
const char* const kTypes[] = {"App", "DLL",     "Driver",  "Font", "VxD", "Lib",  "Unknown",
                              "Unknown", "App", "DLL",     "Driver", "Font", "VxD", "Unknown"};
// Indexed by subtype minus 1: subtype 4 is "Display drv" at index 3.
const char* const kDriverSubtypes[] = {"Printer drv", "Keyboard drv", "Language drv", "Display drv",
                                       "Mouse drv",   "Network drv",  "System drv",   "Installable",
                                       "Sound drv",   "Comm drv"};
// Also indexed by subtype minus 1, so subtype 3 is "TrueType font".
const char* const kFontSubtypes[] = {"Raster font", "Vector font", "TrueType font"};

}  // namespace

TEST(VersionInfoContent, ListsTheFieldsOfEachFixture) {
    // A null file marks a case whose name comes from the generated list further down.
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    // The FILEFLAGS line has seven word positions, each preceded by one blank, and a flag that is
    // not set leaves its position empty. PreRelease alone, in second place, thus has two blanks
    // before it and five behind it, and Unknown, in last place, has seven before it. The files
    // whose flags are zero list no FILEFLAGS line, and a file without a translation lists no
    // LANGUAGE line.
    std::vector<Case> cases = {
        {"nt.dll",
         {"FILEVERSION 4.0.950.0", "PRODUCTVERSION 4.0.950.0", "FILEOS NT-Win32", "FILETYPE DLL",
          "LANGUAGE English"}},
        {"german.exe",
         {"FILEVERSION 1.49.0.0", "PRODUCTVERSION 1.49.0.0", "FILEOS NT-Win32", "FILETYPE App",
          "LANGUAGE German"}},
        {"notranslation.exe",
         {"FILEVERSION 1.49.0.0", "PRODUCTVERSION 1.49.0.0", "FILEOS NT-Win32", "FILETYPE App"}},
        {"flags-pre.exe",
         {"FILEVERSION 1.0.0.1", "PRODUCTVERSION 1.0.0.1", "FILEFLAGS" + std::string(2, ' ') + "PreRelease" + std::string(5, ' '),
          "FILEOS Win32", "FILETYPE App"}},
        {"flags-all.exe",
         {"FILEVERSION 1.0.0.1", "PRODUCTVERSION 1.0.0.1",
          "FILEFLAGS Debug PreRelease Patched PrivateBuild InfoInferred SpecialBuild Unknown",
          "FILEOS Win32", "FILETYPE App"}},
        {"flags-unknown.exe",
         {"FILEVERSION 1.0.0.1", "PRODUCTVERSION 1.0.0.1", "FILEFLAGS" + std::string(7, ' ') + "Unknown", "FILEOS Win32",
          "FILETYPE App"}},
        // Bits 0x40 and 0x80 have no word, but they still make the line.
        {"flags-hidden.exe",
         {"FILEVERSION 1.0.0.1", "PRODUCTVERSION 1.0.0.1", "FILEFLAGS" + std::string(7, ' '), "FILEOS Win32",
          "FILETYPE App"}},
        {"noversion.exe", {bytesLine("versions\\noversion.exe")}},
    };
    // The version repeats k, so a fixture taken for another one shows at once. Fixtures 2, 3, 10
    // and 11 are drivers and fonts, yet expect no FILESUBTYPE line.
    for (int k = 0; k < 14; ++k) {
        const std::string version = "2." + std::to_string(k) + ".0.0";
        cases.push_back({nullptr,
                         {"FILEVERSION " + version, "PRODUCTVERSION " + version,
                          std::string("FILEOS ") + kSystems[k], std::string("FILETYPE ") + kTypes[k]}});
    }
    for (int sub = 1; sub <= 11; ++sub) {
        Case c{nullptr,
               {"FILEVERSION 3.0.0." + std::to_string(sub), "PRODUCTVERSION 3.0.0.0", "FILEOS DOS-Win16",
                "FILETYPE Driver"}};
        // Subtype 11 has no name: the line is left out, not listed as "Unknown", and the case
        // keeps four lines.
        if (sub <= 10) c.lines.push_back(std::string("FILESUBTYPE ") + kDriverSubtypes[sub - 1]);
        cases.push_back(c);
    }
    for (int sub = 1; sub <= 4; ++sub) {
        Case c{nullptr,
               {"FILEVERSION 3.1.0." + std::to_string(sub), "PRODUCTVERSION 3.1.0.0", "FILEOS Win16",
                "FILETYPE Font"}};
        // The same rule for fonts, where subtype 4 is the first without a name.
        if (sub <= 3) c.lines.push_back(std::string("FILESUBTYPE ") + kFontSubtypes[sub - 1]);
        cases.push_back(c);
    }
    // These names must be pushed in the order in which the cases without a file were added: 14
    // systems, 11 drivers, 4 fonts. The loop below pairs the two lists by position alone.
    std::vector<std::string> generated;
    for (int k = 0; k < 14; ++k) generated.push_back("os-" + std::to_string(k) + ".exe");
    for (int sub = 1; sub <= 11; ++sub) generated.push_back("driver-" + std::to_string(sub) + ".drv");
    for (int sub = 1; sub <= 4; ++sub) generated.push_back("font-" + std::to_string(sub) + ".dll");
    size_t next = 0;
    for (Case& c : cases) {
        // The index advances just for cases without a name of their own, so the named cases in
        // front do not shift the pairing.
        const std::string name = c.file ? c.file : generated[next++];
        const std::string path = versionFixture(name);
        SKIP_WITHOUT_FIXTURE(path);
        EXPECT_EQ(listingOf(path), c.lines) << name;
    }
}

TEST(VersionInfoContent, EightBitAndWideBlocksListAlike) {
    FixedInfo fixed;
    // The high word comes first in each pair: 0x0004 and 0x0000 give "4.0", then 0x03B6 is 950,
    // which makes 4.0.950.0. The product version keeps the defaults of FixedInfo and lists as
    // 1.2.3.4.
    fixed.fileMs = 0x00040000;
    fixed.fileLs = 0x03B60000;
    fixed.flags = 0x01;
    fixed.type = 4;
    fixed.subtype = 3;
    for (bool wide : {false, true}) {
        VersionInfoContent content;
        // printListing takes the block itself, so no program file is needed. Both layouts carry
        // the same values and must give the same seven lines.
        content.printListing(versionBlock(fixed, wide, 0x040c));
        EXPECT_EQ(linesOf(content),
                  (std::vector<std::string>{"FILEVERSION 4.0.950.0", "PRODUCTVERSION 1.2.3.4",
                                            "FILEFLAGS Debug" + std::string(6, ' '), "FILEOS NT-Win32",
                                            "FILETYPE Font", "FILESUBTYPE TrueType font",
                                            "LANGUAGE French"}))
            << (wide ? "wide" : "8-bit");
    }
}

TEST(VersionInfoContent, BlocksWithoutAWholeFixedRecordListNothing) {
    // In the wide layout the 52-byte fixed record covers offsets 40 to 91, so a block cut after 70
    // bytes ends inside it.
    std::vector<uint8_t> block = versionBlock(FixedInfo(), true, 0x409);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"empty", {}},
        {"cut inside the record", std::vector<uint8_t>(block.begin(), block.begin() + 70)},
        {"no signature", block},
    };
    // Offset 40 holds the lowest byte of the record's signature. The cases own copies of the
    // block, so this changes the last one alone.
    cases[2].block[40] = 0;
    for (const Case& c : cases) {
        VersionInfoContent content;
        content.printListing(c.block);
        // An unusable block leaves the listing empty; the line with size and checksum appears when
        // a file is loaded, not here.
        EXPECT_EQ(content.lineCount(), 0) << c.what;
    }
}

TEST(VersionInfoContent, LinesAreHashedAsStoredWhateverTheOptions) {
    const std::string path = versionFixture("flags-pre.exe");
    SKIP_WITHOUT_FIXTURE(path);
    VersionInfoContent listing;
    ASSERT_EQ(listing.loadVersionInfo(path.c_str()), 0);
    ASSERT_EQ(listing.lineCount(), 5);

    // The same lines in a text file, loaded without any normalisation, have
    // the same checksums; with "ignore trailing blanks" the flags line, which
    // ends in blanks, would hash differently as text.
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string text;
    // The blanks at the end of the flags line have to reach the text file unchanged, since the
    // comparison depends on them.
    for (int32_t i = 0; i < listing.lineCount(); ++i) text += std::string(listing.lineText(i)->str()) + "\r\n";
    ASSERT_TRUE(TempDir::writeFile(dir.file("LISTING.TXT"), text));
    for (uint32_t options : {0u, 0x20u}) {
        TextContent file;
        ASSERT_EQ(file.loadFile(dir.file("LISTING.TXT").c_str(), CompareOptions(options, 8), nullptr), 0);
        ASSERT_EQ(file.lineCount(), listing.lineCount());
        for (int32_t i = 0; i < listing.lineCount(); ++i) {
            const bool trailingBlanks = i == 2;
            const bool same = file.entryAt(i)->key == listing.entryAt(i)->key &&
                              file.entryAt(i)->lineCrc == listing.entryAt(i)->lineCrc;
            EXPECT_EQ(same, options == 0 || !trailingBlanks) << "line " << i << " options " << options;
        }
        EXPECT_EQ(listing.maxWidth, uint32_t(std::string("FILEFLAGS").size() + 2 + std::string("PreRelease").size() + 5));
    }
}

TEST(VersionInfoContent, MissingFileFailsAndOutOfRangeLinesAreNone) {
    VersionInfoContent content;
    EXPECT_EQ(content.loadVersionInfo("versions\\missing.dll"), -1);
    EXPECT_EQ(content.lineCount(), 0);
    // A failed load leaves nothing to check against, so reopen fails too instead of reporting a
    // change.
    EXPECT_EQ(content.reopen(), -1);

    const std::string path = versionFixture("nt.dll");
    SKIP_WITHOUT_FIXTURE(path);
    ASSERT_EQ(content.loadVersionInfo(path.c_str()), 0);
    // Valid indexes run from 0 to lineCount() - 1; one step outside at either end gives null, and
    // the last line is still there.
    EXPECT_EQ(content.lineText(-1), nullptr);
    EXPECT_EQ(content.lineText(content.lineCount()), nullptr);
    EXPECT_NE(content.lineText(content.lineCount() - 1), nullptr);
    // The file itself is never held open.
    EXPECT_NE(content.closeSource(), 0);
}

TEST(VersionInfoContent, ReopenReportsChangesOfTheFile) {
    const std::string fixture = versionFixture("nt.dll");
    SKIP_WITHOUT_FIXTURE(fixture);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("COPY.DLL");
    // The test overwrites and deletes its file, so it works on a copy and leaves the fixture
    // alone.
    const std::string bytes = TempDir::readAll(fixture);
    ASSERT_TRUE(TempDir::writeFile(path, bytes));
    VersionInfoContent content;
    ASSERT_EQ(content.loadVersionInfo(path.c_str()), 0);
    EXPECT_EQ(content.reopen(), 0);
    // The added byte changes the size as well, so the two states differ even if both writes get
    // the same time.
    ASSERT_TRUE(TempDir::writeFile(path, bytes + "x"));
    EXPECT_EQ(content.reopen(), 2);
    ASSERT_TRUE(platform::native().removeFile(path.c_str()));
    // The results are 0 for unchanged, 2 for changed and 1 for a file that is gone. The earlier 2
    // does not stick: the file is looked at again on each call.
    EXPECT_EQ(content.reopen(), 1);
}

TEST(VersionInfoContent, SixteenBitDriverIsListed) {
    // The flags stay 0, so no FILEFLAGS line is expected below.
    FixedInfo fixed;
    fixed.os = 0x1;
    fixed.type = 3;
    fixed.subtype = 4;
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // With the default shift of 4, the block at byte 512 is stored as unit 32, so the loader has
    // to scale offsets and lengths to find it.
    ASSERT_TRUE(TempDir::writeFile(dir.file("OLD.DRV"), neProgram(versionBlock(fixed, false, 0x409))));
    EXPECT_EQ(listingOf(dir.file("OLD.DRV")),
              (std::vector<std::string>{"FILEVERSION 1.2.3.4", "PRODUCTVERSION 1.2.3.4", "FILEOS Win16",
                                        "FILETYPE Driver", "FILESUBTYPE Display drv", "LANGUAGE English"}));
}

// Files without version information (no resource, or not a program file at
// all) still differ when their bytes do, and only then.
TEST(VersionInfoContent, FilesWithoutVersionInformationDifferByTheirBytes) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string noVersion = versionFixture("noversion.exe");
    std::string program;
    // Without the fixture a stand-alone "MZ" followed by 500 NUL bytes takes its place, so the
    // cases below still run.
    if (!noVersion.empty()) ASSERT_TRUE(TempDir::readFile(noVersion, program));
    else program = std::string("MZ") + std::string(500, '\0');
    // One flipped bit in the middle keeps the size, so the checksum alone has to tell the two
    // files apart.
    std::string patched = program;
    patched[patched.size() / 2] ^= 0x01;
    struct Case {
        const char* what;
        std::string left, right;
        bool same;
    } cases[] = {
        {"two text files", "first text\n", "second text\n", false},
        {"one text, the same bytes", "same text\n", "same text\n", true},
        {"a program file and a copy", program, program, true},
        {"a program file and one changed byte", program, patched, false},
        {"the same size, other bytes", "abcd", "abce", false},
        {"an empty file and a NUL", "", std::string(1, '\0'), false},
    };
    // Both files are rewritten for each case. Their names differ while the listings may be equal,
    // so a path must not get into the line.
    for (const Case& c : cases) {
        ASSERT_TRUE(TempDir::writeFile(dir.file("T1.EXE"), c.left));
        ASSERT_TRUE(TempDir::writeFile(dir.file("T2.EXE"), c.right));
        const std::vector<std::string> left = listingOf(dir.file("T1.EXE"));
        const std::vector<std::string> right = listingOf(dir.file("T2.EXE"));
        // Fatal on purpose: the next check reads left[0].
        ASSERT_EQ(left.size(), 1u) << c.what;
        EXPECT_EQ(left[0], bytesLine(dir.file("T1.EXE"))) << c.what;
        // The listings are compared with each other, as a comparison of two files would do. The
        // empty file and the single NUL differ in size, "abcd" and "abce" in the checksum.
        EXPECT_EQ(left == right, c.same) << c.what;
    }
}
