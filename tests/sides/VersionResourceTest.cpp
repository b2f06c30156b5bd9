// The version resource reader: the block it finds in a program file, the
// lookup of values in both block layouts, its handling of truncated and
// corrupted files, and the names of languages. Under Windows (and Wine) the
// reader is checked against the version API itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/VersionResource.h"
#include "sides/VersionInfoContent.h"
#include "sides/SidesTestSupport.h"
#include "sides/VersionBlockBuilder.h"
#include "support/FaultPlatform.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

uint16_t le16(const std::string& s, size_t at) {
    // Each byte goes through uint8_t first, since a signed char of 0x80 or more would fill the
    // upper bits with ones. The caller must keep at + 1 inside the string.
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(le16(s, at)) | (uint32_t(le16(s, at + 2)) << 16);
}
void set32(std::string& s, size_t at, uint32_t v) {
    // The low byte goes first whatever the byte order of the host. The string is overwritten in
    // place, so its size and the offsets of everything else stay as they were.
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
void set16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

bool readFromBytes(const std::string& bytes, std::vector<uint8_t>& block) {
    // The source is given the string's own bytes and their exact length, so cutting the string is
    // all a test needs to do to present a truncated file.
    platform::MemoryByteSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return platform::readVersionBlock(source, block);
}

std::string fixtureBytes(const std::string& name) {
    const std::string path = versionFixture(name);
    // An absent fixture gives an empty string, which lets the tests hand the bytes themselves to
    // the skip check.
    return path.empty() ? std::string() : TempDir::readAll(path);
}

// Where the parts of a PE file lie, found the way the format describes.
struct PeLayout {
    size_t pe = 0;             // "PE\0\0"
    size_t optional = 0;       // optional header
    size_t sections = 0;       // section table
    // Stays 0 when no section holds the resource directory. The tests check for that first,
    // because offsets counted from 0 would hit the DOS header instead.
    size_t resourceFile = 0;   // file offset of the resource section's start
};

PeLayout layoutOf(const std::string& file) {
    PeLayout l;
    l.pe = le32(file, 0x3C);
    // The signature takes 4 bytes and the file header 20. The word at pe + 20 is the size of the
    // optional header, and the section table follows right behind that header.
    l.optional = l.pe + 24;
    l.sections = l.optional + le16(file, l.pe + 20);
    // The data directories start 96 bytes into a PE32 optional header, 8 bytes each, and the
    // resource directory has index 2. A PE32+ header has them at 112, so this helper suits 32-bit
    // files only.
    const uint32_t resourceRva = le32(file, l.optional + 96 + 2 * 8);
    for (uint16_t i = 0; i < le16(file, l.pe + 6); ++i) {
        const size_t s = l.sections + size_t(i) * 40;
        const uint32_t va = le32(file, s + 12), raw = le32(file, s + 16), ptr = le32(file, s + 20);
        // Turns an address in memory into a file offset through the section around it: with va
        // 0x5000 and ptr 0x1200, the address 0x5010 lies at 0x1210. The bound is the raw size,
        // since only bytes stored in the file have an offset.
        if (resourceRva >= va && resourceRva < va + raw) l.resourceFile = ptr + (resourceRva - va);
    }
    return l;
}

}  // namespace

TEST(VersionResource, WideBlockIsLaidOutAsTheVersionApiReturnsIt) {
    const std::string path = versionFixture("nt.dll");
    SKIP_WITHOUT_FIXTURE(path);
    std::vector<uint8_t> block;
    ASSERT_TRUE(platform::os().versionInfo(path.c_str(), block));
    ASSERT_GE(block.size(), 6u);
    // The first word of the block is its own length, which is why at least 6 bytes, the size of a
    // wide node's header, are asked for first.
    const size_t length = size_t(block[0] | (block[1] << 8));
    // The resource, the signature of the room kept for 8-bit texts, then
    // that room.
    ASSERT_EQ(block.size(), 2 * length + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + length, 4), "FE2X");
    // 6 bytes of header and the 32 bytes of the wide "VS_VERSION_INFO" with its NUL make 38,
    // rounded up to a multiple of 4.
    EXPECT_EQ(platform::fixedInfoOffset(block.data(), block.size()), 40);
    const uint8_t* value = nullptr;
    uint32_t valueLength = 0;
    ASSERT_TRUE(platform::queryVersionValue(block.data(), block.size(), "\\VarFileInfo\\Translation",
                                            &value, &valueLength));
    ASSERT_EQ(valueLength, 4u);
    // The value is a pair of words, the language first and then the code page: US English and
    // 1252.
    EXPECT_EQ(value[0] | (value[1] << 8), 0x409);
    EXPECT_EQ(value[2] | (value[3] << 8), 1252);
}

