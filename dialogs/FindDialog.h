// The Find dialog (kFindDialog): a text, Match case and the direction. Find
// Next (the default button, so also Enter) hands the request to the caller's
// search and keeps the dialog open for the next one; Close ends it. The text
// and the choices stay in the caller's record for the next dialog and for
// Find Next without a dialog.
#pragma once

#include <functional>
#include <string>

#include "framework/Dialog.h"
#include "framework/DialogControl.h"

// What the user asked to find.
struct FindRecord {
    std::string text;
    bool matchCase = false;
    bool forward = true;
};

class FindDialog : public Dialog {
public:
    // findNext searches for the record and returns whether it found the text;
    // when it did not, the dialog says "<text> was not found."
    FindDialog(Window* parent, FindRecord& record, std::function<bool(const FindRecord&)> findNext);

    // runModal (inherited): 1 when something was found, 0 otherwise, -1
    // when the dialog could not be made.

    // Shows the record; Find Next is enabled while the text is not empty.
    INT_PTR init() override;
    // Find Next: the record takes the dialog's values and findNext runs.
    // Close (IDCANCEL) ends the dialog. An edit of the text updates Find
    // Next's state.
    INT_PTR command(int id, int code) override;

private:
    void takeValues();
    void updateFindButton();

    FindRecord& record;
    std::function<bool(const FindRecord&)> findNext;
    bool foundAny = false;
    DialogControl textField;
    DialogControl caseBox;
    DialogControl upButton;
    DialogControl downButton;
};
