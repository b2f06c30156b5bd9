// The dialog templates 1 to 4 as the program carries them: caption, place
// and size, and every control in template order with its class, id, text,
// position, size and kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/GaugeWindow.h"
#include "resources/CommandIds.h"

namespace {

// A null name gives the running executable, so the tests read the templates linked into the test
// program itself. The handle is not counted and needs no release.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

// The progress dialog's template names the gauge class.
void registerGaugeClass() { GaugeWindow::registerClass(module()); }

// Answering WM_INITDIALOG with TRUE lets the system set the first focus, and FALSE leaves other
// messages to its default handling. Nothing fills the controls, so the tests see the texts the
// template gave them.
INT_PTR CALLBACK quietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Finer than a window class: classOf maps a kind to its class, and checkKind tells kinds of one
// class apart by their style bits.
enum Kind { kStatic, kCentred, kEdit, kList, kButton, kDefault, kCheck, kRadio, kGroup, kIcon };

// One expected control. Its position in Template::controls matters, because the test walks the
// real controls in step with the list.
struct Control {
    Kind kind;
    int id;
    // Null skips the text comparison, as for the icon; an empty string is compared and demands an
    // empty text.
    const char* text;
    // The right and bottom members hold sizes, not edges. A negative width skips the size check
    // but not the place check.
    RECT units;  // x, y, width, height in dialog units
    bool hidden;
};

// The expected form of one dialog, compared with a window created from the template of the same
// id.
struct Template {
    int id;
    const char* caption;
    // Width and height are those of the client area, since a template's size leaves out the
    // caption and frame.
    RECT units;  // x, y, width, height
    bool hasCaption;
    std::vector<Control> controls;
};

// The default branch serves the five button kinds, so a new kind counts as a Button until it gets
// a case of its own.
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

// Button and static types are numbers within a masked field, not separate flags, so they are
// compared for equality. BS_GROUPBOX is 7 and BS_AUTOCHECKBOX is 3: a plain bit test for the check
// box would also accept a group box.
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
    // LBS_NOTIFY is a single flag, so a bit test is enough. Without it the list box would not tell
    // its dialog about selections and double clicks.
    case kList: EXPECT_TRUE(style & LBS_NOTIFY); break;
    // No style is demanded of an entry field; its class is compared through classOf.
    case kEdit: break;
    }
}

// Built on the first call and kept for the life of the process. Entries must stand in template
// order, since an exchanged pair would be compared with each other's controls.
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
        {kDirOptionsDialog, "Directory Comparison Options", {17, 31, 262, 170}, true,
         {
             {kCheck, kDirOptIgnoreDate, "&Date", {11, 18, 66, 10}, false},
             {kCheck, kDirOptIgnoreSize, "&Size", {11, 30, 66, 10}, false},
             {kCheck, kDirOptIgnoreSingles, "S&ingle files", {11, 42, 66, 10}, false},
             {kCheck, kDirOptIgnoreSubdirs, "S&ubdirectories", {11, 54, 66, 10}, false},
             {kRadio, kDirOptSortDate, "D&ate", {92, 18, 42, 12}, false},
             {kRadio, kDirOptSortSize, "Si&ze", {92, 30, 42, 12}, false},
             {kRadio, kDirOptSortName, "&Name", {92, 42, 42, 12}, false},
             {kRadio, kDirOptSortExt, "&Ext", {92, 54, 42, 12}, false},
             {kGroup, kDirOptSortGroup, "Sort by:", {86, 5, 52, 74}, false},
             {kGroup, kDirOptIgnoreSingles, "Ignore:", {5, 5, 76, 74}, false},
             {kRadio, kDirOptSortLeft, "Sort &Left Side", {150, 14, 100, 12}, false},
             {kRadio, kDirOptSortRight, "Sort &Right Side", {150, 26, 100, 12}, false},
             {kGroup, 0, "Sort Mode:", {144, 5, 113, 36}, false},
             {kRadio, kDirOptShortNames, "&DOS (8.3) Filenames", {150, 52, 100, 12}, false},
             {kRadio, kDirOptLongNames, "&Long Filenames", {150, 64, 100, 12}, false},
             {kGroup, 0, "Filenames:", {144, 43, 113, 36}, false},
             {kCheck, kDirOptContents, "Compare &contents", {11, 94, 240, 10}, false},
             {kCheck, kDirOptWholeTree, "Include subdirectories (whole tree)", {11, 106, 240, 10}, false},
             {kCheck, kDirOptGitignore, "Leave out what .&gitignore excludes", {11, 118, 240, 10}, false},
             {kStatic, kDirOptExcludeLabel, "E&xclude:", {11, 132, 40, 8}, false},
             {kEdit, kDirOptExclude, "", {53, 130, 198, 12}, false},
             {kGroup, 0, "Contents and trees:", {5, 82, 252, 64}, false},
             {kDefault, IDOK, "&Ok", {5, 151, 50, 14}, false},
             {kButton, IDCANCEL, "&Cancel", {61, 151, 50, 14}, false},
         }},
    };
    return all;
}

