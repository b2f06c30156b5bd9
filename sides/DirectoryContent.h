// The content of a side that names a directory, a wildcard pattern, a ZIP
// archive or a saved directory listing: one directory entry per line, in a
// chain kept in scan order, shown in the order that sorting or matching
// against the other side's list builds. One level only: subdirectories are
// entries that the user opens as new comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/RowLayout.h"
#include "engine/LineList.h"
#include "strings/DirEntry.h"
#include "strings/FilePath.h"

class CompareSide;
class ProgressMonitor;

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

    // Frees every entry and both arrays; entryCount 0.
    void clearEntries();
    // Appends an entry at the end of the chain (scan order).
    void appendEntry(std::unique_ptr<DirEntry> entry);

    // For an archive or listing file: its change state since the scan (-1 no
    // snapshot, 0 unchanged, 1 missing, 2 modified). 0 for a directory.
    [[nodiscard]] int reopen() override;
    // Line i's cells, for the entry order[i]: 0 the base name, 1 the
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

    // The entry shown on line i, or none (conditions of cellText).
    DirEntry* entryAt(int32_t i) const;

    FilePath path;                 // copy of the side's path; snapshot for archives and listings
    DirEntry* entries = nullptr;   // head of the chain, scan order
    std::unique_ptr<DirEntry*[]> order;   // display order, entryCount pointers, or none
    std::unique_ptr<DirEntry*[]> byName;  // kind and name order (matching), or none
    int32_t entryCount = 0;
    int32_t sortMode = -1;         // SortMode of order; -1 unsorted, scan order or arranged
    ColumnSpec columns[6];

private:
    // Owns the entries; the chain links them in the same order.
    std::vector<std::unique_ptr<DirEntry>> owned_;
    DirEntry* tail_ = nullptr;

    int scanPattern(bool longNames, ProgressMonitor* monitor);
    int scanArchive(const CompareSide& side, ProgressMonitor* monitor);
    int scanListing(CompareSide& side, ProgressMonitor* monitor);
};
