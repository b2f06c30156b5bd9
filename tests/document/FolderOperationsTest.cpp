// Folder operations on real temporary trees: copying, deleting and renaming
// between the roots of a directory comparison, planning and carrying out a
// synchronisation, and what is refused. After a sync the two trees compare
// equal by the document's own comparison (and by diff -r where it exists);
// after a cancel or an injected failure every file holds its old or its new
// bytes, never a part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "document/CompareDocument.h"
#include "document/FolderCopy.h"
#include "document/FolderOperations.h"
#include "document/FolderPlan.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using testsupport::TempDir;

namespace {

// Every file below a folder (path ends in a backslash) by relative path,
// with its bytes; folders as "name\\" with empty bytes.
void collect(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
    platform::Platform& os = platform::native();
    platform::FoundItem item;
    const long search = os.findFirst((root + relative + "*").c_str(), item);
    if (search < 0) return;
    std::vector<std::pair<std::string, bool>> children;
    do {
        const std::string name = item.name;
        if (name != "." && name != "..") children.emplace_back(name, item.isDirectory && !item.isLink);
    } while (os.findNext(search, item));
    os.findClose(search);
    for (const auto& [name, folder] : children) {
        if (folder) {
            out[relative + name + "\\"] = "";
            collect(root, relative + name + "\\", out);
        } else {
            out[relative + name] = TempDir::readAll(root + relative + name);
        }
    }
}
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> out;
    collect(root, "", out);
    return out;
}

bool writeTree(const TempDir& dir, const std::string& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) {
        if (!name.empty() && name.back() == '\\') {
            if (!dir.makeDir(root + name.substr(0, name.size() - 1))) return false;
        } else if (!TempDir::writeFile(dir.file(root + name), bytes)) {
            return false;
        }
    }
    return true;
}

#ifndef _WIN32
std::string posixPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
// diff -r's verdict on two trees: 0 the same.
int diffTrees(const std::string& a, const std::string& b) {
    const std::string command = "diff -r '" + posixPath(a) + "' '" + posixPath(b) + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}
#endif

// A random pair of trees: shared files (some changed), files on one side
// only, folders on one side only, a file on one side where the other has
// a folder of that name, and empty folders.
void randomTrees(std::mt19937& random, std::map<std::string, std::string>& left,
                 std::map<std::string, std::string>& right) {
    const char* const folders[] = {"A\\", "A\\B\\", "C\\", "C\\D\\", "E\\"};
    for (const char* f : folders) {
        left[f] = "";
        right[f] = "";
    }
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::string(folders[random() % 5]) + "f" + std::to_string(i) + ".txt";
        const std::string bytes = "line " + std::to_string(random() % 1000) + "\n";
        switch (random() % 5) {
        case 0: left[name] = bytes; break;
        case 1: right[name] = bytes; break;
        case 2: left[name] = bytes; right[name] = bytes + "x"; break;  // sizes differ
        case 3: left[name] = bytes; right[name] = bytes; right[name][0] = 'L'; break;  // same size
        default: left[name] = right[name] = bytes; break;
        }
    }
    left["ONLYLEFT\\"] = "";
    left["ONLYLEFT\\deep\\"] = "";
    left["ONLYLEFT\\deep\\x.c"] = "int x;\n";
    right["ONLYRIGHT\\"] = "";
    right["ONLYRIGHT\\y.c"] = "int y;\n";
    left["KIND"] = "a file on the left\n";
    right["KIND\\"] = "";
    right["KIND\\inside.txt"] = "in a folder on the right\n";
    left["EMPTY\\"] = "";
}

// A directory comparison of L and R in dir, its contents compared.
void openFolders(CompareDocument& document, const TempDir& dir, const char* left = "L", const char* right = "R") {
    document.left.path.parse(dir.file(left).c_str());
    document.right.path.parse(dir.file(right).c_str());
    ASSERT_EQ(document.reloadAndCompare(nullptr), 0) << document.errorText.str();
}

int32_t findRowByName(CompareDocument& document, const char* name) {
    for (int32_t r = 0; r < document.pairs.pairCount; ++r)
        for (int side : {0, 1}) {
            DynStringPtr item = document.itemNameOf(r, side);
            if (item && item->equals(name)) return r;
        }
    return -1;
}

int differingRows(CompareDocument& document) {
    int n = 0;
    for (int32_t i = 0; i < document.pairs.pairCount; ++i)
        if (document.pairs.getPair(i)->flags & kPairDiffers) ++n;
    return n;
}

