// Directory comparisons of whole trees and by content: the rows of two trees
// against a plain recursive listing of both, pairs of files that differ only
// in their bytes or only in their dates, files and directories that cannot
// be read, names that a DOS path would misread, and the seconds of dates
// that differ in nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <utime.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/ContentCompare.h"
#include "sides/DirectoryContent.h"
#include "sides/TreeWalk.h"
#include "support/FaultPlatform.h"
#include "sides/SidesTestSupport.h"
#include "support/TempDir.h"

using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

// Sets a file's modification time (seconds since 1970, local clock).
bool setTime(const std::string& dosPath, time_t when) {
    std::string path = dosPath;
#ifndef _WIN32
    // utime takes a system path here, so the backslashes of the DOS form become slashes.
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    struct utimbuf times;
    times.actime = when;
    times.modtime = when;
    return utime(path.c_str(), &times) == 0;
}

struct Row {
    std::string left;   // the left entry's item name, "-" for none
    std::string right;
    bool differs = false;
    // Orders by the two names only and ignores differs, while equality includes it. Sorting
    // therefore lines up the same pairs even when their verdicts disagree, and the comparison then
    // reports the wrong verdict.
    bool operator<(const Row& o) const { return left + "|" + right < o.left + "|" + o.right; }
    bool operator==(const Row& o) const { return left == o.left && right == o.right && differs == o.differs; }
};

// Lets GoogleTest print readable rows when two lists do not match.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.left << " / " << r.right << (r.differs ? " differs" : " equal") << "}";
}

// Opens both sides on the two directories and compares them.
struct Comparison {
    CompareSide left, right;
    PairList rows;
    // Stays -1 when either side fails to open, so a test that asserts 0 covers both opens and the
    // comparison.
    int status = -1;

    Comparison(const std::string& l, const std::string& r, Settings& settings)
        : left(l.c_str()), right(r.c_str()) {
        if (left.open(settings, nullptr) != CompareSide::kOk) return;
        if (right.open(settings, nullptr) != CompareSide::kOk) return;
        status = compareSides(left, right, rows, settings, nullptr);
    }
    // The cast is unchecked: use it only after a successful open, on a side whose content is a
    // directory listing.
    DirectoryContent& list(CompareSide& side) { return *static_cast<DirectoryContent*>(side.content.get()); }

    // Turns the rows into plain values in the order in which they are shown. A side without an
    // entry gives a null item name, which becomes "-".
    std::vector<Row> result() {
        std::vector<Row> out;
        for (int32_t i = 0; i < rows.pairCount; ++i) {
            const AlignedPair* p = rows.getPair(i);
            Row row;
            DynStringPtr l = left.itemName(p->left), r = right.itemName(p->right);
            row.left = l ? l->str() : "-";
            row.right = r ? r->str() : "-";
            row.differs = (p->flags & kPairDiffers) != 0;
            out.push_back(row);
        }
        return out;
    }
    // The cell of a row's entry on one side (0 left, 1 right).
    std::string cell(int32_t row, int side, int column) {
        // A row number is not an entry number: pairSide translates it to the entry on the chosen
        // side. The tests use column 0 for the name, 1 for the extension and 3 for the date or the
        // message in its place.
        CompareSide& s = side == 0 ? left : right;
        DynStringPtr text = s.content->cellText(rows.pairSide(row, side), column);
        return text ? text->str() : "<none>";
    }
};

Settings& treeSettings(Settings& settings, uint16_t extra = 0) {
    // Replaces all directory options instead of adding to them, so a test that needs other flags
    // must change them after this call. The cast is there because the OR of the flags is computed
    // as int.
    settings.DirOptions = uint16_t(kDirLongNames | kDirWholeTree | kDirCompareContents | extra);
    settings.SortMode = kSortName;
    settings.ExcludePatterns.assign(".git;.svn;.hg");
    return settings;
}

// Every file below dir, by relative path, with its bytes: the plain
// recursive listing the walk is checked against.
void listLiterally(const std::string& dir, const std::string& relative, std::map<std::string, std::string>& files) {
    // Uses the native platform directly and none of the walk's own code, so that the expected rows
    // come from an independent source.
    platform::Platform& os = platform::native();
    platform::FoundItem item;
    const std::string here = relative.empty() ? dir : dir + "\\" + relative;
    long search = os.findFirst((here + "\\*").c_str(), item);
    if (search < 0) return;
    do {
        const std::string name = item.name;
        // Without this the recursion would enter the same directory again and never end.
        if (name == "." || name == "..") continue;
        const std::string child = relative.empty() ? name : relative + "\\" + name;
        // Only files are recorded, so an empty directory leaves no trace in the map. Each call has
        // its own item, so going deeper does not disturb the search still open at this level.
        if (item.isDirectory) listLiterally(dir, child, files);
        else files[child] = TempDir::readAll(dir + "\\" + child);
    } while (os.findNext(search, item));
    os.findClose(search);
}

