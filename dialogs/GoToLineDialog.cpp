// The Go To Line dialog.
#include "dialogs/GoToLineDialog.h"

#include <cstdio>

#include "resources/CommandIds.h"

// Asks for a line number within a range of at least one line. A lineCount of 0 or less counts as
// 1, both for the label and for the number field, and command stores the number only after it
// validates. sideName is kept as a pointer, so its text must last until init has run.
GoToLineDialog::GoToLineDialog(Window* parent, int32_t* line, int32_t lineCount, const char* sideName)
    : Dialog(parent, kGoToLineDialog),
      line(line),
      lineCount(lineCount > 0 ? lineCount : 1),
      sideName(sideName ? sideName : "file"),
      numberField(this, kGoToLineNumber, 1, lineCount > 0 ? lineCount : 1) {}

INT_PTR GoToLineDialog::init() {
    char label[160];
    std::snprintf(label, sizeof label, "&Line of the %s (1 - %ld):", sideName, static_cast<long>(lineCount));
    SetDlgItemTextA(windowHandle(), kGoToLineLabel, label);
    // A current line outside the range starts the field at 1.
    numberField.setValue(*line >= 1 && *line <= lineCount ? *line : 1);
    numberField.send(EM_SETSEL, 0, -1);
    SetFocus(numberField.controlHandle());
    return 0;
}

INT_PTR GoToLineDialog::command(int id, int) {
    if (id == IDCANCEL) {
        end(0);
        return 1;
    }
    if (id != IDOK) return 0;
    if (!numberField.validate()) return 1;
    *line = numberField.value();
    end(1);
    return 1;
}
