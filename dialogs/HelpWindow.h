// Talve's own help window, for a system where no browser takes the help
// page: the page's text with its headings set apart, its lists and tables
// as lines, and its links with their targets, in a read-only text field.
#pragma once

#include <windows.h>

#include <string>

// The text of an HTML page as the help window shows it: headings on lines of
// their own, underlined ('=' for h1, '-' for the others), paragraphs and
// list items ("- ") and table rows (cells joined by "  |  ") on lines of their
// own, a link to another page followed by its target in angle brackets, the
// entities the help page uses decoded; CR LF line ends, UTF-16. Scripts,
// styles and the head are left out. Bounded: one pass over the text.
std::wstring helpPageText(const std::string& html);

class HelpWindow {
public:
    // Shows the page file's text in a window of its own, owned by owner
    // (which it stays above); one window a process: a second call brings
    // the first one up again with the text read anew. False when the file
    // cannot be read or the window cannot be made.
    static bool show(HWND owner, const std::string& pagePath);
    // The window shown, or null.
    static HWND current();
};