// Two empty trees, L and R, inside one temporary directory. The constructor uses EXPECT because
// GoogleTest's ASSERT macros return from the function and cannot be used in a constructor.
struct TreePair {
    TempDir dir;
    std::string left, right;
    TreePair() {
        EXPECT_TRUE(dir.ok());
        EXPECT_TRUE(dir.makeDir("L"));
        EXPECT_TRUE(dir.makeDir("R"));
        left = dir.file("L");
        right = dir.file("R");
    }
    void file(const char* side, const std::string& relative, const std::string& bytes) {
        // Parents first.
        std::string path = dir.file(side);
        size_t from = 0;
        // Makes one parent for each backslash: for "a\b\gone.c" first "a", then "a\b". The file
        // name after the last backslash is left for the write.
        for (size_t slash; (slash = relative.find('\\', from)) != std::string::npos; from = slash + 1) {
            const std::string parent = path + "\\" + relative.substr(0, slash);
            // Several files share parents, so an existing directory is not made again.
            if (!TempDir::exists(parent)) EXPECT_TRUE(platform::native().makeDirectory(parent.c_str()));
        }
        EXPECT_TRUE(TempDir::writeFile(path + "\\" + relative, bytes));
    }
    // Makes only the bytes equal; the times are whatever the two writes leave.
    void both(const std::string& relative, const std::string& bytes) {
        file("L", relative, bytes);
        file("R", relative, bytes);
    }
};

}  // namespace

TEST(ContentCompare, PairsOfFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Two full blocks and 17 bytes more, so the comparison needs a third, partly filled block.
    const std::string big(ContentComparer::kBlockSize * 2 + 17, 'x');
    std::string bigLate = big;
    bigLate[bigLate.size() - 1] = 'y';  // differs in the last byte of the third block
    std::string bigEarly = big;
    // The last byte of the first block, where a comparison that stops one byte short of a block's
    // end would miss the change.
    bigEarly[ContentComparer::kBlockSize - 1] = 'y';
    struct Case {
        const char* description;
        std::string left, right;
        // The size the caller believes both files to have. Two identical files of 6 bytes listed
        // with 5 count as different, because they no longer match the listing.
        uint64_t size;  // as listed
        int expected;
    } cases[] = {
        {"same bytes", "hello", "hello", 5, ContentComparer::kSame},
        {"same size, other bytes", "hello", "hellO", 5, ContentComparer::kDiffer},
        {"empty files", "", "", 0, ContentComparer::kSame},
        {"large, last byte differs", big, bigLate, big.size(), ContentComparer::kDiffer},
        {"large, end of first block differs", big, bigEarly, big.size(), ContentComparer::kDiffer},
        {"large, same", big, big, big.size(), ContentComparer::kSame},
        {"both grew since the listing", "hello!", "hello!", 5, ContentComparer::kDiffer},
        {"one shrank since the listing", "hell", "hello", 5, ContentComparer::kDiffer},
    };
    // One comparer serves all cases, so anything it kept from an earlier pair would show up in a
    // later one.
    ContentComparer comparer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_TRUE(TempDir::writeFile(dir.file("a"), c.left));
        ASSERT_TRUE(TempDir::writeFile(dir.file("b"), c.right));
        EXPECT_EQ(comparer.compareFiles(dir.file("a").c_str(), dir.file("b").c_str(), c.size, nullptr), c.expected);
        // The same pair with its sides swapped must give the same verdict.
        EXPECT_EQ(comparer.compareFiles(dir.file("b").c_str(), dir.file("a").c_str(), c.size, nullptr), c.expected);
    }
    // A file that cannot be opened is reported by its side, so the missing file is tried once on
    // the left and once on the right.
    EXPECT_EQ(comparer.compareFiles(dir.file("missing").c_str(), dir.file("a").c_str(), 1, nullptr),
              ContentComparer::kLeftUnreadable);
    EXPECT_EQ(comparer.compareFiles(dir.file("a").c_str(), dir.file("missing").c_str(), 1, nullptr),
              ContentComparer::kRightUnreadable);
}

