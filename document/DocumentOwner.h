// What a comparison document needs from whoever shows it: progress monitors
// for its long operations. The main window implements it; the core never
// depends on the window itself.
#pragma once

#include <cstdint>
#include <memory>

class ProgressMonitor;

class DocumentOwner {
public:
    virtual ~DocumentOwner() = default;

    // A new progress monitor (the window's progress dialog) for an operation
    // of `stages` stages, shown over the owner; none when it cannot be made,
    // in which case the operation runs without progress and cancel.
    virtual std::unique_ptr<ProgressMonitor> makeProgressMonitor(int32_t stages) = 0;
};
