// Edit control that shows its text in lower case.
#include "framework/LowercaseEdit.h"

#include "strings/DynString.h"

void LowercaseEdit::setText(const char* text) {
    DynString lower(text ? text : "");
    lower.toLower();
    DialogControl::setText(lower.str());
}