// Same size with other bytes differs, same bytes with other dates is equal,
// and a file that cannot be opened is a differing row that says so.
TEST(TreeCompare, ContentDecidesOverDatesAndSizes) {
    TreePair t;
    t.both("same.txt", "unchanged");
    t.file("L", "edited.txt", "abcdef");
    t.file("R", "edited.txt", "abcXef");
    t.both("touched.txt", "same bytes");
    t.file("L", "longer.txt", "abc");
    t.file("R", "longer.txt", "abcd");
    t.both("SECRET.txt", "locked away");
    // Gives both sides of these files the same time, so only their size or bytes can tell them
    // apart.
    const time_t now = std::time(nullptr) - 3600;
    for (const char* name : {"same.txt", "edited.txt", "longer.txt", "SECRET.txt"}) {
        ASSERT_TRUE(setTime(t.left + "\\" + name, now));
        ASSERT_TRUE(setTime(t.right + "\\" + name, now));
    }
    // One day apart with the same bytes: equal when contents are compared, different when dates
    // are.
    ASSERT_TRUE(setTime(t.left + "\\touched.txt", now - 86400));
    ASSERT_TRUE(setTime(t.right + "\\touched.txt", now));

    FaultPlatform faults;
    testsupport::ScopedPlatform use(faults);
    // Opening fails on both sides, while the listing still gives the file's size and date.
    faults.failMatching(Service::OpenFile, "SECRET");
    for (uint16_t tree : {uint16_t(0), kDirWholeTree}) {
        SCOPED_TRACE(tree ? "whole tree" : "one level");
        Settings settings;
        treeSettings(settings);
        // Takes out the flag that treeSettings has set, then puts in the one for this round, so
        // the same rows are checked with and without the tree walk.
        settings.DirOptions = uint16_t(settings.DirOptions & ~kDirWholeTree) | tree;
        Comparison c(t.left, t.right, settings);
        ASSERT_EQ(c.status, 0);
        // Upper-case S sorts before the lower-case names, which makes SECRET.txt row 0 and
        // touched.txt row 4 in the cell checks below.
        const std::vector<Row> expected = {
            {"SECRET.txt", "SECRET.txt", true}, {"edited.txt", "edited.txt", true},
            {"longer.txt", "longer.txt", true}, {"same.txt", "same.txt", false},
            {"touched.txt", "touched.txt", false},
        };
        EXPECT_EQ(c.result(), expected);
        EXPECT_EQ(c.cell(0, 0, 3), "cannot be read");
        EXPECT_NE(c.cell(4, 0, 3), c.cell(4, 1, 3)) << "dates are shown, not compared";

        // Without content the dates decide again and the same-sized edit hides.
        settings.DirOptions = uint16_t(settings.DirOptions & ~kDirCompareContents);
        Comparison byDate(t.left, t.right, settings);
        ASSERT_EQ(byDate.status, 0);
        // SECRET.txt now counts as equal because its size and date agree and its bytes no longer
        // matter. longer.txt still differs by its size, 3 against 4 bytes, and touched.txt by its
        // date.
        const std::vector<Row> dated = {
            {"SECRET.txt", "SECRET.txt", false}, {"edited.txt", "edited.txt", false},
            {"longer.txt", "longer.txt", true}, {"same.txt", "same.txt", false},
            {"touched.txt", "touched.txt", true},
        };
        EXPECT_EQ(byDate.result(), dated);
    }
}

