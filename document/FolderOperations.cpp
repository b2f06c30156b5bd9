#include "document/FolderOperations.h"

#include <utility>
#include <vector>

#include "document/FolderCopy.h"
#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/ContentCompare.h"

namespace {

struct Child {
    std::string name;  // the system's name, relative to the folder searched
    bool folder = false;
    bool link = false;
};

// The items of one folder (path ends in a backslash), without "." and "..".
bool listFolder(const std::string& path, std::vector<Child>& children) {
    children.clear();
    platform::Platform& os = platform::os();
    platform::FoundItem item;
    const std::string pattern = path + "*";
    const long search = os.findFirst(pattern.c_str(), item);
    if (search < 0) return true;  // an empty folder: nothing matches
    bool ok = true;
    do {
        const std::string name = item.systemName[0] ? item.systemName : item.name;
        if (name == "." || name == "..") continue;
        children.push_back(Child{name, item.isDirectory, item.isLink});
    } while (os.findNext(search, item));
    if (os.findFailed(search)) ok = false;
    os.findClose(search);
    return ok;
}

}  // namespace

FolderOperations::FolderOperations(std::string leftRoot, std::string rightRoot)
    : left_(std::move(leftRoot)), right_(std::move(rightRoot)) {}

int FolderOperations::fail(const std::string& text) {
    error_ = text;
    return kFailed;
}

bool FolderOperations::isSafeRelative(const std::string& relative) {
    if (relative.empty() || relative.find(':') != std::string::npos || relative.find('/') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = relative.find('\\', start);
        const std::string part = relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool FolderOperations::resolve(int side, const std::string& relative, std::string& path) {
    const std::string& root = rootOf(side);
    if (root.empty()) {
        error_ = "No folder to work in on this side";
        return false;
    }
    if (!isSafeRelative(relative)) {
        error_ = relative + ": the name leads out of the compared folder";
        return false;
    }
    // Every folder between the root and the item must be a real folder: a
    // link there could lead anywhere.
    size_t cut = relative.find('\\');
    while (cut != std::string::npos) {
        const FolderItem step = lookAt(root + relative.substr(0, cut));
        if (step.exists && (step.link || !step.folder)) {
            error_ = root + relative.substr(0, cut) + ": is a link or a file, not a folder of the tree";
            return false;
        }
        cut = relative.find('\\', cut + 1);
    }
    path = root + relative;
    return true;
}

bool FolderOperations::makeFolders(const std::string& root, const std::string& relative) {
    platform::Platform& os = platform::os();
    size_t cut = relative.find('\\');
    while (cut != std::string::npos) {
        const std::string folder = root + relative.substr(0, cut);
        const FolderItem item = lookAt(folder);
        if (!item.exists) {
            if (!os.makeDirectory(folder.c_str())) {
                error_ = folder + ": the folder cannot be made";
                return false;
            }
        } else if (item.link || !item.folder) {
            error_ = folder + ": is a link or a file, not a folder of the tree";
            return false;
        }
        cut = relative.find('\\', cut + 1);
    }
    return true;
}

int FolderOperations::copy(int from, const std::string& relative, bool replace, bool keepBackup) {
    error_.clear();
    backup_.clear();
    skippedLinks_ = 0;
    const int to = from == 1 ? 2 : 1;
    std::string source, target;
    if (!resolve(from, relative, source) || !resolve(to, relative, target)) return kFailed;
    const FolderItem item = lookAt(source);
    if (!item.exists) return fail(source + ": no longer there");
    if (item.link) {
        ++skippedLinks_;
        return fail(source + ": is a link; links are not copied");
    }
    if (item.folder) {
        // Files of the folder that would be replaced: asked about first.
        replacing_ = 0;
        if (!replace) {
            if (lookAt(target).exists && copyTree(source + "\\", target + "\\", true) != kDone) return kFailed;
            if (replacing_ > 0) return kExists;
        }
        if (!makeFolders(rootOf(to), relative)) return kFailed;
        return copyTree(source + "\\", target + "\\", false);
    }
    if (!makeFolders(rootOf(to), relative)) return kFailed;
    const FolderItem there = lookAt(target);
    if (there.exists && !there.link && !there.folder && !there.special && !replace) return kExists;
    FolderCopy writer;
    if (writer.copy(source, target, replace, keepBackup) != FolderCopy::kDone) return fail(writer.errorText());
    backup_ = writer.backupName();
    return kDone;
}

// Folder by folder, with its own stack, so depth costs no recursion. With
// dryRun nothing is written: only the files that would be replaced are
// counted (replacing_). A file the target holds with the same bytes is
// left alone.
int FolderOperations::copyTree(const std::string& source, const std::string& target, bool dryRun) {
    platform::Platform& os = platform::os();
    std::vector<std::pair<std::string, std::string>> pending{{source, target}};
    std::vector<Child> children;
    ContentComparer comparer;
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        const std::string folder = to.substr(0, to.size() - 1);
        const FolderItem there = lookAt(folder);
        if (!there.exists) {
            if (!dryRun && !os.makeDirectory(folder.c_str())) return fail(folder + ": the folder cannot be made");
        } else if (there.link || !there.folder) {
            return fail(folder + ": is a link or a file, not a folder");
        }
        if (!listFolder(from, children)) return fail(from + ": cannot be read");
        for (const Child& child : children) {
            if (child.link) {
                if (!dryRun) ++skippedLinks_;
                continue;
            }
            if (child.folder) {
                pending.emplace_back(from + child.name + "\\", to + child.name + "\\");
                continue;
            }
            const std::string file = to + child.name;
            const FolderItem existing = lookAt(file);
            if (existing.exists && !existing.link && !existing.folder && !existing.special) {
                platform::FileIdentity a, b;
                if (os.fileIdentity((from + child.name).c_str(), a) && os.fileIdentity(file.c_str(), b) &&
                    a.size == b.size &&
                    comparer.compareFiles((from + child.name).c_str(), file.c_str(), a.size, nullptr) ==
                        ContentComparer::kSame)
                    continue;
                if (dryRun) {
                    ++replacing_;
                    continue;
                }
            }
            if (dryRun) continue;
            FolderCopy writer;
            if (writer.copy(from + child.name, file, true, true) != FolderCopy::kDone) return fail(writer.errorText());
        }
    }
    return kDone;
}

int FolderOperations::removeTree(const std::string& path) {
    platform::Platform& os = platform::os();
    // Folders in the order met; removed last first once their files are gone.
    std::vector<std::string> folders{path};
    std::vector<Child> children;
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i] + "\\";
        if (!listFolder(folder, children)) return fail(folders[i] + ": cannot be read");
        for (const Child& child : children) {
            const std::string item = folder + child.name;
            if (child.folder && !child.link) {
                folders.push_back(item);
            } else if (!os.removeFile(item.c_str()) && !(child.link && os.removeDirectory(item.c_str()))) {
                return fail(item + ": cannot be deleted");
            }
        }
    }
    for (size_t i = folders.size(); i-- > 0;)
        if (!os.removeDirectory(folders[i].c_str())) return fail(folders[i] + ": the folder cannot be deleted");
    return kDone;
}

