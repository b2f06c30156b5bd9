// The dialog templates 1 to 4 as the program carries them: caption, place
// and size, and every control in template order with its class, id, text,
// position, size and kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/CommandIds.h"

namespace {

// The templates are looked up in the test executable itself, so they have to be linked into it.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

// Fills in nothing, so the controls still show the text of the template when they are read. TRUE
// for WM_INITDIALOG lets the system set the default focus.
INT_PTR CALLBACK quietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Stands for a window class together with a type style; classOf gives the first and checkKind
// tests the second.
enum Kind { kStatic, kCentred, kEdit, kList, kButton, kDefault, kCheck, kRadio, kGroup, kIcon };

// One expected control. A null text skips the text check and a negative width skips the size
// check; the icon uses both.
struct Control {
    Kind kind;
    // -1 marks a control that has no id of its own.
    int id;
    const char* text;
    // right and bottom hold a width and a height, not edges.
    RECT units;  // x, y, width, height in dialog units
    // Compared with the control's own WS_VISIBLE bit.
    bool hidden;
};

// One expected dialog. The controls must be listed in template order, because the test pairs them
// with the windows one by one.
struct Template {
    int id;
    const char* caption;
    RECT units;  // x, y, width, height
    bool hasCaption;
    std::vector<Control> controls;
};

// Group boxes, check boxes and radio buttons are all windows of class Button and differ only in
// style, so they share the default case.
const char* classOf(Kind kind) {
    switch (kind) {
    case kStatic:
    case kCentred:
    case kIcon:
        return "Static";
    case kEdit:
        return "Edit";
    case kList:
        return "ListBox";
    default:
        return "Button";
    }
}

// The low style bits hold a number, not separate flags, so they are masked and compared.
// BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1: a test of single bits would take the one for
// the other. SS_LEFT is 0 and has no bit to test at all. LBS_NOTIFY is a true flag, and for an
// edit field the class check is enough.
void checkKind(HWND control, Kind kind) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    switch (kind) {
    case kStatic: EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT); break;
    case kCentred: EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER); break;
    case kIcon: EXPECT_EQ(style & SS_TYPEMASK, SS_ICON); break;
    case kButton: EXPECT_EQ(style & 0x0F, BS_PUSHBUTTON); break;
    case kDefault: EXPECT_EQ(style & 0x0F, BS_DEFPUSHBUTTON); break;
    case kCheck: EXPECT_EQ(style & 0x0F, BS_AUTOCHECKBOX); break;
    case kRadio: EXPECT_EQ(style & 0x0F, BS_AUTORADIOBUTTON); break;
    case kGroup: EXPECT_EQ(style & 0x0F, BS_GROUPBOX); break;
    case kList: EXPECT_TRUE(style & LBS_NOTIFY); break;
    case kEdit: break;
    }
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. A
// change to a dialog template needs the same change here, at the same place in the order.
const std::vector<Template>& templates() {
    static const std::vector<Template> all = {
        {kSelectFilesDialog, "Select Files/Directories", {8, 21, 235, 146}, true,
         {
             {kStatic, -1, "&Left:", {6, 4, 36, 8}, false},
             {kEdit, kSelLeftEntry, "", {5, 13, 83, 14}, false},
             {kStatic, -1, "&Right:", {95, 4, 44, 8}, false},
             {kEdit, kSelRightEntry, "", {94, 13, 83, 14}, false},
             {kList, kSelLeftFiles, "", {6, 40, 82, 50}, false},
             {kList, kSelRightFiles, "", {95, 40, 82, 50}, false},
             {kList, kSelLeftDirs, "", {6, 92, 82, 50}, false},
             {kList, kSelRightDirs, "", {95, 92, 82, 50}, false},
             {kDefault, IDOK, "&OK", {184, 13, 45, 14}, false},
             {kButton, kSelLeftBrowse, "L&eft...", {184, 30, 45, 14}, false},
             {kButton, kSelRightBrowse, "R&ight...", {184, 47, 45, 14}, false},
             {kButton, kSelBackup, "*.&BAK", {184, 64, 45, 14}, false},
             {kButton, kSelRightFromLeft, "R &= L", {184, 81, 45, 14}, false},
             {kButton, IDCANCEL, "&Cancel", {184, 126, 45, 14}, false},
             {kStatic, kSelLeftPath, "left path", {5, 29, 83, 9}, false},
             {kStatic, kSelRightPath, "right path", {94, 29, 83, 9}, false},
             {kStatic, kSelLeftFilesPath, "", {1, 61, 305, 9}, true},
             {kStatic, kSelRightFilesPath, "", {2, 105, 320, 9}, true},
         }},
        {kAboutDialog, "", {21, 15, 154, 112}, false,
         {
             {kCentred, kAboutTitle, "", {27, 10, 100, 8}, false},
             {kCentred, kAboutVersion, "", {10, 20, 135, 10}, false},
             {kCentred, kAboutLine3, "", {8, 32, 140, 10}, false},
             {kCentred, kAboutLine4, "", {5, 45, 145, 21}, false},
             {kCentred, kAboutLine5, "", {9, 65, 135, 20}, false},
             // An icon control takes the size of its icon; only its place is checked.
             {kIcon, -1, nullptr, {10, 90, -1, -1}, false},
             {kDefault, IDOK, "Ok", {51, 88, 52, 16}, false},
         }},
        {kFileOptionsDialog, "File Comparison Options", {11, 18, 137, 115}, true,
         {
             {kCheck, kFileOptSpaces, "Ignore &spaces on comparison", {10, 10, 120, 10}, false},
             {kCheck, kFileOptTrailing, "&Ignore trailing blanks", {10, 25, 120, 10}, false},
             {kCheck, kFileOptTabs, "&Expand tabs before comparison", {10, 40, 120, 10}, false},
             {kCheck, kFileOptCase, "&Case insensitive compare", {10, 55, 120, 10}, false},
             {kEdit, kFileOptTabsize, "4", {10, 73, 15, 12}, false},
             {kStatic, kFileOptTabsizeLabel, "&Tabsize", {30, 75, 35, 8}, false},
             {kDefault, IDOK, "Ok", {10, 95, 40, 14}, false},
             {kButton, IDCANCEL, "Cancel", {85, 95, 40, 14}, false},
         }},
        {kDirOptionsDialog, "Directory Comparison Options", {17, 31, 218, 160}, true,
         {
             {kCheck, kDirOptIgnoreDate, "&Date", {11, 18, 62, 10}, false},
             {kCheck, kDirOptIgnoreSize, "&Size", {11, 30, 62, 10}, false},
             {kCheck, kDirOptIgnoreSingles, "S&ingle files", {11, 42, 62, 10}, false},
             {kCheck, kDirOptIgnoreSubdirs, "S&ubdirectories", {11, 54, 62, 10}, false},
             {kRadio, kDirOptSortDate, "D&ate", {87, 18, 31, 12}, false},
             {kRadio, kDirOptSortSize, "Si&ze", {87, 30, 31, 12}, false},
             {kRadio, kDirOptSortName, "&Name", {87, 42, 31, 12}, false},
             {kRadio, kDirOptSortExt, "&Ext", {87, 54, 31, 12}, false},
             {kGroup, kDirOptSortGroup, "Sort by:", {82, 5, 41, 74}, false},
             {kGroup, kDirOptIgnoreSingles, "Ignore:", {5, 5, 71, 74}, false},
             {kRadio, kDirOptSortLeft, "Sort &Left Side", {134, 14, 62, 12}, false},
             {kRadio, kDirOptSortRight, "Sort &Right Side", {134, 26, 63, 12}, false},
             {kGroup, 0, "Sort Mode:", {129, 5, 83, 36}, false},
             {kRadio, kDirOptShortNames, "&DOS (8.3) Filenames", {134, 52, 76, 12}, false},
             {kRadio, kDirOptLongNames, "&Long Filenames", {134, 64, 76, 12}, false},
             {kGroup, 0, "Filenames:", {129, 43, 83, 36}, false},
             {kCheck, kDirOptContents, "Compare &contents", {11, 94, 200, 10}, false},
             {kCheck, kDirOptWholeTree, "Include subdirectories (whole tree)", {11, 106, 200, 10}, false},
             {kCheck, kDirOptGitignore, "Leave out what .&gitignore excludes", {11, 118, 200, 10}, false},
             {kStatic, kDirOptExcludeLabel, "E&xclude:", {11, 132, 32, 8}, false},
             {kEdit, kDirOptExclude, "", {45, 130, 167, 12}, false},
             {kGroup, 0, "Contents and trees:", {5, 82, 207, 64}, false},
             {kDefault, IDOK, "&Ok", {5, 148, 40, 14}, false},
             {kButton, IDCANCEL, "&Cancel", {83, 148, 40, 14}, false},
         }},
    };
    return all;
}