// Two trees with edits, additions and deletions at several depths: every
// file both trees hold is one row, and so is every file or folder that only
// one tree holds (a folder once, however much lies below it), exactly as a
// plain recursive listing of both and a byte comparison say.
TEST(TreeCompare, RowsMatchALiteralWalkOfBothTrees) {
    TreePair t;
    t.both("top.c", "int top;\n");
    t.both("a\\keep.c", "keep\n");
    t.file("L", "a\\edit.c", "one\n");
    t.file("R", "a\\edit.c", "two\n");
    t.file("L", "a\\b\\gone.c", "gone\n");
    t.file("R", "a\\b\\new.c", "new\n");
    t.both("a\\b\\c\\d\\deep.h", "deep\n");
    t.file("L", "a\\b\\c\\d\\deepedit.h", "x");
    t.file("R", "a\\b\\c\\d\\deepedit.h", "y");
    t.file("R", "added\\only\\here.txt", "added\n");
    t.file("R", "added\\also.txt", "added\n");
    t.file("L", "removed\\sub\\there.txt", "removed\n");
    t.file("L", "kind", "a file on the left");
    t.file("R", "kind\\inside.txt", "a directory on the right");
    t.both(".git\\config", "left out by the default patterns");

    std::map<std::string, std::string> leftFiles, rightFiles;
    listLiterally(t.left, "", leftFiles);
    listLiterally(t.right, "", rightFiles);
    // The folders each tree holds, and each file's row: the file itself, or
    // the outermost folder on its way that the other tree lacks.
    auto foldersOf = [](const std::map<std::string, std::string>& files) {
        std::set<std::string> folders;
        for (const auto& f : files)
            for (size_t s = f.first.find('\\'); s != std::string::npos; s = f.first.find('\\', s + 1))
                folders.insert(f.first.substr(0, s));
        return folders;
    };
    const std::set<std::string> leftFolders = foldersOf(leftFiles), rightFolders = foldersOf(rightFiles);
    auto rowName = [](const std::string& name, const std::set<std::string>& otherFolders) {
        for (size_t s = name.find('\\'); s != std::string::npos; s = name.find('\\', s + 1))
            if (!otherFolders.count(name.substr(0, s))) return name.substr(0, s + 1);
        return name;
    };
    std::set<Row> rows;
    for (const auto& f : leftFiles) {
        if (f.first.compare(0, 5, ".git\\") == 0) continue;
        const std::string name = rowName(f.first, rightFolders);
        const auto other = rightFiles.find(name);
        if (other != rightFiles.end()) rows.insert(Row{name, name, f.second != other->second});
        else rows.insert(Row{name, "-", true});
    }
    for (const auto& f : rightFiles) {
        if (f.first.compare(0, 5, ".git\\") == 0) continue;
        const std::string name = rowName(f.first, leftFolders);
        if (!leftFiles.count(name)) rows.insert(Row{"-", name, true});
    }
    const std::vector<Row> expected(rows.begin(), rows.end());
    // A file and a folder of one name may share a row (by name, as in a
    // one-level list) or not, by the sort key: counted as two findings.
    auto findings = [](std::vector<Row> got) {
        std::vector<Row> out;
        for (const Row& r : got) {
            if (r.left != "-" && r.right != "-" && r.left != r.right) {
                out.push_back(Row{r.left, "-", true});
                out.push_back(Row{"-", r.right, true});
            } else {
                out.push_back(r);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    };

    for (int sortMode : {kSortName, kSortDate, kSortSize}) {
        SCOPED_TRACE(sortMode);
        Settings settings;
        treeSettings(settings);
        settings.SortMode = sortMode;
        Comparison c(t.left, t.right, settings);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(findings(c.result()), expected);
        EXPECT_EQ(c.list(c.left).filteredCount, 1) << ".git counts once";
        EXPECT_EQ(c.list(c.right).filteredCount, 1);
    }
}

TEST(TreeCompare, ListTreeGivesSortedRelativePathsWithKinds) {
    TreePair t;
    t.file("L", "b.txt", "b");
    t.file("L", "a\\z.txt", "z");
    t.file("L", "a\\m\\n.txt", "n");
    // An empty directory is listed as an item of its own, while "a" appears only through the files
    // below it.
    ASSERT_TRUE(t.dir.makeDir("L\\empty"));
    t.file("L", "build\\out.o", "o");
    TreeWalkOptions options;
    // The pattern "build" takes out the directory and with it out.o, which counts as one filtered
    // item and not two.
    options.excludePatterns = "build;*.tmp";
    std::vector<TreeListItem> items;
    // Starts at a value that no count can have, so a walk that never stored its result would be
    // noticed.
    int32_t filtered = -1;
    ASSERT_EQ(listTree(t.left.c_str(), options, items, &filtered, nullptr), TreeWalk::kDone);
    std::vector<std::string> paths;
    for (const TreeListItem& item : items)
        paths.push_back(item.path + (item.kind == TreeItemKind::Directory ? " <dir>" : ""));
    EXPECT_EQ(paths, (std::vector<std::string>{"a\\m\\n.txt", "a\\z.txt", "b.txt", "empty <dir>"}));
    EXPECT_EQ(filtered, 1);
    // Passes no place for the filtered count and expects a missing root to be reported as a
    // failure, not as an empty list.
    EXPECT_EQ(listTree(t.dir.file("none").c_str(), options, items, nullptr, nullptr), TreeWalk::kRootFailed);
}

// Directories that cannot be read, links that loop and trees deeper than any
// path the system takes each give a row; none hangs or silently drops files.
TEST(TreeCompare, BadTreesGiveRowsThatSaySo) {
    TreePair t;
    t.both("ok.txt", "fine");
    t.both("LOCKED\\hidden.txt", "cannot be listed");
    FaultPlatform faults;
    testsupport::ScopedPlatform use(faults);
    // Makes the listing of LOCKED fail on both sides, although the directory and its file are
    // really there.
    faults.failMatching(Service::FindFirst, "LOCKED");
    Settings settings;
    treeSettings(settings);
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    // The unreadable directory stands as one row with a trailing backslash. It differs although
    // both sides look the same, since nothing is known of what it holds, and hidden.txt is not
    // listed.
    const std::vector<Row> expected = {{"LOCKED\\", "LOCKED\\", true}, {"ok.txt", "ok.txt", false}};
    EXPECT_EQ(c.result(), expected);
    EXPECT_EQ(c.cell(0, 0, 3), "cannot be read");
    EXPECT_EQ(c.cell(0, 1, 3), "cannot be read");
}

#ifndef _WIN32
TEST(TreeCompare, LinkLoopsAndVeryDeepTreesEnd) {
    TreePair t;
    t.both("a\\file.txt", "x");
    const std::string leftSystem = platform::unescapeText(t.left.c_str());
    std::string sysLeft = t.left;
    for (char& c : sysLeft)
        if (c == '\\') c = '/';
    // The link in "a" points back to the left root, so a walk that followed it would see
    // a\loop\a\loop without end.
    ASSERT_EQ(symlink("..", (sysLeft + "/a/loop").c_str()), 0);

    // Deeper than PATH_MAX: the walk reaches a directory it cannot list and
    // says so, never overflowing its stack.
    std::string deep = sysLeft + "/deep";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    // Goes down by relative names, one level at a time, because the system would refuse a single
    // path for 10000 levels.
    for (int level = 0; level < 10000; ++level) {
        ASSERT_EQ(mkdir("d", 0700), 0) << level;
        ASSERT_EQ(chdir("d"), 0) << level;
    }
    // Leaves the deep directory, so the walk does not run with its working directory inside the
    // tree.
    ASSERT_EQ(chdir("/"), 0);

    Settings settings;
    treeSettings(settings);
    CompareSide side(t.left.c_str());
    ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk);
    auto& list = *static_cast<DirectoryContent*>(side.content.get());
    bool loop = false, unreadable = false, file = false;
    for (DirEntry* e = list.entries; e; e = e->nextEntry) {
        const std::string name = e->name.str();
        if (name == "a\\loop") loop = (e->attributes & kAttrDirectory) != 0;
        if (name == "a\\file.txt") file = true;
        // Every entry below deep\d sets the flag anew, so the last one in the list decides. The
        // prefix "deep\d\" is 7 characters long.
        if (name.compare(0, 7, "deep\\d\\") == 0) unreadable = (e->attributes & kAttrUnreadable) != 0;
    }
    EXPECT_TRUE(loop) << "the link is a row, never entered";
    EXPECT_TRUE(file);
    EXPECT_TRUE(unreadable) << "the deepest listable level says it cannot be read";
    // The fixture is removed level by level: the helper's paths would be too long.
    ASSERT_EQ(chdir(deep.c_str()), 0);
    // Goes to the bottom first; the next loop then steps up and removes the "d" it has just left,
    // which is empty by then. The directory "deep" itself stays for the fixture's own removal.
    for (int level = 0; level < 10000; ++level) ASSERT_EQ(chdir("d"), 0);
    for (int level = 0; level < 10000; ++level) {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir("d"), 0);
    }
    ASSERT_EQ(chdir("/"), 0);
    (void)leftSystem;
}

