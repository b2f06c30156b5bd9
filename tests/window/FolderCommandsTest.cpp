// The folder commands on a real main window comparing two folders made by
// the test: Copy to Right (a new file, a replaced one kept as its backup, a
// refusal for an archive side), Delete (the confirmation names what goes; the
// Recycle Bin when the drive has one), Rename through its dialog, and Make
// Right Like Left with its preview; the list is refreshed after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempDir.h"
#include "window/ContextMenu.h"
#include "window/MainWindow.h"

namespace {

using dialogtest::ModalDriver;
using testsupport::TempDir;

// Texts of the message boxes a test has raised, oldest first. The static inside the function is
// shared by the whole process, so SetUp clears it and a test that counts boxes later clears it
// again itself.
std::vector<std::string>& boxes() {
    static std::vector<std::string> texts;
    return texts;
}
// Replies for the boxes still to come, taken from the front. A reply that no box used up would go
// to the next box, so each is queued just before the command that asks.
std::deque<int>& answers() {
    static std::deque<int> queue;
    return queue;
}
// Stands in for the message box and returns at once, so no test waits for a user. With IDNO
// queued, the first box gets IDNO and the next one, finding the queue empty, gets IDOK.
int recordBox(HWND, const char* text, const char*, UINT) {
    boxes().push_back(text ? text : "");
    if (answers().empty()) return IDOK;
    const int answer = answers().front();
    answers().pop_front();
    return answer;
}
// What fakeHasBin reports for whatever path it is given. SetUp puts it back to false, so a test
// has to ask for the bin.
bool binHere = false;
std::vector<std::string>& recycled() {
    static std::vector<std::string> paths;
    return paths;
}
bool fakeHasBin(const char*) { return binHere; }
// The path is noted before the removal, so recycled() shows the attempt even if the removal fails.
// RemoveDirectoryA takes just an empty folder.
bool fakeRecycle(const char* path, bool folder) {
    recycled().push_back(path);
    // The bin takes it: gone from the folder, as the real bin does.
    return folder ? RemoveDirectoryA(path) != 0 : DeleteFileA(path) != 0;
}

// The right-click menu's items, and the command to choose from it.
std::vector<std::string>& menuItems() {
    static std::vector<std::string> items;
    return items;
}
UINT menuAnswer = 0;
// Notes the labels of the menu it is handed and returns menuAnswer as the chosen command, without
// showing anything. Entries without text, such as separators, are left out of the list.
UINT chooseFromMenu(HWND, HMENU menu, POINT) {
    menuItems().clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[80] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (text[0]) menuItems().push_back(text);
    }
    return menuAnswer;
}

