// The progress monitor of the user interface: a modeless dialog "Please
// Wait..." with a caption line, the gauge and a Cancel button, shown while
// a long operation runs on the GUI thread. The operation lets the dialog
// work by calling step and pollCancel, which dispatch pending messages; the
// parent window stays disabled while the dialog exists.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/ProgressMonitor.h"
#include "framework/Dialog.h"
#include "framework/DialogControl.h"

class ProgressDialog : public ProgressMonitor, public Dialog {
public:
    // Calls to step with an unchanged percentage skipped between two that
    // look at the messages.
    static constexpr int16_t kSkippedSteps = 50;

    // A monitor for `stages` stages (reset). Disables `parent` (if any),
    // then creates and shows the dialog (kProgressDialog). When the dialog cannot
    // be created the object still works: captions and steps then show
    // nothing, and the parent stays disabled until destruction.
    ProgressDialog(Window* parent, int32_t stages);
    // Enables the parent again, then destroys the dialog window.
    ~ProgressDialog() override;

    // Shows the text in the caption line and starts the next stage; the
    // gauge moves to the stage's start when that is 0 or above what it
    // showed (it never moves back otherwise).
    void setCaption(const char* text) override;
    // Takes every pending message of the thread off the queue, translates
    // and dispatches it, and returns the cancel flag. A quit message ends
    // the pumping, sets the cancel flag and is posted again, so that the
    // message loop still sees it once the operation has unwound.
    [[nodiscard]] int pollCancel() override;
    // done of total units of the current stage: computes the overall
    // percentage (at least 1 percent of a stage as soon as it reports),
    // moves the gauge forward when it grew, and returns pollCancel(); while
    // the percentage stays the same only every 51st call looks at the
    // messages, the others return 0 at once. A total of 0 or less counts as
    // the stage being complete; done is limited to 0 .. total.
    [[nodiscard]] int step(int32_t total, int32_t done) override;
    // IDCANCEL (2): sets the cancel flag, which is never cleared, and
    // returns 1. Any other id: 0.
    virtual INT_PTR onCancelCommand(int id, int code);
    INT_PTR command(int id, int code) override { return onCancelCommand(id, code); }

    bool isCancelled() const { return cancelFlag != 0; }
    int32_t lastPercentage() const { return lastPercent; }

private:
    void showPercentage(int32_t percentage);

    int16_t cancelFlag = 0;      // set by Cancel; never cleared
    int32_t lastPercent = 0;     // overall percentage of the previous step
    int16_t skipCountdown = 0;   // steps left to skip while unchanged
    DialogControl gauge;         // kProgressGauge
};
