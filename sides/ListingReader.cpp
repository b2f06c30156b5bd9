// The reader of saved directory listings. A header is any line with a token
// that holds a backslash; its key is that token's drive and directory part
// ('C:\WORK\*.*' has the key 'C:\WORK\', 'C:\WORK' has 'C:\').
#include "sides/ListingReader.h"

#include <cstring>
#include <string>

#include "strings/FilePath.h"
#include "strings/Tokenizer.h"

namespace {

// Lines that may precede the header, and lines (the header's own included)
// that may precede the first entry of the section.
constexpr int kLineBudget = 10;

// The number a text starts with: an optional sign, then decimal digits.
// Digits beyond what 32 bits hold wrap, as the listing's numbers are only
// ever looked at in their low bits.
long leadingNumber(const char* text) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    unsigned long value = 0;
    while (*text >= '0' && *text <= '9') value = (value * 10 + unsigned(*text++ - '0')) & 0xFFFFFFFFu;
    // Negated as an unsigned value: "-2147483648" has no positive twin in 32 bits.
    const uint32_t bits = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return static_cast<long>(static_cast<int32_t>(bits));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The drive text and directory part of a path text.
std::string keyOf(const char* text) {
    FilePath path(text);
    return std::string(path.driveText()) + path.dir.str();
}

// The key in upper case, as the wanted folder is held. Entry names are read
// in upper case, so a folder opened from a listing carries the upper-case
// name of its row while the listing may spell the same directory in mixed
// case ("Directory of C:\Work\Sub"); both sides of the comparison must
// therefore ignore letter case, as the file system does.
std::string upperKeyOf(const char* text) {
    DynString key(keyOf(text).c_str());
    key.toUpper();
    return key.str();
}

bool parseTime(const char* token, int& hour, int& minute) {
    Tokenizer parts(token, ":");
    const char* hours = parts.nextToken();
    const char* minutes = parts.nextToken();
    if (!hours || !minutes) return false;
    const long h = leadingNumber(hours);
    if (h < 0 || (h & 0xFF) > 23) return false;
    if (!isDigit(minutes[0]) || !isDigit(minutes[1])) return false;
    const long m = leadingNumber(minutes);
    if ((m & 0xFF) > 59) return false;
    hour = static_cast<int>(h & 0xFF);
    minute = static_cast<int>(m & 0xFF);
    // 12-hour clock: 12:05p is noon, 12:05a is just after midnight.
    if (minutes[2] == 'p' && hour < 12) hour += 12;
    else if (minutes[2] == 'a' && hour == 12) hour = 0;
    return true;
}

bool parseDate(const char* token, uint32_t& packed) {
    Tokenizer parts(token, ".-");
    const char* part[3] = {parts.nextToken(), parts.nextToken(), parts.nextToken()};
    if (!part[0] || !part[1] || !part[2]) return false;
    int value[3];
    for (int i = 0; i < 3; ++i) {
        value[i] = static_cast<int>(leadingNumber(part[i]) & 0xFF);
        if (value[i] == 0) return false;
    }
    if (value[2] < 20 || value[2] - 20 > 200) return false;
    const bool monthFirst = std::strchr(token, '-') != nullptr;
    const int day = monthFirst ? value[1] : value[0];
    const int month = monthFirst ? value[0] : value[1];
    if (day > 31 || month > 12) return false;
    packed = uint32_t(day) | (uint32_t(month) << 8) | (uint32_t(value[2] - 20) << 16);
    return true;
}

uint32_t parseSize(const char* token) {
    std::string digits;
    for (const char* p = token; *p; ++p)
        if (*p != '.' && *p != ',') digits += *p;
    uint32_t size = 0;
    for (char c : digits) {
        if (!isDigit(c)) break;
        size = size * 10 + uint32_t(c - '0');
    }
    return size;
}

}  // namespace

ListingReader::ListingReader(const char* listingPath, const char* folder) : LineReader(listingPath) {
    if (folder) {
        wantedFolder.assign(keyOf(folder).c_str());
        wantedFolder.toUpper();
    }
}

std::unique_ptr<DirEntry> ListingReader::nextListedEntry() {
    // Before the header: 10 lines to find it, or no limit once a header with
    // another key was seen (the wanted section may come later). After it:
    // the lines left of the budget, then 1 per call.
    int budget = header.ownsNothing() ? kLineBudget : 1;
    for (;;) {
        DynStringPtr line = readLine();
        if (!line) return nullptr;
        Tokenizer tokens(line->str());
        if (header.ownsNothing()) {
            const char* token;
            while ((token = tokens.nextToken()) && !std::strchr(token, '\\')) {
            }
            if (token) {
                if (wantedFolder.length() == 0 || wantedFolder.equals(upperKeyOf(token).c_str())) {
                    header.assign(token);
                    budget = kLineBudget;
                } else {
                    budget = 0;
                }
            }
        } else if (std::unique_ptr<DirEntry> entry = parseEntryLine(tokens)) {
            return entry;
        }
        if (budget != 0 && --budget == 0) return nullptr;
    }
}

std::unique_ptr<DirEntry> ListingReader::parseEntryLine(Tokenizer& tokens) {
    const char* token[5];
    int count = 0;
    while (count < 5 && (token[count] = tokens.nextToken())) ++count;
    if (count < 4 || token[0][0] == '.') return nullptr;

    int hour = 0, minute = 0;
    if (!parseTime(token[count - 1], hour, minute)) return nullptr;
    uint32_t date = 0;
    if (!parseDate(token[count - 2], date)) return nullptr;

    uint16_t attributes = 0;
    uint32_t size = 0;
    if (std::strcmp(token[count - 3], "<DIR>") == 0) attributes = kAttrDirectory;
    else size = parseSize(token[count - 3]);

    const size_t nameLength = std::strlen(token[0]);
    if (nameLength > 12 || (!std::strchr(token[0], '.') && nameLength > 8)) return nullptr;
    DynString name(token[0]);
    if (count == 5) {
        const char* ext = token[1];
        const size_t extLength = std::strlen(ext) - (ext[0] == '.' ? 1 : 0);
        if (extLength > 3) return nullptr;
        if (ext[0] != '.') name.append(".");
        name.append(ext);
    }
    name.toUpper();
    return std::make_unique<DirEntry>(attributes, DirEntry::packTime(hour, minute, 0), date, size,
                                      name.str());
}