int FolderOperations::remove(int side, const std::string& relative) {
    error_.clear();
    std::string path;
    if (!resolve(side, relative, path)) return kFailed;
    const FolderItem item = lookAt(path);
    if (!item.exists) return fail(path + ": no longer there");
    const bool folder = item.folder && !item.link;
    if (bin_) {
        const int recycled = bin_(path, folder);
        if (recycled == kRecycled) return kDone;
        if (recycled == kRecycleFailed) return fail(path + ": cannot be moved to the Recycle Bin; it was not deleted");
    }
    platform::Platform& os = platform::os();
    if (folder) return removeTree(path);
    if (os.removeFile(path.c_str())) return kDone;
    if (item.link && os.removeDirectory(path.c_str())) return kDone;
    return fail(path + ": cannot be deleted");
}

int FolderOperations::rename(int side, const std::string& relative, const std::string& newName) {
    error_.clear();
    std::string path;
    if (!resolve(side, relative, path)) return kFailed;
    if (!isSafeRelative(newName) || newName.find('\\') != std::string::npos)
        return fail(newName + ": not a name for a file in the same folder");
    const size_t cut = relative.find_last_of('\\');
    const std::string renamed = cut == std::string::npos ? newName : relative.substr(0, cut + 1) + newName;
    std::string target;
    if (!resolve(side, renamed, target)) return kFailed;
    if (!lookAt(path).exists) return fail(path + ": no longer there");
    if (lookAt(target).exists) return fail(target + ": exists already");
    if (!platform::os().renameFile(path.c_str(), target.c_str())) return fail(path + ": cannot be renamed");
    return kDone;
}

int FolderOperations::run(const FolderPlan& plan, ProgressMonitor* monitor) {
    error_.clear();
    done_ = 0;
    skippedLinks_ = 0;
    const int32_t total = static_cast<int32_t>(plan.actions.size());
    // Which root is the source follows from the plan's roots.
    const int from = plan.sourceRoot == left_ ? 1 : 2;
    const int to = from == 1 ? 2 : 1;
    if (plan.sourceRoot != rootOf(from) || plan.targetRoot != rootOf(to))
        return fail("The plan was made for other folders");
    for (const FolderAction& action : plan.actions) {
        if (monitor && (monitor->step(total, done_) != 0 || monitor->pollCancel() != 0)) return kCancelled;
        std::string target;
        if (!resolve(to, action.relative, target)) return kFailed;
        switch (action.kind) {
        case FolderAction::kSkipLink:
            ++skippedLinks_;
            break;
        case FolderAction::kMakeFolder: {
            if (!makeFolders(rootOf(to), action.relative + "\\")) return kFailed;
            break;
        }
        case FolderAction::kDelete:
            if (lookAt(target).exists && remove(to, action.relative) != kDone) return kFailed;
            break;
        case FolderAction::kCopy:
        case FolderAction::kReplace: {
            std::string source;
            if (!resolve(from, action.relative, source)) return kFailed;
            if (!makeFolders(rootOf(to), action.relative)) return kFailed;
            FolderCopy writer;
            if (writer.copy(source, target, action.kind == FolderAction::kReplace, false) != FolderCopy::kDone)
                return fail(writer.errorText());
            break;
        }
        }
        ++done_;
    }
    if (monitor) (void)monitor->step(total ? total : 1, total ? total : 1);
    return kDone;
}
