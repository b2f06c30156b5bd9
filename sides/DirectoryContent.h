// The content of a side that names a directory, a wildcard pattern, a ZIP
// archive or a saved directory listing: one directory entry per line, in a
// chain kept in scan order, shown in the order that sorting or matching
// against the other side's list builds. One level only: subdirectories are
// entries that the user opens as new comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/RowLayout.h"
#include "engine/LineList.h"
#include "strings/DirEntry.h"
#include "strings/FilePath.h"

class CompareSide;
class ProgressMonitor;

// Widths of the Date column: "dd.mm.yy hh:mm", and with seconds.
constexpr int32_t kDateWidth = 15;
constexpr int32_t kDateWidthWithSeconds = 18;

// What a scan lists.
struct ScanOptions {
    bool longNames = true;     // else upper-cased 8.3 names
    bool wholeTree = false;    // every file of the tree, by relative path
    const char* excludePatterns = nullptr;  // ';' between patterns; none: none
    bool gitignore = false;    // leave out what .gitignore files exclude
};

class DirectoryContent : public LineList {
public:
    static constexpr int kScanFailed = -1;

    // No entries, no arrays, the column layout of a directory row.
    DirectoryContent();
    ~DirectoryContent() override;

    // Lists one level of what the side names: the file-system entries
    // matching a pattern (skipping "." and ".."; with longNames the names as
    // the system reports them, else the 8.3 names in upper case), the members
    // of a ZIP archive in the side's archiveFolder (each name once, stored
    // case), or the entries of one section of a .DIR listing (the side's
    // archiveFolder then becomes the section's header). The monitor is asked
    // step(1, 1) per entry. Returns the entry count, or kScanFailed when the
    // file-system search failed (also when it matched nothing, or broke off
    // before the system reported that no more items match) or the monitor
    // cancelled; the entries found so far stay. An archive or listing that
    // cannot be read gives no entries and no failure.
    [[nodiscard]] int scan(CompareSide& side, bool longNames, ProgressMonitor* monitor);
    // The same with the filters and the whole-tree choice. With wholeTree a
    // directory lists every file below it (and its empty, linked and
    // unreadable directories) by relative path "sub\\file.c"; an archive
    // every member below its folder. Entries the patterns or .gitignore
    // rules leave out are counted in filteredCount. A listing file is always
    // listed one level.
    [[nodiscard]] int scan(CompareSide& side, const ScanOptions& options, ProgressMonitor* monitor);

    // The file-system path of an entry of a directory side (the listed
    // directory and the entry's system name); empty for archive and listing
    // sides, whose entries are no files.
    std::string systemPathOf(const DirEntry& entry) const;

    // Fits the Name column to the names shown: with long names the column is
    // as wide as the longest name (at least 9, at most 64 characters) unless
    // the user has sized it, and a name cut to the column keeps apart from
    // every other (cut in the middle when cutting its end would not).
    void fitNameColumn();

    // Frees every entry and both arrays; entryCount 0.
    void clearEntries();
    // Appends an entry at the end of the chain (scan order).
    void appendEntry(std::unique_ptr<DirEntry> entry);

    // For an archive or listing file: its change state since the scan (-1 no
    // snapshot, 0 unchanged, 1 missing, 2 modified). 0 for a directory.
    [[nodiscard]] int reopen() override;
    // Line i's cells, for the entry order[i]: 0 the base name (with long
    // names the whole name, cut to fit the column as fitNameColumn chose), 1 the
    // extension with its dot ("." without one), 2 "<DIR>" or the size, 3 the
    // date and time "dd.mm.yy hh:mm" with blanks for leading zeros of day,
    // year and hour. None for other columns, a negative i, i not below
    // entryCount, or when order is not built.
    DynStringPtr cellText(int32_t i, int column) override;
    // The entry's name, with a trailing backslash for a directory; none under
    // the conditions of cellText.
    DynStringPtr itemName(int32_t i) override;
    int32_t lineCount() const override;
    bool isDirectory() const override;
    // The column table from column min(layout, 5) on (negative: 0). The
    // four cell columns can be pressed to sort the list (kColumnSortable).
    ColumnSpec* columnTable(int layout) override;
    // A row is UTF-8 when its entry's name is (isUtf8Name); the other
    // cells are ASCII.
    bool lineIsUtf8(int32_t i) const override;
    bool holdsUtf8Lines() const override;

    // The entry shown on line i, or none (conditions of cellText).
    DirEntry* entryAt(int32_t i) const;

    FilePath path;                 // copy of the side's path; snapshot for archives and listings
    DirEntry* entries = nullptr;   // head of the chain, scan order
    std::unique_ptr<DirEntry*[]> order;   // display order, entryCount pointers, or none
    std::unique_ptr<DirEntry*[]> byName;  // kind and name order (matching), or none
    int32_t entryCount = 0;
    int32_t sortMode = -1;         // SortMode of order; -1 unsorted, scan order or arranged
    ColumnSpec columns[6];
    bool longNames = false;        // listed with long names: the Name column shows them whole
    bool wholeTree = false;        // entries are relative paths of a whole tree
    int32_t filteredCount = 0;     // entries the patterns and .gitignore rules left out
    std::string scanError;         // why an archive could not be listed ("is truncated"), else empty
    // Whole tree: empty folders that are no rows because the other side has
    // them too (foldTreeFolders); they still count as this side's folders.
    std::vector<std::string> unlistedFolders;
    // Nonzero when a limit cut the listing: the number of members listed
    // before the archive's listing stopped; the rest was never seen.
    uint32_t cutAt = 0;

private:
    // Owns the entries; the chain links them in the same order.
    std::vector<std::unique_ptr<DirEntry>> owned_;
    DirEntry* tail_ = nullptr;

    int scanPattern(const ScanOptions& options, ProgressMonitor* monitor);
    int scanTree(const ScanOptions& options, ProgressMonitor* monitor);
    int scanArchive(const CompareSide& side, const ScanOptions& options, ProgressMonitor* monitor);

    // Names cut to the Name column, for the entries whose name is longer.
    std::unordered_map<const DirEntry*, std::string> cutNames_;
    int32_t cutWidth_ = -1;  // the Name column width cutNames_ was made for
    void cutNames();
    int scanListing(CompareSide& side, ProgressMonitor* monitor);
};