// Every file of a folder (one level) with its bytes.
std::map<std::string, std::string> filesIn(const std::string& dir) {
    std::map<std::string, std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = found.cFileName;
        // In a do-while loop, continue goes to the FindNextFileA condition, so the search still
        // moves on.
        if (name == "." || name == "..") continue;
        out[name] = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "<dir>" : TempDir::readAll(dir + name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return out;
}

// Each test builds L and R in its own temporary folder, opens them with open(), marks a row and
// sends a command. Prompts go to the recording functions above, and the results are read from the
// disk and from the window's document.
class FolderCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        record = std::make_unique<Settings>();
        record->iniFile.assign(dir.file("talve.ini").c_str());
        // The test's own settings are installed before the window is made and the earlier ones are
        // remembered, so TearDown can put them back.
        previous = setSettings(record.get());
        WNDCLASSA existing{};
        // The class is registered once per process. If another test has already registered it, the
        // second registration fails and GetClassInfoA confirms that the class is there.
        static const bool registered = MainWindow::registerClass(GetModuleHandleA(nullptr)) ||
                                       GetClassInfoA(GetModuleHandleA(nullptr), kResourceName, &existing);
        ASSERT_TRUE(registered);
        boxes().clear();
        answers().clear();
        recycled().clear();
        binHere = false;
        window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
        ASSERT_NE(window->windowHandle(), nullptr);
        window->setQuitOnDestroy(false);
        window->prompts.messageBox = recordBox;
        window->prompts.hasRecycleBin = fakeHasBin;
        window->prompts.recycle = fakeRecycle;
        pump();
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so the window may not
        // exist. The handle is destroyed while its object still lives, since DestroyWindow sends
        // messages to the window procedure before it returns.
        if (window && window->windowHandle()) DestroyWindow(window->windowHandle());
        window.reset();
        pump();
        // Done last, so the window is gone before the test's settings are taken out of use.
        setSettings(previous);
    }
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // A failed ASSERT here leaves this helper, not the test that called it; the test goes on with
    // the failure recorded.
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(TempDir::writeFile(dir.file(name), bytes)) << name;
    }
    void open(const char* left = "L", const char* right = "R") {
        window->setPaths(dir.file(left).c_str(), dir.file(right).c_str());
        ASSERT_EQ(window->refresh(), 0);
        pump();
    }
    // Finds the row by the name on either side, so an entry that exists on one side is found too.
    // Folder names carry a trailing backslash in the list, as in "SUB\\". Returns -1 when no row
    // has the name.
    int32_t rowOf(const char* name) {
        CompareDocument& doc = *window->document;
        for (int32_t r = 0; r < doc.pairs.pairCount; ++r)
            for (int side : {0, 1}) {
                DynStringPtr item = doc.itemNameOf(r, side);
                if (item && item->equals(name)) return r;
            }
        return -1;
    }
    // Marks one row (both sides, as a click in a directory list does).
    void markRow(const char* name) {
        const int32_t row = rowOf(name);
        ASSERT_GE(row, 0) << name;
        CompareDocument& doc = *window->document;
        // Anchor and end on the same row make a mark of one row. Rows can move when a command
        // refreshes the list, so tests mark again by name before the next command.
        doc.markAnchor = doc.markEnd = doc.cursorRow = row;
        doc.markSides = kBothSides;
    }
    // A side without an entry has a negative index in the pair. A name that is not in the list at
    // all counts as missing on both sides.
    bool hasSide(const char* name, int side) {
        const int32_t row = rowOf(name);
        if (row < 0) return false;
        const AlignedPair* pair = window->document->pairs.getPair(row);
        return (side == kLeftSide ? pair->left : pair->right) >= 0;
    }
    int differingRows() {
        int n = 0;
        for (int32_t r = 0; r < window->document->pairs.pairCount; ++r)
            if (window->document->pairs.getPair(r)->flags & kPairDiffers) ++n;
        return n;
    }
    // SendMessageA returns after the command has run, including any dialog it showed. The pump
    // then handles what the command left in the queue.
    void command(int id) {
        SendMessageA(window->windowHandle(), WM_COMMAND, id, 0);
        pump();
    }

    dialogtest::CurrentDirectory keepCurrentDirectory;
    // Members are destroyed in reverse order, so the window and the settings record go before the
    // temporary folder that holds their files.
    TempDir dir;
    std::unique_ptr<Settings> record;
    Settings* previous = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FolderCommandsTest, CopyToRightMakesTheFileAndAsksBeforeReplacing) {
    ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R") && dir.makeDir("L\\SUB"));
    write("L\\ONLY.TXT", "only\r\n");
    write("L\\A.TXT", "new\r\n");
    write("R\\A.TXT", "old\r\n");
    write("L\\SUB\\IN.TXT", "in\r\n");
    open();

    markRow("ONLY.TXT");
    command(kCmdCopyEntryToRight);
    // Nothing on the right has this name, so there is nothing to confirm.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(TempDir::readAll(dir.file("R\\ONLY.TXT")), "only\r\n");
    EXPECT_TRUE(hasSide("ONLY.TXT", kRightSide));  // the list shows it at once

    markRow("SUB\\");
    command(kCmdCopyEntryToRight);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\IN.TXT")), "in\r\n");
    EXPECT_TRUE(boxes().empty());
    // Again over a changed file of the folder: asked, then replaced with a backup.
    write("R\\SUB\\IN.TXT", "changed\r\n");
    markRow("SUB\\");
    answers().push_back(IDYES);
    command(kCmdCopyEntryToRight);
    ASSERT_EQ(boxes().size(), 1u);
    // The question for a folder gives the number of files in it, here just IN.TXT.
    EXPECT_NE(boxes()[0].find("holds 1 file"), std::string::npos) << boxes()[0];
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\IN.TXT")), "in\r\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\SUB\\IN.BAK")), "changed\r\n");
    boxes().clear();

    // Replacing asks; No keeps the file, Yes replaces it and keeps a backup.
    markRow("A.TXT");
    answers().push_back(IDNO);
    command(kCmdCopyEntryToRight);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Replace it"), std::string::npos) << boxes()[0];
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.TXT")), "old\r\n");
    markRow("A.TXT");
    answers().push_back(IDYES);
    command(kCmdCopyEntryToRight);
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.TXT")), "new\r\n");
    EXPECT_EQ(TempDir::readAll(dir.file("R\\A.BAK")), "old\r\n");
    // The source of a copy must be left as it was.
    EXPECT_EQ(TempDir::readAll(dir.file("L\\A.TXT")), "new\r\n");
}

