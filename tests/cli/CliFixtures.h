// What the talve-cli tests build and read: small ZIP archives, file times,
// and the report parsed back into its header, separator and rows, so that
// tests can check properties (the rows reproduce both files) instead of
// comparing whole texts.
#pragma once

#include <ctime>
#include <cstdint>
#include <string>
#include <vector>

namespace clitest {

// A stored (uncompressed) ZIP archive of the given members, with local
// headers, a central directory and its end record. Names use '/'.
struct ZipMember {
    std::string name;
    std::string data;
    uint16_t flags = 0;  // general purpose flags; 0x0800: the name is UTF-8
};
std::string makeStoredZip(const std::vector<ZipMember>& members);

// Sets the last-write time of a file or directory (DOS-form path); false
// when the system refused.
bool setFileTime(const std::string& dosPath, std::time_t when);

// A local time as the C library counts it.
std::time_t localTime(int year, int month, int day, int hour, int minute);

// One side of a report row.
struct RowSide {
    bool present = false;
    int number = 0;    // the line number shown (index + 1)
    std::string text;  // the line's text as printed
};

struct ReportRow {
    char marker = 0;  // '+' differing or context row, '|' equal
    RowSide left;     // parsed unless the report was read with cut parts
    RowSide right;
    std::string leftPart;   // the characters before the marker
    std::string rightPart;  // the characters after the marker and its blank
    bool overflow = false;  // the left part is wider than the column: the marker follows it
};

struct Report {
    bool ok = false;
    std::string problem;     // why the text is not a well-formed report
    std::string leftName;    // the header's two names
    std::string rightName;
    size_t leftWidth = 0;    // L: characters before the marker
    size_t rightWidth = 0;   // R: characters after marker and blank
    std::vector<std::string> lines;  // every line, without its line end
    std::vector<ReportRow> rows;
};

// Parses the text talve-cli printed (line ends as the system writes them).
// The left part of a row is read without its padding blanks, so fixtures
// avoid lines with trailing blanks. With cutParts (a report fitted to a
// width) the parts are kept as they are and not read as line number and text.
Report parseReport(const std::string& text, bool cutParts = false);

// The lines of a text split at LF (a final LF ends the last line).
std::vector<std::string> splitLines(const std::string& text);

// The entry name a directory row shows: base name and extension of an 8.3
// row, the whole name of a long-name row; "NAME" for a name whose extension
// column is ".".
std::string entryOfRow(const std::string& rowText);

}  // namespace clitest
