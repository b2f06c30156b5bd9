// The progress monitor of the console: it shows nothing and answers the
// cancel question with the user's interrupt, so that an interrupted
// comparison unwinds through the engine's cancel path.
#pragma once

#include "engine/ProgressMonitor.h"

class InterruptMonitor : public ProgressMonitor {
public:
    explicit InterruptMonitor(int32_t stages = 1) : ProgressMonitor(stages) {}

    // Starts the next stage; nothing is shown.
    void setCaption(const char* text) override;
    // Nonzero once interruptRequested() holds.
    [[nodiscard]] int pollCancel() override;
    // The same answer as pollCancel.
    [[nodiscard]] int step(int32_t total, int32_t done) override;
};
