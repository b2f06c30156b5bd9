// The version listing. The fixed file-information record gives the
// versions (major and minor in the high and low 16 bits of the most
// significant half, build and revision in the least significant half),
// the flags, the target system, the type and subtype; the translation value
// gives the language.
#include "sides/VersionInfoContent.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <memory>

#include "engine/LineHasher.h"
#include "platform/Platform.h"
#include "platform/VersionResource.h"
#include "zip/Crc32.h"

namespace {

// Puts the value together byte by byte, lowest first, so p needs no alignment: 04 00 01 00 gives
// 0x00010004.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The high 16 bits name the base system and the low 16 what runs on it: 0x10004 is 0x10000 (DOS)
// with 0x4 (Win32). Whole values are matched, so a pair not listed, such as 0x10002, is "Unknown".
const char* osName(uint32_t os) {
    switch (os) {
    case 0x1: return "Win16";
    case 0x2: return "PM-16";
    case 0x3: return "PM-32";
    case 0x4: return "Win32";
    case 0x10000: return "DOS";
    case 0x10001: return "DOS-Win16";
    case 0x10004: return "DOS-Win32";
    case 0x20000: return "OS/2-16";
    case 0x20002: return "OS/2-16 PM-16";
    case 0x30000: return "OS/2-32";
    case 0x30003: return "OS/2-32 PM-32";
    case 0x40000: return "NT";
    case 0x40004: return "NT-Win32";
    default: return "Unknown";
    }
}

const char* typeName(uint32_t type) {
    switch (type) {
    case 1: return "App";
    case 2: return "DLL";
    case 3: return "Driver";
    case 4: return "Font";
    case 5: return "VxD";
    case 7: return "Lib";
    default: return "Unknown";
    }
}

// The subtype's name for drivers and fonts, or none.
const char* subtypeName(uint32_t type, uint32_t subtype) {
    // The position is the subtype less one, so the order of both tables matters, and a table that
    // grows needs its limit below changed as well.
    static const char* const kDrivers[] = {"Printer drv", "Keyboard drv", "Language drv",
                                           "Display drv", "Mouse drv",    "Network drv",
                                           "System drv",  "Installable",  "Sound drv",
                                           "Comm drv"};
    static const char* const kFonts[] = {"Raster font", "Vector font", "TrueType font"};
    // Subtypes count from 1; 0 and values past the table get no name. Type 4 with subtype 3 gives
    // "TrueType font".
    if (type == 3 && subtype >= 1 && subtype <= 10) return kDrivers[subtype - 1];
    if (type == 4 && subtype >= 1 && subtype <= 3) return kFonts[subtype - 1];
    return nullptr;
}

// The size and CRC-32 of the whole file, read front to back; false when it
// cannot be opened or read.
bool measureFile(const char* path, uint64_t& size, uint32_t& crc) {
    platform::Platform& os = platform::os();
    const int handle = os.openFile(path, platform::kOpenRead);
    if (handle <= 0) return false;
    constexpr unsigned kChunk = 65536;
    // Doesn't throw when memory is short: ok then starts out false, the loop is skipped and the
    // handle is still closed below.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    size = 0;
    crc = 0;
    bool ok = buffer != nullptr;
    while (ok) {
        const int n = os.readFile(handle, buffer.get(), kChunk);
        // A negative count is an error and makes the result false, while 0 is the plain end of the
        // file. Short reads just add what they brought, and an empty file gives size 0 with true.
        if (n < 0) ok = false;
        if (n <= 0) break;
        crc = Crc32::update(crc, buffer.get(), static_cast<size_t>(n));
        size += static_cast<uint64_t>(n);
    }
    os.closeFile(handle);
    return ok;
}

}  // namespace

VersionInfoContent::VersionInfoContent() = default;

VersionInfoContent::~VersionInfoContent() = default;

// Texts and entries go together, because a line's text is found under the index of its entry.
void VersionInfoContent::clearLines() {
    for (auto& line : lines) line.reset();
    clearEntries();
}

// Clears the old listing first, so a failure leaves none behind. The snapshot taken here is what
// reopen compares with later. A file without version information still loads and returns 0, with a
// single line that describes its bytes.
int VersionInfoContent::loadVersionInfo(const char* path) {
    clearLines();
    reader.path.parse(path);
    if (!reader.path.takeSnapshot()) return -1;
    std::vector<uint8_t> block;
    if (platform::os().versionInfo(reader.path.str(), block)) printListing(block);
    // Asks for the number of lines, not for the outcome of the steps above, so it covers a file
    // without a version block as well as a block without a fixed record.
    if (entryCount == 0) describeBytes();
    return 0;
}

// Gives a file without version information one line made from its content, so that two such files
// of different size or CRC-32 still show a difference. The longest text, with a 20-digit size,
// takes 66 characters and fits the buffer.
void VersionInfoContent::describeBytes() {
    uint64_t size = 0;
    uint32_t crc = 0;
    char line[96];
    if (measureFile(reader.path.str(), size, crc))
        std::snprintf(line, sizeof line, "NO VERSION INFORMATION %llu bytes, CRC-32 %08X",
                      static_cast<unsigned long long>(size), static_cast<unsigned>(crc));
    else
        std::snprintf(line, sizeof line, "NO VERSION INFORMATION (the file cannot be read)");
    addLine(line);
}

