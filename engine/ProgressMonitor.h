// The progress and cancel interface handed, possibly as none, to every long
// operation (loading, scanning, matching, extracting, printing). The base
// keeps the stage arithmetic that turns per-stage progress into one overall
// percentage; an implementation shows it and answers the cancel question.
#pragma once

#include <cstdint>

class ProgressMonitor {
public:
    // A monitor for an operation of the given number of stages (reset).
    explicit ProgressMonitor(int32_t stages = 1);
    virtual ~ProgressMonitor() = default;
    ProgressMonitor(const ProgressMonitor&) = delete;
    ProgressMonitor& operator=(const ProgressMonitor&) = delete;

    // Shows the text and starts the next stage (see beginStage).
    virtual void setCaption(const char* text) = 0;
    // Lets pending user-interface events run; nonzero once the user asked to
    // cancel, and from then on.
    [[nodiscard]] virtual int pollCancel() = 0;
    // done of total units of the current stage are finished. Nonzero asks the
    // operation to stop. The base answers 0.
    [[nodiscard]] virtual int step(int32_t total, int32_t done);

    // stageCount = n, stageIndex = -1, stageWidth = 100 / n, the percentages
    // 0. A count below 1 is taken as 1, so no stage width divides by zero.
    void reset(int32_t n);
    // Moves to the next stage; at the last stage the index stays.
    void advanceStage();
    // The operation still has k stages after the current one: the stage
    // count becomes stageIndex + k + 1 (16-bit arithmetic) when it differs.
    void expectStages(int32_t k);
    // The operation has k more stages than announced (16-bit arithmetic).
    void addStages(int32_t k);
    // Changes the stage count while keeping the overall percentage shown: the
    // stages not begun yet share what is left of the gauge. A count not above
    // the stages already done keeps the base at the highest percentage.
    void setStageCount(int32_t n);

    // The common start of setCaption: stagePercent = 0, advanceStage, and the
    // overall percentage at which the new stage starts. Returns that
    // percentage when it is 0 or above highestPercent (which it then becomes)
    // and should be shown; -1 when the display stays as it is.
    int32_t beginStage();
    // The matcher's progress step: stepCount + 1, then step(stepTotal,
    // stepCount). Nonzero cancels.
    [[nodiscard]] int countStep();

    int32_t stageCount = 1;      // stages of the whole operation
    int32_t stageWidth = 100;    // overall percent given to one stage
    int32_t highestPercent = 0;  // highest overall percentage shown so far
    int32_t stagePercent = 0;    // percent reached within the current stage
    int32_t basePercent = 0;     // overall percentage at which stage 0 starts
    int32_t stageIndex = -1;     // current stage, -1 before the first caption
    int32_t stepTotal = 0;       // progress steps of a line matching in all
    int32_t stepCount = 0;       // progress steps of that matching done so far
};
