/*
 * Walks two folder trees and turns each difference into an action. build feeds comparison rows to
 * planItem, while buildForFolders starts planFolderPair at the roots; those two call each other,
 * since a row may pair folders and folders hold items. planCopyTree takes over where the source
 * has a folder and the target has none. They share sourceRoot and targetRoot, set beforehand, and
 * append to actions as they go. order runs last and only after kPlanned, so a refused or cancelled
 * plan may hold a partial, unsorted list that must not be carried out.
 */
#include "document/FolderPlan.h"

#include <algorithm>
#include <unordered_set>

#include "document/CompareDocument.h"
#include "document/FolderCopy.h"
#include "document/FolderOperations.h"
#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/ContentCompare.h"
#include "sides/DirectoryContent.h"

namespace {

// The empty relative name stands for the root itself: join("", "a.c") gives "a.c", with no leading
// separator, which isSafeRelative would refuse.
std::string join(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "\\" + name;
}

// The names in one folder (path ends in a backslash), without "." and "..".
bool namesIn(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    platform::Platform& os = platform::os();
    platform::FoundItem item;
    const long search = os.findFirst((path + "*").c_str(), item);
    if (search < 0) return true;
    do {
        const std::string name = item.systemName[0] ? item.systemName : item.name;
        if (name != "." && name != "..") names.push_back(name);
    } while (os.findNext(search, item));
    // findNext ends the loop both at the last name and on an error, so the error is asked for
    // separately, before the search is closed. planFolderPair depends on it: a source name lost
    // from a list cut short would look like a file to delete from the target.
    const bool ok = !os.findFailed(search);
    os.findClose(search);
    return ok;
}

// UINT64_MAX marks a file whose identity cannot be had, which keeps it apart from an empty file of
// size 0.
uint64_t sizeOf(const std::string& path) {
    platform::FileIdentity identity;
    return platform::os().fileIdentity(path.c_str(), identity) ? identity.size : UINT64_MAX;
}

}  // namespace

std::string folderRootOf(CompareDocument& document, int side, std::string& why) {
    CompareSide& s = side == 1 ? document.left : document.right;
    why.clear();
    if (!s.content || !s.content->isDirectory()) {
        why = "This is not a comparison of folders";
        return std::string();
    }
    if (s.isTemporary || s.path.namesFile()) {
        why = std::string(s.shownName()) + " is an archive or a saved listing: it is read-only";
        return std::string();
    }
    std::string root = std::string(s.path.driveText()) + s.path.dir.str();
    // Callers append relative names directly, so the separator must be there. It also means a
    // successful result is never empty, which lets build take an empty string as a refusal.
    if (root.empty() || root.back() != '\\') root += '\\';
    return root;
}

void FolderPlan::add(FolderAction::Kind kind, const std::string& relative, bool folder) {
    FolderAction action;
    action.kind = kind;
    action.relative = relative;
    action.folder = folder;
    actions.push_back(std::move(action));
}

int FolderPlan::count(FolderAction::Kind kind) const {
    return static_cast<int>(std::count_if(actions.begin(), actions.end(),
                                          [kind](const FolderAction& a) { return a.kind == kind; }));
}

// The source's folder and everything below it, as new folders and copies.
void FolderPlan::planCopyTree(const std::string& relative) {
    // An explicit stack instead of recursion, so deep trees do not use up the call stack. A folder
    // is added when it is popped and its children are pushed only after that, so a parent's
    // kMakeFolder precedes those below it.
    std::vector<std::string> pending{relative};
    std::vector<std::string> names;
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        add(FolderAction::kMakeFolder, folder, true);
        (void)namesIn(sourceRoot + folder + "\\", names);
        for (const std::string& name : names) {
            const std::string child = join(folder, name);
            const FolderItem item = lookAt(sourceRoot + child);
            if (item.link)
                add(FolderAction::kSkipLink, child, false);
            else if (item.folder)
                pending.push_back(child);
            else if (!item.special)
                add(FolderAction::kCopy, child, false);
        }
    }
}