TEST_F(FolderCommandsTest, TheRightClickMenuOfAFolderListOffersTheFolderCommands) {
    ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R"));
    write("L\\ONLY.TXT", "only\r\n");
    open();
    markRow("ONLY.TXT");
    window->prompts.contextMenu = chooseFromMenu;
    // The menu's return value is carried out as a command, so the copy checked at the end shows
    // that the choice reached the same code as the menu bar.
    menuAnswer = kCmdCopyEntryToRight;
    showRowMenuAtCursor(*window);
    pump();
    // The labels are compared whole, with the ampersand and the shortcut after the tab, so a
    // changed shortcut text fails here.
    for (const char* item : {"Copy to &Right\tAlt+Right", "&Delete Left...\tCtrl+Del",
                             "&Make Right Like Left...\tCtrl+Alt+Right"})
        EXPECT_NE(std::find(menuItems().begin(), menuItems().end(), item), menuItems().end()) << item;
    EXPECT_EQ(TempDir::readAll(dir.file("R\\ONLY.TXT")), "only\r\n");
}

TEST_F(FolderCommandsTest, NothingIsCopiedIntoAnArchive) {
    ASSERT_TRUE(dir.makeDir("L"));
    write("L\\A.TXT", "a\r\n");
    // Four signature bytes and 18 zeros make 22 bytes, a ZIP file without entries. The length 4 is
    // given explicitly, and the zeros need the count constructor, since a literal would end at the
    // first one.
    write("R.ZIP", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    open("L", "R.ZIP");
    markRow("A.TXT");
    command(kCmdCopyEntryToRight);
    // No answer is queued, so the box gets IDOK. The mark stays on A.TXT for the second command,
    // which must refuse in the same way.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("read-only"), std::string::npos) << boxes()[0];
    command(kCmdMakeRightLikeLeft);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_NE(boxes()[1].find("read-only"), std::string::npos) << boxes()[1];
    EXPECT_EQ(filesIn(dir.path()).count("R.ZIP"), 1u);
}

TEST_F(FolderCommandsTest, DeleteNamesWhatGoesAndUsesTheRecycleBinWhereThereIsOne) {
    ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R"));
    write("L\\A.TXT", "a\r\n");
    write("L\\B.TXT", "b\r\n");
    write("R\\A.TXT", "a\r\n");
    open();

    markRow("A.TXT");
    answers().push_back(IDNO);
    command(kCmdDeleteLeftEntry);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("A.TXT"), std::string::npos);
    // binHere is still false, so the question has to warn that the file cannot be brought back.
    EXPECT_NE(boxes()[0].find("deleted for good"), std::string::npos) << boxes()[0];
    EXPECT_TRUE(TempDir::exists(dir.file("L\\A.TXT")));

    answers().push_back(IDYES);
    markRow("A.TXT");
    command(kCmdDeleteLeftEntry);
    EXPECT_FALSE(TempDir::exists(dir.file("L\\A.TXT")));
    EXPECT_TRUE(TempDir::exists(dir.file("R\\A.TXT")));
    // Without a bin the file must go by a plain delete and not through the recycle prompt.
    EXPECT_TRUE(recycled().empty());
    // The row remains for the file on the right, but its left side is now empty.
    EXPECT_FALSE(hasSide("A.TXT", kLeftSide));

    binHere = true;
    markRow("B.TXT");
    answers().push_back(IDYES);
    command(kCmdDeleteLeftEntry);
    EXPECT_NE(boxes().back().find("Recycle Bin"), std::string::npos) << boxes().back();
    ASSERT_EQ(recycled().size(), 1u);
    EXPECT_EQ(recycled()[0], dir.file("L\\B.TXT"));
    EXPECT_FALSE(TempDir::exists(dir.file("L\\B.TXT")));
}

