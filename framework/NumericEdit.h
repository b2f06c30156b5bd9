// An edit control that holds a signed decimal number within a range: when
// it loses the focus a text outside the range is refused with a beep and
// the last good value is shown again.
#pragma once

#include <cstdint>

#include "framework/DialogControl.h"

class NumericEdit : public DialogControl {
public:
    // The value starts at the minimum.
    NumericEdit(Dialog* dialog, int id, int32_t minimum, int32_t maximum);

    // EN_KILLFOCUS: validate. Every code counts as handled (returns 1).
    int notify(int code) override;
    // Reads the field (parseDecimal). A number below the minimum or above the
    // maximum beeps (MessageBeep(MB_OK)) and shows the stored value again;
    // otherwise the number becomes the value. Returns true when stored.
    bool validate();
    // Stores v and shows it in decimal through setText.
    void setValue(int32_t v);
    int32_t value() const { return current; }
    int32_t minimumValue() const { return minimum; }
    int32_t maximumValue() const { return maximum; }

    // The number at the start of text: leading blanks and tabs, an optional
    // sign, then digits up to the first other character; no digits (or a
    // null text) give 0. Values beyond the 32-bit range saturate at its ends,
    // so an absurdly long number is still refused by any smaller range.
    static int32_t parseDecimal(const char* text);

private:
    int32_t current;
    int32_t minimum;
    int32_t maximum;
};
