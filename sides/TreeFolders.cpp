// Folding one side's entries against the other side's folders.
#include "sides/TreeFolders.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "sides/DirectoryContent.h"

namespace {

using Folders = std::unordered_set<std::string>;

// Every folder a list shows or implies: its folder entries and every
// folder its entries lie in. Names are the system's (the archive's own, or
// the file system's), '\' between names.
Folders foldersOf(const DirectoryContent& list) {
    Folders folders(list.unlistedFolders.begin(), list.unlistedFolders.end());
    for (const DirEntry* e = list.entries; e; e = e->nextEntry) {
        const std::string name = e->systemText();
        if (e->attributes & kAttrDirectory) folders.insert(name);
        for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1))
            folders.insert(name.substr(0, slash));
    }
    return folders;
}

void fold(DirectoryContent& list, const Folders& other) {
    std::vector<std::unique_ptr<DirEntry>> kept;
    std::vector<std::string> unlisted;
    std::unordered_set<std::string> folded;  // folder rows made so far
    bool changed = false;
    for (const DirEntry* e = list.entries; e; e = e->nextEntry) {
        const std::string name = e->systemText();
        // The outermost folder on the entry's way that the other side lacks.
        size_t slash = name.find('\\');
        while (slash != std::string::npos && other.count(name.substr(0, slash))) slash = name.find('\\', slash + 1);
        if (slash != std::string::npos) {
            changed = true;
            const std::string folder = name.substr(0, slash);
            if (!folded.insert(folder).second) continue;
            // The row shows the folder as the entry shows its path.
            const std::string shown = std::string(e->name.str()).substr(0, slash);
            auto row = std::make_unique<DirEntry>(kAttrDirectory, DosStamp{}, 0u, shown.c_str());
            row->setSystemName(folder.c_str());
            kept.push_back(std::move(row));
            continue;
        }
        const bool emptyFolder = (e->attributes & kAttrDirectory) && !(e->attributes & kAttrUnreadable);
        if (emptyFolder && other.count(name)) {
            changed = true;  // its counterpart is there: nothing to report
            unlisted.push_back(name);
            continue;
        }
        if (emptyFolder && folded.count(name)) continue;
        kept.push_back(std::make_unique<DirEntry>(*e));
    }
    if (!changed) return;
    const int32_t filtered = list.filteredCount;
    list.clearEntries();
    for (auto& entry : kept) list.appendEntry(std::move(entry));
    list.filteredCount = filtered;
    list.unlistedFolders.insert(list.unlistedFolders.end(), unlisted.begin(), unlisted.end());
    list.sortMode = -1;
}

}  // namespace

void foldTreeFolders(DirectoryContent& left, DirectoryContent& right) {
    if (!left.wholeTree || !right.wholeTree) return;
    const Folders leftFolders = foldersOf(left);
    const Folders rightFolders = foldersOf(right);
    fold(left, rightFolders);
    fold(right, leftFolders);
}