TEST(VersionResource, FileWithoutVersionResourceHasNoBlock) {
    const std::string path = versionFixture("noversion.exe");
    SKIP_WITHOUT_FIXTURE(path);
    // Filled beforehand, so that the check below proves that a failed read empties the block and
    // doesn't just leave it untouched.
    std::vector<uint8_t> block{1, 2, 3};
    EXPECT_FALSE(platform::os().versionInfo(path.c_str(), block));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(platform::os().versionInfo("versions\\missing.exe", block));
}

TEST(VersionResource, LookupWorksInBothLayouts) {
    FixedInfo fixed;
    fixed.fileMs = 0x00040000;
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "8-bit");
        const std::vector<uint8_t> block = versionBlock(fixed, wide, 0x407);
        // The 8-bit header has 4 bytes and the key 16 with its NUL, so the value starts at 20
        // without padding.
        EXPECT_EQ(platform::fixedInfoOffset(block.data(), block.size()), wide ? 40 : 20);
        // Case doesn't matter, and neither does a missing leading or an extra trailing backslash.
        // A key must match as a whole, so "FileDescriptio" finds nothing, and the walk starts at
        // the root, so "Translation" isn't found without its parent.
        struct Case {
            const char* path;
            bool found;
        } cases[] = {
            {"\\", true},
            {"\\VarFileInfo\\Translation", true},
            {"\\varfileinfo\\TRANSLATION", true},
            {"VarFileInfo\\Translation", true},
            {"\\VarFileInfo\\Translation\\", true},
            {"\\VarFileInfo\\Nothing", false},
            {"\\StringFileInfo\\040904E4\\FileDescription", true},
            {"\\StringFileInfo\\040904E4\\FileDescriptio", false},
            {"\\Translation", false},
        };
        for (const Case& c : cases) {
            const uint8_t* value = nullptr;
            uint32_t length = 0;
            EXPECT_EQ(platform::queryVersionValue(block.data(), block.size(), c.path, &value, &length),
                      c.found)
                << c.path;
        }
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(platform::queryVersionValue(block.data(), block.size(), "\\VarFileInfo\\Translation",
                                                &value, &length));
        EXPECT_EQ(length, 4u);
        // The language comes from the argument given to the builder, while the string table keeps
        // the key 040904E4 whatever the language is.
        EXPECT_EQ(value[0] | (value[1] << 8), 0x407);
        ASSERT_TRUE(platform::queryVersionValue(block.data(), block.size(),
                                                "\\StringFileInfo\\040904E4\\FileDescription", &value,
                                                &length));
        // Text values count characters in the wide layout, bytes otherwise;
        // both with the NUL.
        EXPECT_EQ(length, 8u);
    }
}

TEST(VersionResource, MalformedBlocksAreRefusedWithoutReadingOutside) {
    const std::vector<uint8_t> good = versionBlock(FixedInfo(), true, 0x409);
    // Every proper prefix cuts the root node short, so nothing is found in
    // it; the sanitizer builds check that nothing is read past the prefix.
    for (size_t n = 0; n < good.size(); ++n) {
        // Each prefix is a copy of its own and not a shorter length given for the full block;
        // otherwise a read past the cut would land in valid memory and go unnoticed.
        std::vector<uint8_t> prefix(good.begin(), good.begin() + long(n));
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        EXPECT_FALSE(platform::queryVersionValue(prefix.data(), prefix.size(),
                                                 "\\VarFileInfo\\Translation", &value, &length))
            << "prefix " << n;
        EXPECT_EQ(platform::fixedInfoOffset(prefix.data(), prefix.size()), -1) << "prefix " << n;
    }

    // Offset 0 holds the root's length and offset 2 the length of its value. A root length of 3 is
    // less than the 6 bytes of the header itself, so a reader that trusted it would have a
    // negative rest to walk.
    struct Corruption {
        const char* what;
        size_t at;
        uint16_t value;
    } corruptions[] = {
        {"root length beyond the block", 0, 0xFFF0},
        {"root length shorter than its header", 0, 3},
        {"value length beyond the root", 2, 0x7FFF},
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bad = good;
        putLe16(bad, c.at, c.value);
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        EXPECT_FALSE(platform::queryVersionValue(bad.data(), bad.size(), "\\VarFileInfo\\Translation",
                                                 &value, &length))
            << c.what;
        EXPECT_EQ(platform::fixedInfoOffset(bad.data(), bad.size()), -1) << c.what;
    }
    std::vector<uint8_t> noSignature = good;
    // XOR with 0xFF changes the byte whatever it was. Only the fixed record depends on this
    // signature, so the lookup of values isn't tested with it.
    noSignature[40] ^= 0xFF;
    EXPECT_EQ(platform::fixedInfoOffset(noSignature.data(), noSignature.size()), -1);
}