// A name that holds a backslash, '*' or '?' is legal here; it must open that
// very file, never the path or the pattern its DOS form would read as.
TEST(TreeCompare, NamesADosPathWouldMisreadOpenThatFile) {
    TreePair t;
    // The files are made through system paths, because a DOS path would turn the backslashes
    // within these names into separators.
    std::string sysLeft = t.left, sysRight = t.right;
    for (std::string* s : {&sysLeft, &sysRight})
        for (char& c : *s)
            if (c == '\\') c = '/';
    // Each file holds its own text, so opening the wrong one shows in the first line. The last
    // name is written as two literals because a hex escape would otherwise take in the digits 41
    // as well.
    struct Case {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"..\\..\\..\\..\\..\\..\\etc\\passwd", "not the password file"},
        {"star*.txt", "a star"},
        {"what?.txt", "a question"},
        {"back\\slash", "one name"},
        {"\x01" "41", "the escape byte itself"},
    };
    for (const Case& c : cases) {
        for (const std::string& dir : {sysLeft, sysRight}) {
            FILE* f = std::fopen((dir + "/" + c.name).c_str(), "wb");
            ASSERT_NE(f, nullptr) << c.name;
            std::fputs(c.bytes, f);
            std::fclose(f);
        }
    }
    // Decoys the misread names would reach.
    t.both("starX.txt", "decoy");
    t.both("back", "decoy");
    for (uint16_t longNames : {kDirLongNames, uint16_t(0)}) {
        SCOPED_TRACE(longNames ? "long names" : "8.3 names");
        Settings settings;
        treeSettings(settings);
        // Clears both flags before adding this round's one, so the files are listed on one level
        // in either naming mode.
        settings.DirOptions = uint16_t((settings.DirOptions & ~(kDirLongNames | kDirWholeTree)) | longNames);
        Comparison cmp(t.left, t.right, settings);
        ASSERT_EQ(cmp.status, 0);
        int checked = 0;
        for (int32_t r = 0; r < cmp.rows.pairCount; ++r) {
            DynStringPtr item = cmp.left.itemName(cmp.rows.pairSide(r, 0));
            ASSERT_TRUE(item);
            for (const Case& c : cases) {
                // Item names are held in an escaped form, so they are unescaped before being
                // compared with the real name. The decoys match no case and are passed over.
                if (platform::unescapeText(item->str()) != c.name) continue;
                ++checked;
                EXPECT_FALSE(cmp.rows.getPair(r)->flags & kPairDiffers) << c.name;
                CompareSide opened;
                // The item is given away here, which is why the loop over the cases must end
                // below: another round would read a pointer that has been moved from.
                ASSERT_EQ(opened.openEntry(std::move(item), cmp.left, nullptr), CompareSide::kOk) << c.name;
                ASSERT_EQ(opened.open(settings, nullptr), CompareSide::kOk) << c.name;
                DynStringPtr line = opened.lineText(0);
                ASSERT_TRUE(line);
                EXPECT_STREQ(line->str(), c.bytes) << c.name;
                EXPECT_NE(std::string(opened.shownName()).find(c.name), std::string::npos)
                    << "shown with its own name: " << opened.shownName();
                break;
            }
        }
        // Proves that all five files were listed and opened; a name lost from the listing would
        // otherwise skip its checks without a failure.
        EXPECT_EQ(checked, 5);
    }
}
#endif

