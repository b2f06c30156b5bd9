// One side of a comparison: the path the user named, the content built from
// it (a text file, a version listing or a directory list), and what it takes
// to show and clean up after it. Also the dispatch that compares two opened
// sides into a document's aligned rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/CompareFindings.h"
#include "sides/ContentKind.h"
#include "strings/DynString.h"
#include "strings/FilePath.h"

class LineList;
class Settings;
class ProgressMonitor;
class PairList;

class CompareSide {
public:
    // Status values of the operations below.
    static constexpr int kOk = 0;
    static constexpr int kFailed = -1;  // failed or cancelled

    // A side on the given path text (none reads as the empty text), with no
    // display name, no archive folder, no error text and no content.
    explicit CompareSide(const char* pathText = nullptr);
    // A side on the other's path text with copies of its display name and
    // archive folder; no error text, not temporary, no content.
    CompareSide(const CompareSide& other);
    CompareSide& operator=(const CompareSide&) = delete;
    // Closes the content, deletes the temporary file this side owns, then
    // releases the content.
    ~CompareSide();

    // Takes the other's path (parsed again), archive folder and display name.
    // The temporary flag is cleared without deleting anything (the file stays
    // with whoever owns it), the content is released, errorText stays.
    void assignFrom(const CompareSide& other);

    // Builds the content from what the path holds (classifyPath, judged by
    // the shown name for a temporary file): a DirectoryContent for a
    // directory, a wildcard pattern, a ZIP or tar archive or a .DIR listing
    // (a directory's path becomes its "*.*" pattern); a VersionInfoContent
    // for a program file; a BinaryContent for binary data; a TextContent for
    // text. A single gzip, bzip2 or xz file is decompressed into a temporary
    // file that this side then owns, and that file's content is judged in
    // turn (the side keeps showing the compressed file's name). A path that
    // is not a regular file (a pipe, a FIFO, a device) is first copied to a
    // temporary file that this side then owns, showing the path as its name. Returns kOk, or kFailed when the path
    // names nothing, the scan or load failed, or the monitor cancelled (the
    // partial content stays); errorText then holds the reason when one is
    // known (shown name, a blank line, the reason), else it is empty.
    [[nodiscard]] int open(const Settings& settings, ProgressMonitor* monitor);
    // Whether open would build a TextContent: the path names a file that
    // holds text.
    bool opensAsText();

    // Makes this side the entry of one row of the parent's directory-style
    // comparison. entryName is the parent content's itemName of the row (a
    // directory entry ends in a backslash), or none when the row has no entry
    // on this side, which makes this side the whole parent. A file member of
    // a ZIP archive is extracted to a temporary file that this side then owns.
    // Returns kOk when the new path names something, else kFailed with the
    // reason in errorText, never empty: the shown name followed by
    // "\n\nFile no longer available!" when the path names nothing (an entry
    // deleted since the listing), or the extraction's message.
    [[nodiscard]] int openEntry(DynStringPtr entryName, CompareSide& parent,
                                ProgressMonitor* monitor);

    // On an archive side: extracts the member (a name relative to
    // archiveFolder) to a new temporary file (see TemporaryFiles) and points
    // target at it; target then owns the file (isTemporary; a temporary file
    // it owned before is deleted first) and shows the member as archive path,
    // backslash, folder and member name. Returns kOk, or kFailed with the
    // reason in this side's errorText ("cannot create temp file", or the
    // extractor's message); a failed extraction leaves no file behind and
    // target unchanged. Without a member name: kFailed, nothing else happens.
    [[nodiscard]] int extractToTemporary(const char* memberName, CompareSide& target,
                                         ProgressMonitor* monitor);
    // The same into a new side; none on failure.
    std::unique_ptr<CompareSide> extractToTemporary(const char* memberName,
                                                    ProgressMonitor* monitor);

    // Destroys the content; the side has none afterwards.
    void releaseContent();
    // Asks the content to close its source; then, when this side owns a
    // temporary file, forgets that and deletes the file: 0 deleted, -1 the
    // delete failed. 0 when there was no temporary file.
    [[nodiscard]] int closeAndRemoveTemporary();

