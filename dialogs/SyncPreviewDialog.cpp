// The synchronisation preview.
#include "dialogs/SyncPreviewDialog.h"

#include <algorithm>
#include <utility>

#include "resources/CommandIds.h"

// Both arguments are moved into members, so the dialog holds its own text until init fills the
// controls.
SyncPreviewDialog::SyncPreviewDialog(Window* parent, std::string summary, std::vector<std::string> lines)
    : Dialog(parent, kSyncPreviewDialog), summary_(std::move(summary)), lines_(std::move(lines)) {}

INT_PTR SyncPreviewDialog::init() {
    HWND dialog = windowHandle();
    SetDlgItemTextA(dialog, kSyncSummary, summary_.c_str());
    HWND list = GetDlgItem(dialog, kSyncList);
    // One tab stop behind the verb column.
    int stops[1] = {52};
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    // A fresh device context carries the system font, so the list's own font is selected for
    // measuring; a null WM_GETFONT means the list uses the system font already.
    HDC dc = GetDC(list);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // A list box does not work out its scroll width itself; a widest line of 300 pixels gives an
    // extent of 420.
    int widest = 0;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (const std::string& line : lines_) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SIZE size{};
        if (GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size))
            widest = std::max(widest, static_cast<int>(size.cx));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    // Room for the tab column as well.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 120), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
    // Zero keeps the dialog manager from replacing the focus just set.
    return 0;
}

INT_PTR SyncPreviewDialog::command(int id, int) {
    // Escape also arrives as IDCANCEL, so it ends with 0.
    if (id == IDOK || id == IDCANCEL) {
        end(id == IDOK ? 1 : 0);
        return 1;
    }
    return 0;
}
