// What a directory comparison leaves out of an archive, by the same rules
// as out of a folder: the user's name patterns at every depth, and the
// rules of the archive's own .gitignore members (each applying below its
// folder, the deepest file with a matching rule deciding, a left-out folder
// taking everything below it along). Paths are relative to the folder of
// the archive that is shown, with '/' between names.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "sides/IgnoreRules.h"

class MemberFilter {
public:
    // gitignores maps each folder (relative, '/' between names, "" for the
    // shown folder itself) to the text of its .gitignore member. Without
    // wholeTree only the shown folder's own rules apply, as in a one-level
    // listing of a folder.
    MemberFilter(const char* excludePatterns, const std::map<std::string, std::string>& gitignores, bool wholeTree);

    // The leading part of path that is left out (path itself, or one of the
    // folders it lies in, the outermost that is), or empty when nothing is.
    // isDirectory tells whether path itself is a folder.
    std::string excludedPart(const std::string& path, bool isDirectory) const;

    bool empty() const { return patterns_.empty() && rules_.empty(); }

private:
    NamePatterns patterns_;
    std::map<std::string, GitIgnoreFile> rules_;  // folder -> its rules
};