// Without long names the shown names are upper case, but every file opens
// by its own name: readme.txt and README.TXT are two files, each paired
// with its namesake.
TEST(TreeCompare, ShortNamesOpenByTheRealName) {
    TreePair t;
    t.both("plain.txt", "plain\n");
    // Looks for plain.txt under its upper-case name. Where that finds it, readme.txt and
    // README.TXT would be one file, so the pair is made only on a case-sensitive file system.
    const bool caseSensitive = !TempDir::exists(t.left + "\\PLAIN.TXT");
    if (caseSensitive) {
        t.file("L", "readme.txt", "lower\n");
        t.file("R", "readme.txt", "lower\n");
        t.file("L", "README.TXT", "UPPER LEFT\n");
        t.file("R", "README.TXT", "UPPER RIGHT\n");
    }
    Settings settings;
    // No long names and no comparison of contents, so the listing alone decides. The two
    // README.TXT files differ in size: 11 bytes on the left, 12 on the right.
    settings.DirOptions = 0;
    settings.SortMode = kSortName;
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    for (int32_t r = 0; r < c.rows.pairCount; ++r) {
        // The shown extension is upper case even for plain.txt, while the item name used below
        // keeps the real spelling.
        EXPECT_EQ(c.cell(r, 0, 1), ".TXT");
        DynStringPtr item = c.left.itemName(c.rows.pairSide(r, 0));
        DynStringPtr partner = c.right.itemName(c.rows.pairSide(r, 1));
        ASSERT_TRUE(item && partner);
        EXPECT_STREQ(item->str(), partner->str()) << "each file pairs with its namesake";
        // Copied before the item is moved into openEntry, because the messages and the final check
        // still need it.
        const std::string name = item->str();
        CompareSide opened;
        ASSERT_EQ(opened.openEntry(std::move(item), c.left, nullptr), CompareSide::kOk) << name;
        ASSERT_EQ(opened.open(settings, nullptr), CompareSide::kOk) << name;
        DynStringPtr line = opened.lineText(0);
        ASSERT_TRUE(line);
        // The line comes without its line end, so the file's bytes are cut to the same length:
        // "plain" against the first 5 bytes of "plain\n".
        EXPECT_EQ(std::string(line->str()), TempDir::readAll(t.left + "\\" + name).substr(0, line->length()));
        const bool differs = (c.rows.getPair(r)->flags & kPairDiffers) != 0;
        EXPECT_EQ(differs, name == "README.TXT") << name;
    }
    EXPECT_EQ(c.rows.pairCount, caseSensitive ? 3 : 1);
}

// Dates are shown to the minute; a pair that differs only in the seconds
// shows them, so that the row does not look equal.
TEST(TreeCompare, SecondsShownWhenOnlyTheyDiffer) {
    TreePair t;
    t.both("seconds.txt", "same");
    t.both("minutes.txt", "same");
    t.both("equal.txt", "same");
    struct tm parts = {};
    parts.tm_year = 2024 - 1900;
    // Months count from 0 in struct tm, so 4 is May and the shown date is 6.05.24.
    parts.tm_mon = 4;
    parts.tm_mday = 6;
    parts.tm_hour = 10;
    parts.tm_min = 30;
    parts.tm_sec = 10;
    // Leaves it to mktime to find out whether daylight saving time applies, so the local hour
    // stays 10.
    parts.tm_isdst = -1;
    const time_t base = std::mktime(&parts);
    ASSERT_TRUE(setTime(t.left + "\\seconds.txt", base));
    // Seven seconds later is still 10:30 when shown to the minute; the pair below is two minutes
    // apart and already reads differently.
    ASSERT_TRUE(setTime(t.right + "\\seconds.txt", base + 7));
    ASSERT_TRUE(setTime(t.left + "\\minutes.txt", base));
    ASSERT_TRUE(setTime(t.right + "\\minutes.txt", base + 120));
    ASSERT_TRUE(setTime(t.left + "\\equal.txt", base));
    ASSERT_TRUE(setTime(t.right + "\\equal.txt", base));
    Settings settings;
    // Contents are not compared, so the dates decide, and all three files hold the same bytes.
    settings.DirOptions = kDirLongNames;
    settings.SortMode = kSortName;
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.rows.pairCount, 3);
    EXPECT_EQ(c.cell(0, 0, 3), " 6.05.24 10:30") << "equal.txt";
    EXPECT_EQ(c.cell(1, 0, 3), " 6.05.24 10:30") << "minutes.txt differ visibly";
    EXPECT_EQ(c.cell(1, 1, 3), " 6.05.24 10:32");
    // Only this row gets seconds; the two above keep the short form although they stand in the
    // same column.
    EXPECT_EQ(c.cell(2, 0, 3), " 6.05.24 10:30:10") << "seconds.txt";
    EXPECT_EQ(c.cell(2, 1, 3), " 6.05.24 10:30:17");
    // The column has to grow as well, or the seconds would not fit into it.
    EXPECT_EQ(c.list(c.left).columns[3].width, kDateWidthWithSeconds);
    // Checks the whole line of the row too, since a cell can be right while the line made from it
    // is cut.
    DynStringPtr row = c.left.lineText(c.rows.pairSide(2, 0));
    ASSERT_TRUE(row);
    EXPECT_NE(std::string(row->str()).find("10:30:10"), std::string::npos) << row->str();
}

