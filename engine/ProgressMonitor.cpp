// Stage arithmetic of the progress monitor base: how many stages an
// operation has, how much of the gauge each gets, and where stage 0 starts.
#include "engine/ProgressMonitor.h"

ProgressMonitor::ProgressMonitor(int32_t stages) { reset(stages); }

int ProgressMonitor::step(int32_t, int32_t) { return 0; }

void ProgressMonitor::reset(int32_t n) {
    // A count below 1 can only come from a caller's mistake; one stage keeps
    // every later division defined.
    stageCount = n < 1 ? 1 : n;
    stageIndex = -1;
    stageWidth = 100 / stageCount;
    basePercent = 0;
    stagePercent = 0;
    highestPercent = 0;
}

void ProgressMonitor::advanceStage() {
    if (stageIndex + 1 < stageCount) ++stageIndex;
}

void ProgressMonitor::expectStages(int32_t k) {
    const int16_t n = static_cast<int16_t>(stageIndex + k + 1);
    if (n != stageCount) setStageCount(n);
}

void ProgressMonitor::addStages(int32_t k) {
    setStageCount(static_cast<int16_t>(stageCount + k));
}

void ProgressMonitor::setStageCount(int32_t n) {
    const int32_t done = stageIndex < 0 ? 0 : stageIndex;
    if (n < 1) n = 1;
    stageCount = n;
    if (n > done) {
        basePercent = (highestPercent * n - 100 * done - stagePercent) / (n - done);
        if (basePercent < 0) basePercent = 0;
    } else {
        // No stage is left to share the rest of the gauge: hold it where it is.
        basePercent = highestPercent;
    }
    stageWidth = (100 - basePercent) / n;
    if (stageWidth < 0) stageWidth = 0;
}

int32_t ProgressMonitor::beginStage() {
    stagePercent = 0;
    advanceStage();
    const int32_t a = stageWidth * stageIndex + basePercent;
    if (a == 0 || a > highestPercent) {
        highestPercent = a;
        return a;
    }
    return -1;
}

int ProgressMonitor::countStep() {
    ++stepCount;
    return step(stepTotal, stepCount);
}
