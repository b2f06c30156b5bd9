// The Find dialog.
#include "dialogs/FindDialog.h"

#include "dialogs/DialogServices.h"
#include "resources/CommandIds.h"

// Runs repeated searches from one open dialog through a callback. init fills the controls from the
// caller's record, and command copies them back before each search and on closing. The record is
// held by reference, so it must outlive the dialog. A successful search is remembered until the
// end, where it decides the result.
FindDialog::FindDialog(Window* parent, FindRecord& record, std::function<bool(const FindRecord&)> findNext)
    : Dialog(parent, kFindDialog),
      record(record),
      findNext(std::move(findNext)),
      textField(this, kFindText),
      caseBox(this, kFindMatchCase),
      upButton(this, kFindUp),
      downButton(this, kFindDown) {}

INT_PTR FindDialog::init() {
    textField.setText(record.text.c_str());
    caseBox.setCheck(record.matchCase ? BST_CHECKED : BST_UNCHECKED);
    upButton.setCheck(record.forward ? BST_UNCHECKED : BST_CHECKED);
    downButton.setCheck(record.forward ? BST_CHECKED : BST_UNCHECKED);
    // Sets the button for the initial text here, without relying on an EN_CHANGE notification.
    updateFindButton();
    // The whole text selected, so that typing replaces it.
    textField.send(EM_SETSEL, 0, -1);
    SetFocus(textField.controlHandle());
    // By the WM_INITDIALOG convention, 0 keeps the focus set above; 1 would let the dialog manager
    // choose.
    return 0;
}

void FindDialog::takeValues() {
    const DynStringPtr text = itemText(kFindText);
    record.text = text ? text->str() : "";
    record.matchCase = caseBox.isChecked() == BST_CHECKED;
    record.forward = upButton.isChecked() != BST_CHECKED;
}

void FindDialog::updateFindButton() {
    const DynStringPtr text = itemText(kFindText);
    EnableWindow(GetDlgItem(windowHandle(), kFindNextButton), text && text->length() > 0);
}

INT_PTR FindDialog::command(int id, int code) {
    switch (id) {
        case kFindText:
            if (code == EN_CHANGE) updateFindButton();
            return 1;
        case kFindNextButton:
        case IDOK: {
            takeValues();
            // A request with no text ends here without a search or a message, and the dialog stays
            // open.
            if (record.text.empty()) return 1;
            if (findNext(record)) {
                // Never reset, so a later failed search still leaves the result at 1.
                foundAny = true;
            } else {
                const std::string message = "\"" + record.text + "\" was not found.";
                dialogServices().messageBox(windowHandle(), message.c_str(), "Find", MB_OK | MB_ICONINFORMATION);
            }
            return 1;
        }
        case IDCANCEL:
            // Closing also stores the values, so edits made since the last search are kept in the
            // record.
            takeValues();
            end(foundAny ? 1 : 0);
            return 1;
        default:
            return 0;
    }
}