class CancelAfter : public ProgressMonitor {
public:
    explicit CancelAfter(int steps) : left_(steps) {}
    void setCaption(const char*) override {}
    int pollCancel() override { return cancelled_ ? 1 : 0; }
    int step(int32_t, int32_t) override {
        if (--left_ < 0) cancelled_ = true;
        return cancelled_ ? 1 : 0;
    }

private:
    int left_;
    bool cancelled_ = false;
};

}  // namespace

// Both directions, one-level and whole-tree lists, all rows: afterwards the
// trees hold the same files, the comparison (by contents) shows no
// differing row, and diff -r finds nothing.
TEST(FolderSync, AfterASyncTheTwoSidesCompareEqual) {
#ifdef _WIN32
    // Every file operation costs milliseconds under Wine: one tree pair a
    // case there, three natively.
    const unsigned seeds = 1;
#else
    const unsigned seeds = 3;
#endif
    for (const bool wholeTree : {false, true}) {
        for (const int target : {kRightSide, kLeftSide}) {
            for (unsigned seed = 1; seed <= seeds; ++seed) {
                SCOPED_TRACE("tree " + std::to_string(wholeTree) + " target " + std::to_string(target) +
                             " seed " + std::to_string(seed));
                TempDir dir;
                ASSERT_TRUE(dir.ok());
                std::mt19937 random(seed);
                std::map<std::string, std::string> left, right;
                randomTrees(random, left, right);
                ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R"));
                ASSERT_TRUE(writeTree(dir, "L\\", left) && writeTree(dir, "R\\", right));
                doctest::ScopedSettings settings;
                settings.record.DirOptions = kDirLongNames | kDirCompareContents | (wholeTree ? kDirWholeTree : 0);
                CompareDocument document;
                openFolders(document, dir);
                ASSERT_GT(differingRows(document), 0);

                FolderPlan plan;
                ASSERT_EQ(plan.build(document, target, false, nullptr), FolderPlan::kPlanned) << plan.errorText;
                EXPECT_GT(plan.count(FolderAction::kCopy), 0);
                EXPECT_GT(plan.count(FolderAction::kReplace), 0);
                EXPECT_GT(plan.count(FolderAction::kDelete), 0);
                FolderOperations operations(dir.file("L\\"), dir.file("R\\"));
                ASSERT_EQ(operations.run(plan, nullptr), FolderOperations::kDone) << operations.errorText();

                EXPECT_EQ(treeOf(dir.file("L\\")), treeOf(dir.file("R\\")));
                ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
                EXPECT_EQ(differingRows(document), 0);
#ifndef _WIN32
                EXPECT_EQ(diffTrees(dir.file("L"), dir.file("R")), 0);
#endif
                // Nothing is left to do: a second plan is empty.
                FolderPlan again;
                ASSERT_EQ(again.build(document, target, false, nullptr), FolderPlan::kPlanned);
                EXPECT_TRUE(again.empty()) << again.describe(20);
            }
        }
    }
}

// Only the marked rows are synchronised; the others stay as they were.
TEST(FolderSync, MarkedRowsOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(writeTree(dir, "", {{"L\\", ""}, {"R\\", ""}, {"L\\A.TXT", "new a\n"}, {"R\\A.TXT", "old\n"},
                                    {"L\\B.TXT", "new b\n"}, {"R\\B.TXT", "old\n"}, {"R\\C.TXT", "c\n"}}));
    doctest::ScopedSettings settings;
    CompareDocument document;
    openFolders(document, dir);
    const int32_t row = findRowByName(document, "A.TXT");
    ASSERT_GE(row, 0);
    document.markAnchor = document.markEnd = row;
    document.markSides = kBothSides;
    FolderPlan plan;
    ASSERT_EQ(plan.build(document, kRightSide, true, nullptr), FolderPlan::kPlanned);
    ASSERT_EQ(plan.actions.size(), 1u);
    EXPECT_EQ(plan.actions[0].kind, FolderAction::kReplace);
    FolderOperations operations(dir.file("L\\"), dir.file("R\\"));
    ASSERT_EQ(operations.run(plan, nullptr), FolderOperations::kDone);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.TXT")), "new a\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\B.TXT")), "old\n");
    EXPECT_TRUE(TempDir::exists(dir.file("R\\C.TXT")));
    EXPECT_FALSE(TempDir::exists(dir.file("R\\A.BAK")));  // a sync keeps no backups
    // The copy keeps its original's date, so the list compares it equal by
    // size and date too.
    ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
    const int32_t after = findRowByName(document, "A.TXT");
    ASSERT_GE(after, 0);
    EXPECT_FALSE(document.pairs.getPair(after)->flags & kPairDiffers);
    EXPECT_EQ(differingRows(document), 2);  // B.TXT, C.TXT
}

