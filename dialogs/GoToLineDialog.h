// The Go To Line dialog (kGoToLineDialog): a line number of one side, from 1 to
// the side's line count; the label names the side and the range.
#pragma once

#include <cstdint>

#include "framework/Dialog.h"
#include "framework/NumericEdit.h"

class GoToLineDialog : public Dialog {
public:
    // line is the caller's value (1-based), changed only on OK; sideName is
    // shown in the label ("Line of the left file (1 - 120):").
    GoToLineDialog(Window* parent, int32_t* line, int32_t lineCount, const char* sideName);

    // runModal (inherited): 1 for OK, 0 for Cancel, -1 when the dialog could
    // not be made.

    INT_PTR init() override;
    // OK: a number in range becomes the line and ends with 1; one outside
    // beeps and keeps the dialog. Cancel ends with 0.
    INT_PTR command(int id, int code) override;

private:
    int32_t* line;
    int32_t lineCount;
    const char* sideName;
    NumericEdit numberField;
};
