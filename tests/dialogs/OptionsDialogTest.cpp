// The two options dialogs run modally: what they show for given settings,
// what OK stores (and what it refuses), what Cancel leaves alone, and the
// changed flag of the directory options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "dialogs/DirOptionsDialog.h"
#include "dialogs/FileOptionsDialog.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

using dialogtest::checked;
using dialogtest::click;
using dialogtest::ModalDriver;
using dialogtest::post;

constexpr char kFileCaption[] = "File Comparison Options";
constexpr char kDirCaption[] = "Directory Comparison Options";

TEST(FileOptionsDialog, DefaultOptionsShowTheirBoxesAndOkStoresThemAgain) {
    dialogtest::OwnerWindow owner;
    // This value contains 0x20 and 0x40 but neither 0x08 nor 0x10, so two of the four boxes show
    // checked and two do not.
    int32_t options = kDefaultOptions;  // 0x166: 102 and inline differences
    int32_t tabSize = 8;
    std::string shownTab;
    // Each variable starts as the opposite of what is expected, so a box that was never read fails
    // its check.
    bool spaces = true, trailing = false, tabs = false, caseBox = true;
    ModalDriver driver(kFileCaption, [&](HWND d) {
        shownTab = dialogtest::text(d, kFileOptTabsize);
        spaces = checked(d, kFileOptSpaces);
        trailing = checked(d, kFileOptTrailing);
        tabs = checked(d, kFileOptTabs);
        caseBox = checked(d, kFileOptCase);
        post(d, IDOK);
    });
    FileOptionsDialog dialog(&owner, &options, &tabSize);
    EXPECT_EQ(dialog.runModal(), 1);
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(shownTab, "8");
    EXPECT_FALSE(spaces);
    EXPECT_TRUE(trailing);
    EXPECT_TRUE(tabs);
    EXPECT_FALSE(caseBox);
    EXPECT_EQ(options, kDefaultOptions);
    EXPECT_EQ(tabSize, 8);
}

