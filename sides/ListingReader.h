// Reads one section of a saved DOS directory listing (a .DIR text file): the
// entry lines under one header line, the line that names the listed
// directory. Tolerant of what such listings hold around the entries: the
// header is looked for among the first lines, blank, '.' and volume lines
// before the entries are passed over, and the first other line after an
// entry (normally the summary) ends the section.
#pragma once

#include <memory>

#include "engine/FileStream.h"
#include "strings/DirEntry.h"
#include "strings/DynString.h"

class Tokenizer;

class ListingReader : public LineReader {
public:
    // A reader on the listing file (not yet open; openRead opens it). With a
    // folder text, only a section whose header has that drive and directory
    // part (compared in upper case) is read; without one the first header
    // among the first 10 lines will do.
    ListingReader(const char* listingPath, const char* folder);

    // The next entry of the section, owned by the caller, or none at the end
    // of the section or of the file.
    std::unique_ptr<DirEntry> nextListedEntry();

    // The entry that one line's tokens describe, or none when the line is not
    // an entry. Four tokens: name, size, date, time; five: name, extension,
    // size, date, time (further tokens are ignored). The size is "<DIR>" or
    // a number with optional '.' or ',' separators; the date is
    // day.month.year or month-day-year with a two-digit year from 20; the
    // time is hours:minutes with an optional 'a' or 'p' behind the minutes.
    static std::unique_ptr<DirEntry> parseEntryLine(Tokenizer& tokens);

    DynString header;        // the section's header token as the listing writes it; none until found
    DynString wantedFolder;  // drive and directory the header must have, upper case; empty: any
};
