// The file rows of a directory comparison, each opened as a comparison of
// its own, for the reports that cover a whole directory pair. A row is
// opened as a double-click opens it (both sides marked), so archive members
// are extracted and removed again with the opened document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/CompareDocument.h"
#include "report/SideText.h"

struct TreeEntry {
    int32_t row = -1;
    std::string leftItem;   // item name on the left, empty when the row has none
    std::string rightItem;  // the same on the right
    CompareDocument* pair = nullptr;  // the opened comparison (for one-sided rows: the file against the other directory)
    SideText left;          // the bytes of each side; empty where the row has no file
    SideText right;
    bool differs = false;   // the two files differ (a one-sided row always does)
};

// Calls visit for every row of directory whose items are files (rows of
// subdirectories, and rows holding a FIFO, socket, device or an entry that
// cannot be read, are left out: they are never opened), in row order. Returns 0 when every row was
// visited, -1 when a row could not be opened or read (message in error), or
// 1 when visit returned false.
[[nodiscard]] int walkFilePairs(CompareDocument& directory, const std::function<bool(TreeEntry&)>& visit,
                                std::string& error);

// An item name as a path part of a report, as the listing shows it: its
// components joined with slashes, with the escapes of the system's names
// taken back (a POSIX name holding a backslash shows it), and normalised
// so that no tool reading a report's names is led out of the tree: empty,
// "." and ".." components, and a drive ("C:") in front, are left out (an
// archive member may be called "../../x" or "/etc/x").
std::string itemPathPart(const std::string& item);
