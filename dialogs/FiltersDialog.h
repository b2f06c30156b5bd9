// The Filters dialog (resource 7): the line and substitution filters of
// text comparisons, one a line in the text form of filter files ("ignore:
// RE", "substitute: RE=>TEXT", "substitute-left: ...", "substitute-right:
// ...", "off " in front to switch one off, a bare line being a line filter;
// empty lines and lines starting with '#' are passed over). OK checks every
// filter and keeps the dialog open with the first problem's message.
#pragma once

#include <string>

#include "engine/LineFilterSet.h"
#include "framework/Dialog.h"
#include "framework/DialogControl.h"

class FiltersDialog : public Dialog {
public:
    // filters is the caller's list, changed only on OK; caseless as the
    // comparison will compile them (Options 0x08).
    FiltersDialog(Window* parent, LineFilterSet* filters, bool caseless);

    // runModal (inherited): 1 for OK, 0 for Cancel, -1 when the dialog could
    // not be made.

    // The text field shows the filters, one a line. Returns 1.
    INT_PTR init() override;
    // OK: the text is read back and checked; a filter that does not parse
    // or check is shown in a message box (caption "Filters") and the dialog
    // stays; otherwise the list is replaced and the dialog ends with 1.
    // Cancel ends with 0.
    INT_PTR command(int id, int code) override;

    // The text of a list, and a list from a text: kOk, or kBad with message
    // naming the line ("Line 3: ...").
    static std::string textOf(const LineFilterSet& filters);
    static int parseText(const std::string& text, bool caseless, LineFilterSet& filters, std::string& message);

private:
    LineFilterSet* filters;
    bool caseless;
    DialogControl textField;
};