TEST(VersionResource, EveryPrefixOfAProgramFileIsRefusedUntilTheResourceIsWhole) {
    const std::string file = fixtureBytes("nt.dll");
    SKIP_WITHOUT_FIXTURE(file);
    std::vector<uint8_t> whole;
    // The block of the complete file is the reference: a prefix must give exactly this or nothing,
    // and never a shortened block.
    ASSERT_TRUE(readFromBytes(file, whole));
    bool seenTrue = false;
    // The upper bound is included so that the last round reads the complete file.
    for (size_t n = 0; n <= file.size(); ++n) {
        std::vector<uint8_t> block;
        const bool found = readFromBytes(file.substr(0, n), block);
        if (found) {
            EXPECT_EQ(block, whole) << "prefix " << n;
            seenTrue = true;
        } else {
            EXPECT_TRUE(block.empty());
            // Once the resource is whole, further bytes must not matter, so found may change from
            // false to true only once.
            EXPECT_FALSE(seenTrue) << "prefix " << n << " refused after a shorter one was read";
        }
    }
    EXPECT_TRUE(seenTrue);
}

TEST(VersionResource, CorruptedHeadersAreRefused) {
    const std::string file = fixtureBytes("nt.dll");
    SKIP_WITHOUT_FIXTURE(file);
    const PeLayout l = layoutOf(file);
    ASSERT_NE(l.resourceFile, 0u);
    struct Case {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
    } cases[] = {
        {"DOS signature", 0, 2, 0x4D4E},
        {"PE header offset beyond the file", 0x3C, 4, 0x7FFFFFF0},
        {"PE signature", l.pe, 4, 0x00004550 ^ 0x01},
        {"no sections", l.pe + 6, 2, 0},
        {"more sections than the format allows", l.pe + 6, 2, 0xFFFF},
        {"optional header magic", l.optional, 2, 0x0107},
        {"no resource directory", l.optional + 112, 4, 0},
        {"resource directory outside every section", l.optional + 112, 4, 0x7FFF0000},
        {"directory entry count beyond the section", l.resourceFile + 14, 2, 0xFFFF},
        {"no version type", l.resourceFile + 16, 4, 15},
        {"type entry points at data, not a directory", l.resourceFile + 20, 4, 0x10},
        {"type directory beyond the section", l.resourceFile + 20, 4, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        // Every case starts from the intact file, so a refusal is owed to one changed field alone.
        std::string bad = file;
        // The width matters: a 4-byte write at the section count, for one, would also clear the
        // first half of the time stamp behind it.
        if (c.width == 2) set16(bad, c.at, uint16_t(c.value));
        else set32(bad, c.at, c.value);
        std::vector<uint8_t> block;
        EXPECT_FALSE(readFromBytes(bad, block)) << c.what;
    }
}

namespace {

// File offset of the data entry (RVA, size, code page, reserved) of the
// version resource: the resource tree walked by type 16, then the first
// name and the first language.
size_t versionDataEntry(const std::string& file, const PeLayout& l) {
    const size_t root = l.resourceFile;
    auto firstChild = [&](size_t dir, uint32_t wantedId) -> uint32_t {
        // Named and numbered entries are counted separately but stand in one table of 8-byte
        // entries behind the 16-byte header, so the sum covers both.
        const size_t count = size_t(le16(file, dir + 12)) + le16(file, dir + 14);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = dir + 16 + i * 8;
            // An id of 0 takes the first entry, whatever its name. The second half of the entry is
            // returned with its top bit still set for a directory, and 0 means that nothing was
            // found.
            if (wantedId == 0 || le32(file, entry) == wantedId) return le32(file, entry + 4);
        }
        return 0;
    };
    // The top bit only says that the target is a directory and has to be masked off. What remains
    // counts from the start of the resource section, not from the parent directory, hence root +
    // at each level.
    const uint32_t names = firstChild(root, 16) & 0x7FFFFFFF;
    const uint32_t languages = firstChild(root + names, 0) & 0x7FFFFFFF;
    return root + (firstChild(root + languages, 0) & 0x7FFFFFFF);
}

}  // namespace