    // displayName when it is not empty, else the path's text. Never none.
    const char* shownName() const;
    // shownName for a title or a report's header: a directory list that left
    // entries out says how many ("  (3 filtered)"), and one that a limit
    // cut says so ("  (only the first 4194304 members listed)"), so that
    // nothing disappears silently.
    std::string titleName() const;
    // A limit cut the side's listing: a comparison of it saw only a part.
    bool listingCut() const;

    // Forwarded to the content; the value after the arrow is the answer
    // without content.
    [[nodiscard]] int reopen();              // -> 0
    void closeSource();                      // -> nothing
    DynStringPtr lineText(int32_t index);    // -> none
    DynStringPtr itemName(int32_t index);    // -> none
    [[nodiscard]] int removeInsertedLine(int32_t id);  // -> -1
    int32_t lineCount() const;               // -> 0

    FilePath path;             // what the side names; a directory side ends in
                               // "*.*" once opened; for a member, the temporary file
    int16_t isTemporary = 0;   // path names a temporary file this side must delete
    DynString displayName;     // name to show when it is not simply the path
    DynString archiveFolder;   // archive/listing side: the folder shown, empty for
                               // the top level, else relative and ending in '\'
    DynString archiveName;     // an archive extracted from another archive: its shown
                               // name (path is then its temporary copy); else empty

    // What open found the path to hold (Missing before the first open).
    ContentKind kind = ContentKind::Missing;
    // True when the side shows an archive (ZIP or tar), also one extracted
    // from another archive. A side not opened yet is classified first.
    bool namesArchive();
    // Set by pairTopFolder: the archive's one top folder is shown against
    // the other side's root.
    bool pairsTopFolder = false;
    // The name an archive side's folders and members are shown under.
    const char* archiveShownName() const { return archiveName.length() > 0 ? archiveName.str() : path.str(); }
    std::unique_ptr<LineList> content;  // built by open, or none
    DynString errorText;       // message of the last failed open, openEntry or extraction
    // Which side of its comparison this is (1 left, 2 right, 0 not known):
    // a text side's substitution filters of one side follow it.
    int sideNumber = 0;

private:
    // The name whose extension is the first guess of what the path holds.
    const char* judgedName() const;
    // Replaces the path by a temporary file holding the decompressed bytes
    // of the compressed file it names; kOk, or kFailed with errorText set.
    int decompressToTemporary(ProgressMonitor* monitor);
    // The most bytes an extraction or decompression writes ("ExtractLimit").
    uint64_t extractLimit() const;

    std::string judgedName_;  // a decompressed file's name without its compression extension
};

// Fills rows with the aligned rows of two opened sides: two text lists
// through the line matcher, two directory lists by entry name, a binary file
// against a binary, text or program file as bytes (one row, differing unless the
// bytes are the same, whose text on both sides is the verdict), and a text
// against a directory list row by row (every row differing). Returns 0 done,
// -1 cancelled (the rows appended so far stay), kMatchNoMemory (-2) when the
// matcher's memory ran out (the rows are empty).
// Two texts get the settings' line filters on their rows (FilteredRows.h);
// findings, when given, receives what the filters did and the moved blocks
// (unless Options has kOptNoMovedBlocks).
[[nodiscard]] int compareSides(CompareSide& left, CompareSide& right, PairList& rows,
                               const Settings& settings, ProgressMonitor* monitor,
                               CompareFindings* findings = nullptr);

// Whether two text files (DOS-form paths) differ under the settings'
// options and filters, as a comparison of the two would show them: 1 they
// differ (or one is binary or cannot be loaded), 0 not. The directory
// comparison by content asks this of files whose bytes differ when filters
// are on.
[[nodiscard]] int filteredTextsDiffer(const char* leftPath, const char* rightPath, const Settings& settings);

// Whether anything below the subdirectory pair of a one-level directory
// comparison differs: the row's two entries (line indices of left and right,
// both directories) are opened as whole trees and compared under the same
// settings. 1 something differs (a file, a date, a file on one side only),
// 0 nothing, -1 cancelled or a side could not be opened.
[[nodiscard]] int subtreesDiffer(CompareSide& left, CompareSide& right, int32_t leftLine, int32_t rightLine,
                                 const Settings& settings, ProgressMonitor* monitor);

class DirectoryContent;
// The words for a listing that a limit cut: "only the first N members listed".
std::string listingCutText(const DirectoryContent& list);