// With long names the Name column is as wide as the longest name, within
// its bounds, and names cut to it never read alike.
TEST(TreeCompare, TheNameColumnFitsLongNamesAndKeepsThemApart) {
    TreePair t;
    // With this prefix of 43 characters the names ending in "ipv4_extension.c" and the like are 59
    // long and fit, while the last name has 99 and must be cut.
    const std::string prefix = "netfilter_conntrack_protocol_helper_module_";
    const std::vector<std::string> names = {prefix + "ipv4_extension.c", prefix + "ipv6_extension.c",
                                            prefix + "ipv4_extension.h", "short.c",
                                            prefix + "ipv4_extension_with_a_much_longer_tail_than_the_others.c"};
    for (const std::string& name : names) t.both(name, "x");
    Settings settings;
    settings.DirOptions = kDirLongNames;
    settings.SortMode = kSortName;
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    DirectoryContent& list = c.list(c.left);
    EXPECT_EQ(list.columns[0].width, 64) << "at most 64";
    std::set<std::string> shown;
    for (int32_t r = 0; r < c.rows.pairCount; ++r) {
        const std::string cell = c.cell(r, 0, 0);
        // Two of the column's 64 places stay blank, which leaves 62 for the name.
        EXPECT_LE(cell.size(), 62u);
        // insert reports false for a text already in the set, so two names cut to the same text
        // fail here.
        EXPECT_TRUE(shown.insert(cell).second) << "two rows read alike: " << cell;
    }
    EXPECT_EQ(shown.count("short.c"), 1u) << "short names stay whole";

    // A narrower column, as after the user's drag: still no two alike.
    list.columns[0].width = 20;
    // Marks the width as the user's, which keeps fitNameColumn below from changing it.
    list.columns[0].flags |= kColumnUserSized;
    shown.clear();
    for (int32_t r = 0; r < c.rows.pairCount; ++r) {
        const std::string cell = c.cell(r, 0, 0);
        EXPECT_LE(cell.size(), 18u) << cell;
        EXPECT_TRUE(shown.insert(cell).second) << "two rows read alike: " << cell;
    }
    list.fitNameColumn();
    EXPECT_EQ(list.columns[0].width, 20) << "the user's width wins";

    // Few short names: the column keeps its least width.
    TreePair small;
    small.both("a.c", "x");
    Comparison s(small.left, small.right, settings);
    ASSERT_EQ(s.status, 0);
    // "a.c" with two blanks would need only 5, so the least width applies.
    EXPECT_EQ(s.list(s.left).columns[0].width, 9);
}

// Names beyond ASCII are measured in display columns: the Name column fits
// them, a cut never splits a character, and every row keeps its later
// columns in place.
TEST(TreeCompare, NamesBeyondAsciiAreMeasuredInColumns) {
    TreePair t;
    const std::vector<std::string> names = {"Grüße aus Köln.txt", "日本語のファイル名.txt", "日本語のファイル一覧.txt",
                                            "Привет, мир.txt", "plain.txt"};
    for (const std::string& name : names) t.both(name, "x");
    Settings settings;
    settings.DirOptions = kDirLongNames;
    settings.SortMode = kSortName;
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.rows.pairCount, 5);
    // A UTF-8 text by its columns, any other by its bytes (an ANSI name).
    auto columns = [](const std::string& text) {
        // Bytes would overstate these names: each Japanese character takes 3 bytes in UTF-8 but 2
        // columns on the screen.
        return isUtf8Name(text.data(), text.size()) ? displayColumns(text.data(), text.size()) : text.size();
    };
    DirectoryContent& list = c.list(c.left);
    // The longest name has 10 wide characters, 20 columns, and ".txt" with 4 more.
    EXPECT_EQ(list.columns[0].width, 26) << "the longest name, 24 columns, and two blanks";
    // At 26 every name fits; at 14 only 12 columns are left. The two Japanese names share their
    // first 8 characters, 16 columns, so a plain cut would make them alike.
    for (int width : {26, 14}) {
        list.columns[0].width = width;
        list.columns[0].flags |= kColumnUserSized;
        std::set<std::string> shown;
        size_t rowColumns = 0;
        for (int32_t r = 0; r < c.rows.pairCount; ++r) {
            const std::string cell = c.cell(r, 0, 0);
            // (On Windows the first name is in the ANSI code page.)
            EXPECT_TRUE(isValidUtf8(cell.data(), cell.size()) || cell.compare(0, 2, "Gr") == 0) << cell;
            EXPECT_LE(columns(cell), size_t(width - 2)) << cell;
            EXPECT_TRUE(shown.insert(cell).second) << "two rows read alike: " << cell;
            DynStringPtr row = c.left.lineText(c.rows.pairSide(r, 0));
            ASSERT_TRUE(row);
            // The first row sets the measure. Every other row must take the same number of
            // columns, or its later cells would stand out of line.
            if (r == 0) rowColumns = columns(row->str());
            EXPECT_EQ(columns(row->str()), rowColumns) << "row " << r << ": " << row->str();
        }
    }
}

