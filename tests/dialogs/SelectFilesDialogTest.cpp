// The Select Files/Directories dialog on real directories: what it lists,
// how typed entries, list clicks, the Open dialog and the two copy buttons
// change the sides, and the current directory it puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "resources/CommandIds.h"
#include "dialogs/SelectFilesDialog.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using dialogtest::CurrentDirectory;
using dialogtest::ModalDriver;
using dialogtest::finish;

// Handed to ModalDriver by run(), together with the script that works the dialog.
constexpr char kCaption[] = "Select Files/Directories";

// Works on its own copy of the string, so the caller's keeps its letters. The character goes
// through unsigned char because toupper is undefined for negative values, which a plain char above
// 127 can be. Paths are compared with both sides put through this, so a difference in case alone
// doesn't count.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
// Besides raising the case it sorts, so a list can be compared whatever order the list box gives.
// Expected lists that are compared with the result directly must therefore be written in capitals
// and in sorted order: "B.C" comes before "BAR.TXT" because '.' sorts before 'A'.
std::vector<std::string> upper(std::vector<std::string> list) {
    for (std::string& s : list) s = upper(s);
    std::sort(list.begin(), list.end());
    return list;
}
// The directory without its trailing backslash.
std::string bare(const std::string& dir) { return dir.substr(0, dir.size() - 1); }

// Every test here follows the same path: parse the sides, call run() with a script that acts on
// the open dialog and copies out what it shows, then check the copies and the four paths. The
// dialog exists only during run(), so anything read from a control has to be read inside the
// script. The paths outlive the dialog, which is how one test can run it several times.
class SelectFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The names are chosen so that each pattern gives a different list: *.C two files, *.H
        // one, *.TXT two, *.BAK one. FOO has a backup and BAR has none, which the *.BAK button
        // test depends on. Adding a file here changes the expected lists of several tests.
        for (const char* name : {"A.C", "B.C", "X.H", "FOO.TXT", "FOO.BAK", "BAR.TXT"})
            ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(name), "x\r\n"));
        ASSERT_TRUE(dir.makeDir("SUB"));
        // SUB holds one .TXT and one .C file, so a list showing INNER.TXT or DEEP.C tells both
        // which directory and which pattern is in use.
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("SUB\\INNER.TXT"), "x\r\n"));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("SUB\\DEEP.C"), "x\r\n"));
    }

    // Runs the dialog with the script; returns runModal's result.
    INT_PTR run(ModalDriver::Script script) {
        // The driver must exist before runModal, which doesn't return until the dialog has ended.
        // For the same reason every script has to close the dialog itself, which they do with
        // finish().
        ModalDriver driver(kCaption, std::move(script));
        SelectFilesDialog dialog(&owner, leftBrowse, rightBrowse, leftSide, rightSide);
        const INT_PTR result = dialog.runModal();
        // Without this check a dialog that never opened would leave the script's variables empty,
        // and the failures that follow would point at the wrong cause.
        EXPECT_TRUE(driver.ran());
        return result;
    }

    // Types text into an entry and leaves it.
    static void leave(HWND d, int id, const char* text) {
        // Setting the text doesn't move the focus, so the EN_KILLFOCUS that the dialog reacts to
        // is sent by hand, with the control's handle in lParam as a real notification has it.
        // SendMessageA returns only after the dialog has handled it, so the result can be read at
        // once.
        SetDlgItemTextA(d, id, text);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    }
    // Selects an item of a list, as a click does, optionally double-clicked.
    static void choose(HWND d, int list, const std::string& item, bool doubleClick) {
        HWND control = GetDlgItem(d, list);
        // Starting at -1 searches the whole list from the top. LB_FINDSTRINGEXACT matches the
        // entire item but ignores case, so a script finds its item however the list spells it.
        const LRESULT index = SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(item.c_str()));
        // A failed assertion returns from this helper only. The script goes on and still reaches
        // its finish(), so the dialog doesn't stay open.
        ASSERT_NE(index, LB_ERR) << item;
        // LB_SETCURSEL sends no notification to the parent, so LBN_SELCHANGE is sent separately.
        // The selection must be set first, because the handler can only ask the list what is
        // selected now.
        SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        // A real double click also selects first, so LBN_DBLCLK follows LBN_SELCHANGE and doesn't
        // replace it.
        if (doubleClick)
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_DBLCLK), reinterpret_cast<LPARAM>(control));
    }
    // Serves the directory lists as well as the file lists. A list box shows drives in small
    // letters, as [-c-], so the tests look for [-C-] in the result.
    static std::vector<std::string> files(HWND d, int list) { return upper(dialogtest::items(d, list)); }

    CurrentDirectory keepCurrentDirectory;
    // Keeps adding to its records for as long as the test lasts, so a test that runs the dialog in
    // a loop clears the records it checks before each case.
    dialogtest::RecordingServices services;
    testsupport::TempDir dir;
    dialogtest::OwnerWindow owner;
    // The dialog takes its starting state from these four paths and its changes are read back from
    // them after run(). They are new for each test but not for each run, so a loop has to set
    // again what its cases rely on.
    FilePath leftBrowse;
    FilePath rightBrowse;
    FilePath leftSide;
    FilePath rightSide;
};