// Appends one line as an entry with its length and hashes, plus the text itself. False means that
// the listing is full or the entry was refused; printListing then stops.
bool VersionInfoContent::addLine(const char* text) {
    if (entryCount >= kMaxLines) return false;
    const size_t n = std::strlen(text);
    // Taken before the append, so that the text lands in the slot of the new entry.
    const int32_t index = entryCount;
    // Hashed exactly as stored: no comparison option applies to a listing.
    uint16_t crc16 = kCrc16Initial;
    uint32_t crc32 = kCrc32Initial;
    crcUpdate(crc16, crc32, text, n);
    if (appendEntry(0, uint32_t(n), crc16, crc32) != 0) return false;
    // Stored only once the entry exists, so a refused entry leaves no text behind.
    lines[index] = std::make_unique<DynString>(text);
    return true;
}

// Prints the lines in a fixed order, so that the same property of two files reads alike. Without a
// fixed record it adds nothing, which loadVersionInfo notices by the empty listing.
void VersionInfoContent::printListing(const std::vector<uint8_t>& block) {
    const long fixed = platform::fixedInfoOffset(block.data(), block.size());
    if (fixed < 0) return;
    // The reads below reach byte 43 of the record and lean on fixedInfoOffset for the bounds.
    const uint8_t* record = block.data() + fixed;
    const uint32_t fileMs = le32(record + 8), fileLs = le32(record + 12);
    const uint32_t productMs = le32(record + 16), productLs = le32(record + 20);
    const uint32_t flags = le32(record + 28);
    const uint32_t os = le32(record + 32);
    const uint32_t type = le32(record + 36);
    const uint32_t subtype = le32(record + 40);

    char line[320];
    // Each half holds two numbers: 0x00060001 and 0x1DB10000 print as 6.1.7601.0.
    std::snprintf(line, sizeof line, "FILEVERSION %u.%u.%u.%u", fileMs >> 16, fileMs & 0xFFFF,
                  fileLs >> 16, fileLs & 0xFFFF);
    if (!addLine(line)) return;
    std::snprintf(line, sizeof line, "PRODUCTVERSION %u.%u.%u.%u", productMs >> 16,
                  productMs & 0xFFFF, productLs >> 16, productLs & 0xFFFF);
    if (!addLine(line)) return;
    if (flags != 0) {
        // Each name keeps its place and a flag that isn't set leaves an empty text, so the blanks
        // between them stay. "Unknown" stands for bits above the lowest eight.
        std::snprintf(line, sizeof line, "FILEFLAGS %s %s %s %s %s %s %s", (flags & 0x01) ? "Debug" : "",
                      (flags & 0x02) ? "PreRelease" : "", (flags & 0x04) ? "Patched" : "",
                      (flags & 0x08) ? "PrivateBuild" : "", (flags & 0x10) ? "InfoInferred" : "",
                      (flags & 0x20) ? "SpecialBuild" : "", (flags & ~0xFFu) ? "Unknown" : "");
        if (!addLine(line)) return;
    }
    std::snprintf(line, sizeof line, "FILEOS %s", osName(os));
    if (!addLine(line)) return;
    std::snprintf(line, sizeof line, "FILETYPE %s", typeName(type));
    if (!addLine(line)) return;
    // A type without named subtypes, or a subtype outside its table, gets no line at all.
    if (const char* sub = subtypeName(type, subtype)) {
        std::snprintf(line, sizeof line, "FILESUBTYPE %s", sub);
        if (!addLine(line)) return;
    }

    const uint8_t* translation = nullptr;
    uint32_t length = 0;
    // The length is the one the block states, so the end of the block is checked as well before
    // two bytes are read.
    if (platform::queryVersionValue(block.data(), block.size(), "\\VarFileInfo\\Translation",
                                    &translation, &length) &&
        length >= 2 && translation + 2 <= block.data() + block.size()) {
        // The first two bytes are the language, low byte first: 09 04 gives 0x0409. What follows
        // them in the value isn't used.
        const unsigned long language = unsigned(translation[0]) | (unsigned(translation[1]) << 8);
        char name[256];
        // A language that the platform can't name leaves the line out.
        if (platform::os().languageName(language, name, sizeof name) > 0 && name[0]) {
            std::snprintf(line, sizeof line, "LANGUAGE %s", name);
            addLine(line);
        }
    }
}

// Compares the file with the snapshot from loadVersionInfo; the listing itself stays as it was
// loaded.
int VersionInfoContent::reopen() { return static_cast<int>(reader.path.checkChanged()); }

// Hands out a copy that the caller owns, so changing it leaves the listing alone. An index outside
// the listing, or one without a text, gives null.
DynStringPtr VersionInfoContent::lineText(int32_t i) {
    if (i < 0 || i >= entryCount || i >= kMaxLines || !lines[i]) return nullptr;
    return std::make_unique<DynString>(*lines[i]);
}