// An archive against the directory it was made from: members pair with the
// files by their stored names and compare through their stored CRC-32, a
// whole tree of them as one list.
TEST(TreeCompare, ArchiveMembersCompareThroughTheirChecksums) {
    TreePair t;
    t.both("byte.lmo", "same bytes");
    t.both("edit.txt", "12345");
    t.both("sub\\deep.c", "int deep;");
    sidestest::ZipBuilder zip;
    // "12X45" has the same length as "12345", so only the checksum can tell them apart. The
    // directory entry "sub/" gives no row, and "sub/deep.c" pairs with sub\deep.c.
    zip.add("byte.lmo", "same bytes").add("edit.txt", "12X45").add("sub/").add("sub/deep.c", "int deep;");
    ASSERT_TRUE(TempDir::writeFile(t.dir.file("A.ZIP"), zip.bytes()));
    Settings settings;
    treeSettings(settings);
    Comparison c(t.dir.file("A.ZIP"), t.left, settings);
    ASSERT_EQ(c.status, 0);
    const std::vector<Row> expected = {
        {"byte.lmo", "byte.lmo", false}, {"edit.txt", "edit.txt", true}, {"sub\\deep.c", "sub\\deep.c", false}};
    EXPECT_EQ(c.result(), expected);

    // Members with UTF-8 names pair with the files they were made from, and
    // still open by their own names.
    t.both("Grüße.txt", "hallo");
    t.both("日本.txt", "nihon");
    sidestest::ZipBuilder named;
    // Bit 11 of a ZIP member's flags says that its name is UTF-8. flags changes the member added
    // last, so it has to follow each add.
    named.add("Grüße.txt", "hallo").flags(0x0800).add("日本.txt", "nihon").flags(0x0800);
    ASSERT_TRUE(TempDir::writeFile(t.dir.file("N.ZIP"), named.bytes()));
    Settings single;
    single.DirOptions = kDirLongNames | kDirCompareContents;
    Comparison byName(t.dir.file("N.ZIP"), t.left, single);
    ASSERT_EQ(byName.status, 0);
    int paired = 0;
    for (int32_t r = 0; r < byName.rows.pairCount; ++r) {
        const bool both = byName.rows.pairSide(r, 0) >= 0 && byName.rows.pairSide(r, 1) >= 0;
        // The files made for the first comparison are not in this archive, so their rows have no
        // left entry to open and are skipped.
        if (!both) continue;
        ++paired;
        EXPECT_FALSE(byName.rows.getPair(r)->flags & kPairDiffers) << byName.cell(r, 0, 0);
        CompareSide member;
        // Opens the member through the archive side it was listed from, then reads it like any
        // other side.
        ASSERT_EQ(member.openEntry(byName.left.itemName(byName.rows.pairSide(r, 0)), byName.left, nullptr),
                  CompareSide::kOk);
        ASSERT_EQ(member.open(single, nullptr), CompareSide::kOk) << byName.cell(r, 0, 0);
        DynStringPtr line = member.lineText(0);
        ASSERT_TRUE(line);
        EXPECT_TRUE(std::string(line->str()) == "hallo" || std::string(line->str()) == "nihon") << line->str();
    }
    EXPECT_EQ(paired, 2) << "both members found their files";

    // Two archives: the checksums alone decide.
    sidestest::ZipBuilder other;
    // This archive has no entry for "sub/" itself, yet the rows must be the same as against the
    // directory.
    other.add("byte.lmo", "same bytes").add("edit.txt", "12345").add("sub/deep.c", "int deep;");
    ASSERT_TRUE(TempDir::writeFile(t.dir.file("B.ZIP"), other.bytes()));
    Comparison archives(t.dir.file("A.ZIP"), t.dir.file("B.ZIP"), settings);
    ASSERT_EQ(archives.status, 0);
    EXPECT_EQ(archives.result(), expected);
}

#ifdef _WIN32
// A file made by another program with a name outside the ANSI code page is
// listed under its whole name (UTF-8), compared by content and opened.
TEST(TreeCompare, NamesOutsideTheCodePageAreListedAndRead) {
    TreePair t;
    const wchar_t name[] = L"\u03a9mega.txt";
    for (const std::string& side : {t.left, t.right}) {
        std::wstring path(side.begin(), side.end());
        path += L"\\";
        path += name;
        // The wide call is needed because the ANSI code page may have no character for this name.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // Both texts are 4 bytes long, so the size cannot give the difference away.
        const char* bytes = side == t.left ? "left" : "rght";
        ASSERT_TRUE(WriteFile(h, bytes, 4, &written, nullptr));
        CloseHandle(h);
    }
    Settings settings;
    treeSettings(settings);
    Comparison c(t.left, t.right, settings);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.rows.pairCount, 1) << "listed once on each side, paired";
    EXPECT_TRUE(c.rows.getPair(0)->flags & kPairDiffers) << "the bytes differ, or the file says it cannot be read";
    const DirEntry* entry = c.list(c.left).entryAt(c.rows.pairSide(0, 0));
    ASSERT_NE(entry, nullptr);
    // Rules out the other reason for a differing row: the file was really read, not marked as
    // unreadable.
    EXPECT_FALSE(entry->attributes & kAttrUnreadable);
    // U+03A9 is the two bytes CE A9 in UTF-8.
    EXPECT_STREQ(entry->name.str(), "\xCE\xA9mega.txt") << "the name in UTF-8, whole";
    EXPECT_TRUE(c.left.content->lineIsUtf8(c.rows.pairSide(0, 0)));
    CompareSide opened;
    // Opening by the listed name must lead back to the file with the wide name, which the line
    // read below confirms.
    ASSERT_EQ(opened.openEntry(c.left.itemName(c.rows.pairSide(0, 0)), c.left, nullptr), CompareSide::kOk);
    ASSERT_EQ(opened.open(settings, nullptr), CompareSide::kOk);
    DynStringPtr line = opened.lineText(0);
    ASSERT_TRUE(line);
    EXPECT_STREQ(line->str(), "left");
}
#endif
