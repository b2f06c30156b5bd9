// The About box.
#include "dialogs/AboutDialog.h"

#include "resources/CommandIds.h"
#include "resources/Version.h"

// Holds the box's five fixed texts, writes them into its controls when it opens, and ends it on
// Ok.
const char* const AboutDialog::kTitleLine = "Talve";
// TALVE_VERSION_TEXT must be a string literal: it is joined to the prefix at compile time.
const char* const AboutDialog::kVersionLine = "Version " TALVE_VERSION_TEXT;
const char* const AboutDialog::kDescriptionLines[3] = {
    "Side-by-side difference and merge",
    "Compares text files, directories, ZIP archives, saved listings and program versions",
    "Press F1 for help",
};

AboutDialog::AboutDialog(Window* parent) : Dialog(parent, kAboutDialog) {}

INT_PTR AboutDialog::init() {
    HWND dialog = windowHandle();
    SetDlgItemTextA(dialog, kAboutTitle, kTitleLine);
    SetDlgItemTextA(dialog, kAboutVersion, kVersionLine);
    SetDlgItemTextA(dialog, kAboutLine3, kDescriptionLines[0]);
    SetDlgItemTextA(dialog, kAboutLine4, kDescriptionLines[1]);
    SetDlgItemTextA(dialog, kAboutLine5, kDescriptionLines[2]);
    return 1;
}

INT_PTR AboutDialog::command(int id, int) {
    // IDCANCEL, which Windows sends for Esc, returns 0 here too; only Ok reaches end().
    if (id != IDOK) return 0;
    end(1);
    return 1;
}
