// An edit control that always shows its text in lower case (ASCII letters).
#pragma once

#include "framework/DialogControl.h"

class LowercaseEdit : public DialogControl {
public:
    LowercaseEdit(Dialog* dialog, int id) : DialogControl(dialog, id) {}
    // Shows the text with its ASCII letters in lower case; null shows "".
    void setText(const char* text) override;
};
