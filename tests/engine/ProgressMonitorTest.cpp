// The stage arithmetic of the progress monitor base.
#include <gtest/gtest.h>

#include "engine/ProgressMonitor.h"

namespace {

// Records what the base computes, as a progress dialog would use it.
class RecordingMonitor : public ProgressMonitor {
public:
    explicit RecordingMonitor(int32_t stages) : ProgressMonitor(stages) {}
    // beginStage returns the percentage to show, or -1 when there is nothing new.
    void setCaption(const char*) override { shown = beginStage(); }
    int pollCancel() override { return 0; }
    // -2 differs from both kinds of result, so a test can tell that no caption was set yet.
    int32_t shown = -2;
};

TEST(ProgressMonitor, ResetDividesTheGauge) {
    RecordingMonitor m(3);
    EXPECT_EQ(m.stageCount, 3);
    // 100 / 3 is rounded down. The index stays at -1 until the first caption begins stage 0.
    EXPECT_EQ(m.stageWidth, 33);
    EXPECT_EQ(m.stageIndex, -1);
    EXPECT_EQ(m.basePercent, 0);
    EXPECT_EQ(m.highestPercent, 0);
}

TEST(ProgressMonitor, ExpectStagesKeepsTheShownPercentage) {
    RecordingMonitor m(3);
    m.setCaption("first");
    ASSERT_EQ(m.stageIndex, 0);
    m.highestPercent = 20;
    m.stagePercent = 60;
    // 0 finished, 3 expected and the current one make 4 stages. At 60 percent of a quarter the
    // stage has covered 15, so a base of 5 keeps the shown 20.
    m.expectStages(3);
    EXPECT_EQ(m.stageCount, 4);
    EXPECT_EQ(m.basePercent, 5);   // (20 * 4 - 0 - 60) / 4
    EXPECT_EQ(m.stageWidth, 23);   // (100 - 5) / 4
}

TEST(ProgressMonitor, ExpectStagesWithTheSameCountChangesNothing) {
    RecordingMonitor m(3);
    m.setCaption("a");
    m.highestPercent = 10;
    m.expectStages(2);  // 0 + 2 + 1 == 3
    EXPECT_EQ(m.stageCount, 3);
    EXPECT_EQ(m.stageWidth, 33);
    EXPECT_EQ(m.basePercent, 0);
}

TEST(ProgressMonitor, AdvanceStageStopsAtTheLastStage) {
    RecordingMonitor one(1);
    // The first call moves from -1 to 0, and the others change nothing.
    for (int k = 0; k < 3; ++k) one.advanceStage();
    EXPECT_EQ(one.stageIndex, 0);
    RecordingMonitor three(3);
    for (int k = 0; k < 5; ++k) three.advanceStage();
    EXPECT_EQ(three.stageIndex, 2);
}

TEST(ProgressMonitor, CaptionsShowEachStageStartOnce) {
    RecordingMonitor m(2);
    m.setCaption("a");
    EXPECT_EQ(m.shown, 0);
    m.setCaption("b");
    EXPECT_EQ(m.shown, 50);
    EXPECT_EQ(m.highestPercent, 50);
    m.setCaption("c");  // stays at the last stage: nothing new to show
    EXPECT_EQ(m.shown, -1);
}

TEST(ProgressMonitor, AddStagesSharesTheRestOfTheGauge) {
    RecordingMonitor m(1);
    m.setCaption("load");
    m.highestPercent = 40;
    m.stagePercent = 40;
    m.addStages(1);
    EXPECT_EQ(m.stageCount, 2);
    EXPECT_EQ(m.basePercent, 20);  // (40 * 2 - 0 - 40) / 2
    EXPECT_EQ(m.stageWidth, 40);
    // The next stage begins at base plus width, 20 + 40 = 60.
    m.setCaption("extract");
    EXPECT_EQ(m.shown, 60);
}

TEST(ProgressMonitor, DegenerateCountsNeverDivideByZero) {
    RecordingMonitor m(0);
    EXPECT_EQ(m.stageCount, 1);
    EXPECT_EQ(m.stageWidth, 100);
    m.setCaption("a");
    m.highestPercent = 70;
    // Just the limits are checked from here on: at least one stage, no negative width, and a base
    // within the gauge.
    m.setStageCount(0);  // no stage left to share the gauge
    EXPECT_EQ(m.stageCount, 1);
    EXPECT_GE(m.stageWidth, 0);
    EXPECT_LE(m.basePercent, 100);
    m.expectStages(-5);
    EXPECT_GE(m.stageCount, 1);
}

TEST(ProgressMonitor, CountStepReportsTheMatchingProgress) {
    struct Counting : RecordingMonitor {
        Counting() : RecordingMonitor(1) {}
        int step(int32_t total, int32_t done) override {
            lastTotal = total;
            lastDone = done;
            // countStep raises stepCount, passes it on with stepTotal, and returns what step
            // returns, so a nonzero answer reaches the caller at the third call.
            return done >= 3;
        }
        int32_t lastTotal = 0, lastDone = 0;
    } m;
    m.stepTotal = 10;
    EXPECT_EQ(m.countStep(), 0);
    EXPECT_EQ(m.countStep(), 0);
    EXPECT_NE(m.countStep(), 0);
    EXPECT_EQ(m.lastTotal, 10);
    EXPECT_EQ(m.lastDone, 3);
    EXPECT_EQ(m.stepCount, 3);
}

}  // namespace