// A failure in the middle (the nth write, the nth rename, the nth replace)
// stops with the file named; every target file is then old or new, whole,
// and no temporary is left beside it. A cancel the same.
TEST(FolderSync, AFailureOrCancelLeavesEveryFileOldOrNew) {
    struct Case {
        const char* what;
        testsupport::Service service;  // ignored for the cancel
        int nth;
        bool cancel;
    };
    const Case cases[] = {
        {"third write", testsupport::Service::WriteFile, 3, false},
        {"first write, short", testsupport::Service::WriteFile, 1, false},
        {"second rename", testsupport::Service::RenameFile, 2, false},
        {"second replace", testsupport::Service::ReplaceFile, 2, false},
        {"second flush", testsupport::Service::FlushFile, 2, false},
        {"cancel after 4", testsupport::Service::WriteFile, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        std::map<std::string, std::string> left, right;
        for (int i = 0; i < 12; ++i) {
            const std::string name = "F" + std::to_string(i) + ".TXT";
            left[name] = std::string(1000 + i, 'n');
            if (i % 2) right[name] = std::string(500 + i, 'o');
        }
        ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R"));
        ASSERT_TRUE(writeTree(dir, "L\\", left) && writeTree(dir, "R\\", right));
        FolderPlan plan;
        ASSERT_EQ(plan.buildForFolders(dir.file("L\\"), dir.file("R\\"), nullptr), FolderPlan::kPlanned);
        ASSERT_EQ(plan.actions.size(), 12u);
        FolderOperations operations(dir.file("L\\"), dir.file("R\\"));
        int result;
        if (c.cancel) {
            CancelAfter monitor(4);
            result = operations.run(plan, &monitor);
            EXPECT_EQ(result, FolderOperations::kCancelled);
            EXPECT_EQ(operations.doneCount(), 4);
        } else {
            testsupport::FaultPlatform faults;
            testsupport::ScopedPlatform scoped(faults);
            faults.failAt(c.service, c.nth,
                          std::string(c.what).find("short") != std::string::npos ? testsupport::Fault::Short
                                                                                 : testsupport::Fault::Error);
            result = operations.run(plan, nullptr);
            EXPECT_EQ(result, FolderOperations::kFailed);
            EXPECT_NE(operations.errorText().find(dir.file("")), std::string::npos) << operations.errorText();
        }
        int changed = 0;
        for (const auto& [name, bytes] : treeOf(dir.file("R\\"))) {
            ASSERT_TRUE(left.count(name)) << "left behind: " << name;
            const bool isNew = bytes == left[name];
            const bool isOld = right.count(name) && bytes == right[name];
            EXPECT_TRUE(isNew || isOld) << name << " holds a part";
            changed += isNew;
        }
        EXPECT_LT(changed, 12);
        // Carried on, the sync completes.
        FolderPlan rest;
        ASSERT_EQ(rest.buildForFolders(dir.file("L\\"), dir.file("R\\"), nullptr), FolderPlan::kPlanned);
        ASSERT_EQ(operations.run(rest, nullptr), FolderOperations::kDone) << operations.errorText();
        EXPECT_EQ(treeOf(dir.file("L\\")), treeOf(dir.file("R\\")));
    }
}

// Copy to the other side: a file, into folders made as needed; a file that
// would be replaced is reported first and, with replace, kept as its backup
// by the saving order (.BAK, then .$RK); a whole folder with its subfolders.
TEST(FolderOperations, CopyDeleteAndRename) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(writeTree(dir, "", {{"L\\", ""}, {"R\\", ""}, {"L\\SUB\\", ""}, {"L\\SUB\\DEEP\\", ""},
                                    {"L\\SUB\\DEEP\\X.C", "x\n"}, {"L\\SUB\\Y.C", "y\n"}, {"L\\A.TXT", "new\n"},
                                    {"R\\A.TXT", "old\n"}, {"R\\A.BAK", "older\n"}}));
    FolderOperations operations(dir.file("L\\"), dir.file("R\\"));

    EXPECT_EQ(operations.copy(kLeftSide, "SUB\\DEEP\\X.C", false), FolderOperations::kDone);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\DEEP\\X.C")), "x\n");
    EXPECT_EQ(operations.copy(kLeftSide, "SUB", false), FolderOperations::kDone);  // X.C is alike: no question
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\Y.C")), "y\n");
    EXPECT_FALSE(TempDir::exists(dir.file("R\\SUB\\DEEP\\X.BAK")));
    // Copying the folder again over a changed file asks first, then keeps a backup.
    ASSERT_TRUE(TempDir::writeFile(dir.file("R\\SUB\\Y.C"), "changed\n"));
    EXPECT_EQ(operations.copy(kLeftSide, "SUB", false), FolderOperations::kExists);
    EXPECT_EQ(operations.replacingCount(), 1);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\Y.C")), "changed\n");
    EXPECT_EQ(operations.copy(kLeftSide, "SUB", true), FolderOperations::kDone);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\Y.C")), "y\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\Y.BAK")), "changed\n");
    ASSERT_TRUE(platform::native().removeFile(dir.file("R\\SUB\\Y.BAK").c_str()));

    EXPECT_EQ(operations.copy(kLeftSide, "A.TXT", false), FolderOperations::kExists);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.TXT")), "old\n");
    ASSERT_EQ(operations.copy(kLeftSide, "A.TXT", true), FolderOperations::kDone) << operations.errorText();
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.TXT")), "new\n");
    // As saving does: the old backup gives way.
    EXPECT_EQ(operations.lastBackup(), dir.file("R\\A.BAK"));
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.BAK")), "old\n");
    // A .BAK file itself is backed up as .$RK.
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\A.BAK"), "newest\n"));
    ASSERT_EQ(operations.copy(kLeftSide, "A.BAK", true), FolderOperations::kDone) << operations.errorText();
    EXPECT_EQ(operations.lastBackup(), dir.file("R\\A.$RK"));
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.$RK")), "old\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.BAK")), "newest\n");

    EXPECT_EQ(operations.rename(kRightSide, "SUB\\Y.C", "Z.C"), FolderOperations::kDone);
    EXPECT_FALSE(TempDir::exists(dir.file("R\\SUB\\Y.C")));
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\Z.C")), "y\n");
    EXPECT_EQ(operations.rename(kRightSide, "SUB\\Z.C", "DEEP"), FolderOperations::kFailed);  // taken
    EXPECT_EQ(operations.rename(kRightSide, "SUB\\Z.C", "..\\Z.C"), FolderOperations::kFailed);
    EXPECT_TRUE(TempDir::exists(dir.file("R\\SUB\\Z.C")));

    std::string bin;
    operations.useRecycleBin([&bin](const std::string& path, bool) {
        bin = path;
        return FolderOperations::kNoBin;  // no bin for it: deleted for good
    });
    EXPECT_EQ(operations.remove(kRightSide, "SUB"), FolderOperations::kDone);
    EXPECT_EQ(bin, dir.file("R\\SUB"));
    EXPECT_FALSE(TempDir::exists(dir.file("R\\SUB")));
    // A bin that fails: nothing is deleted, and the message says why.
    operations.useRecycleBin([](const std::string&, bool) { return FolderOperations::kRecycleFailed; });
    EXPECT_EQ(operations.remove(kRightSide, "A.TXT"), FolderOperations::kFailed);
    EXPECT_NE(operations.errorText().find("Recycle Bin"), std::string::npos) << operations.errorText();
    EXPECT_TRUE(TempDir::exists(dir.file("R\\A.TXT")));
    operations.useRecycleBin(nullptr);
    EXPECT_EQ(operations.remove(kRightSide, "A.TXT"), FolderOperations::kDone);
    EXPECT_FALSE(TempDir::exists(dir.file("R\\A.TXT")));
    EXPECT_EQ(operations.remove(kRightSide, "A.TXT"), FolderOperations::kFailed);
    EXPECT_TRUE(TempDir::exists(dir.file("L\\SUB\\DEEP\\X.C")));  // the source side is never touched
}