TEST(DialogResources, EveryTemplateHoldsItsControlsInOrder) {
    for (const Template& t : templates()) {
        SCOPED_TRACE(t.id);
        // Created modeless, so no message loop is needed and the call returns with all the
        // controls in place.
        HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(t.id), nullptr, quietProcedure, 0);
        ASSERT_NE(dialog, nullptr);
        // Reused for the caption, the class name and the text of each control; longer text would
        // be cut off at 255 characters.
        char text[256] = {};
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, t.caption);
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_POPUP);
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, as a box with only
        // a dialog frame would pass a plain non-zero test.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, t.hasCaption);
        EXPECT_TRUE(style & (DS_MODALFRAME | WS_DLGFRAME));

        // A template gives the size of the client area, without frame and caption. MapDialogRect
        // scales x by a quarter and y by an eighth of the font's base units: with a base of 8 by
        // 16 pixels, 235 by 146 units become 470 by 292.
        RECT size{0, 0, t.units.right, t.units.bottom};
        MapDialogRect(dialog, &size);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        // The dialog manager creates the controls in template order, and the sibling chain from
        // the first child keeps that order.
        HWND control = GetWindow(dialog, GW_CHILD);
        for (const Control& c : t.controls) {
            SCOPED_TRACE(c.text ? c.text : "(icon)");
            // Stops the test here, since the checks below need a window.
            ASSERT_NE(control, nullptr) << "control missing, id " << c.id;
            GetClassNameA(control, text, sizeof text);
            // Class names are not case sensitive in Windows, so the comparison isn't either.
            EXPECT_EQ(lstrcmpiA(text, classOf(c.kind)), 0) << text;
            // The template stores a 16-bit id, so -1 can come back as 65535; the cast to int16_t
            // turns it into -1 again. Expected ids have to stay below 32768 for this to hold.
            EXPECT_EQ(static_cast<int>(static_cast<int16_t>(GetDlgCtrlID(control))), c.id);
            if (c.text) {
                GetWindowTextA(control, text, sizeof text);
                EXPECT_STREQ(text, c.text);
            }
            checkKind(control, c.kind);
            // Reads the style bit because IsWindowVisible also depends on the parent and would
            // report every control as hidden while the dialog is not shown.
            EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) == 0, c.hidden);
            // Each field is scaled on its own, so a width in right comes out as a width in pixels.
            // With a base of 8 by 16, {6, 4, 36, 8} becomes {12, 8, 72, 16}.
            RECT expected = c.units;
            MapDialogRect(dialog, &expected);
            RECT actual{};
            GetWindowRect(control, &actual);
            // GetWindowRect gives screen coordinates, while template positions count from the
            // dialog's client area. The 2 converts both corners of the rectangle.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            if (c.units.right >= 0) {
                EXPECT_EQ(actual.right - actual.left, expected.right);
                EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            }
            control = GetWindow(control, GW_HWNDNEXT);
        }
        // The walk must end exactly with the list; a control added to the template but not to the
        // list shows up here.
        EXPECT_EQ(control, nullptr) << "more controls than expected";
        DestroyWindow(dialog);
    }
}

