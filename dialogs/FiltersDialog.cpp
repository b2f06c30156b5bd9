// Filters: the list as text, read back and checked on OK.
#include "dialogs/FiltersDialog.h"

#include "dialogs/DialogServices.h"
#include "resources/CommandIds.h"

// Turns the caller's filter list into editable text and back. init puts the text into the field;
// on OK, command has parseText build a fresh list, which replaces the caller's only when every
// line has passed. A bad line leaves the list and the typed text as they were, so the user can
// correct it and press OK again.
FiltersDialog::FiltersDialog(Window* parent, LineFilterSet* filters, bool caseless)
    : Dialog(parent, kFiltersDialog), filters(filters), caseless(caseless), textField(this, kFiltersText) {}

std::string FiltersDialog::textOf(const LineFilterSet& set) {
    std::string text;
    for (const Filter& f : set.filters) text += LineFilterSet::format(f) + "\r\n";
    return text;
}

int FiltersDialog::parseText(const std::string& text, bool caseless, LineFilterSet& set, std::string& message) {
    LineFilterSet read;
    size_t at = 0;
    long number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Filter f;
        std::string why;
        // Checking the filter in a set of its own ties a failure to this line.
        LineFilterSet one;
        if (LineFilterSet::parse(line, f, why) == LineFilterSet::kOk) {
            one.filters.push_back(f);
            if (one.check(caseless, why) == LineFilterSet::kOk) {
                read.filters.push_back(f);
                continue;
            }
        }
        message = "Line " + std::to_string(number) + ": " + why;
        return LineFilterSet::kBad;
    }
    set = std::move(read);
    return LineFilterSet::kOk;
}

INT_PTR FiltersDialog::init() {
    SetDlgItemTextA(windowHandle(), kFiltersText, textOf(*filters).c_str());
    return 1;
}

INT_PTR FiltersDialog::command(int id, int) {
    if (id == IDCANCEL) {
        end(0);
        return 1;
    }
    if (id != IDOK) return 0;
    const DynStringPtr text = itemText(kFiltersText);
    LineFilterSet edited;
    std::string message;
    // An empty field parses to an empty list, so OK then removes all filters.
    if (parseText(text ? text->str() : "", caseless, edited, message) != LineFilterSet::kOk) {
        (void)dialogServices().messageBox(windowHandle(), message.c_str(), "Filters", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(textField.controlHandle());
        return 1;
    }
    *filters = std::move(edited);
    end(1);
    return 1;
}
