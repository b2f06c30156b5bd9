// The program's resources as the executable carries them: menu and
// accelerators "TALVE" with their command numbers, the progress dialog,
// icon, cursors and the version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/CommandIds.h"
#include "dialogs/GaugeWindow.h"

namespace {

// Reads the resources back from the running test executable, whose own image module() names, so
// they have to be linked into it. Each test loads its resource through the usual Win32 call, turns
// it into plain values and compares these with a table written out by hand. The menu is first
// flattened into strings, the dialog is really created and measured, and the version block is read
// from the file on disk. No test uses what another one has loaded.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

// One line per menu entry: "popup <text>" / "end" around submenus,
// "<id> <text>" for items and "-" for separators.
void flatten(HMENU menu, std::vector<std::string>& out) {
    // A failed call gives -1, so the loop is skipped and the list stays short; the comparison in
    // the test then reports it.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        // Set up anew for each entry: GetMenuItemInfoA writes the length of the text back into
        // cch, so a reused struct would offer the next entry too small a buffer.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // A failed ASSERT leaves only this call of flatten. The caller carries on with a partial
        // list, and the test is marked as failed all the same.
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        // Separators are sorted out first because they carry no text. A popup is told by its
        // submenu handle and not by its id, so that id never reaches the list.
        if (info.fType & MFT_SEPARATOR) {
            out.push_back("-");
        } else if (info.hSubMenu) {
            out.push_back(std::string("popup ") + text);
            // Goes down before the next entry is read, so nesting survives in the flat list:
            // Colors inside Options ends with two "end" lines in a row if nothing follows it, and
            // with one before the next popup if something does.
            flatten(info.hSubMenu, out);
            out.push_back("end");
        } else {
            out.push_back(std::to_string(info.wID) + " " + text);
        }
    }
}

// Must build the same form as flatten does for plain items: id 12 with "&Close" gives "12 &Close".
std::string item(int id, const char* text) { return std::to_string(id) + " " + text; }

TEST(Resources, MenuHoldsEveryCommandInOrder) {
    HMENU menu = LoadMenuA(module(), kResourceName);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> actual;
    flatten(menu, actual);
    // A menu loaded by LoadMenuA and attached to no window has to be destroyed by its loader. Its
    // submenus go with it, and the strings in actual are copies.
    DestroyMenu(menu);
    // The part after the tab character is only text shown in the menu and binds no key. "Tab"
    // beside Next Difference, for one, has no row in the accelerator table of the next test, so a
    // changed shortcut has to be followed up in both places.
    const std::vector<std::string> expected = {
        "popup &File",
        item(kCmdSelectFiles, "&Select Files/Directories...\tF3"),
        item(kCmdSaveModifications, "Save &Modifications...\tCtrl+S"),
        item(kCmdRefresh, "&Refresh"),
        item(kCmdSwapSides, "S&wap Sides"),
        item(kCmdDirectoryComparison, "&Directory Comparison\tEsc"),
        item(kCmdNextFiles, "&Next Files\tCtrl+PgDn"),
        item(kCmdPreviousFiles, "&Previous Files\tCtrl+PgUp"),
        item(kCmdClose, "&Close"),
        "-",
        item(kCmdPrint, "Pr&int..."),
        item(kCmdPrintSetup, "Prin&t Set&up..."),
        "-",
        item(kCmdExit, "E&xit\tAlt+X"),
        "end",
        "popup &Edit",
        item(kCmdUndo, "&Undo\tCtrl+Z"),
        item(kCmdRedo, "&Redo\tCtrl+Y"),
        "-",
        item(kCmdCopy, "&Copy\tCtrl+C"),
        item(kCmdPaste, "&Paste\tCtrl+V"),
        item(kCmdClear, "C&lear\tDel"),
        "-",
        item(kCmdFind, "&Find...\tCtrl+F"),
        item(kCmdFindNext, "Find &Next\tCtrl+F3"),
        item(kCmdGoToLine, "&Go To Line...\tCtrl+G"),
        "end",
        "popup F&older",
        item(kCmdCopyEntryToRight, "Copy to &Right\tAlt+Right"),
        item(kCmdCopyEntryToLeft, "Copy to &Left\tAlt+Left"),
        "-",
        item(kCmdDeleteLeftEntry, "&Delete Left...\tCtrl+Del"),
        item(kCmdDeleteRightEntry, "D&elete Right...\tCtrl+Shift+Del"),
        item(kCmdRenameLeftEntry, "Rename Lef&t...\tCtrl+F2"),
        item(kCmdRenameRightEntry, "Rename Ri&ght...\tCtrl+Shift+F2"),
        "-",
        item(kCmdMakeRightLikeLeft, "&Make Right Like Left...\tCtrl+Alt+Right"),
        item(kCmdMakeLeftLikeRight, "Make Left Li&ke Right...\tCtrl+Alt+Left"),
        "end",
        "popup &View",
        item(kCmdNextDifference, "&Next Difference\tTab"),
        item(kCmdPreviousDifference, "&Previous Difference\tBkSp"),
        item(kCmdLeftScroll, "&Left Scroll\t<-"),
        item(kCmdRightScroll, "&Right Scroll\t->"),
        item(kCmdStartOfLine, "&Start of Line\tHome"),
        item(kCmdEndOfLine, "&End of Line\tEnd"),
        "-",
        item(kCmdMovedOtherEnd, "Other End of &Moved Block\tCtrl+M"),
        "end",
        "popup &Split",
        item(kCmdSplitScreen, "&Split screen\tF4"),
        item(kCmdLeftFile, "&Left file\tF5"),
        item(kCmdRightFile, "&Right file\tF6"),
        item(kCmdCenterSeparator, "&Center separator"),
        "end",
        "popup &Options",
        item(kCmdDirectoryOptions, "&Directory Comparison..."),
        item(kCmdFileOptions, "&File Comparison..."),
        item(kCmdFilters, "F&ilters..."),
        item(kCmdFonts, "F&onts..."),
        "popup &Colors",
        item(kCmdNormalForeground, "&Normal Foreground..."),
        item(kCmdNormalBackground, "N&ormal Background..."),
        item(kCmdDifferenceForeground, "&Difference Foreground..."),
        item(kCmdDifferenceBackground, "D&ifference Background..."),
        item(kCmdInlineForeground, "&Inline Difference Foreground..."),
        item(kCmdInlineBackground, "In&line Difference Background..."),
        "end",
        "popup &View",
        item(kCmdHideMatching, "&Hide matching areas\tF7"),
        item(kCmdLineNumbers, "&Line Numbers\tF8"),
        item(kCmdShowInline, "&Show Inline Differences"),
        item(kCmdInlineWords, "Inline Differences by &Words"),
        item(kCmdMarkMoved, "Mark &Moved Blocks"),
        item(kCmdDarkTheme, "&Dark Theme"),
        "end",
        "end",
        "popup &Info",
        item(kCmdDescription, "&Description"),
        "end",
        "popup &Help",
        item(kCmdHelpIndex, "&Index"),
        item(kCmdHelpSearch, "&Search..."),
        "-",
        item(kCmdAbout, "&About..."),
        "end",
    };
    // Comparing whole vectors checks text, command number, order, nesting and count in one go; an
    // entry added to the menu has to be added to the table at the same position.
    EXPECT_EQ(actual, expected);
}

