// Pairing two directory lists by entry name. The primary list is sorted by
// the user's sort key; the secondary is arranged so that every entry with a
// same-named partner sits where its partner sits and the others fall near
// where the sort key puts them; a merge walk then emits one row per pair or
// per entry alone, equal or differing by date, time and size.
#pragma once

#include <cstdint>

class DirectoryContent;
class PairList;
class ProgressMonitor;
class Settings;
struct DirEntry;

// The order of two entries under a sort mode: -1 a first, 1 b first, 0 tied.
// Directories come before files in every mode. Mode 2 (extension): the
// extensions, then the name rule; 3 (date): the newer first, no tie-break
// after date and time; 4 (size): the larger first, then the date rule; any
// other mode (1, name): the whole names byte-wise as unsigned bytes, then
// the extensions. So 'A.TXT' < 'B' < 'a.txt'.
int compareEntries(const DirEntry& a, const DirEntry& b, int mode);

// The names are equal byte for byte (letter case counts, the directory bit
// is not looked at); false when b is none.
bool sameName(const DirEntry& a, const DirEntry* b);

// Same name, and (ignoreDate or equal time and date) and (ignoreSize or
// equal size). The directory bit is not looked at.
bool sameEntry(const DirEntry& a, const DirEntry& b, bool ignoreDate, bool ignoreSize);

// Builds the list's display order (from the chain, when not built yet),
// marks every entry as without partner (0x40), and sorts the order by mode
// unless it is sorted by that mode already. Entries that tie have no
// defined order among themselves. Nothing happens to a list without entries.
void sortList(DirectoryContent& list, int mode);

// Arranges the secondary list's order against the sorted primary: the
// partners (same kind and name) in the primary's order, with their 0x40
// bits cleared on both sides, and every other entry inserted next to where
// the primary's sort key would put it. Each entry of the secondary is placed
// exactly once; when one list holds several entries of the same kind and
// name they pair up one to one in order. The secondary's sortMode becomes
// -1. Returns 0, or -1 when the monitor cancelled.
[[nodiscard]] int arrangeAgainst(DirectoryContent& secondary, DirectoryContent& primary,
                                 ProgressMonitor* monitor);

// Fills rows with the pairing of two directory lists under the settings'
// SortMode and DirOptions (0x01 rows with a directory left out, 0x02 rows
// with one entry left out, 0x04 dates and 0x08 sizes not compared, 0x20 the
// right list is primary). Line indices are positions in each list's order.
// Reports three stages to the monitor. Returns 0, or -1 when the monitor
// cancelled or a row could not be stored (the rows appended so far stay).
[[nodiscard]] int compareDirectories(DirectoryContent& left, DirectoryContent& right, PairList& rows,
                                     const Settings& settings, ProgressMonitor* monitor);
