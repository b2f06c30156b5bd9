// The Rename dialog (kRenameDialog, "Rename"): the new name of one file or
// folder, in the same folder. The label names the item and its side.
#pragma once

#include <string>

#include "framework/Dialog.h"

class RenameDialog : public Dialog {
public:
    // name holds the old name on entry and the new one after OK; label is
    // the text above the field ("New name of the left README.TXT:").
    RenameDialog(Window* parent, std::string* name, std::string label);

    // runModal (inherited): 1 for OK with a name that is not empty and
    // differs from the old one, 0 for Cancel, -1 when it could not be made.
    INT_PTR init() override;
    // OK with an empty or unchanged name beeps and keeps the dialog.
    INT_PTR command(int id, int code) override;

private:
    std::string* name_;
    std::string label_;
};