TEST(Resources, AcceleratorTableHoldsEveryKey) {
    HACCEL table = LoadAcceleratorsA(module(), kResourceName);
    ASSERT_NE(table, nullptr);
    // Room for more than the 31 keys expected. CopyAcceleratorTableA copies at most 48 and returns
    // how many it copied, so a table that has grown past that still fails the count check.
    ACCEL entries[48];
    const int count = CopyAcceleratorTableA(table, entries, 48);
    struct Key {
        BYTE modifiers;
        WORD key;
        WORD command;
    };
    // The order counts, because entries are compared index by index. FVIRTKEY is left out here and
    // added in the comparison; letters are written as capitals since these equal their virtual key
    // codes.
    const Key expected[] = {
        {0, VK_F2, kCmdSaveModifications}, {FSHIFT, VK_INSERT, kCmdPaste},
        {0, VK_F1, kCmdHelpIndex},         {FALT, 'X', kCmdExit},
        {0, VK_F7, kCmdHideMatching},      {0, VK_F8, kCmdLineNumbers},
        {FCONTROL, VK_INSERT, kCmdCopy},   {0, VK_HOME, kCmdStartOfLine},
        {FCONTROL, VK_HOME, kCmdTop},      {0, VK_END, kCmdEndOfLine},
        {FCONTROL, VK_END, kCmdBottom},    {0, VK_DELETE, kCmdClear},
        // The keys programs use today, beside the ones above.
        {FCONTROL, 'S', kCmdSaveModifications}, {FCONTROL, 'C', kCmdCopy},
        {FCONTROL, 'V', kCmdPaste},             {FCONTROL, 'Z', kCmdUndo},
        {FALT, VK_BACK, kCmdUndo},              {FCONTROL, 'Y', kCmdRedo},
        {FCONTROL, 'F', kCmdFind},              {FCONTROL, VK_F3, kCmdFindNext},
        {FCONTROL, 'G', kCmdGoToLine},          {FCONTROL, 'M', kCmdMovedOtherEnd},
        // F3 chooses what to compare in every state, the empty window too.
        {0, VK_F3, kCmdSelectFiles},
        // The folder operations of a directory comparison.
        {FALT, VK_RIGHT, kCmdCopyEntryToRight},           {FALT, VK_LEFT, kCmdCopyEntryToLeft},
        {FCONTROL, VK_DELETE, kCmdDeleteLeftEntry},       {FCONTROL | FSHIFT, VK_DELETE, kCmdDeleteRightEntry},
        {FCONTROL, VK_F2, kCmdRenameLeftEntry},           {FCONTROL | FSHIFT, VK_F2, kCmdRenameRightEntry},
        {FCONTROL | FALT, VK_RIGHT, kCmdMakeRightLikeLeft}, {FCONTROL | FALT, VK_LEFT, kCmdMakeLeftLikeRight},
    };
    // Has to be an ASSERT: the loop runs to count and would read past the end of expected if the
    // loaded table were longer.
    ASSERT_EQ(count, static_cast<int>(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Bit 0x80 is masked off, so an entry passes with or without it. Each entry must be a
        // virtual key: Ctrl+Shift+Del is FVIRTKEY 1, FSHIFT 4 and FCONTROL 8, which makes 13.
        EXPECT_EQ(entries[i].fVirt & ~0x80, FVIRTKEY | expected[i].modifiers);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].command);
    }
}