int FolderPlan::planFolderPair(const std::string& relative, ProgressMonitor* monitor) {
    std::vector<std::string> pending{relative};
    std::vector<std::string> names, more;
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        // For the root the prefix stays empty; adding a separator there would double the one the
        // root ends in.
        const std::string prefix = folder.empty() ? std::string() : folder + "\\";
        if (!namesIn(sourceRoot + prefix, names)) {
            errorText = sourceRoot + prefix + ": cannot be read";
            return kRefused;
        }
        if (!namesIn(targetRoot + prefix, more)) {
            errorText = targetRoot + prefix + ": cannot be read";
            return kRefused;
        }
        std::unordered_set<std::string> seen(names.begin(), names.end());
        // Names found only on the target join the list after the source's. planItem then sees no
        // source for them and plans their deletion.
        for (const std::string& name : more)
            if (seen.insert(name).second) names.push_back(name);
        for (const std::string& name : names) {
            const std::string child = join(folder, name);
            const FolderItem source = lookAt(sourceRoot + child);
            const FolderItem target = lookAt(targetRoot + child);
            // Two real folders need no action of their own, so they are queued here rather than
            // passed to planItem, which would nest another planFolderPair for each level.
            if (source.folder && !source.link && target.folder && !target.link) {
                pending.push_back(child);
                continue;
            }
            const int result = planItem(child, monitor);
            if (result != kPlanned) return result;
        }
    }
    return kPlanned;
}

int FolderPlan::planItem(const std::string& relative, ProgressMonitor* monitor) {
    if (monitor && monitor->pollCancel() != 0) return kCancelled;
    if (!FolderOperations::isSafeRelative(relative)) {
        errorText = relative + ": the name leads out of the compared folder";
        return kRefused;
    }
    // A row of a whole-tree list names a file deep down; when a folder on
    // its way is not a folder on both sides (gone from the source, a file
    // or a link on either), that folder is what differs and is planned.
    for (size_t cut = relative.find('\\'); cut != std::string::npos; cut = relative.find('\\', cut + 1)) {
        // For "a\b\c.txt" this tests "a", then "a\b", so the topmost differing folder is the one
        // planned. If "a" is gone from the source, each row below it plans the same kDelete of
        // "a", and order keeps one. A folder merely missing on the target does not stop the walk.
        const std::string part = relative.substr(0, cut);
        const FolderItem from = lookAt(sourceRoot + part);
        const FolderItem to = lookAt(targetRoot + part);
        if (!from.folder || from.link || (to.exists && (!to.folder || to.link))) return planItem(part, monitor);
    }
    const FolderItem source = lookAt(sourceRoot + relative);
    const FolderItem target = lookAt(targetRoot + relative);
    // Tested before anything else, as a link may also report itself as a folder. A target link
    // with no source item is not skipped: it falls through to the deletion below.
    if (source.link || (target.link && source.exists)) {
        add(FolderAction::kSkipLink, relative, false);
        return kPlanned;
    }
    if (target.special || source.special) {
        errorText = (target.special ? targetRoot : sourceRoot) + relative + ": is not a regular file";
        return kRefused;
    }
    if (!source.exists) {
        // A link to a folder is recorded as a plain item, so describe does not announce that a
        // folder's contents go with it. When neither side has the item any more, nothing is
        // planned.
        if (target.exists) add(FolderAction::kDelete, relative, target.folder && !target.link);
        return kPlanned;
    }
    if (source.folder) {
        if (target.folder) return planFolderPair(relative, monitor);
        // Something other than a folder holds the name and has to go before the folder can be
        // made; order puts the deletion first.
        if (target.exists) add(FolderAction::kDelete, relative, false);
        planCopyTree(relative);
        return kPlanned;
    }
    if (!target.exists) {
        add(FolderAction::kCopy, relative, false);
        return kPlanned;
    }
    if (target.folder) {
        add(FolderAction::kDelete, relative, true);
        add(FolderAction::kCopy, relative, false);
        return kPlanned;
    }
    // Sizes settle most differences cheaply: 10 bytes against 12 is a kReplace without reading
    // either file. Only equal sizes go on to the byte comparison.
    const uint64_t size = sizeOf(sourceRoot + relative);
    if (size != sizeOf(targetRoot + relative)) {
        add(FolderAction::kReplace, relative, false);
        return kPlanned;
    }
    ContentComparer comparer;
    const int same = comparer.compareFiles((sourceRoot + relative).c_str(), (targetRoot + relative).c_str(), size,
                                           monitor);
    if (same == ContentComparer::kCancelled) return kCancelled;
    if (same == ContentComparer::kLeftUnreadable || same == ContentComparer::kRightUnreadable) {
        errorText = (same == ContentComparer::kLeftUnreadable ? sourceRoot : targetRoot) + relative +
                    ": cannot be read";
        return kRefused;
    }
    if (same != ContentComparer::kSame) add(FolderAction::kReplace, relative, false);
    return kPlanned;
}