TEST(DialogResources, EveryTemplateHoldsItsControlsInOrder) {
    for (const Template& t : templates()) {
        SCOPED_TRACE(t.id);
        HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(t.id), nullptr, quietProcedure, 0);
        ASSERT_NE(dialog, nullptr);
        char text[256] = {};
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, t.caption);
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_POPUP);
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A test for
        // any bit would take a dialog with only a frame for one with a caption.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, t.hasCaption);
        EXPECT_TRUE(style & (DS_MODALFRAME | WS_DLGFRAME));

        // MapDialogRect scales by the dialog's own font, so the expectation follows the font and
        // resolution in use. With base units of 8 by 16 pixels, 137 by 115 units become 274 by 230
        // pixels.
        RECT size{0, 0, t.units.right, t.units.bottom};
        MapDialogRect(dialog, &size);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        // The system creates the controls in template order, and walking the siblings from the
        // first child gives them back in that order.
        HWND control = GetWindow(dialog, GW_CHILD);
        for (const Control& c : t.controls) {
            SCOPED_TRACE(c.text ? c.text : "(icon)");
            // Fatal, because the calls below need a real window.
            ASSERT_NE(control, nullptr) << "control missing, id " << c.id;
            GetClassNameA(control, text, sizeof text);
            // Window class names are case-insensitive, so the comparison is too.
            EXPECT_EQ(lstrcmpiA(text, classOf(c.kind)), 0) << text;
            // An id of -1 may come back as 65535. Narrowing to 16 signed bits turns that into -1
            // and leaves ids up to 32767 unchanged.
            EXPECT_EQ(static_cast<int>(static_cast<int16_t>(GetDlgCtrlID(control))), c.id);
            if (c.text) {
                GetWindowTextA(control, text, sizeof text);
                EXPECT_STREQ(text, c.text);
            }
            checkKind(control, c.kind);
            // The control's own style bit is read, because IsWindowVisible would also depend on
            // whether the dialog is shown.
            EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) == 0, c.hidden);
            // A copy, since MapDialogRect converts in place. It scales each member by itself, so a
            // width in the right member comes out as a width in pixels.
            RECT expected = c.units;
            MapDialogRect(dialog, &expected);
            RECT actual{};
            GetWindowRect(control, &actual);
            // GetWindowRect answers in screen coordinates. The rectangle is converted as two
            // points to the dialog's client area, where template positions are counted from.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            if (c.units.right >= 0) {
                EXPECT_EQ(actual.right - actual.left, expected.right);
                EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            }
            control = GetWindow(control, GW_HWNDNEXT);
        }
        // After the last expected control the walk must have reached the end, which catches a
        // control added to the template but not to the table.
        EXPECT_EQ(control, nullptr) << "more controls than expected";
        DestroyWindow(dialog);
    }
}