TEST(FileOptionsDialog, OkTakesTheBoxesAndTheTabSizeAndKeepsOtherBits) {
    // A click toggles a box, so the same four clicks turn everything on in one row and off in the
    // next. The four boxes own the bits of 0x78: 0x106 becomes 0x17E, and 0x7FFF becomes 0x7F87.
    // Tab sizes from 1 to 99 are taken; other input keeps the old number, and OK still ends the
    // dialog with 1.
    struct Case {
        const char* description;
        int32_t options;
        int32_t tabSize;
        std::vector<int> toggled;  // boxes clicked
        const char* typedTab;      // nullptr: the field is left alone
        int32_t expectedOptions;
        int32_t expectedTab;
    } cases[] = {
        {"every box turned on, other bits kept", 0x02 | 0x04 | 0x100, 4,
         {kFileOptSpaces, kFileOptTrailing, kFileOptTabs, kFileOptCase}, nullptr,
         0x02 | 0x04 | 0x100 | 0x08 | 0x10 | 0x20 | 0x40, 4},
        {"every box turned off, other bits kept", 0x7FFF, 4,
         {kFileOptSpaces, kFileOptTrailing, kFileOptTabs, kFileOptCase}, nullptr, 0x7FFF & ~0x78, 4},
        {"case box alone", 0, 8, {kFileOptCase}, nullptr, 0x08, 8},
        {"tab size 12 accepted", 102, 8, {}, "12", 102, 12},
        {"tab size 99 accepted", 102, 8, {}, "99", 102, 99},
        {"tab size 1 accepted", 102, 8, {}, "1", 102, 1},
        {"tab size 0 refused", 102, 8, {}, "0", 102, 8},
        {"tab size 100 refused", 102, 6, {}, "100", 102, 6},
        {"letters refused", 102, 5, {}, "abc", 102, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::RecordingServices services;
        dialogtest::OwnerWindow owner;
        int32_t options = c.options;
        int32_t tabSize = c.tabSize;
        std::string tabAfterOk;
        ModalDriver driver(kFileCaption, [&](HWND d) {
            for (int id : c.toggled) click(d, id);
            if (c.typedTab) SetDlgItemTextA(d, kFileOptTabsize, c.typedTab);
            // The OK handler runs at once, the field still showing what was typed.
            SendMessageA(d, WM_COMMAND, IDOK, 0);
            tabAfterOk = dialogtest::text(d, kFileOptTabsize);
        });
        FileOptionsDialog dialog(&owner, &options, &tabSize);
        EXPECT_EQ(dialog.runModal(), 1);
        // Compared as a whole number, so a lost or stray bit outside the four boxes fails as well.
        EXPECT_EQ(options, c.expectedOptions);
        EXPECT_EQ(tabSize, c.expectedTab);
        // A refused number shows the kept one again.
        EXPECT_EQ(tabAfterOk, std::to_string(c.expectedTab));
    }
}

TEST(FileOptionsDialog, LeavingTheTabFieldPutsARefusedValueRightAtOnce) {
    dialogtest::OwnerWindow owner;
    int32_t options = 102;
    int32_t tabSize = 4;
    std::string shown;
    ModalDriver driver(kFileCaption, [&](HWND d) {
        SetDlgItemTextA(d, kFileOptTabsize, "100");
        // The notification is sent by hand in the form Windows uses, with the code in the high
        // word and the control's handle as the last argument. The test thus does not depend on
        // which window really has the focus.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileOptTabsize, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, kFileOptTabsize)));
        shown = dialogtest::text(d, kFileOptTabsize);
        post(d, IDCANCEL);
    });
    FileOptionsDialog dialog(&owner, &options, &tabSize);
    EXPECT_EQ(dialog.runModal(), 0);
    // The field is already corrected while the dialog is open, without OK: 100 is out of range, so
    // the 4 from the settings is back.
    EXPECT_EQ(shown, "4");
}

TEST(FileOptionsDialog, CancelChangesNothing) {
    dialogtest::OwnerWindow owner;
    int32_t options = 102;
    int32_t tabSize = 8;
    ModalDriver driver(kFileCaption, [&](HWND d) {
        // Both clicks and the tab size 3 are valid changes that OK would store. The unchanged
        // values therefore come from Cancel and not from a refusal.
        click(d, kFileOptCase);
        click(d, kFileOptTrailing);
        SetDlgItemTextA(d, kFileOptTabsize, "3");
        post(d, IDCANCEL);
    });
    FileOptionsDialog dialog(&owner, &options, &tabSize);
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_EQ(options, 102);
    EXPECT_EQ(tabSize, 8);
}

// The settings record a directory options test works on.
struct DirState {
    // 1 is name, 2 extension, 3 date and 4 size. Other numbers can occur in a record and select no
    // button.
    int32_t sortMode;
    // Bits as the cases below use them: 0x01 ignores subdirectories, 0x08 sizes, 0x10 means long
    // names, 0x20 sorting by the right side, and 0x40 comparing contents.
    uint16_t dirOptions;
};

// What the dialog shows for each button.
struct DirShown {
    // readShown and the case tables fill these fields by position, so a change in their order has
    // to be made in all of those places. All of them are bool, so the compiler would accept a
    // mix-up.
    bool name, ext, date, size;                     // sort key
    bool ignoreDate, ignoreSize, singles, subdirs;  // ignore boxes
    bool left, right, shortNames, longNames;
};

// Reads all twelve buttons at one moment, in the order in which DirShown declares its fields.
DirShown readShown(HWND d) {
    return {checked(d, kDirOptSortName),      checked(d, kDirOptSortExt),        checked(d, kDirOptSortDate),
            checked(d, kDirOptSortSize),      checked(d, kDirOptIgnoreDate),     checked(d, kDirOptIgnoreSize),
            checked(d, kDirOptIgnoreSingles), checked(d, kDirOptIgnoreSubdirs), checked(d, kDirOptSortLeft),
            checked(d, kDirOptSortRight),     checked(d, kDirOptShortNames),     checked(d, kDirOptLongNames)};
}

TEST(DirOptionsDialog, InitShowsSortModeAndEveryBit) {
    // Left and right form a pair, as do short and long names: a clear bit shows the first of the
    // pair and a set bit the second, so exactly one of each is on in every row. With 0x3F all four
    // ignore boxes are checked, along with right and long names.
    struct Case {
        const char* description;
        DirState state;
        DirShown shown;
    } cases[] = {
        {"defaults", {3, 0}, {false, false, true, false, false, false, false, false, true, false, true, false}},
        {"name, every bit", {1, 0x3F}, {true, false, false, false, true, true, true, true, false, true, false, true}},
        {"extension, dates and singles", {2, 0x04 | 0x02},
         {false, true, false, false, true, false, true, false, true, false, true, false}},
        {"size, sizes, subdirectories, long names", {4, 0x08 | 0x01 | 0x10},
         {false, false, false, true, false, true, false, true, true, false, false, true}},
        {"a sort mode outside 1 to 4 chooses no button", {7, 0x20},
         {false, false, false, false, false, false, false, false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::OwnerWindow owner;
        Settings record;
        record.SortMode = c.state.sortMode;
        record.DirOptions = c.state.dirOptions;
        // Zeroed first, so a callback that did not run leaves known values; the check of
        // driver.ran() then ends the test before they are compared.
        DirShown shown{};
        ModalDriver driver(kDirCaption, [&](HWND d) {
            shown = readShown(d);
            post(d, IDCANCEL);
        });
        DirOptionsDialog dialog(&owner, &record);
        EXPECT_EQ(dialog.runModal(), 0);
        ASSERT_TRUE(driver.ran());
        // Both sides are spelled out as arrays in the same order, so a failure names one button by
        // its index: 0 to 3 are the sort keys, 4 to 7 the ignore boxes, 8 to 11 the two pairs.
        const bool got[] = {shown.name,       shown.ext,      shown.date,    shown.size,
                            shown.ignoreDate, shown.ignoreSize, shown.singles, shown.subdirs,
                            shown.left,       shown.right,    shown.shortNames, shown.longNames};
        const bool want[] = {c.shown.name,       c.shown.ext,        c.shown.date,    c.shown.size,
                             c.shown.ignoreDate, c.shown.ignoreSize, c.shown.singles, c.shown.subdirs,
                             c.shown.left,       c.shown.right,      c.shown.shortNames, c.shown.longNames};
        for (size_t i = 0; i < sizeof got; ++i) EXPECT_EQ(got[i], want[i]) << "button " << i;
    }
}

TEST(DirOptionsDialog, OkStoresTheButtonsAndReportsWhetherAnythingChanged) {
    struct Case {
        const char* description;
        DirState before;
        std::vector<int> clicked;
        DirState after;
        // The flag compares the stored result with the state before, not whether something was
        // clicked: right and then left ends at the old value and counts as unchanged.
        bool changed;
    } cases[] = {
        {"nothing changed", {3, 0x14}, {}, {3, 0x14}, false},
        {"sort by the right side sets bit 32", {3, 0}, {kDirOptSortRight}, {3, 0x20}, true},
        {"sort by the left side again clears it", {3, 0x20}, {kDirOptSortLeft}, {3, 0}, true},
        {"right then left again is no change", {3, 0}, {kDirOptSortRight, kDirOptSortLeft}, {3, 0}, false},
        {"name chosen", {3, 0}, {kDirOptSortName}, {1, 0}, true},
        {"extension chosen", {4, 0}, {kDirOptSortExt}, {2, 0}, true},
        {"size chosen", {1, 0}, {kDirOptSortSize}, {4, 0}, true},
        {"an outside sort mode is kept when no button is chosen", {9, 0}, {}, {9, 0}, false},
        {"an outside sort mode gives way to a chosen button", {9, 0}, {kDirOptSortDate}, {3, 0}, true},
        {"every ignore box and long names", {3, 0},
         {kDirOptIgnoreDate, kDirOptIgnoreSize, kDirOptIgnoreSingles, kDirOptIgnoreSubdirs, kDirOptLongNames},
         {3, 0x1F}, true},
        {"short names clear bit 16", {3, 0x10 | 0x04}, {kDirOptShortNames}, {3, 0x04}, true},
        {"bits outside the nine are kept", {3, 0x600}, {kDirOptIgnoreSize}, {3, 0x608}, true},
        {"contents, whole tree and .gitignore", {1, 0x10},
         {kDirOptContents, kDirOptWholeTree, kDirOptGitignore}, {1, 0x1D0}, true},
        {"contents off again", {1, 0x50}, {kDirOptContents}, {1, 0x10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::OwnerWindow owner;
        Settings record;
        record.SortMode = c.before.sortMode;
        record.DirOptions = c.before.dirOptions;
        ModalDriver driver(kDirCaption, [&](HWND d) {
            // The clicks are made in the listed order, which matters where two buttons exclude
            // each other: the last one wins.
            for (int id : c.clicked) click(d, id);
            post(d, IDOK);
        });
        DirOptionsDialog dialog(&owner, &record);
        EXPECT_EQ(dialog.runModal(), 1);
        EXPECT_EQ(record.SortMode, c.after.sortMode);
        EXPECT_EQ(record.DirOptions, c.after.dirOptions);
        // Asked after runModal has returned, when OK has already written the record.
        EXPECT_EQ(dialog.changed(), c.changed);
    }
}

TEST(DirOptionsDialog, CancelLeavesTheSettingsAlone) {
    dialogtest::OwnerWindow owner;
    Settings record;
    record.SortMode = 3;
    record.DirOptions = 0x04;
    ModalDriver driver(kDirCaption, [&](HWND d) {
        // Stored, these three clicks would give sort mode 1 and options 0x2C, so each of them
        // would be visible in the checks.
        click(d, kDirOptSortName);
        click(d, kDirOptIgnoreSize);
        click(d, kDirOptSortRight);
        post(d, IDCANCEL);
    });
    DirOptionsDialog dialog(&owner, &record);
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_EQ(record.SortMode, 3);
    EXPECT_EQ(record.DirOptions, 0x04);
    // Cancelled clicks must not count as a change either, or the caller would act on settings that
    // are the same as before.
    EXPECT_FALSE(dialog.changed());
}

// Changes that alter which entries are listed, or their names, ask for a
// new scan; the others only for a re-comparison.
TEST(DirOptionsDialog, ListingChangesAskForARescan) {
    struct Case {
        const char* description;
        std::vector<int> clicked;
        const char* patterns;  // typed into the field; none leaves it
        // In these rows a rescan always goes with changed, but not the reverse: a new sort key or
        // comparing contents can work on the entries already listed.
        bool changed, rescan;
        const char* storedPatterns;
    } cases[] = {
        {"nothing", {}, nullptr, false, false, ".git;.svn;.hg"},
        {"sort key only", {kDirOptSortDate}, nullptr, true, false, ".git;.svn;.hg"},
        {"contents only", {kDirOptContents}, nullptr, true, false, ".git;.svn;.hg"},
        {"short names", {kDirOptShortNames}, nullptr, true, true, ".git;.svn;.hg"},
        {"whole tree", {kDirOptWholeTree}, nullptr, true, true, ".git;.svn;.hg"},
        {".gitignore", {kDirOptGitignore}, nullptr, true, true, ".git;.svn;.hg"},
        {"patterns", {}, ".git;build", true, true, ".git;build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::OwnerWindow owner;
        // The patterns are not set here, so the dialog shows those a fresh Settings starts with,
        // ".git;.svn;.hg".
        Settings record;
        // The starting state has long names and sorting by name, so that choosing short names or
        // the date is a real change in its row.
        record.SortMode = kSortName;
        record.DirOptions = kDirLongNames;
        std::string shownPatterns;
        ModalDriver driver(kDirCaption, [&](HWND d) {
            // Read before anything is typed, so this is the text the dialog filled in itself.
            shownPatterns = dialogtest::text(d, kDirOptExclude);
            for (int id : c.clicked) click(d, id);
            if (c.patterns) SetDlgItemTextA(d, kDirOptExclude, c.patterns);
            post(d, IDOK);
        });
        DirOptionsDialog dialog(&owner, &record);
        EXPECT_EQ(dialog.runModal(), 1);
        EXPECT_EQ(shownPatterns, ".git;.svn;.hg");
        EXPECT_EQ(dialog.changed(), c.changed);
        EXPECT_EQ(dialog.needsRescan(), c.rescan);
        // Rows without typed text must find the same patterns again: OK writes the field back
        // unchanged.
        EXPECT_STREQ(record.ExcludePatterns.str(), c.storedPatterns);
    }
}

}  // namespace
