// The preview of a synchronisation (kSyncPreviewDialog, "Synchronise"): a
// summary line (what becomes like what, how many files are copied, replaced
// and deleted) and one list line per action; Start goes on, Cancel does
// nothing.
#pragma once

#include <string>
#include <vector>

#include "framework/Dialog.h"

class SyncPreviewDialog : public Dialog {
public:
    SyncPreviewDialog(Window* parent, std::string summary, std::vector<std::string> lines);

    // runModal (inherited): 1 for Start, 0 for Cancel, -1 when the dialog
    // could not be made.
    INT_PTR init() override;
    INT_PTR command(int id, int code) override;

private:
    std::string summary_;
    std::vector<std::string> lines_;
};