// Names that would lead out of the roots are refused before anything happens.
TEST(FolderOperations, NamesLeadingOutOfTheRootsAreRefused) {
    const char* const bad[] = {"", "..", "..\\X", "A\\..\\..\\X", "\\X", "C:X", "A\\\\B", ".", "A\\.\\B", "A/../B"};
    for (const char* name : bad) EXPECT_FALSE(FolderOperations::isSafeRelative(name)) << name;
    for (const char* name : {"A", "A\\B.TXT", "..A", "A..\\B"}) EXPECT_TRUE(FolderOperations::isSafeRelative(name)) << name;

    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(writeTree(dir, "", {{"L\\", ""}, {"R\\", ""}, {"SECRET", "outside\n"}, {"L\\SECRET", "in\n"}}));
    FolderOperations operations(dir.file("L\\"), dir.file("R\\"));
    EXPECT_EQ(operations.copy(kLeftSide, "..\\SECRET", true), FolderOperations::kFailed);
    EXPECT_EQ(operations.remove(kRightSide, "..\\SECRET"), FolderOperations::kFailed);
    EXPECT_EQ(TempDir::readAll(dir.file("SECRET")), "outside\n");
    FolderPlan plan;
    plan.sourceRoot = dir.file("L\\");
    plan.targetRoot = dir.file("R\\");
    plan.actions.push_back(FolderAction{FolderAction::kDelete, "..\\SECRET", false});
    EXPECT_EQ(operations.run(plan, nullptr), FolderOperations::kFailed);
    EXPECT_EQ(TempDir::readAll(dir.file("SECRET")), "outside\n");
}