// Both browse paths start empty, so their patterns must come from the sides. FOO.TXT gives *.TXT,
// which lists BAR.TXT as well, while a side that is already a pattern, *.C, is used as it stands.
TEST_F(SelectFilesTest, InitListsEachSideWithItsPattern) {
    leftSide.parse(dir.file("FOO.TXT").c_str());
    rightSide.parse(dir.file("*.C").c_str());
    std::string leftEntry, rightEntry, leftShown;
    std::vector<std::string> leftFiles, rightFiles, leftDirs;
    LRESULT leftLimit = 0, rightLimit = 0;
    run([&](HWND d) {
        leftEntry = dialogtest::text(d, kSelLeftEntry);
        rightEntry = dialogtest::text(d, kSelRightEntry);
        leftShown = dialogtest::text(d, kSelLeftPath);
        leftFiles = files(d, kSelLeftFiles);
        rightFiles = files(d, kSelRightFiles);
        leftDirs = files(d, kSelLeftDirs);
        leftLimit = SendDlgItemMessageA(d, kSelLeftEntry, EM_GETLIMITTEXT, 0, 0);
        rightLimit = SendDlgItemMessageA(d, kSelRightEntry, EM_GETLIMITTEXT, 0, 0);
        finish(d, IDCANCEL);
    });
    EXPECT_EQ(leftEntry, "FOO.TXT") << "names keep their letters";
    EXPECT_EQ(rightEntry, "*.C");
    // The dialog shows the directory without a trailing backslash, whereas TempDir's path ends in
    // one, hence bare().
    EXPECT_EQ(upper(leftShown), upper(bare(dir.path())));
    EXPECT_EQ(leftFiles, (std::vector<std::string>{"BAR.TXT", "FOO.TXT"}));
    EXPECT_EQ(rightFiles, (std::vector<std::string>{"A.C", "B.C"}));
    EXPECT_TRUE(dialogtest::contains(leftDirs, "[..]"));
    EXPECT_TRUE(dialogtest::contains(leftDirs, "[SUB]"));
    EXPECT_TRUE(dialogtest::contains(leftDirs, "[-C-]")) << "drives are listed";
    EXPECT_FALSE(dialogtest::contains(leftDirs, "FOO.TXT")) << "no files among the directories";
    EXPECT_EQ(leftLimit, SelectFilesDialog::kEntryLimit);
    EXPECT_EQ(rightLimit, SelectFilesDialog::kEntryLimit);
    EXPECT_EQ(upper(leftBrowse.str()), upper(dir.file("*.TXT")));
    EXPECT_EQ(upper(rightBrowse.str()), upper(dir.file("*.C")));
}

