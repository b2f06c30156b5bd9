// The tree walk: a stack of directories still to list, each listed with the
// platform's search, every entry tested against the exclusion rules before
// it is delivered or entered.
#include "sides/TreeWalk.h"

#include <algorithm>
#include <cstring>

#include "engine/ProgressMonitor.h"
#include "sides/IgnoreRules.h"
#include "strings/DynString.h"

namespace {

// Owns one directory search of the platform, so that each way out of the loop in walk, the
// cancelled returns included, closes it. It can't be copied, as two owners would close the same
// handle twice.
class Search {
public:
    // A search that starts has filled item with its first entry already, so the caller must look
    // at item before it asks for the next one.
    explicit Search(const std::string& pattern, platform::FoundItem& item)
        : handle_(platform::os().findFirst(pattern.c_str(), item)) {}
    ~Search() {
        if (handle_ >= 0) platform::os().findClose(handle_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    long get() const { return handle_; }

private:
    long handle_;
};

// Entering these two would list the same directory or its parent again without end. Names that
// merely begin with dots, such as ".git" or "..a", don't match.
bool isDotEntry(const char* name) {
    return (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
}

// The relative path in the rules' form: '/' between the real names. Only
// separators are turned; a backslash inside a name travels escaped and
// comes back as itself.
std::string rulePath(const std::string& systemPath) {
    // Turning comes before unescaping: the other way round, a backslash restored inside a name
    // would be taken for a separator.
    std::string turned = systemPath;
    for (char& c : turned)
        if (c == '\\') c = '/';
    return platform::unescapeText(turned.c_str());
}

// A directory found but not yet listed. Both paths are kept because the shown one may be an
// upper-cased short name, while searches are made with the system one.
struct Pending {
    std::string shown;   // relative shown path, "" for the root, no trailing '\'
    std::string system;  // relative system path
};

}  // namespace

TreeWalk::TreeWalk(const TreeWalkOptions& options) : options_(options) {}

int TreeWalk::walk(const char* root, TreeVisitor& visitor, ProgressMonitor* monitor) {
    filtered_ = 0;
    std::string base = root ? root : "";
    if (!base.empty() && base.back() != '\\') base += '\\';
    const NamePatterns patterns(options_.excludePatterns);
    GitIgnoreStack gitignore;

    std::vector<Pending> pending;
    // The root is the entry with both paths empty; the tests for an empty system path below
    // recognise it by that.
    pending.push_back(Pending{});
    bool atRoot = true;
    platform::FoundItem item;
    while (!pending.empty()) {
        // Taking from the back makes the walk depth-first: the subdirectory found last is finished
        // with all below it before its siblings are listed. The entry is moved out first, since
        // the pushes below may reallocate the vector.
        const Pending directory = std::move(pending.back());
        pending.pop_back();
        // With base "C:\src\" and system path "a\b" this gives "C:\src\a\b\".
        const std::string prefix = directory.system.empty() ? base : base + directory.system + "\\";
        const std::string rulesDirectory = rulePath(directory.system);
        // The rules are entered before the listing because each entry below is tested against
        // them.
        if (options_.gitignore)
            gitignore.enter(rulesDirectory, directory.system.empty() ? readRootRulesText(prefix) : readGitignoreText(prefix));

        // Lives for one pass of the loop. Subdirectories are queued, not entered from here, so the
        // walk holds one search open at a time, however deep the tree.
        Search search(prefix + "*.*", item);
        const bool listed = search.get() >= 0;
        bool failed = !listed;
        bool any = false;
        if (listed) {
            do {
                // In this loop continue goes on to the findNext condition, so a skipped entry
                // still advances the search.
                if (isDotEntry(item.name)) continue;
                std::string shownName;
                if (options_.longNames) {
                    shownName = item.name;
                } else {
                    DynString upper(item.shortName[0] ? item.shortName : item.name);
                    upper.toUpper();
                    shownName = upper.str();
                }
                const char* systemName = item.systemName[0] ? item.systemName : item.name;
                TreeItem found;
                found.path = directory.shown.empty() ? shownName : directory.shown + "\\" + shownName;
                found.systemPath =
                    directory.system.empty() ? std::string(systemName) : directory.system + "\\" + systemName;
                // Points at the one item that findNext overwrites, so a visitor must copy what it
                // wants to keep.
                found.found = &item;

                // Rules are tested on the real names, so showing short names doesn't change what
                // is left out.
                const std::string realName = platform::unescapeText(systemName);
                const std::string realPath = rulePath(found.systemPath);
                if (patterns.excludes(realName.c_str(), realPath.c_str()) ||
                    (options_.gitignore && gitignore.excludes(realPath, item.isDirectory))) {
                    ++filtered_;
                    // A directory whose entries were all left out still counts as holding
                    // something and isn't delivered as an empty one.
                    any = true;
                    continue;
                }
                any = true;
                // A link to a directory falls through and is delivered as a Directory item; a real
                // one is only queued here.
                if (item.isDirectory && !item.isLink) {
                    pending.push_back(Pending{std::move(found.path), std::move(found.systemPath)});
                    continue;
                }
                found.kind = item.isDirectory ? TreeItemKind::Directory : TreeItemKind::File;
                if (visitor.visit(found) != 0) return kCancelled;
                if (monitor && monitor->step(1, 1) != 0) return kCancelled;
            } while (platform::os().findNext(search.get(), item));
            // The loop ends alike at the last entry and on an error; this tells them apart, and
            // must be asked while the search is still open.
            failed = platform::os().findFailed(search.get());
        }
        // The root gets no row of its own, even when empty: its relative path would be an empty
        // text. Its failure ends the walk.
        if (atRoot) {
            atRoot = false;
            if (failed) return kRootFailed;
            continue;
        }
        // A directory that could not be listed, and one that holds nothing,
        // are rows of their own: nothing below them would show otherwise.
        if (failed || !any) {
            TreeItem own;
            own.path = directory.shown;
            own.systemPath = directory.system;
            own.kind = failed ? TreeItemKind::Unreadable : TreeItemKind::Directory;
            // The search that found this directory is long past, so its time is asked for anew.
            // The record must outlive the visit call below, as own points at it.
            platform::FoundItem status;
            platform::FileStatus fileStatus;
            if (!failed && platform::os().fileStatus((base + directory.system).c_str(), fileStatus)) {
                status.isDirectory = true;
                status.hasLastWrite = true;
                status.lastWrite = fileStatus.lastWrite;
                own.found = &status;
            }
            if (visitor.visit(own) != 0) return kCancelled;
            if (monitor && monitor->step(1, 1) != 0) return kCancelled;
        }
    }
    return kDone;
}

namespace {

// Copies each item into the caller's list, taking the size at once because the search result
// doesn't last beyond the visit.
class ListCollector : public TreeVisitor {
public:
    explicit ListCollector(std::vector<TreeListItem>& items) : items_(items) {}
    int visit(const TreeItem& item) override {
        TreeListItem out;
        out.path = item.path;
        out.systemPath = item.systemPath;
        out.kind = item.kind;
        out.size = item.found ? item.found->size : 0;
        items_.push_back(std::move(out));
        return 0;
    }

private:
    std::vector<TreeListItem>& items_;
};

}  // namespace

int listTree(const char* root, const TreeWalkOptions& options, std::vector<TreeListItem>& items,
             int32_t* filtered, ProgressMonitor* monitor) {
    items.clear();
    TreeWalk walk(options);
    ListCollector collector(items);
    const int result = walk.walk(root, collector, monitor);
    // Done after a cancelled or failed walk too, so a partial list is also in order. The separator
    // sorts as a plain byte: "a.c" comes before "a\b", since '.' is 0x2E and '\' is 0x5C.
    std::sort(items.begin(), items.end(), [](const TreeListItem& a, const TreeListItem& b) {
        return std::strcmp(a.path.c_str(), b.path.c_str()) < 0;
    });
    if (filtered) *filtered = walk.filtered();
    return result;
}
