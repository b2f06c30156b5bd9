// Folders in whole-tree comparisons against `diff -rq`: on generated pairs
// of trees (folders added, removed, emptied, made empty, files moved between
// them) every finding of diff -rq is one differing row and every differing
// row one finding; and the folding rule itself on small lists.
#include "sides/TreeFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

// A trailing backslash in a name marks a folder: "e\" becomes an entry "e" with the directory
// attribute, while "a\x" becomes a plain file entry whose name keeps its path. Names must not be
// empty, because back() is called on each one.
void fill(DirectoryContent& list, const std::vector<std::string>& names) {
    list.wholeTree = true;
    for (const std::string& n : names) {
        const bool folder = n.back() == '\\';
        const std::string name = folder ? n.substr(0, n.size() - 1) : n;
        // Stamp and size are the same for all entries, so the cases differ by name and attributes
        // alone. The list receives ownership of the entry.
        list.appendEntry(std::make_unique<DirEntry>(folder ? kAttrDirectory : 0, DosStamp{}, 1u, name.c_str()));
    }
}

// Reverses the notation of fill() by putting the backslash back on folders. The sort makes the
// comparison independent of the order in which folding leaves the entries.
std::vector<std::string> namesOf(const DirectoryContent& list) {
    std::vector<std::string> out;
    for (const DirEntry* e = list.entries; e; e = e->nextEntry)
        out.push_back(std::string(e->systemText()) + ((e->attributes & kAttrDirectory) ? "\\" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// In the first case "a\x" and "a\b\y" fold into the single row "a\": the topmost folder missing on
// the other side stands for all below it, so "a\b\" gets no row. In the subfolder case "c" exists
// on both sides, so folding starts one level lower, at "c\n\".
TEST(TreeFolders, AFolderIsARowOnlyWithoutCounterpart) {
    struct Case {
        const char* what;
        std::vector<std::string> left, right, leftAfter, rightAfter;
    } cases[] = {
        {"a folder on one side only is one row", {"a\\x", "a\\b\\y", "k"}, {"k"}, {"a\\", "k"}, {"k"}},
        {"the last file of a folder removed", {"d\\f", "k"}, {"d\\", "k"}, {"d\\f", "k"}, {"k"}},
        {"empty on both sides", {"e\\"}, {"e\\"}, {}, {}},
        {"empty on one side, absent on the other", {"e\\", "k"}, {"k"}, {"e\\", "k"}, {"k"}},
        {"a new subfolder in a common folder", {"c\\f"}, {"c\\f", "c\\n\\g", "c\\n\\h"}, {"c\\f"}, {"c\\f", "c\\n\\"}},
        {"an unreadable folder stays", {"u\\"}, {"u\\"}, {"u\\"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectoryContent left, right;
        fill(left, c.left);
        fill(right, c.right);
        // The description text selects this case, so rewording it would drop the attribute. Its
        // lists have the same shape as the "empty on both sides" case; the attribute alone keeps
        // the left row. The first entry is the right one because the list holds just one.
        if (std::string(c.what).find("unreadable") != std::string::npos) left.entries->attributes |= kAttrUnreadable;
        foldTreeFolders(left, right);
        EXPECT_EQ(namesOf(left), c.leftAfter);
        EXPECT_EQ(namesOf(right), c.rightAfter);
        // Again: nothing changes.
        foldTreeFolders(left, right);
        EXPECT_EQ(namesOf(left), c.leftAfter);
        EXPECT_EQ(namesOf(right), c.rightAfter);
    }
    DirectoryContent oneLevel, other;
    fill(oneLevel, {"a\\x"});
    fill(other, {});
    // This has to come after fill(), which sets the flag to true. With it off, "a\x" stays a file
    // row although the other list has no "a".
    oneLevel.wholeTree = false;
    foldTreeFolders(oneLevel, other);
    EXPECT_EQ(namesOf(oneLevel), (std::vector<std::string>{"a\\x"}));
}

#ifndef _WIN32
// The native path of a DOS path of the test folder.
std::string nativePath(const std::string& dos) {
    std::string p = dos;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}
#endif

// Random trees and their diff -rq findings, one line per finding.
TEST(TreeFolders, RowsAreTheFindingsOfDiffRq) {
#ifdef _WIN32
    GTEST_SKIP() << "diff -rq runs in the native build";
#else
    if (std::system("diff --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no GNU diff";
    // The fixed seed repeats the same trees on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20240105);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        ASSERT_TRUE(dir.ok() && dir.makeDir("L") && dir.makeDir("R"));
        // A base tree, then changes on each side.
        std::vector<std::string> folders = {""};
        for (int i = 0; i < 12; ++i) {
            const std::string parent = folders[random() % folders.size()];
            // A parent is picked from folders already listed, so parents precede their children
            // and can be created in list order. With i = 3 and parent "d0" the result is "d0\d3";
            // the number keeps names unique.
            folders.push_back((parent.empty() ? "" : parent + "\\") + "d" + std::to_string(i));
        }
        for (const char* side : {"L", "R"}) {
            for (const std::string& f : folders) {
                if (f.empty()) continue;
                // A folder goes missing on one side now and then.
                const bool skip = random() % 9 == 0;
                const std::string path = std::string(side) + "\\" + f;
                const size_t slash = path.rfind('\\');
                // A skipped folder takes its whole subtree with it: if "L\d0" was not made,
                // "L\d0\d3" is passed over too.
                if (skip || !TempDir::exists(dir.file(path.substr(0, slash)))) continue;
                ASSERT_TRUE(dir.makeDir(path));
            }
            for (const std::string& f : folders) {
                const std::string base = std::string(side) + (f.empty() ? "" : "\\" + f);
                if (!TempDir::exists(dir.file(base))) continue;
                // Zero is a possible count, which leaves some folders empty.
                const int files = static_cast<int>(random() % 3);
                for (int k = 0; k < files; ++k) {
                    // One file in four holds its side's letter. "L" against "R" has equal length,
                    // so that difference shows up in the contents, not in the size.
                    const std::string bytes = random() % 4 == 0 ? std::string(side) : "same";
                    ASSERT_TRUE(TempDir::writeFile(dir.file(base + "\\f" + std::to_string(k)), bytes));
                }
            }
        }
        Settings settings;
        settings.DirOptions = uint16_t(kDirLongNames | kDirWholeTree | kDirCompareContents);
        settings.SortMode = kSortName;
        settings.ExcludePatterns.assign("");
        CompareSide left(dir.file("L").c_str()), right(dir.file("R").c_str());
        ASSERT_EQ(left.open(settings, nullptr), CompareSide::kOk);
        ASSERT_EQ(right.open(settings, nullptr), CompareSide::kOk);
        PairList rows;
        ASSERT_EQ(compareSides(left, right, rows, settings, nullptr), 0);
        int differing = 0;
        for (int32_t i = 0; i < rows.pairCount; ++i) {
            const AlignedPair* p = rows.getPair(i);
            if (!(p->flags & kPairDiffers)) continue;
            DynStringPtr l = left.itemName(p->left), r = right.itemName(p->right);
            // A file and a folder of one name paired are two findings of diff.
            const bool kinds = l && r && std::string(l->str()) != r->str();
            differing += kinds ? 2 : 1;
        }
        // wc prints a number even when nothing matches, so zero findings still parse. Error
        // messages of diff are counted as lines too.
        const std::string command =
            "cd '" + nativePath(dir.path()) + "' && diff -rq L R 2>&1 | grep -v 'is a regular file while' | wc -l";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        int findings = -1;
        ASSERT_EQ(std::fscanf(pipe, "%d", &findings), 1);
        pclose(pipe);
        int kindLines = 0;
        const std::string kindCommand = "cd '" + nativePath(dir.path()) + "' && diff -rq L R 2>&1 | grep -c 'is a regular file while'";
        pipe = popen(kindCommand.c_str(), "r");
        if (pipe) {
            if (std::fscanf(pipe, "%d", &kindLines) != 1) kindLines = 0;
            pclose(pipe);
        }
        // Lines about a file facing a folder were filtered out of findings and count double here,
        // as in the row loop: 5 other lines and 1 such line require 7.
        EXPECT_EQ(differing, findings + 2 * kindLines);
    }
#endif
}

}  // namespace