// Fields of the version resource that made the system's version functions
// fault or allocate without bound: the program reads them with our reader,
// which refuses them, on every system, and the file is listed by its bytes.
TEST(VersionResource, CorruptedResourceEntriesAreListedByTheirBytes) {
    const std::string file = fixtureBytes("nt.dll");
    SKIP_WITHOUT_FIXTURE(file);
    const PeLayout l = layoutOf(file);
    ASSERT_NE(l.resourceFile, 0u);
    const size_t data = versionDataEntry(file, l);
    ASSERT_GT(data, l.resourceFile);
    // The entry is 16 bytes long, so the writes below at data and data + 4 stay inside the file.
    ASSERT_LT(data + 16, file.size());
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"resource data size of a gigabyte", data + 4, 0x40000140},
        {"resource data size beyond 16 bits", data + 4, 0x00010001},
        {"resource data RVA near the top of the address space", data, 0xFFFFFF00},
        {"resource data RVA before the section", data, 0x10},
        {"data entry offset far outside the section", l.resourceFile + 20, 0x7FFFFFF0},
        {"name directory offset outside the section", l.resourceFile + 20, 0xFFFFFFF0},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const Case& c : cases) {
        std::string bad = file;
        set32(bad, c.at, c.value);
        const std::string path = dir.file("BAD.DLL");
        ASSERT_TRUE(TempDir::writeFile(path, bad));
        std::vector<uint8_t> block;
        EXPECT_FALSE(platform::os().versionInfo(path.c_str(), block)) << c.what;
        EXPECT_TRUE(block.empty()) << c.what;
        VersionInfoContent content;
        // A refused resource is not a failed load: the result is 0, and the file gets the one line
        // made from its bytes.
        ASSERT_EQ(content.loadVersionInfo(path.c_str()), 0) << c.what;
        ASSERT_EQ(content.lineCount(), 1) << c.what;
        // rfind with position 0 can match only at the start, so this tests for a prefix. The
        // checksum behind it is left out of the comparison.
        EXPECT_EQ(std::string(content.lineText(0)->str()).rfind("NO VERSION INFORMATION " +
                                                                 std::to_string(bad.size()) + " bytes", 0),
                  0u)
            << c.what;
    }
}

TEST(VersionResource, SixteenBitProgramsHoldTheEightBitLayout) {
    FixedInfo fixed;
    fixed.os = 0x1;
    fixed.type = 3;
    fixed.subtype = 4;
    const std::vector<uint8_t> resource = versionBlock(fixed, false, 0x409);
    const std::string file = neProgram(resource);
    std::vector<uint8_t> block;
    ASSERT_TRUE(readFromBytes(file, block));
    // The reader may give more than the resource, since sizes in a 16-bit program are stored in
    // whole alignment units. Only the first resource.size() bytes are compared.
    ASSERT_GE(block.size(), resource.size());
    EXPECT_TRUE(std::equal(resource.begin(), resource.end(), block.begin()));
    EXPECT_EQ(platform::fixedInfoOffset(block.data(), block.size()), 20);

    // Refused until the block itself is whole; the rounding of its length
    // to whole units may be missing at the end of the file.
    bool seenTrue = false;
    for (size_t n = 0; n <= file.size(); ++n) {
        std::vector<uint8_t> prefix;
        const bool found = readFromBytes(file.substr(0, n), prefix);
        // In the file built here even the loss of the last byte cuts into the block, so no prefix
        // but the complete file may be read.
        EXPECT_EQ(found, n >= file.size()) << "prefix " << n;
        seenTrue = seenTrue || found;
    }
    EXPECT_TRUE(seenTrue);

    // The DOS header takes 64 bytes and the NE header another 64, with the resource table right
    // behind. The table begins with the alignment shift, so its first type entry stands at table +
    // 2.
    const size_t table = 64 + 64;
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
    } cases[] = {
        {"alignment shift beyond 15", table, 16},
        {"no version type", table + 2 + 20, 0x8011},
        {"version resource of length 0", table + 2 + 20 + 8 + 2, 0},
        {"resource table beyond the file", 64 + 0x24, 0xFFF0},
        {"block longer than its resource", 512, 0x7FFF},
        {"resident names before the resource table", 64 + 0x26, 0x20},
        {"resource table reaching past the resident names", 64 + 0x26, 64 + 2 + 20 + 4},
    };
    for (const Case& c : cases) {
        std::string bad = file;
        set16(bad, c.at, c.value);
        std::vector<uint8_t> refused;
        EXPECT_FALSE(readFromBytes(bad, refused)) << c.what;
    }
}

