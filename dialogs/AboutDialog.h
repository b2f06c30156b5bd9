// The About box (kAboutDialog): the program's name, its version and a few
// lines on what it does, with an Ok button.
#pragma once

#include "framework/Dialog.h"

class AboutDialog : public Dialog {
public:
    // The lines, top to bottom (kAboutTitle, kAboutVersion, kAboutLine3, kAboutLine4, kAboutLine5).
    static const char* const kTitleLine;
    static const char* const kVersionLine;
    static const char* const kDescriptionLines[3];

    explicit AboutDialog(Window* parent);

    // runModal (inherited): 1, or -1 when the dialog could not be made.

    // Fills the five lines. Returns 1.
    INT_PTR init() override;
    // Ok (1) ends the dialog with 1 and returns 1; other ids return 0.
    INT_PTR command(int id, int code) override;
};