// The "Single files" box and the "Ignore:" group box share one id. GetDlgItem returns the first
// match in control order, so the check box has to stay ahead of the group box in the template, or
// a lookup by this id would reach the group box instead.
TEST(DialogResources, SharedIdFindsTheSingleFilesBox) {
    HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(kDirOptionsDialog), nullptr, quietProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    HWND found = GetDlgItem(dialog, kDirOptIgnoreSingles);
    char text[64] = {};
    GetWindowTextA(found, text, sizeof text);
    EXPECT_STREQ(text, "S&ingle files");
    DestroyWindow(dialog);
}

TEST(DialogResources, SelectDialogUsesTheSystemFont) {
    // The template's font decides the dialog units: 10 point "System".
    HRSRC resource = FindResourceA(module(), MAKEINTRESOURCEA(kSelectFilesDialog), MAKEINTRESOURCEA(5));
    ASSERT_NE(resource, nullptr);
    // The pointer leads straight into the loaded module, so there is nothing to free.
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module(), resource)));
    ASSERT_NE(bytes, nullptr);
    // DLGTEMPLATE (18 bytes), then the menu, class and caption as 16-bit
    // strings (or 0), then the point size and the face name.
    const auto* words = reinterpret_cast<const uint16_t*>(bytes + 18);
    // Each field takes one of three forms. 0xFFFF is followed by an ordinal, two words in all. A
    // lone 0 means none and takes one word. Otherwise it is a string with its terminator: "Select
    // Files/Directories" takes 24 words and one more.
    for (int field = 0; field < 3; ++field) {
        if (*words == 0xFFFF) {
            words += 2;
        } else {
            while (*words) ++words;
            ++words;
        }
    }
    // The point size comes right after the caption, and is there only when the template's style
    // asks for a font.
    EXPECT_EQ(*words, 10);
    ++words;
    // Narrowing each 16-bit character to a char is enough for an ASCII face name.
    std::string face;
    while (*words) face += static_cast<char>(*words++);
    EXPECT_EQ(face, "System");
}

}  // namespace