TEST_F(SelectFilesTest, TypedEntriesChangeTheSide) {
    // The side and the shown directory are compared without regard to case, but the entry letter
    // for letter: typing b.c leaves "b.c" in the entry. Naming a file doesn't change the pattern
    // of the list, so after b.c the list still shows the two .TXT files.
    struct Case {
        const char* description;
        std::string typed;
        std::string side;                 // expected side path (case aside)
        std::string entry;                // the entry afterwards
        std::vector<std::string> listed;  // the left file list afterwards
        std::string shownDir;             // the directory the lists show
        bool beep;
    } cases[] = {
        {"a directory with a trailing backslash is browsed into", "sub\\", dir.file("SUB\\*.TXT"), "*.TXT",
         {"INNER.TXT"}, dir.file("SUB"), false},
        {"a directory without one too", "sub", dir.file("SUB\\*.TXT"), "*.TXT", {"INNER.TXT"}, dir.file("SUB"),
         false},
        {"a pattern lists its files and becomes the side", "*.H", dir.file("*.H"), "*.H", {"X.H"},
         bare(dir.path()), false},
        {"a pattern in a subdirectory", "sub\\*.c", dir.file("SUB\\*.C"), "*.C", {"DEEP.C"}, dir.file("SUB"),
         false},
        {"a file becomes the side", "b.c", dir.file("B.C"), "b.c", {"BAR.TXT", "FOO.TXT"}, bare(dir.path()), false},
        // A file elsewhere: both lists follow it, with the browse pattern.
        {"a file below the browsed directory", "sub\\inner.txt", dir.file("SUB\\INNER.TXT"), "inner.txt",
         {"INNER.TXT"}, dir.file("SUB"), false},
        {"a file by its whole path", dir.file("SUB\\DEEP.C"), dir.file("SUB\\DEEP.C"), "DEEP.C",
         {"INNER.TXT"}, dir.file("SUB"), false},
        {"a name of nothing beeps and is kept for the comparison to report", "nothere.txt", dir.file("NOTHERE.TXT"),
         "nothere.txt", {"BAR.TXT", "FOO.TXT"}, bare(dir.path()), true},
        {"trailing blanks are dropped", "b.c   ", dir.file("B.C"), "b.c", {"BAR.TXT", "FOO.TXT"},
         bare(dir.path()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        leftSide.parse(dir.file("FOO.TXT").c_str());
        // With the browse path empty, the pattern comes from FOO.TXT again as *.TXT. Otherwise a
        // pattern typed in one case, such as *.H, could decide what the next case lists.
        leftBrowse.parse("");
        services.beeps.clear();
        std::string entry, shown;
        std::vector<std::string> listed;
        run([&](HWND d) {
            leave(d, kSelLeftEntry, c.typed.c_str());
            // Leaving the field again takes what it shows now: the same side.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(kSelLeftEntry, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, kSelLeftEntry)));
            entry = dialogtest::text(d, kSelLeftEntry);
            listed = files(d, kSelLeftFiles);
            shown = dialogtest::text(d, kSelLeftPath);
            // The dialog is cancelled, yet the side is expected to have changed. An entry is
            // applied as soon as it is left, and Cancel doesn't undo that.
            finish(d, IDCANCEL);
        });
        EXPECT_EQ(upper(leftSide.str()), upper(c.side));
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(upper(shown), upper(c.shownDir));
        // Only whether it beeped is compared, not how often, because the script leaves the entry
        // twice and a name that isn't found may beep both times.
        EXPECT_EQ(services.beeps.empty(), !c.beep);
        if (c.beep) {
            EXPECT_EQ(services.beeps[0], static_cast<UINT>(MB_OK));
        }
    }
}

TEST_F(SelectFilesTest, ListClicksFillTheEntryAndDoubleClicksBrowse) {
    leftSide.parse(dir.file("SUB\\INNER.TXT").c_str());
    std::string afterSelect, afterParent, shownAfterParent, afterFile;
    std::vector<std::string> listedAfterParent;
    run([&](HWND d) {
        choose(d, kSelLeftDirs, "[..]", false);
        afterSelect = dialogtest::text(d, kSelLeftEntry);
        choose(d, kSelLeftDirs, "[..]", true);
        afterParent = dialogtest::text(d, kSelLeftEntry);
        shownAfterParent = dialogtest::text(d, kSelLeftPath);
        listedAfterParent = files(d, kSelLeftFiles);
        choose(d, kSelLeftFiles, "FOO.TXT", true);
        afterFile = dialogtest::text(d, kSelLeftEntry);
        finish(d, IDCANCEL);
    });
    EXPECT_EQ(afterSelect, "..\\") << "the selection goes into the entry";
    EXPECT_EQ(afterParent, "*.TXT");
    EXPECT_EQ(upper(shownAfterParent), upper(bare(dir.path())));
    EXPECT_EQ(listedAfterParent, (std::vector<std::string>{"BAR.TXT", "FOO.TXT"}));
    EXPECT_EQ(afterFile, "FOO.TXT") << "a chosen name keeps its letters";
    EXPECT_EQ(upper(leftSide.str()), upper(dir.file("FOO.TXT"))) << "a double-clicked file becomes the side";
    EXPECT_TRUE(services.beeps.empty());
}

// The entry and the list can differ on purpose. R = L with FOO.TXT puts FOO.* into the entry but
// lists all six files, and the backup button lists the *.BAK files whether or not the left file
// has a backup.
TEST_F(SelectFilesTest, RightSideFromTheLeft) {
    struct Case {
        const char* description;
        int button;
        const char* leftFile;
        std::string rightSide;
        std::string rightEntry;
        std::vector<std::string> rightListed;
    } cases[] = {
        {"*.BAK with an existing backup", kSelBackup, "FOO.TXT", dir.file("FOO.BAK"), "FOO.BAK", {"FOO.BAK"}},
        {"*.BAK without a backup", kSelBackup, "BAR.TXT", dir.file(".BAK"), ".BAK", {"FOO.BAK"}},
        {"R = L", kSelRightFromLeft, "FOO.TXT", dir.file("FOO.*"), "FOO.*",
         {"A.C", "B.C", "BAR.TXT", "FOO.BAK", "FOO.TXT", "X.H"}},
        {"R = L keeps a wild name whether or not it matches", kSelRightFromLeft, "*.Q", dir.file("*.*"), "*.*",
         {"A.C", "B.C", "BAR.TXT", "FOO.BAK", "FOO.TXT", "X.H"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        leftSide.parse(dir.file(c.leftFile).c_str());
        leftBrowse.parse("");
        // The right side starts in SUB, so the button has to move it to the left side's directory.
        // If both began in the same directory, the check of the browse directories below would
        // prove nothing.
        rightSide.parse(dir.file("SUB\\INNER.TXT").c_str());
        rightBrowse.parse("");
        std::string entry;
        std::vector<std::string> listed;
        run([&](HWND d) {
            dialogtest::click(d, c.button);
            entry = dialogtest::text(d, kSelRightEntry);
            listed = files(d, kSelRightFiles);
            finish(d, IDCANCEL);
        });
        EXPECT_EQ(upper(rightSide.str()), upper(c.rightSide));
        EXPECT_EQ(entry, c.rightEntry);
        EXPECT_EQ(listed, c.rightListed);
        EXPECT_EQ(upper(rightBrowse.dir.str()), upper(leftBrowse.dir.str()));
    }
}

TEST_F(SelectFilesTest, TheCurrentDirectoryIsPutBackWhenTheDialogEnds) {
    struct Case {
        const char* description;
        int end;
        bool focusInTypedEntry;  // the entry still holds the focus and a new directory
    } cases[] = {
        {"Cancel after browsing", IDCANCEL, false},
        {"OK after browsing", IDOK, false},
        {"Cancel with a directory typed and the focus still in the entry", IDCANCEL, true},
        {"OK with a directory typed and the focus still in the entry", IDOK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
        // Read back from the system and not taken from dir.path(), so that the exact comparison at
        // the end isn't upset by a different spelling, such as the trailing backslash.
        const std::string before = CurrentDirectory::now();
        leftSide.parse(dir.file("FOO.TXT").c_str());
        std::string during;
        const INT_PTR result = run([&](HWND d) {
            leave(d, kSelLeftEntry, "sub\\");
            during = CurrentDirectory::now();
            if (c.focusInTypedEntry) {
                // The new directory is typed but not left: the script sends no EN_KILLFOCUS for
                // it, so it is still pending when the dialog is told to end.
                SetFocus(GetDlgItem(d, kSelLeftEntry));
                SetDlgItemTextA(d, kSelLeftEntry, "..\\");
            }
            finish(d, c.end);
        });
        // runModal gives 1 for OK and 0 for Cancel, not the button's identifier.
        EXPECT_EQ(result, c.end == IDOK ? 1 : 0);
        EXPECT_EQ(upper(during), upper(dir.file("SUB"))) << "browsing changes the current directory";
        EXPECT_EQ(CurrentDirectory::now(), before);
    }
}

TEST_F(SelectFilesTest, AnEntryTakesAtMost80TypedCharacters) {
    leftSide.parse(dir.file("FOO.TXT").c_str());
    size_t typed = 0;
    run([&](HWND d) {
        HWND edit = GetDlgItem(d, kSelLeftEntry);
        // The entry opens with FOO.TXT in it, and those seven characters would count towards the
        // limit.
        SetWindowTextA(edit, "");
        // The characters go in as WM_CHAR because an edit control's limit holds for typing but not
        // for text set by a program. Of the 90 sent, the last ten must be refused. The other tests
        // can set long whole paths for the same reason.
        for (int i = 0; i < 90; ++i) SendMessageA(edit, WM_CHAR, 'a', 1);
        typed = dialogtest::text(d, kSelLeftEntry).size();
        finish(d, IDCANCEL);
    });
    EXPECT_EQ(typed, 80u);
}

TEST_F(SelectFilesTest, OkAppliesBothEntries) {
    leftSide.parse(dir.file("FOO.TXT").c_str());
    rightSide.parse(dir.file("BAR.TXT").c_str());
    const INT_PTR result = run([&](HWND d) {
        // Neither entry is left before OK, as no EN_KILLFOCUS is sent, so the new sides can only
        // come from OK applying what the entries hold.
        SetDlgItemTextA(d, kSelLeftEntry, "*.c");
        SetDlgItemTextA(d, kSelRightEntry, "x.h");
        finish(d, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(upper(leftSide.str()), upper(dir.file("*.C")));
    EXPECT_EQ(upper(rightSide.str()), upper(dir.file("X.H")));
}

// Under a case-sensitive file system (as under Wine) "notes.txt" is not
// "Notes.txt": every name the dialog shows or takes keeps its letters.
TEST_F(SelectFilesTest, NamesKeepTheirLettersFromTheSideTheListsAndTyping) {
    // The fixture's own files are all capitals and couldn't show a name being raised to upper
    // case. These mix their letters, and the results below are compared without upper().
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Notes.txt"), "n\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Other.txt"), "o\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("MiXed.Txt"), "m\r\n"));
    struct Case {
        const char* description;
        std::function<void(HWND)> act;  // before OK
        std::string left, right;        // the sides after OK, letter for letter
        std::string leftEntry;          // the left entry before OK
    } cases[] = {
        {"OK at once", [](HWND) {}, dir.file("Notes.txt"), dir.file("Other.txt"), "Notes.txt"},
        {"a file chosen in the list", [](HWND d) { choose(d, kSelLeftFiles, "MiXed.Txt", false); },
         dir.file("MiXed.Txt"), dir.file("Other.txt"), "MiXed.Txt"},
        {"a file double-clicked in the list", [](HWND d) { choose(d, kSelLeftFiles, "Other.txt", true); },
         dir.file("Other.txt"), dir.file("Other.txt"), "Other.txt"},
        {"a name typed and left", [](HWND d) { leave(d, kSelLeftEntry, "MiXed.Txt"); }, dir.file("MiXed.Txt"),
         dir.file("Other.txt"), "MiXed.Txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        leftSide.parse(dir.file("Notes.txt").c_str());
        rightSide.parse(dir.file("Other.txt").c_str());
        leftBrowse.parse("");
        rightBrowse.parse("");
        std::string entry, rightEntry;
        const INT_PTR result = run([&](HWND d) {
            c.act(d);
            // Read before OK, so it shows what the action itself left in the entry. The single
            // click, for instance, must already have put the list's own spelling, MiXed.Txt,
            // there.
            entry = dialogtest::text(d, kSelLeftEntry);
            rightEntry = dialogtest::text(d, kSelRightEntry);
            finish(d, IDOK);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(entry, c.leftEntry);
        EXPECT_EQ(rightEntry, "Other.txt");
        EXPECT_EQ(std::string(leftSide.str()), c.left);
        EXPECT_EQ(std::string(rightSide.str()), c.right);
    }
}

TEST_F(SelectFilesTest, OpenDialogPicksTheSideAndItsDirectory) {
    // The answer and chosenPattern script the Open dialog; the filter fields and the title are
    // what the dialog must have asked it for. In the second case the user picks DEEP.C under *.C,
    // so the browse pattern turns from *.TXT into *.C and the list shows DEEP.C, not INNER.TXT.
    struct Case {
        const char* description;
        int button;
        std::string sideBefore;
        std::string answer;   // empty: the user cancels
        std::string chosenPattern;
        std::string filterPattern;
        DWORD filterIndex;
        const char* title;
        std::string side;
        std::string browse;
        std::vector<std::string> listed;  // the side's file list afterwards
    } cases[] = {
        {"left pick in a subdirectory", kSelLeftBrowse, dir.file("FOO.TXT"), dir.file("SUB\\INNER.TXT"), "",
         "*.TXT", 1, "Select Left File", dir.file("SUB\\INNER.TXT"), dir.file("SUB\\*.TXT"), {"INNER.TXT"}},
        {"the pattern chosen in the dialog becomes the browse pattern", kSelLeftBrowse, dir.file("FOO.TXT"),
         dir.file("SUB\\DEEP.C"), "*.C", "*.TXT", 1, "Select Left File", dir.file("SUB\\DEEP.C"),
         dir.file("SUB\\*.C"), {"DEEP.C"}},
        {"All Files chosen keeps the browse pattern", kSelRightBrowse, dir.file("*.*"), dir.file("A.C"), "*.*",
         "*.*", 2, "Select Right File", dir.file("A.C"), dir.file("*.*"),
         {"A.C", "B.C", "BAR.TXT", "FOO.BAK", "FOO.TXT", "X.H"}},
        {"cancel makes the side the browse pattern", kSelRightBrowse, dir.file("BAR.TXT"), "", "", "*.TXT", 1,
         "Select Right File", dir.file("*.TXT"), dir.file("*.TXT"), {"BAR.TXT", "FOO.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const bool left = c.button == kSelLeftBrowse;
        (left ? leftSide : rightSide).parse(c.sideBefore.c_str());
        (left ? leftBrowse : rightBrowse).parse("");
        // Emptied for each case, so that the count of one below and every index 0 refer to this
        // case's own Open dialog.
        services.openRecords.clear();
        services.openFilters.clear();
        services.openInitialDirs.clear();
        services.openTitles.clear();
        services.openCustomPatterns.clear();
        services.openAnswer = c.answer;
        services.openChosenPattern = c.chosenPattern;
        std::vector<std::string> listed;
        run([&](HWND d) {
            dialogtest::click(d, c.button);
            listed = files(d, left ? kSelLeftFiles : kSelRightFiles);
            finish(d, IDCANCEL);
        });
        // Fatal, because the lines that follow index the first record.
        ASSERT_EQ(services.openRecords.size(), 1u);
        const OPENFILENAMEA& record = services.openRecords[0];
        const std::string p = c.filterPattern;
        // A filter is a run of description and pattern pairs, each string ended by a NUL, with one
        // more NUL after the last. The NULs are appended as single characters because a literal
        // converted to std::string would stop at the first one. For *.TXT the pairs are "Filter
        // (*.TXT)", "*.TXT" and "All Files (*.*)", "*.*".
        const std::string filter = "Filter (" + p + ")" + '\0' + p + '\0' + "All Files (*.*)" + '\0' + "*.*" + '\0' + '\0';
        EXPECT_EQ(services.openFilters[0], filter);
        EXPECT_EQ(services.openCustomPatterns[0], p);
        // The index counts from 1, so 2 is the All Files pair. It is expected when the side's own
        // pattern is *.* already.
        EXPECT_EQ(record.nFilterIndex, c.filterIndex);
        EXPECT_EQ(services.openTitles[0], c.title);
        EXPECT_EQ(upper(services.openInitialDirs[0]), upper(bare(dir.path())));
        // Compared as a whole, so an added flag fails the test just as a dropped one does.
        EXPECT_EQ(record.Flags, static_cast<DWORD>(OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                                   OFN_HIDEREADONLY));
        EXPECT_NE(record.hwndOwner, nullptr);
        EXPECT_EQ(upper((left ? leftSide : rightSide).str()), upper(c.side));
        EXPECT_EQ(upper((left ? leftBrowse : rightBrowse).str()), upper(c.browse));
        // The lists follow the side's directory with the browse pattern.
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(SelectFilesTest, InitFallsBackToTheCurrentDirectoryWhenTheSideCannotBeListed) {
    // This is the directory the dialog must fall back to, since GONE is never created. Only the
    // directory is replaced: the pattern still comes from X.TXT, which makes the browse path *.TXT
    // here.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
    leftSide.parse(dir.file("GONE\\X.TXT").c_str());
    std::string entry, shown, sideAfterInit;
    std::vector<std::string> listed, dirs;
    bool beepedBeforeTheScript = false;
    run([&](HWND d) {
        // The entry holds a name that names nothing here: had anything
        // applied it, it would have beeped.
        beepedBeforeTheScript = !services.beeps.empty();
        entry = dialogtest::text(d, kSelLeftEntry);
        shown = dialogtest::text(d, kSelLeftFilesPath);
        listed = files(d, kSelLeftFiles);
        dirs = files(d, kSelLeftDirs);
        // Taken while the dialog is still open, so that a side changed by opening can be told from
        // one changed by Cancel.
        sideAfterInit = leftSide.str();
        finish(d, IDCANCEL);
    });
    EXPECT_FALSE(beepedBeforeTheScript) << "opening applies no entry";
    EXPECT_EQ(entry, "X.TXT") << "the side's own name stays in the entry";
    EXPECT_EQ(upper(shown), upper(bare(dir.path())));
    EXPECT_EQ(listed, (std::vector<std::string>{"BAR.TXT", "FOO.TXT"}));
    EXPECT_TRUE(dialogtest::contains(dirs, "[SUB]"));
    EXPECT_EQ(upper(leftBrowse.str()), upper(dir.file("*.TXT")));
    EXPECT_EQ(upper(sideAfterInit), upper(dir.file("GONE\\X.TXT"))) << "opening leaves the side alone";
    EXPECT_EQ(upper(leftSide.str()), upper(sideAfterInit)) << "Cancel leaves the side as it was";
}

}  // namespace
