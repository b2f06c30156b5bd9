// The Rename dialog.
#include "dialogs/RenameDialog.h"

#include <utility>
#include <vector>

#include "resources/CommandIds.h"

// Edits the caller's string through the kept pointer, so it must outlive the dialog: init fills
// the field from it, and command overwrites it only on an accepted OK.
RenameDialog::RenameDialog(Window* parent, std::string* name, std::string label)
    : Dialog(parent, kRenameDialog), name_(name), label_(std::move(label)) {}

INT_PTR RenameDialog::init() {
    HWND dialog = windowHandle();
    SetDlgItemTextA(dialog, kRenameLabel, label_.c_str());
    SetDlgItemTextA(dialog, kRenameName, name_->c_str());
    HWND field = GetDlgItem(dialog, kRenameName);
    // The base name is chosen, so typing replaces it and keeps the extension.
    const size_t dot = name_->find_last_of('.');
    // "README.TXT" gives 6, selecting "README"; with no dot, or only a leading one as in ".cfg",
    // -1 selects everything.
    const LPARAM end = dot != std::string::npos && dot > 0 ? static_cast<LPARAM>(dot) : -1;
    SendMessageA(field, EM_SETSEL, 0, end);
    SetFocus(field);
    return 0;
}

INT_PTR RenameDialog::command(int id, int) {
    if (id == IDCANCEL) {
        end(0);
        return 1;
    }
    if (id != IDOK) return 0;
    HWND field = GetDlgItem(windowHandle(), kRenameName);
    const int length = GetWindowTextLengthA(field);
    // One extra byte holds the terminating NUL, so an empty field still has a valid buffer.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    GetWindowTextA(field, text.data(), length + 1);
    const std::string typed(text.data());
    // The comparison is case-sensitive, so changing only the case counts as a new name.
    if (typed.empty() || typed == *name_) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 1;
    }
    *name_ = typed;
    end(1);
    return 1;
}
