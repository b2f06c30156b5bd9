// Fixture builders and the report reader of the talve-cli tests.
#include "CliFixtures.h"

#include <cstdint>
#include <cstring>

#include "ProgramRunner.h"
#include "zip/Crc32.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <utime.h>
#endif

namespace clitest {

namespace {

// Low byte first, as ZIP stores its numbers; bits above the sixteenth are dropped.
void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    // The low half goes first, so the signature 0x04034b50 comes out as the bytes 50 4B 03 04,
    // which begin with "PK".
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// 1 January 2020, 12:00, in the DOS form of the ZIP headers.
constexpr unsigned kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
// The hour sits in bits 11 to 15, above the minutes and the halved seconds, both zero here. In the
// date the years since 1980 start at bit 9 and the month at bit 5.
constexpr unsigned kDosTime = 12 << 11;

std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool isDigits(const std::string& text, size_t from, size_t count) {
    // The length is checked first, so a short text gives false and the loop stays within it.
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// "NNNNN text", or blanks only for a row without a line on that side.
bool parseSide(const std::string& part, bool padded, RowSide& side) {
    // Only the left side is padded to its column. The right side keeps its trailing blanks, as
    // they belong to the line.
    std::string text = padded ? rtrim(part) : part;
    if (rtrim(text).empty()) {
        side.present = false;
        return true;
    }
    if (!isDigits(text, 0, 5)) return false;
    side.present = true;
    // Exactly five digits were checked, so stoi can neither throw nor overflow.
    side.number = std::stoi(text.substr(0, 5));
    if (text.size() == 5) {
        side.text.clear();  // an empty line whose label blank was padding
        return padded;
    }
    // A sixth digit lands here as well, so numbers above 99999 are refused.
    if (text[5] != ' ') return false;
    side.text = text.substr(6);
    return true;
}

}  // namespace

// Local headers and data go straight into archive while the central directory grows beside it, to
// be appended once all offsets are known. Sizes and offsets have 32 bits and the member count 16,
// so this suits small archives only.
std::string makeStoredZip(const std::vector<ZipMember>& members) {
    std::string archive;
    std::string directory;
    for (const ZipMember& member : members) {
        // Must be taken before the local header is written: the directory entry points to that
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        const uint32_t crc = Crc32::of(member.data.data(), member.data.size());
        const uint32_t size = static_cast<uint32_t>(member.data.size());
        // Local file header (APPNOTE 4.3.7).
        put32(archive, 0x04034b50);
        put16(archive, 10);  // version needed
        put16(archive, member.flags);
        put16(archive, 0);   // method: stored
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        put32(archive, size);
        put32(archive, size);
        put16(archive, static_cast<unsigned>(member.name.size()));
        put16(archive, 0);  // extra field length
        archive += member.name;
        archive += member.data;
        // Central directory header (APPNOTE 4.3.12).
        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        put16(directory, 10);  // version needed
        put16(directory, member.flags);
        put16(directory, 0);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<unsigned>(member.name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += member.name;
    }
    // Taken before the directory is appended; afterwards the size would give the directory's end,
    // not its start.
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    // End of central directory record (APPNOTE 4.3.16).
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // Entries on this disk and entries in all, the same in an archive of one part.
    put16(archive, static_cast<unsigned>(members.size()));
    put16(archive, static_cast<unsigned>(members.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

std::time_t localTime(int year, int month, int day, int hour, int minute) {
    std::tm parts = {};
    // struct tm counts years from 1900 and months from 0, so January 2020 becomes 120 and 0.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative value lets mktime find out whether daylight saving time applies on that date; 0
    // would make summer times an hour off where it does.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

bool setFileTime(const std::string& dosPath, std::time_t when) {
#ifdef _WIN32
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a directory, and OPEN_EXISTING keeps
    // a wrong path from creating a file.
    HANDLE file = CreateFileA(dosPath.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // FILETIME counts 100 ns units from 1601; time_t seconds from 1970.
    const unsigned long long ticks = (static_cast<unsigned long long>(when) + 11644473600ULL) * 10000000ULL;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    // Creation, access and write time all get the same value; the branch for other systems sets
    // access and modification time.
    const BOOL ok = SetFileTime(file, &time, &time, &time);
    CloseHandle(file);
    return ok != FALSE;
#else
    utimbuf times;
    times.actime = when;
    times.modtime = when;
    return utime(systemPath(dosPath).c_str(), &times) == 0;
#endif
}

// "a\nb" and "a\nb\n" both give two lines, an empty text gives none, and "a\n\n" gives "a" and an
// empty line. A CR stays part of its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Reads in a fixed order, since the separator's '+' gives the column by which header and rows are
// then cut. The first mismatch sets problem and returns with ok still false; lines and rows read
// so far stay in the report.
Report parseReport(const std::string& text, bool cutParts) {
    Report report;
    const std::string end = lineEnd();
    // Refuses an empty text too. Because the text is known to end with a line end, the search in
    // the loop below always finds one.
    if (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) {
        report.problem = "the text does not end with a line end";
        return report;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t found = text.find(end, start);
        std::string line = text.substr(start, found - start);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
            report.problem = "a line end not of the system's form in line " + std::to_string(report.lines.size() + 1);
            return report;
        }
        report.lines.push_back(line);
        start = found + end.size();
    }
    if (report.lines.size() < 2) {
        report.problem = "no header and separator";
        return report;
    }
    const std::string& separator = report.lines[1];
    const size_t plus = separator.find('+');
    // Dashes only, with a single '+' and at least one dash behind it. That also keeps the
    // subtraction for rightWidth from going below zero.
    if (plus == std::string::npos || separator.size() < plus + 2 ||
        separator.find_first_not_of('-', plus + 1) != std::string::npos ||
        separator.find_first_not_of('-') != plus) {
        report.problem = "malformed separator '" + separator + "'";
        return report;
    }
    report.leftWidth = plus;
    // The blank after the marker has a dash of its own: "-----+------" gives 5 on the left and 12
    // - 5 - 2 = 5 on the right.
    report.rightWidth = separator.size() - plus - 2;
    const size_t L = report.leftWidth;
    const std::string& header = report.lines[0];
    if (header.size() < L + 2 || header[L] != '|' || header[L + 1] != ' ') {
        report.problem = "malformed header '" + header + "'";
        return report;
    }
    report.leftName = rtrim(header.substr(0, L));
    report.rightName = header.substr(L + 2);
    for (size_t i = 2; i < report.lines.size(); ++i) {
        const std::string& line = report.lines[i];
        ReportRow row;
        size_t at = L;  // the marker
        if (line.size() < L + 2 || (line[L] != '+' && line[L] != '|') || line[L + 1] != ' ') {
            // A left part wider than the column is written whole, the marker
            // right behind it.
            at = L;
            while (at + 1 < line.size() && !((line[at] == '+' || line[at] == '|') && line[at + 1] == ' ')) ++at;
            // A row is refused if no marker followed by a blank was found, or if a blank stands
            // before it, since an overflowing left part has no padding. With L = 5, "abcdefg+ x"
            // has its marker at 7 and splits into "abcdefg" and "x".
            if (at + 1 >= line.size() || at <= L || line[at - 1] == ' ') {
                report.problem = "malformed row '" + line + "'";
                return report;
            }
            row.overflow = true;
        }
        row.marker = line[at];
        row.leftPart = line.substr(0, at);
        row.rightPart = line.substr(at + 2);
        // With cutParts, left and right keep their defaults, so present is false on both sides and
        // only the raw parts tell anything.
        if (!cutParts && (!parseSide(row.leftPart, true, row.left) || !parseSide(row.rightPart, false, row.right))) {
            report.problem = "malformed row '" + line + "'";
            return report;
        }
        report.rows.push_back(row);
    }
    report.ok = true;
    return report;
}

std::string entryOfRow(const std::string& rowText) {
    // 8.3 rows hold the base name and the extension; long-name rows the
    // whole name, then its extension again. The test names hold no blanks.
    const size_t nameEnd = rowText.find(' ');
    std::string name = rowText.substr(0, nameEnd);
    const size_t extStart = nameEnd == std::string::npos ? nameEnd : rowText.find_first_not_of(' ', nameEnd);
    // If no blank follows, npos minus extStart is still longer than the rest, so the extension
    // runs to the end of the row.
    std::string ext = extStart == std::string::npos ? std::string() : rowText.substr(extStart, rowText.find(' ', extStart) - extStart);
    // A base name that fills its column runs into its extension.
    if (ext.empty() || ext[0] != '.') return name;
    // "long.txt  .txt" already ends with its extension and is returned as it is, while "README
    // .TXT" is joined to "README.TXT". The sizes are compared first so that the start position
    // cannot wrap around.
    if (ext == "." || (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0))
        return name;
    return name + ext;
}

}  // namespace clitest
