// Folders in a comparison of two whole trees. A tree lists its files by
// relative path, and a folder only where nothing below it would show it (an
// empty, linked or unreadable folder). Compared with another tree, a folder
// is a row of its own only when it has no counterpart there: a folder
// present on one side only is one row (not one per file below it), and an
// empty folder whose counterpart exists (empty or not) is no row. So the
// rows are the findings of `diff -rq` one for one.
#pragma once

class DirectoryContent;

// Rewrites both whole-tree lists by that rule (doing it again changes
// nothing). Lists that are not whole trees are left as they are.
void foldTreeFolders(DirectoryContent& left, DirectoryContent& right);
