// The File Comparison Options dialog (kFileOptionsDialog): the text-comparison bits
// of Options (kCompareOptionBits: ignore spaces, ignore trailing blanks,
// expand tabs, ignore case) and the tab size, edited on the caller's copies;
// every other Options bit passes through.
#pragma once

#include <cstdint>

#include "framework/Dialog.h"
#include "framework/DialogControl.h"
#include "framework/NumericEdit.h"

class FileOptionsDialog : public Dialog {
public:
    static constexpr int32_t kMinTabsize = 1;
    static constexpr int32_t kMaxTabsize = 99;

    // options and tabSize are the caller's values, changed only on OK.
    FileOptionsDialog(Window* parent, int32_t* options, int32_t* tabSize);

    // runModal (inherited): 1 for OK, 0 for Cancel, -1 when the dialog could
    // not be made.

    // The number field shows the tab size; each box is checked when its bit
    // is set. Returns 1.
    INT_PTR init() override;
    // OK: the tab size becomes the field's validated value (a value outside
    // 1 to 99 beeps, and the previous one is shown and kept); the four bits
    // are taken from the boxes, the others kept; ends with 1. Cancel ends
    // with 0 and changes nothing. Other ids return 0.
    INT_PTR command(int id, int code) override;

private:
    int32_t* options;
    int32_t* tabSize;
    NumericEdit tabField;
    DialogControl spaces;    // kFileOptSpaces: ignore spaces
    DialogControl trailing;  // kFileOptTrailing: ignore trailing blanks
    DialogControl tabs;      // kFileOptTabs: expand tabs
    DialogControl caseBox;   // kFileOptCase: ignore case
};