TEST_F(FolderCommandsTest, RenameThroughItsDialog) {
    ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R"));
    write("L\\A.TXT", "a\r\n");
    write("R\\A.TXT", "a\r\n");
    open();
    markRow("A.TXT");
    // The driver has to exist before the command is sent, because the command does not return
    // until the dialog closes. Its function runs while the dialog is up.
    ModalDriver driver("Rename", [](HWND d) {
        EXPECT_EQ(dialogtest::text(d, kRenameName), "A.TXT");
        SetDlgItemTextA(d, kRenameName, "C.TXT");
        dialogtest::finish(d, IDOK);
    });
    command(kCmdRenameRightEntry);
    EXPECT_TRUE(driver.ran());
    // boxes()[0] is read just when the expectation fails, and then there is at least one box to
    // read.
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_EQ(TempDir::readAll(dir.file("R\\C.TXT")), "a\r\n");
    EXPECT_FALSE(TempDir::exists(dir.file("R\\A.TXT")));
    EXPECT_TRUE(hasSide("C.TXT", kRightSide));
}

TEST_F(FolderCommandsTest, MakeRightLikeLeftShowsThePreviewThenSynchronises) {
    ASSERT_TRUE(dir.makeDir("L") && dir.makeDir("R") && dir.makeDir("R\\GONE"));
    write("L\\NEW.TXT", "new\r\n");
    write("L\\CHANGED.TXT", "left\r\n");
    write("R\\CHANGED.TXT", "right, longer\r\n");
    write("L\\SAME.TXT", "same\r\n");
    write("R\\SAME.TXT", "same\r\n");
    write("R\\EXTRA.TXT", "extra\r\n");
    write("R\\GONE\\X.TXT", "x\r\n");
    open();
    // Makes sure the list shows differences first; otherwise the count of 0 after synchronising
    // would prove nothing.
    ASSERT_GT(differingRows(), 0);

    // Cancel in the preview changes nothing.
    {
        ModalDriver driver("Synchronise", [](HWND d) { dialogtest::finish(d, IDCANCEL); });
        command(kCmdMakeRightLikeLeft);
        EXPECT_TRUE(driver.ran());
    }
    EXPECT_TRUE(TempDir::exists(dir.file("R\\EXTRA.TXT")));

    std::vector<std::string> lines;
    std::string summary;
    {
        ModalDriver driver("Synchronise", [&](HWND d) {
            lines = dialogtest::items(d, kSyncList);
            summary = dialogtest::text(d, kSyncSummary);
            dialogtest::finish(d, IDOK);
        });
        command(kCmdMakeRightLikeLeft);
        EXPECT_TRUE(driver.ran());
    }
    // NEW.TXT is copied and CHANGED.TXT replaced. The two deletions are EXTRA.TXT and GONE, which
    // counts once although X.TXT is inside it. SAME.TXT is in neither the counts nor the list.
    EXPECT_NE(summary.find("1 copied, 1 replaced, 2 deleted"), std::string::npos) << summary;
    const std::vector<std::string> expected = {"Delete\tEXTRA.TXT", "Delete\tGONE\\ (the folder and all in it)",
                                               "Copy\tNEW.TXT", "Replace\tCHANGED.TXT"};
    // Multisets ignore the order of the preview lines but still notice a line that is missing or
    // listed twice.
    EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_EQ(filesIn(dir.file("L\\")), filesIn(dir.file("R\\")));
    // Unlike Copy to Right, synchronising keeps no backup; one left in R would itself be a
    // difference from L.
    EXPECT_FALSE(TempDir::exists(dir.file("R\\CHANGED.BAK")));
    // The refreshed list: the copies keep their dates, so nothing differs.
    EXPECT_EQ(differingRows(), 0);

    // Again: nothing to do, said so.
    command(kCmdMakeRightLikeLeft);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Nothing to do"), std::string::npos);
}

}  // namespace
