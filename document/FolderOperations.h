// FolderOperations: copying, deleting and renaming files and folders between
// the two roots of a directory comparison, and carrying out a FolderPlan.
// Nothing outside the two roots is touched: a relative name with "..", a
// drive or a leading separator is refused, and so is any path whose folders
// below the root pass through a symbolic link. Links are never followed, never
// written through; a target that is not a regular file (a folder where a file
// should go, a device, a FIFO) is never replaced. Every file is written beside
// its target first and takes the target's name in one rename (FolderCopy), so
// at every moment a target holds its complete old or its complete new bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/FolderPlan.h"

class ProgressMonitor;

class FolderOperations {
public:
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;     // errorText names the file
    static constexpr int kCancelled = 1;   // what was done so far stays, complete
    static constexpr int kExists = 2;      // the copy would replace a file (ask, then again with replace)

    // Moves a file or folder to the system's recycle bin: kRecycled, or
    // kNoBin when there is none for it (then it is deleted for good, as
    // without a bin), or kRecycleFailed (then nothing is deleted: the user
    // was told the item would go to the bin).
    static constexpr int kRecycled = 1;
    static constexpr int kNoBin = 0;
    static constexpr int kRecycleFailed = -1;
    using RecycleBin = std::function<int(const std::string& path, bool folder)>;

    // The roots, each ending in a backslash (left, right).
    FolderOperations(std::string leftRoot, std::string rightRoot);

    void useRecycleBin(RecycleBin bin) { bin_ = std::move(bin); }

    // Copies the file or folder `relative` of side `from` (1 left, 2 right)
    // to the same place on the other side, making its folders as needed.
    // A file that would replace one: kExists unless replace; with replace
    // the replaced file is kept as its backup (the backup order of saving)
    // when keepBackup. A folder is copied with everything in it (links
    // passed over, counted in skippedLinks), merging into a folder there:
    // files the target holds with the same bytes stay as they are, and when
    // some would be replaced the answer is kExists (replacingCount says how
    // many) unless replace, each replaced file then kept as its backup.
    [[nodiscard]] int copy(int from, const std::string& relative, bool replace, bool keepBackup = true);
    // Deletes the file or folder `relative` of side `side` (to the recycle
    // bin when one was given and takes it). A link is removed itself.
    [[nodiscard]] int remove(int side, const std::string& relative);
    // Gives the file or folder `relative` of side `side` the new name
    // (a name only, in the same folder); refused when something has it.
    [[nodiscard]] int rename(int side, const std::string& relative, const std::string& newName);

    // Carries out the plan in its order, one action a step of the monitor;
    // replaced files keep no backup (the preview named them). The first
    // failure stops with errorText naming the file; a cancel stops between
    // actions (a file copy is never left half done).
    [[nodiscard]] int run(const FolderPlan& plan, ProgressMonitor* monitor);

    // A relative name is one a plan or a row may hold: not empty, no drive,
    // no leading separator, no "." or ".." part, no empty part.
    static bool isSafeRelative(const std::string& relative);

    const std::string& errorText() const { return error_; }
    const std::string& lastBackup() const { return backup_; }  // "" when none
    int32_t doneCount() const { return done_; }   // actions of the last run carried out
    int32_t skippedLinks() const { return skippedLinks_; }
    int32_t replacingCount() const { return replacing_; }  // after copy of a folder answered kExists

private:
    const std::string& rootOf(int side) const { return side == 1 ? left_ : right_; }
    // root + relative once the name is safe and no folder on the way is a
    // link; false with errorText otherwise.
    bool resolve(int side, const std::string& relative, std::string& path);
    bool makeFolders(const std::string& root, const std::string& relative);
    int copyTree(const std::string& source, const std::string& target, bool dryRun);
    int removeTree(const std::string& path);
    int fail(const std::string& text);

    std::string left_;
    std::string right_;
    RecycleBin bin_;
    std::string error_;
    std::string backup_;
    int32_t done_ = 0;
    int32_t skippedLinks_ = 0;
    int32_t replacing_ = 0;
};