// The check box and the "Ignore:" group box carry the same id, and GetDlgItem returns the first
// match. The check box must therefore stay ahead of the group box in the template, or lookups by
// this id would reach the group box.
TEST(DialogResources, SharedIdFindsTheSingleFilesBox) {
    HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(kDirOptionsDialog), nullptr, quietProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    HWND found = GetDlgItem(dialog, kDirOptIgnoreSingles);
    char text[64] = {};
    GetWindowTextA(found, text, sizeof text);
    EXPECT_STREQ(text, "S&ingle files");
    DestroyWindow(dialog);
}

// The face and point size a template asks for, read from its DLGTEMPLATEEX
// (the templates are extended ones, so that DS_SHELLFONT applies).
struct TemplateFont {
    // Stays false when the resource is absent, cannot be loaded or has the older form; the other
    // fields then keep their defaults.
    bool extended = false;
    int points = 0;
    // Each 16-bit character is narrowed to a char, which keeps an ASCII name intact.
    std::string face;
    DWORD style = 0;
};

// Reads the resource bytes directly, without creating a window, so the result is what the template
// asks for and not the font the system chose for it.
TemplateFont templateFont(int id) {
    TemplateFont font;
    HRSRC resource = FindResourceA(module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    if (resource == nullptr) return font;
    // The bytes belong to the loaded module, so nothing is freed here.
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module(), resource)));
    if (bytes == nullptr) return font;
    const auto* head = reinterpret_cast<const uint16_t*>(bytes);
    font.extended = head[0] == 1 && head[1] == 0xFFFF;
    if (!font.extended) return font;
    // The style follows two 16-bit and two 32-bit fields: 2 + 2 + 4 + 4 = 12 bytes.
    std::memcpy(&font.style, bytes + 12, sizeof font.style);
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
    // (26 bytes); then the menu, class and caption as 16-bit strings (or
    // ordinals); then point size, weight, italic, charset and the face.
    const auto* words = reinterpret_cast<const uint16_t*>(bytes + 26);
    // An ordinal is 0xFFFF and one more word; a string runs to its zero word, and an empty one is
    // just that zero. No menu, the default class and the caption "Ok" take 1 + 1 + 3 = 5 words.
    for (int field = 0; field < 3; ++field) {
        if (*words == 0xFFFF) {
            words += 2;
        } else {
            while (*words) ++words;
            ++words;
        }
    }
    // A font stands here only when the style includes DS_SETFONT, which is part of DS_SHELLFONT.
    font.points = *words;
    // Italic and charset are one byte each and share a word, so four fields take three words.
    words += 3;  // point size, weight, italic and charset
    while (*words) font.face += static_cast<char>(*words++);
    return font;
}

// The font and fit tests go through this list, so a new dialog is covered by them only once it is
// added here. The table in templates() describes the first four.
const int kAllDialogs[] = {kSelectFilesDialog, kAboutDialog, kFileOptionsDialog, kDirOptionsDialog,
                           kFindDialog,        kGoToLineDialog, kProgressDialog,  kFiltersDialog,
                           kSyncPreviewDialog, kRenameDialog};

TEST(DialogResources, EveryDialogUsesTheShellFont) {
    for (int id : kAllDialogs) {
        SCOPED_TRACE(id);
        const TemplateFont font = templateFont(id);
        // Fatal, since the fields compared below are filled only for an extended template.
        ASSERT_TRUE(font.extended) << "a DIALOGEX template";
        // DS_SHELLFONT combines two bits and both are needed, hence the comparison with the whole
        // mask.
        EXPECT_EQ(font.style & DS_SHELLFONT, static_cast<DWORD>(DS_SHELLFONT));
        EXPECT_EQ(font.points, 8);
        EXPECT_EQ(font.face, "MS Shell Dlg 2");
    }
}

