// The walk of a whole directory tree: every file below a directory, named
// by its path relative to that directory ("sub\dir\file.c"), with the
// user's name patterns and the trees' .gitignore files applied. A
// directory comparison of whole trees lists what the walk delivers; the
// flat sorted list (listTree) serves any caller that wants the tree as one
// list of relative paths.
//
// The walk keeps its own stack, so a tree of any depth costs no recursion.
// Symbolic links (and Windows reparse points) to directories are listed as
// entries but never entered, so a link loop ends. A directory that cannot
// be listed (no permission, a path the system cannot take) is delivered as
// an item of its own kind, so that nothing is missing without a trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

class ProgressMonitor;

enum class TreeItemKind {
    File,        // a file (or anything else that is not a directory)
    Directory,   // an empty directory, or a link to a directory (not entered)
    Unreadable,  // a directory that could not be listed
};

// One item as the walk delivers it.
struct TreeItem {
    std::string path;        // relative, '\' between names, names as shown
    std::string systemPath;  // relative, the names the system knows (escaped)
    TreeItemKind kind = TreeItemKind::File;
    const platform::FoundItem* found = nullptr;  // the search result; none for Unreadable
};

struct TreeWalkOptions {
    bool longNames = true;                // else upper-cased 8.3 names are shown
    const char* excludePatterns = nullptr;  // ';' between patterns, or none
    bool gitignore = false;               // apply every .gitignore of the tree
};

class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // One item; nonzero stops the walk (the walk then returns kCancelled).
    virtual int visit(const TreeItem& item) = 0;
};

class TreeWalk {
public:
    static constexpr int kDone = 0;
    static constexpr int kRootFailed = -1;  // the root itself could not be listed
    static constexpr int kCancelled = -2;   // the monitor or the visitor stopped it

    explicit TreeWalk(const TreeWalkOptions& options);

    // Walks the tree below root (a DOS directory path, with or without the
    // trailing backslash), delivering items in no particular order. The
    // monitor is asked step(1, 1) per item found. Returns kDone,
    // kRootFailed, or kCancelled; the items delivered stay delivered.
    [[nodiscard]] int walk(const char* root, TreeVisitor& visitor, ProgressMonitor* monitor);

    // Entries left out by the patterns or .gitignore rules in the last walk
    // (a directory left out counts once, whatever it holds).
    int32_t filtered() const { return filtered_; }

private:
    TreeWalkOptions options_;
    int32_t filtered_ = 0;
};

// A tree as one list sorted by path (bytes as unsigned), files and the other
// kinds alike. Returns what walk returns; filtered receives the count of
// entries left out when given.
struct TreeListItem {
    std::string path;
    std::string systemPath;
    TreeItemKind kind = TreeItemKind::File;
    uint64_t size = 0;
};
[[nodiscard]] int listTree(const char* root, const TreeWalkOptions& options,
                           std::vector<TreeListItem>& items, int32_t* filtered,
                           ProgressMonitor* monitor);