TEST(VersionResource, LanguageNames) {
    struct Case {
        unsigned long id;
        const char* name;
    } cases[] = {
        {0x0409, "English"}, {0x0407, "German"},       {0x040c, "French"},
        {0x0411, "Japanese"}, {0x0804, "Chinese (Simplified)"}, {0x0000, "Language Neutral"},
        {0x0c0a, "Spanish"}, {0x7777, ""},             {0x0417FFFF, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that an unknown language must overwrite the buffer with an empty
        // string. 0x0417FFFF doesn't fit in the 16 bits of a language and has to give the same
        // result.
        char buffer[256] = "stale";
        const unsigned long n = platform::commonLanguageName(c.id, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.name) << std::hex << c.id;
        EXPECT_EQ(n, std::strlen(c.name));
    }
    char small[4];
    // The result is the length of the full name even when the buffer is too small. "German" gives
    // 6, while the 4 bytes hold "Ger" and the NUL, so a result not below the size tells the caller
    // that the name was cut.
    EXPECT_EQ(platform::commonLanguageName(0x0407, small, sizeof small), 6u);
    EXPECT_STREQ(small, "Ger");
}

#ifdef _WIN32
#include <windows.h>
namespace {

// The block as the Windows version API itself gives it: the reference our
// reader is held to. The program reads every file with our reader; only
// these tests hand files (well-formed ones) to the API.
bool systemVersionInfo(const std::string& path, std::vector<uint8_t>& block) {
    block.clear();
    DWORD ignored = 0;
    // The size has to be asked for first, and 0 means that the API found no version information or
    // could not read the file.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return false;
    block.assign(size, 0);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
        // Clearing again keeps the reader's own rule that a failed call leaves an empty block, not
        // one of zeros.
        block.clear();
        return false;
    }
    return true;
}

// The system's platform with the version block from the version API.
class SystemVersionPlatform : public testsupport::FaultPlatform {
public:
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override {
        return systemVersionInfo(path, block);
    }
};

// The system's platform with the version services replaced by the portable
// reader, as the POSIX build has them.
class PortableVersionPlatform : public testsupport::FaultPlatform {
public:
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override {
        const std::string bytes = TempDir::readAll(path);
        return readFromBytes(bytes, block);
    }
    unsigned long languageName(unsigned long id, char* buffer, unsigned long size) override {
        // Names come from the built-in table too; otherwise the LANGUAGE line would still depend
        // on the system and the two listings would share part of their source.
        return platform::commonLanguageName(id, buffer, size);
    }
};

std::vector<std::string> listingWith(const std::string& path) {
    VersionInfoContent content;
    // The load goes through whichever platform is installed at that moment, so a caller must
    // install the one it wants before the call and restore the other after it. EXPECT keeps a
    // failure from leaving early, so the restoring line is still reached.
    EXPECT_EQ(content.loadVersionInfo(path.c_str()), 0);
    std::vector<std::string> lines;
    for (int32_t i = 0; i < content.lineCount(); ++i) lines.push_back(content.lineText(i)->str());
    return lines;
}

}  // namespace

// A 16-bit driver written by the test, for the comparisons with the API.
std::string sixteenBitDriver(TempDir& dir) {
    FixedInfo fixed;
    fixed.os = 0x1;
    fixed.type = 3;
    fixed.subtype = 4;
    // Debug and SpecialBuild, the first and the sixth flag word, so the comparison also covers the
    // blanks left for the words between them.
    fixed.flags = 0x21;
    const std::string path = dir.file("OLD.DRV");
    EXPECT_TRUE(TempDir::writeFile(path, neProgram(versionBlock(fixed, false, 0x407))));
    return path;
}