// The text of a control without its mnemonic marks.
std::string shownText(HWND control) {
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    std::string shown;
    for (const char* p = text; *p; ++p) {
        // A mark is dropped unless another follows it, so a doubled one leaves a single character:
        // "&Left" gives "Left", and "A && B" gives "A & B".
        if (*p == '&' && p[1] != '&') continue;
        shown += *p;
    }
    return shown;
}

// Nothing is cut: every control lies inside its dialog, and every caption
// fits its control in the dialog's font at this resolution (the test runs
// again at 144 and 192 DPI: tests/dialogs/dialogs-at-dpi.sh).
TEST(DialogResources, EveryControlAndCaptionFitsItsDialog) {
    // Without this the system may report 96 DPI and stretch the windows itself, and the check
    // would not measure the real resolution.
    SetProcessDPIAware();
    // Creating a dialog fails when the class of one of its controls is unknown, so this must
    // precede the loop.
    registerGaugeClass();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("logical DPI %d\n", dpi);
    // MulDiv rounds to the nearest pixel: 13 + 5 = 18 at 96 DPI, and 20 + 8 = 28 at 144.
    const int check = MulDiv(13, dpi, 96) + MulDiv(5, dpi, 96);  // the box and its gap
    for (int id : kAllDialogs) {
        SCOPED_TRACE(id);
        HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(id), nullptr, quietProcedure, 0);
        ASSERT_NE(dialog, nullptr);
        RECT client{};
        GetClientRect(dialog, &client);
        // A fresh device context holds the system font, so the dialog's own must be selected
        // before any text is measured.
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        HDC dc = GetDC(dialog);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
            const LONG style = GetWindowLongA(control, GWL_STYLE);
            // Hidden controls may reach outside: the left files path of the selection dialog
            // starts at 1 and is 305 units wide in a dialog of 235.
            if ((style & WS_VISIBLE) == 0) continue;
            const std::string text = shownText(control);
            SCOPED_TRACE(text);
            RECT r{};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, client.right) << "inside the dialog";
            EXPECT_LE(r.bottom, client.bottom) << "inside the dialog";
            char cls[32] = {};
            GetClassNameA(control, cls, sizeof cls);
            // Placement has been checked by now; only the caption measurement is skipped.
            if (text.empty() || text == "...") continue;
            SIZE extent{};
            // This call would measure a mnemonic mark as a visible character, so it gets the text
            // without them.
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            const int width = r.right - r.left, height = r.bottom - r.top;
            if (lstrcmpiA(cls, "Button") == 0) {
                const LONG kind = style & 0x0F;
                if (kind == BS_GROUPBOX) {
                    // The margin grows with the resolution: 12 pixels at 96 DPI, 18 at 144.
                    EXPECT_LE(extent.cx + MulDiv(12, dpi, 96), width) << "group caption";
                } else if (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON || kind == BS_CHECKBOX ||
                           kind == BS_RADIOBUTTON) {
                    EXPECT_LE(extent.cx + check, width) << "box caption";
                    EXPECT_LE(tm.tmHeight, height);
                } else {
                    EXPECT_LE(extent.cx + MulDiv(8, dpi, 96), width) << "button caption";
                    EXPECT_LE(tm.tmHeight + 2, height);
                }
            } else if (lstrcmpiA(cls, "Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT) {
                // A label wraps at word breaks: all its lines must fit.
                RECT need{0, 0, width, 0};
                // The marks stay in this time, because DrawTextA interprets them itself.
                char raw[512] = {};
                GetWindowTextA(control, raw, sizeof raw);
                // DT_CALCRECT draws nothing: it sets the bottom to the height of the wrapped lines
                // and widens the right edge when a single word is too long. Both are therefore
                // checked.
                DrawTextA(dc, raw, -1, &need, DT_CALCRECT | DT_WORDBREAK);
                EXPECT_LE(need.right, width) << "label";
                EXPECT_LE(need.bottom, height) << "label";
            }
        }
        // The old font goes back before the context is released and the dialog destroyed, so the
        // context does not keep the dialog's font selected.
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
        DestroyWindow(dialog);
    }
}

}  // namespace