TEST(Resources, ProgressDialogTemplate) {
    // The template holds a control of the gauge class. The class has to be registered first, or
    // the dialog manager cannot create that control and the dialog fails as a whole.
    ASSERT_EQ(GaugeWindow::registerClass(module()), 1);
    // With no dialog procedure the controls keep exactly what the template gives them, so the
    // checks below see the resource and no set-up code.
    HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(kProgressDialog), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    char text[64] = {};
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, "Please Wait...");
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. A plain non-zero test would pass
    // for a window that has just a border, so the whole mask is compared.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & DS_MODALFRAME);

    struct Control {
        int id;
        const char* className;
        const char* text;
        RECT units;  // x, y, width, height in dialog units
    };
    const Control controls[] = {
        {kProgressCaption, "Static", "...", {3, 4, 147, 11}},
        {IDCANCEL, "Button", "&Cancel", {60, 37, 32, 16}},
        {kProgressGauge, kGaugeClassName, "", {40, 20, 73, 11}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(dialog, c.id);
        ASSERT_NE(control, nullptr);
        GetClassNameA(control, text, sizeof text);
        // Window class names do not depend on case, so neither does the comparison.
        EXPECT_EQ(lstrcmpiA(text, c.className), 0) << text;
        GetWindowTextA(control, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        // Each of x, y, width and height is converted on its own.
        RECT expected = c.units;
        // MapDialogRect scales left and right horizontally, top and bottom vertically, each with
        // its own rounding. With a horizontal base unit of 6, x 3 becomes 4.5, rounded to 5, and
        // width 147 becomes 220.5, rounded to 221. Converting the right edge 150 to 225 and
        // subtracting 5 would give 220, one pixel off.
        MapDialogRect(dialog, &expected);
        RECT actual{};
        GetWindowRect(control, &actual);
        // GetWindowRect answers in screen coordinates. The two corners are mapped as two points
        // into the dialog's client area, where the template's positions start.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // expected.right holds a width and not an edge, hence the subtraction on the actual side
        // only.
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
    }
    // The low bits of a static control's style hold one value out of a list and not separate
    // flags, so they are masked out and compared as a number. The button type in the next check
    // works the same way.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, kProgressCaption), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    RECT client{};
    GetClientRect(dialog, &client);
    RECT size{0, 0, 153, 60};
    MapDialogRect(dialog, &size);
    // A client rectangle starts at 0, so right is the width itself.
    EXPECT_EQ(client.right, size.right);
    DestroyWindow(dialog);
}

TEST(Resources, IconAndCursorsLoad) {
    EXPECT_NE(LoadIconA(module(), kResourceName), nullptr);
    // LoadIconA hands out a shared icon that must not be destroyed. LoadImageA without LR_SHARED
    // makes a copy that belongs to the caller, hence the DestroyIcon below.
    HANDLE small = LoadImageA(module(), kResourceName, IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(small, nullptr);
    if (small) DestroyIcon(static_cast<HICON>(small));
    for (const char* name : {kCursorDrag, kCursorNo}) {
        SCOPED_TRACE(name);
        HCURSOR cursor = LoadCursorA(module(), name);
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        // The hot spot has to lie inside a cursor of 32 by 32 pixels, so 31 is the largest value
        // that passes.
        EXPECT_LT(info.xHotspot, 32u);
        EXPECT_LT(info.yHotspot, 32u);
        // GetIconInfo creates both bitmaps for the caller, who has to delete them. A
        // black-and-white cursor has no colour bitmap, so each handle is tested first.
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

TEST(Resources, VersionIs149) {
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    // fixed and value point into this buffer and are not freed on their own; it has to outlive
    // both.
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(4, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 9));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(4, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 9));
    // The key names the string block by language and code page in hexadecimal. A block stored
    // under another pair is not found, and the query fails.
    for (const char* key : {"\\StringFileInfo\\040904E4\\FileVersion", "\\StringFileInfo\\040904E4\\ProductVersion"}) {
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), key, reinterpret_cast<void**>(&value), &length)) << key;
        EXPECT_STREQ(value, "1.49");
    }
}

}  // namespace