TEST(VersionResource, ReaderGivesTheBlockOfTheVersionApiForSixteenBitFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = sixteenBitDriver(dir);
    std::vector<uint8_t> api, ours;
    ASSERT_TRUE(systemVersionInfo(path, api));
    ASSERT_TRUE(readFromBytes(TempDir::readAll(path), ours));
    // The API keeps more room behind the block; the block itself is the same.
    const size_t defined = size_t(ours[0] | (ours[1] << 8));
    ASSERT_GE(api.size(), defined);
    EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + long(defined), api.begin()));
    SystemVersionPlatform system;
    platform::Platform* before = platform::install(&system);
    const std::vector<std::string> apiListing = listingWith(path);
    // The installed platform is a local object, so the earlier one goes back in before the next is
    // installed, and well before this one is destroyed.
    platform::install(before);
    PortableVersionPlatform portable;
    platform::Platform* previous = platform::install(&portable);
    const std::vector<std::string> ourListing = listingWith(path);
    platform::install(previous);
    EXPECT_EQ(apiListing, ourListing);
    // Two empty listings would be equal as well, and the comparison above would then prove
    // nothing.
    EXPECT_FALSE(ourListing.empty());
}

TEST(VersionResource, ReaderGivesTheBlockOfTheVersionApi) {
    const char* files[] = {"nt.dll", "german.exe", "flags-all.exe", "os-4.exe", "driver-3.drv",
                           "font-2.dll", "notranslation.exe", "noversion.exe"};
    for (const char* name : files) {
        const std::string path = versionFixture(name);
        SKIP_WITHOUT_FIXTURE(path);
        std::vector<uint8_t> api, ours;
        const bool apiFound = systemVersionInfo(path, api);
        const bool oursFound = readFromBytes(TempDir::readAll(path), ours);
        ASSERT_EQ(apiFound, oursFound) << name;
        // For noversion.exe both sides find nothing, which the line above has checked, and there
        // is no block to compare.
        if (!apiFound) continue;
        ASSERT_EQ(api.size(), ours.size()) << name;
        // The resource and its signature; the rest is the API's scratch room.
        const size_t defined = size_t(api[0] | (api[1] << 8)) + 4;
        EXPECT_TRUE(std::equal(api.begin(), api.begin() + long(defined), ours.begin())) << name;
    }
}

TEST(VersionResource, BothImplementationsListTheSameFile) {
    // Besides ordinary files the list holds the edges of the tables: os-13 with an unknown system
    // and type, driver-11 and font-4 with subtypes that have no name, a file without a language,
    // and one listed by its bytes.
    const char* files[] = {"nt.dll", "nt2.dll", "german.exe", "flags-pre.exe", "flags-all.exe",
                           "flags-unknown.exe", "flags-hidden.exe", "os-0.exe", "os-7.exe",
                           "os-13.exe", "driver-1.drv", "driver-10.drv", "driver-11.drv",
                           "font-3.dll", "font-4.dll", "notranslation.exe", "noversion.exe"};
    for (const char* name : files) {
        const std::string path = versionFixture(name);
        SKIP_WITHOUT_FIXTURE(path);
        SystemVersionPlatform system;
        platform::Platform* before = platform::install(&system);
        const std::vector<std::string> api = listingWith(path);
        platform::install(before);
        PortableVersionPlatform portable;
        platform::Platform* previous = platform::install(&portable);
        const std::vector<std::string> ours = listingWith(path);
        platform::install(previous);
        EXPECT_EQ(api, ours) << name;
    }
}

TEST(VersionResource, LanguageNamesAreTheVersionApiNames) {
    for (uint16_t id : platform::commonLanguageIds()) {
        // The neutral language is named for what it is; the API of some
        // systems gives a real language there.
        if (id == 0) continue;
        // Neither buffer is initialised, so both calls have to write a terminated name for each
        // listed language.
        char api[256], ours[256];
        platform::native().languageName(id, api, sizeof api);
        platform::commonLanguageName(id, ours, sizeof ours);
        EXPECT_STREQ(api, ours) << std::hex << id;
    }
}
#endif