void FolderPlan::order() {
    // Deletes first (a file may give way to a folder of its name), folders
    // before the files in them, links passed over last. Duplicates (a
    // folder row and the rows of its files in one list) go.
    std::unordered_set<std::string> seen;
    std::vector<FolderAction> unique;
    for (FolderAction& action : actions) {
        // The kind is part of the key, so a kDelete and a kCopy of the same path, "3:a" and "1:a",
        // both survive; only a repeat of the same step is dropped.
        const std::string key = std::to_string(action.kind) + ":" + action.relative;
        if (seen.insert(key).second) unique.push_back(std::move(action));
    }
    // The sort must be stable: within one rank it keeps the order of discovery, and with it parent
    // folders before their subfolders. kCopy and kReplace share rank 2.
    std::stable_sort(unique.begin(), unique.end(), [](const FolderAction& a, const FolderAction& b) {
        auto rank = [](const FolderAction& x) {
            switch (x.kind) {
            case FolderAction::kDelete: return 0;
            case FolderAction::kMakeFolder: return 1;
            case FolderAction::kSkipLink: return 3;
            default: return 2;
            }
        };
        return rank(a) < rank(b);
    });
    actions = std::move(unique);
}

int FolderPlan::buildForFolders(const std::string& source, const std::string& target, ProgressMonitor* monitor) {
    actions.clear();
    errorText.clear();
    sourceRoot = source;
    targetRoot = target;
    // Starts at planFolderPair because planItem refuses the empty name that stands for the root.
    const int result = planFolderPair(std::string(), monitor);
    if (result == kPlanned) order();
    return result;
}

int FolderPlan::build(CompareDocument& document, int target, bool markedOnly, ProgressMonitor* monitor) {
    actions.clear();
    errorText.clear();
    const int source = target == 1 ? 2 : 1;
    std::string why;
    sourceRoot = folderRootOf(document, source, why);
    if (sourceRoot.empty()) {
        errorText = why;
        return kRefused;
    }
    targetRoot = folderRootOf(document, target, why);
    if (targetRoot.empty()) {
        errorText = why;
        return kRefused;
    }
    // These casts rely on folderRootOf having found a directory list on both sides above.
    auto* left = static_cast<DirectoryContent*>(document.left.content.get());
    auto* right = static_cast<DirectoryContent*>(document.right.content.get());
    auto planRow = [&](const AlignedPair& pair) -> int {
        const DirEntry* a = pair.left >= 0 ? left->entryAt(pair.left) : nullptr;
        const DirEntry* b = pair.right >= 0 ? right->entryAt(pair.right) : nullptr;
        // The source's entry names the row when there is one; a row found only on the target falls
        // back to that entry. A negative index means the side has no entry.
        const DirEntry* entry = (source == 1 ? a : b) ? (source == 1 ? a : b) : (a ? a : b);
        if (!entry) return kPlanned;
        return planItem(entry->systemText(), monitor);
    };
    if (markedOnly) {
        MarkedPairs marked(document);
        while (AlignedPair* pair = marked.next()) {
            const int result = planRow(*pair);
            if (result != kPlanned) return result;
        }
    } else {
        for (int32_t i = 0; i < document.pairs.pairCount; ++i) {
            const AlignedPair* pair = document.pairs.getPair(i);
            if (!pair) break;
            const int result = planRow(*pair);
            if (result != kPlanned) return result;
        }
    }
    order();
    return kPlanned;
}

std::string FolderPlan::describe(size_t limit) const {
    std::string text;
    size_t shown = 0;
    for (const FolderAction& action : actions) {
        // With 5 actions and a limit of 3, three lines are followed by "... and 2 more"; with
        // exactly 3 actions no such line appears.
        if (shown == limit) {
            text += "... and " + std::to_string(actions.size() - shown) + " more\r\n";
            break;
        }
        // Indexed by FolderAction::Kind, so the verbs must stay in the order of its values, 0 to
        // 4.
        static const char* const kVerbs[] = {"Make folder", "Copy", "Replace", "Delete", "Skip link"};
        text += kVerbs[action.kind];
        text += "\t";
        text += platform::unescapeText(action.relative.c_str());
        if (action.kind == FolderAction::kDelete && action.folder) text += "\\ (the folder and all in it)";
        text += "\r\n";
        ++shown;
    }
    return text;
}
