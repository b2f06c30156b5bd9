// Range-checked decimal edit control.
#include "framework/NumericEdit.h"

#include <climits>
#include <cstdio>

#include "framework/Dialog.h"

// Keeps the last accepted number, at first the minimum, beside the control's text. When the
// control loses focus the text is parsed and checked against the inclusive range; a number outside
// it causes a beep and the last accepted one is shown again.
NumericEdit::NumericEdit(Dialog* dialog, int id, int32_t minimum, int32_t maximum)
    : DialogControl(dialog, id), current(minimum), minimum(minimum), maximum(maximum) {}

int32_t NumericEdit::parseDecimal(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // Capping at 2147483648, one above INT32_MAX, stops long input from overflowing yet lets
        // -2147483648 through; the positive case is cut to 2147483647 below.
        if (magnitude > static_cast<long long>(INT32_MAX) + 1) magnitude = static_cast<long long>(INT32_MAX) + 1;
    }
    long long value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

int NumericEdit::notify(int code) {
    if (code == EN_KILLFOCUS) validate();
    // Returning 1 for every code keeps the dialog's command from being called for this control.
    return 1;
}

bool NumericEdit::validate() {
    const DynStringPtr text = dialog() ? dialog()->itemText(controlId()) : nullptr;
    const int32_t number = parseDecimal(text ? text->str() : "");
    if (number < minimum || number > maximum) {
        MessageBeep(MB_OK);
        setValue(current);
        return false;
    }
    current = number;
    return true;
}

void NumericEdit::setValue(int32_t v) {
    current = v;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v));
    setText(buffer);
}
