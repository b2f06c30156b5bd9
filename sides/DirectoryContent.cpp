// Directory scanning: the file system through the platform's wildcard search,
// a ZIP archive through its local headers, a listing file through the
// listing reader; and the cells of a directory row.
#include "sides/DirectoryContent.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/ListingReader.h"
#include "zip/ZipArchive.h"

namespace {

// Caption, width, flags. The last two end the row and the table.
const ColumnSpec kDirectoryColumns[6] = {
    {9, "Name", kColumnSortable},
    {4, "Ext", kColumnNoSeparator | kColumnSortable},
    {10, "Size", kColumnRightAligned | kColumnSortable},
    {15, "Date", kColumnSortable},
    {10000, "", 0},
    {0, "", 0},
};

// A search handle that is closed when it goes out of scope.
class SearchHandle {
public:
    explicit SearchHandle(long handle) : handle_(handle) {}
    ~SearchHandle() {
        if (handle_ >= 0) platform::os().findClose(handle_);
    }
    SearchHandle(const SearchHandle&) = delete;
    SearchHandle& operator=(const SearchHandle&) = delete;
    long get() const { return handle_; }

private:
    long handle_;
};

bool isDotEntry(const char* name) {
    return (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
}

bool cancelled(ProgressMonitor* monitor) { return monitor && monitor->step(1, 1) != 0; }

}  // namespace

DirectoryContent::DirectoryContent() {
    for (int i = 0; i < 6; ++i) columns[i] = kDirectoryColumns[i];
}

DirectoryContent::~DirectoryContent() { clearEntries(); }

void DirectoryContent::clearEntries() {
    order.reset();
    byName.reset();
    owned_.clear();
    entries = nullptr;
    tail_ = nullptr;
    entryCount = 0;
}

void DirectoryContent::appendEntry(std::unique_ptr<DirEntry> entry) {
    DirEntry* raw = entry.get();
    raw->nextEntry = nullptr;
    owned_.push_back(std::move(entry));
    if (tail_) tail_->nextEntry = raw;
    else entries = raw;
    tail_ = raw;
    ++entryCount;
}

int DirectoryContent::scan(CompareSide& side, bool longNames, ProgressMonitor* monitor) {
    clearEntries();
    path.parse(side.path.str());
    int result = 0;
    if (path.namesPattern()) result = scanPattern(longNames, monitor);
    else if (side.namesArchive()) result = scanArchive(side, monitor);
    else if (path.hasExt(".DIR")) result = scanListing(side, monitor);
    sortMode = -1;
    return result < 0 ? kScanFailed : entryCount;
}

int DirectoryContent::scanPattern(bool longNames, ProgressMonitor* monitor) {
    platform::FoundItem item;
    SearchHandle search(platform::os().findFirst(path.str(), item));
    // The search interface reports "nothing matched" and "could not search"
    // alike; either way the pattern names nothing to compare.
    if (search.get() < 0) return -1;
    do {
        if (isDotEntry(item.name)) continue;
        const char* shown = item.name;
        DynString upper;
        if (!longNames) {
            upper.assign(item.shortName[0] ? item.shortName : item.name);
            upper.toUpper();
            shown = upper.str();
        }
        appendEntry(std::make_unique<DirEntry>(item, shown));
        if (cancelled(monitor)) return -1;
    } while (platform::os().findNext(search.get(), item));
    // Only the report that no more items match ends a listing; a directory
    // that could not be read to its end would compare as if files were gone.
    return platform::os().findFailed(search.get()) ? -1 : 0;
}

int DirectoryContent::scanArchive(const CompareSide& side, ProgressMonitor* monitor) {
    ZipArchive archive(path.str());
    if (archive.openRead() != 0) return 0;
    path.takeSnapshot();
    // A subfolder is reported once for every member inside it; the first
    // report stands. The names live in the entries, which outlive the set.
    std::unordered_set<std::string_view> seen;
    while (std::unique_ptr<DirEntry> entry = archive.readNextEntry(side.archiveFolder.str())) {
        const std::string_view name(entry->name.str());
        if (!seen.insert(name).second) continue;
        appendEntry(std::move(entry));
        if (cancelled(monitor)) return -1;
    }
    return 0;
}

int DirectoryContent::scanListing(CompareSide& side, ProgressMonitor* monitor) {
    ListingReader reader(path.str(), side.archiveFolder.str());
    if (reader.openRead() != 0) return 0;
    path.takeSnapshot();
    while (std::unique_ptr<DirEntry> entry = reader.nextListedEntry()) {
        if (cancelled(monitor)) return -1;
        appendEntry(std::move(entry));
    }
    if (!reader.header.ownsNothing()) side.archiveFolder.assign(reader.header.text());
    return 0;
}

int DirectoryContent::reopen() {
    if (!path.namesFile()) return 0;
    return static_cast<int>(path.checkChanged());
}

DirEntry* DirectoryContent::entryAt(int32_t i) const {
    if (i < 0 || !order || i >= entryCount) return nullptr;
    return order[i];
}

DynStringPtr DirectoryContent::cellText(int32_t i, int column) {
    const DirEntry* entry = entryAt(i);
    if (!entry) return nullptr;
    char buffer[40];
    switch (column) {
    case 0: {
        const char* name = entry->name.str();
        const char* dot = std::strrchr(name, '.');
        const std::string base = dot ? std::string(name, dot) : std::string(name);
        return std::make_unique<DynString>(base.c_str());
    }
    case 1:
        return std::make_unique<DynString>(entry->ext);
    case 2:
        if (entry->attributes & kAttrDirectory) return std::make_unique<DynString>("<DIR>");
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(entry->size));
        return std::make_unique<DynString>(buffer);
    case 3: {
        const unsigned day = entry->date & 0xFF;
        const unsigned month = (entry->date >> 8) & 0xFF;
        unsigned year = ((entry->date >> 16) & 0xFF) + 20;
        if (year >= 100) year -= 100;
        const unsigned minute = (entry->time >> 16) & 0xFF;
        const unsigned hour = (entry->time >> 24) & 0xFF;
        std::snprintf(buffer, sizeof buffer, "%2u.%02u.%2u %2u:%02u", day, month, year, hour, minute);
        return std::make_unique<DynString>(buffer);
    }
    default:
        return nullptr;
    }
}

DynStringPtr DirectoryContent::itemName(int32_t i) {
    const DirEntry* entry = entryAt(i);
    if (!entry) return nullptr;
    auto name = std::make_unique<DynString>(entry->name.str());
    if (entry->attributes & kAttrDirectory) name->append("\\");
    return name;
}

int32_t DirectoryContent::lineCount() const { return entryCount; }

bool DirectoryContent::isDirectory() const { return true; }

ColumnSpec* DirectoryContent::columnTable(int layout) {
    if (layout < 0) layout = 0;
    if (layout > 5) layout = 5;
    return &columns[layout];
}
