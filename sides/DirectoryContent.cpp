// Directory scanning: the file system through the platform's wildcard search,
// a ZIP archive through its local headers, a listing file through the
// listing reader; and the cells of a directory row.
#include "sides/DirectoryContent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ProgressMonitor.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/ContentKind.h"
#include "sides/IgnoreRules.h"
#include "sides/ListingReader.h"
#include "sides/MemberFilter.h"
#include "sides/TemporaryFiles.h"
#include "sides/TreeWalk.h"
#include "archive/TarArchive.h"
#include "engine/FileStream.h"
#include "zip/MemberNames.h"
#include "zip/CentralDirectory.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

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

// The Size cell of an entry that is no file of data.
const char* kindText(uint16_t attributes) {
    if (attributes & kAttrLink) return "<LINK>";
    if (attributes & kAttrFifo) return "<FIFO>";
    if (attributes & kAttrSocket) return "<SOCKET>";
    if (attributes & kAttrDevice) return "<DEVICE>";
    return nullptr;
}

bool cancelled(ProgressMonitor* monitor) { return monitor && monitor->step(1, 1) != 0; }

bool listsEverything(const FilePath& path) {
    return path.name.str() && std::strcmp(path.name.str(), "*") == 0 && path.ext.str() &&
           std::strcmp(path.ext.str(), ".*") == 0;
}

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

int DirectoryContent::scan(CompareSide& side, bool longNames_, ProgressMonitor* monitor) {
    ScanOptions options;
    options.longNames = longNames_;
    return scan(side, options, monitor);
}

int DirectoryContent::scan(CompareSide& side, const ScanOptions& options, ProgressMonitor* monitor) {
    clearEntries();
    path.parse(side.path.str());
    longNames = options.longNames;
    wholeTree = false;
    filteredCount = 0;
    scanError.clear();
    unlistedFolders.clear();
    cutAt = 0;
    int result = 0;
    if (path.namesPattern()) {
        // A whole tree starts from a directory's every entry; a narrower
        // pattern is listed one level.
        if (options.wholeTree && listsEverything(path)) result = scanTree(options, monitor);
        else result = scanPattern(options, monitor);
    } else if (side.namesArchive()) {
        result = scanArchive(side, options, monitor);
    } else if (path.hasExt(".DIR")) {
        result = scanListing(side, monitor);
    }
    sortMode = -1;
    return result < 0 ? kScanFailed : entryCount;
}

std::string DirectoryContent::systemPathOf(const DirEntry& entry) const {
    FilePath& listed = const_cast<FilePath&>(path);
    if (listed.namesFile()) return std::string();
    return std::string(listed.driveText()) + listed.dir.str() + entry.systemText();
}

int DirectoryContent::scanTree(const ScanOptions& options, ProgressMonitor* monitor) {
    wholeTree = true;
    TreeWalkOptions walkOptions;
    walkOptions.longNames = options.longNames;
    walkOptions.excludePatterns = options.excludePatterns;
    walkOptions.gitignore = options.gitignore;
    TreeWalk walk(walkOptions);

    class Appender : public TreeVisitor {
    public:
        explicit Appender(DirectoryContent& content) : content_(content) {}
        int visit(const TreeItem& item) override {
            std::unique_ptr<DirEntry> entry;
            if (item.kind == TreeItemKind::Unreadable || !item.found) {
                const uint16_t attributes =
                    kAttrDirectory | (item.kind == TreeItemKind::Unreadable ? kAttrUnreadable : 0);
                entry = std::make_unique<DirEntry>(attributes, 0u, 0u, 0u, item.path.c_str());
            } else {
                entry = std::make_unique<DirEntry>(*item.found, item.path.c_str());
            }
            entry->setSystemName(item.systemPath.c_str());
            content_.appendEntry(std::move(entry));
            return 0;
        }

    private:
        DirectoryContent& content_;
    } appender(*this);

    const std::string root = std::string(path.driveText()) + path.dir.str();
    const int walked = walk.walk(root.c_str(), appender, monitor);
    filteredCount = walk.filtered();
    return walked == TreeWalk::kDone ? 0 : -1;
}