// An archive side is read-only: neither a sync nor a copy writes into it.
TEST(FolderOperations, AnArchiveSideIsRefused) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("L\\A.TXT"), "a\n"));
    // An empty ZIP archive: just the end-of-central-directory record.
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.ZIP"), std::string("PK\x05\x06", 4) + std::string(18, '\0')));
    doctest::ScopedSettings settings;
    CompareDocument document;
    openFolders(document, dir, "L", "R.ZIP");
    for (const int target : {kRightSide, kLeftSide}) {
        FolderPlan plan;
        EXPECT_EQ(plan.build(document, target, false, nullptr), FolderPlan::kRefused);
        EXPECT_NE(plan.errorText.find("read-only"), std::string::npos) << plan.errorText;
    }
    std::string why;
    EXPECT_TRUE(folderRootOf(document, kRightSide, why).empty());
    EXPECT_NE(why.find("R.ZIP"), std::string::npos);
    EXPECT_FALSE(folderRootOf(document, kLeftSide, why).empty());
}

#ifndef _WIN32
// Links are never followed out of the tree: a linked file is passed over,
// a folder that is a link is not written through, a link on the target is
// never written through, and a link in a path refuses the operation.
TEST(FolderOperations, LinksAreNeverFollowed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(writeTree(dir, "", {{"L\\", ""}, {"R\\", ""}, {"OUT\\", ""}, {"OUT\\VICTIM", "keep\n"},
                                    {"L\\VICTIM", "overwrite\n"}, {"L\\LINKED\\", ""},
                                    {"L\\LINKED\\VICTIM", "overwrite\n"}, {"L\\REAL", "real\n"}}));
    ASSERT_EQ(::symlink(posixPath(dir.file("OUT\\VICTIM")).c_str(), posixPath(dir.file("R\\VICTIM")).c_str()), 0);
    ASSERT_EQ(::symlink(posixPath(dir.file("OUT")).c_str(), posixPath(dir.file("R\\LINKED")).c_str()), 0);
    ASSERT_EQ(::symlink(posixPath(dir.file("OUT\\VICTIM")).c_str(), posixPath(dir.file("L\\SOURCELINK")).c_str()), 0);

    FolderOperations operations(dir.file("L\\"), dir.file("R\\"));
    EXPECT_EQ(operations.copy(kLeftSide, "VICTIM", true), FolderOperations::kFailed);
    EXPECT_EQ(operations.copy(kLeftSide, "LINKED\\VICTIM", true), FolderOperations::kFailed);
    EXPECT_EQ(operations.copy(kLeftSide, "SOURCELINK", true), FolderOperations::kFailed);
    EXPECT_EQ(TempDir::readAll(dir.file("OUT\\VICTIM")), "keep\n");

    FolderPlan plan;
    ASSERT_EQ(plan.buildForFolders(dir.file("L\\"), dir.file("R\\"), nullptr), FolderPlan::kPlanned);
    EXPECT_EQ(plan.count(FolderAction::kSkipLink), 3) << plan.describe(20);
    ASSERT_EQ(operations.run(plan, nullptr), FolderOperations::kDone) << operations.errorText();
    EXPECT_EQ(TempDir::readAll(dir.file("OUT\\VICTIM")), "keep\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\REAL")), "real\n");

    // Deleting a link removes the link, never what it points at.
    ASSERT_EQ(operations.remove(kRightSide, "LINKED"), FolderOperations::kDone);
    EXPECT_EQ(TempDir::readAll(dir.file("OUT\\VICTIM")), "keep\n");
    EXPECT_FALSE(lookAt(dir.file("R\\LINKED")).exists);
}
#endif
