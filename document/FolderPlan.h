// FolderPlan: what making one side of a directory comparison like the other
// does, worked out before anything is touched, so that the user sees it
// first: the files copied, the files replaced, what is deleted, and the links
// passed over. Built from the rows of a comparison (the marked rows or all of
// them); a row that pairs two folders is looked into, down to its files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CompareDocument;
class ProgressMonitor;

// One step, on a path relative to both roots (backslashes, system names).
struct FolderAction {
    enum Kind : int {
        kMakeFolder = 0,  // the folder is made on the target side
        kCopy = 1,        // the file is copied to where nothing is
        kReplace = 2,     // the file replaces the target's differing file
        kDelete = 3,      // the target's file or whole folder goes
        kSkipLink = 4,    // a symbolic link (or reparse point): never followed, never copied
    };
    Kind kind = kCopy;
    std::string relative;
    bool folder = false;  // the item is a folder (kDelete: with everything in it)
};

class FolderPlan {
public:
    static constexpr int kPlanned = 0;
    static constexpr int kRefused = -1;    // errorText says why (an archive side, ...)
    static constexpr int kCancelled = 1;

    // Plans making side `target` (1 left, 2 right) like the other side for
    // the marked rows that are shown (markedOnly) or every row. Both sides
    // must be directories on disk; an archive or listing target is refused
    // (archives are read-only), and so is an archive source. Pairs of
    // folders are compared below, file by file (sizes, then bytes), so a
    // plan only holds what really differs.
    [[nodiscard]] int build(CompareDocument& document, int target, bool markedOnly,
                            ProgressMonitor* monitor);
    // The same for two folders given by their paths (each ending in a
    // backslash): the whole of source is to become target.
    [[nodiscard]] int buildForFolders(const std::string& source, const std::string& target,
                                      ProgressMonitor* monitor);

    int count(FolderAction::Kind kind) const;
    bool empty() const { return actions.empty(); }
    // One line per action, for the preview: "copy   sub\\a.c" and so on.
    std::string describe(size_t limit) const;

    std::string sourceRoot;  // the folders compared, ending in a backslash
    std::string targetRoot;
    std::vector<FolderAction> actions;  // deletes first, then folders, then files
    std::string errorText;

private:
    // Adds what makes target/relative like source/relative.
    int planItem(const std::string& relative, ProgressMonitor* monitor);
    int planFolderPair(const std::string& relative, ProgressMonitor* monitor);
    void planCopyTree(const std::string& relative);
    void add(FolderAction::Kind kind, const std::string& relative, bool folder);
    void order();
};

// The folder a directory side lists on disk, ending in a backslash; empty
// (with the reason in why) for an archive, a listing or a side without a
// directory list.
std::string folderRootOf(CompareDocument& document, int side, std::string& why);