int DirectoryContent::scanPattern(const ScanOptions& options, ProgressMonitor* monitor) {
    platform::FoundItem item;
    SearchHandle search(platform::os().findFirst(path.str(), item));
    // The search interface reports "nothing matched" and "could not search"
    // alike; either way the pattern names nothing to compare.
    if (search.get() < 0) return -1;
    const NamePatterns patterns(options.excludePatterns);
    GitIgnoreFile gitignore;
    if (options.gitignore) gitignore.parse(readGitignoreText(std::string(path.driveText()) + path.dir.str()));
    do {
        if (isDotEntry(item.name)) continue;
        const std::string real = platform::unescapeText(item.systemName[0] ? item.systemName : item.name);
        if (patterns.excludes(real.c_str(), real.c_str()) ||
            gitignore.match(real, item.isDirectory) == GitIgnoreFile::kExcluded) {
            ++filteredCount;
            continue;
        }
        const char* shown = item.name;
        DynString upper;
        if (!options.longNames) {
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

namespace {

// One member of an archive under its whole name (backslashes).
struct ArchiveMember {
    std::string name;
    uint16_t attributes = 0;  // kAttrDirectory, kAttrLink
    uint32_t time = 0, date = 0;  // packed as DirEntry keeps them
    uint64_t size = 0;
    uint32_t crc = 0;
};

bool isGitignore(const std::string& name) {
    const size_t slash = name.rfind('\\');
    return name.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, ".gitignore") == 0;
}

// The text of a ZIP member (at most 1 MiB), through a temporary file that
// is removed again; empty when it cannot be extracted.
std::string zipMemberText(const char* archivePath, const std::string& member) {
    FilePath temporary;
    if (TemporaryFiles::pathFor(member.c_str(), temporary) != TemporaryFiles::kOk) return std::string();
    bool extracted;
    {
        ZipExtractor extractor(archivePath);
        extractor.setSizeLimit(1u << 20);
        extracted = extractor.extractMember(nullptr, member.c_str(), temporary.str()) == 0;
    }
    std::string text;
    if (extracted) {
        FileStream file(temporary.str());
        if (file.openFile(0) == 0) {
            char buffer[4096];
            int32_t n = 0;
            while ((n = file.readBytes(buffer, sizeof buffer, -1)) > 0) text.append(buffer, static_cast<size_t>(n));
        }
    }
    if (FilePath::isExistingFile(temporary.str()) && temporary.removeFile() == 0) TemporaryFiles::fileRemoved(temporary);
    return text;
}

std::string slashed(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

int DirectoryContent::scanArchive(const CompareSide& side, const ScanOptions& options, ProgressMonitor* monitor) {
    wholeTree = options.wholeTree;
    std::vector<ArchiveMember> members;
    std::map<std::string, std::string> gitignores;  // full member name -> text
    if (side.kind == ContentKind::TarArchive) {
        TarArchive tar(path.str());
        std::shared_ptr<const TarListing> listing;
        std::string reason;
        const int listed = tar.list(listing, monitor, reason);
        if (listed == TarArchive::kCancelled) return -1;
        if (listed != TarArchive::kOk) {
            scanError = reason;
            return -1;
        }
        path.takeSnapshot();
        members.reserve(listing->entries.size());
        for (const TarEntry& e : listing->entries) {
            ArchiveMember m;
            m.name = e.name;
            m.attributes = uint16_t((e.isDirectory ? kAttrDirectory : 0) | (e.isSymbolicLink ? kAttrLink : 0));
            const DirEntry stamped(0, membernames::dosStampOf(e.mtime, DosStamp{}), 0u, "");
            m.time = stamped.time;
            m.date = stamped.date;
            m.size = e.size;
            m.crc = e.crc;
            members.push_back(std::move(m));
        }
        if (options.gitignore) gitignores = listing->gitignores;
    } else {
        ZipArchive archive(path.str());
        if (archive.openRead() != 0) return 0;
        path.takeSnapshot();
        while (std::unique_ptr<DirEntry> entry = archive.readNextMember()) {
            ArchiveMember m;
            m.name = entry->name.str();
            m.attributes = entry->attributes & kAttrDirectory;
            m.time = entry->time;
            m.date = entry->date;
            m.size = entry->size;
            m.crc = entry->crc;
            members.push_back(std::move(m));
        }
        if (archive.listingCut()) cutAt = CentralDirectory::memberLimit();
        if (options.gitignore) {
            for (const ArchiveMember& m : members)
                if (!(m.attributes & kAttrDirectory) && isGitignore(m.name))
                    gitignores[m.name] = zipMemberText(path.str(), m.name);
        }
    }

    // The filter sees paths relative to the folder shown.
    const std::string prefix = side.archiveFolder.str();
    std::map<std::string, std::string> rules;  // folder relative to prefix, '/' -> text
    for (const auto& [name, text] : gitignores) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string relative = name.substr(prefix.size());
        const size_t slash = relative.rfind('\\');
        rules[slashed(slash == std::string::npos ? std::string() : relative.substr(0, slash))] = text;
    }
    const MemberFilter filter(options.excludePatterns, rules, wholeTree);

    std::unordered_set<std::string> excluded;   // outermost parts left out
    std::unordered_set<std::string> seen;       // names listed
    std::unordered_set<std::string> occupied;   // tree: folders with something below them
    std::vector<size_t> folders;                // tree: folder members, listed when nothing lies below
    auto markAncestors = [&](const std::string& relative) {
        for (size_t slash = relative.find('\\'); slash != std::string::npos; slash = relative.find('\\', slash + 1))
            occupied.insert(relative.substr(0, slash));
    };
    auto add = [&](const ArchiveMember& m, const std::string& name, uint16_t attributes, bool own) {
        if (!seen.insert(name).second) return true;
        const bool folder = (attributes & kAttrDirectory) != 0;
        const uint32_t size = m.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(m.size);
        // A folder implied by a member inside it has no date or size of its own.
        auto entry = own ? std::make_unique<DirEntry>(attributes, m.time, m.date, size, name.c_str())
                         : std::make_unique<DirEntry>(attributes, DosStamp{}, 0u, name.c_str());
        if (!folder && own) {
            entry->crc = m.crc;
            entry->hasCrc = true;
        }
        // A member's UTF-8 name is listed in the form the file system's
        // names take here, so that it pairs with the file it was made from;
        // the archive still knows it by its own.
        const std::string local = platform::os().nameFromUtf8(name.data(), name.size());
        if (local != name) {
            auto shown = std::make_unique<DirEntry>(entry->attributes, entry->time, entry->date, entry->size,
                                                    local.c_str());
            shown->crc = entry->crc;
            shown->hasCrc = entry->hasCrc;
            shown->setSystemName(name.c_str());
            entry = std::move(shown);
        }
        appendEntry(std::move(entry));
        return !cancelled(monitor);
    };

    for (size_t i = 0; i < members.size(); ++i) {
        const ArchiveMember& m = members[i];
        if (m.name.size() <= prefix.size() || m.name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string relative = m.name.substr(prefix.size());
        const bool isFolder = (m.attributes & kAttrDirectory) != 0;
        const size_t slash = relative.find('\\');
        if (!wholeTree) {
            // One level: the entry is the first name; a deeper member shows
            // as its folder's entry, without the member's own date and size.
            const std::string first = slash == std::string::npos ? relative : relative.substr(0, slash);
            const bool firstIsFolder = slash != std::string::npos || isFolder;
            const std::string out = filter.excludedPart(slashed(first), firstIsFolder);
            if (!out.empty()) {
                excluded.insert(out);
                continue;
            }
            const bool own = slash == std::string::npos;
            const uint16_t attributes = firstIsFolder ? kAttrDirectory : (m.attributes & kAttrLink);
            if (!add(m, first, attributes, own)) return -1;
            continue;
        }
        markAncestors(relative);
        const std::string out = filter.excludedPart(slashed(relative), isFolder);
        if (!out.empty()) {
            excluded.insert(out);
            continue;
        }
        if (isFolder) {
            folders.push_back(i);
            continue;
        }
        if (!add(m, relative, m.attributes & kAttrLink, true)) return -1;
    }
    // A folder member is a row of its own only when nothing lies below it,
    // as an empty directory of a tree is.
    for (size_t i : folders) {
        const std::string relative = members[i].name.substr(prefix.size());
        if (occupied.count(relative)) continue;
        if (!add(members[i], relative, kAttrDirectory, true)) return -1;
    }
    filteredCount = static_cast<int32_t>(excluded.size());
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
        if (longNames) {
            // Long names keep their extension; a name longer than the
            // column shows the cut that keeps it apart from the others.
            if (cutWidth_ != columns[0].width) cutNames();
            auto cut = cutNames_.find(entry);
            return std::make_unique<DynString>(cut != cutNames_.end() ? cut->second.c_str() : entry->name.str());
        }
        // The text before the extension, when ext points into the name.
        const char* name = entry->name.str();
        const char* end = name + std::strlen(name);
        const bool inName = entry->ext >= name && entry->ext < end;
        const std::string base = inName ? std::string(name, entry->ext) : std::string(name);
        return std::make_unique<DynString>(base.c_str());
    }
    case 1:
        return std::make_unique<DynString>(entry->ext);
    case 2:
        if (entry->attributes & kAttrDirectory) return std::make_unique<DynString>("<DIR>");
        if (const char* kind = kindText(entry->attributes)) return std::make_unique<DynString>(kind);
        if (entry->attributes & kAttrUnreadable) return std::make_unique<DynString>("");
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(entry->size));
        return std::make_unique<DynString>(buffer);
    case 3: {
        if (entry->attributes & kAttrUnreadable) return std::make_unique<DynString>("cannot be read");
        const unsigned day = entry->date & 0xFF;
        const unsigned month = (entry->date >> 8) & 0xFF;
        unsigned year = ((entry->date >> 16) & 0xFF) + 20;
        if (year >= 100) year -= 100;
        const unsigned minute = (entry->time >> 16) & 0xFF;
        const unsigned hour = (entry->time >> 24) & 0xFF;
        if (entry->attributes & kAttrShowSeconds) {
            const unsigned second = (entry->time >> 8) & 0xFF;
            std::snprintf(buffer, sizeof buffer, "%2u.%02u.%2u %2u:%02u:%02u", day, month, year, hour,
                          minute, second);
        } else {
            std::snprintf(buffer, sizeof buffer, "%2u.%02u.%2u %2u:%02u", day, month, year, hour, minute);
        }
        return std::make_unique<DynString>(buffer);
    }
    default:
        return nullptr;
    }
}

DynStringPtr DirectoryContent::itemName(int32_t i) {
    const DirEntry* entry = entryAt(i);
    if (!entry) return nullptr;
    // The name the system knows: the shown one may be upper-cased or hold
    // bytes that a path would read as separators or wildcards.
    auto name = std::make_unique<DynString>(entry->systemText());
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

bool DirectoryContent::lineIsUtf8(int32_t i) const {
    const DirEntry* entry = entryAt(i);
    return entry && isUtf8Name(entry->name.str(), std::strlen(entry->name.str()));
}

bool DirectoryContent::holdsUtf8Lines() const {
    for (const DirEntry* e = entries; e; e = e->nextEntry)
        if (isUtf8Name(e->name.str(), std::strlen(e->name.str()))) return true;
    return false;
}

namespace {

// A name as the Name column shows it: its bytes, or for a UTF-8 name its
// characters, each with its display columns.
class ShownName {
public:
    explicit ShownName(const char* name) : text_(name) {
        if (!isUtf8Name(text_.data(), text_.size())) {
            columns_ = text_.size();
            return;
        }
        chars_ = utf8Characters(text_.data(), text_.size());
        for (const Utf8Character& c : chars_) columns_ += static_cast<size_t>(c.columns);
    }

    size_t columns() const { return columns_; }
    const std::string& text() const { return text_; }

    // The name cut to width columns with "..." after `head` columns of its
    // start (a wide character that does not fit whole is left out).
    std::string cutAt(size_t width, size_t head) const {
        const size_t tail = width - 3 - head;
        if (chars_.empty()) return text_.substr(0, head) + "..." + text_.substr(text_.size() - tail);
        size_t front = 0, used = 0;
        while (front < chars_.size() && used + static_cast<size_t>(chars_[front].columns) <= head)
            used += static_cast<size_t>(chars_[front++].columns);
        size_t back = chars_.size();
        used = 0;
        while (back > front && used + static_cast<size_t>(chars_[back - 1].columns) <= tail)
            used += static_cast<size_t>(chars_[--back].columns);
        const size_t headBytes = front < chars_.size() ? chars_[front].offset : text_.size();
        const size_t tailStart = back < chars_.size() ? chars_[back].offset : text_.size();
        return text_.substr(0, headBytes) + "..." + text_.substr(tailStart);
    }

private:
    std::string text_;
    std::vector<Utf8Character> chars_;  // UTF-8 names only
    size_t columns_ = 0;
};

size_t nameColumns(const DirEntry* e) { return ShownName(e->name.str()).columns(); }

}  // namespace

void DirectoryContent::fitNameColumn() {
    cutNames_.clear();
    if (!longNames) return;
    // Widths count the separator blank in front, as every column's does,
    // and a blank after the name keeps it apart from the Ext column.
    constexpr size_t kMinWidth = 9, kMaxWidth = 64;
    size_t longest = 0;
    for (DirEntry* e = entries; e; e = e->nextEntry) longest = std::max(longest, nameColumns(e));
    if (!(columns[0].flags & kColumnUserSized))
        columns[0].width = int32_t(std::min(kMaxWidth, std::max(kMinWidth, longest + 2)));
    cutNames();
}

void DirectoryContent::cutNames() {
    cutNames_.clear();
    cutWidth_ = columns[0].width;
    const size_t width = size_t(std::max(columns[0].width - 2, int32_t(4)));

    bool anyCut = false;
    for (DirEntry* e = entries; e && !anyCut; e = e->nextEntry) anyCut = nameColumns(e) > width;
    if (!anyCut) return;

    // Every name that does not fit is cut at its end first; where two cut
    // names (or a cut name and a whole one) read alike, the cut moves to
    // the middle, then outwards, until they read apart.
    std::unordered_map<std::string, int> shown;  // shown text -> how many entries show it
    std::vector<std::pair<DirEntry*, ShownName>> cut;
    for (DirEntry* e = entries; e; e = e->nextEntry) {
        ShownName name(e->name.str());
        if (name.columns() <= width) ++shown[name.text()];
        else cut.emplace_back(e, std::move(name));
    }
    const size_t room = width - 3;
    std::vector<size_t> heads;
    heads.push_back(room);  // cut at the end
    for (size_t d = 0; d <= room; ++d) {
        if (room / 2 + d <= room) heads.push_back(room / 2 + d);
        if (d > 0 && d <= room / 2) heads.push_back(room / 2 - d);
    }
    for (const auto& [e, name] : cut) ++shown[name.cutAt(width, room)];
    for (const auto& [e, name] : cut) {
        std::string form = name.cutAt(width, room);
        if (shown[form] > 1) {
            for (size_t head : heads) {
                const std::string other = name.cutAt(width, head);
                auto found = shown.find(other);
                if (found == shown.end() || found->second == 0) {
                    --shown[form];
                    form = other;
                    ++shown[form];
                    break;
                }
            }
        }
        cutNames_[e] = form;
    }
}
