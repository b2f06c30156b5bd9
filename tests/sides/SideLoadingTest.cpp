// Opening both sides: two text files load at the same time and give the
// lists that one load after the other gives; the one monitor sees both
// captions in order; a cancel stops both loads; a failing side is named;
// with a replaced platform the sides open one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "sides/CompareSide.h"
#include "sides/SideLoading.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

class Recorder : public ProgressMonitor {
public:
    explicit Recorder(int cancelAfterSteps = -1) : cancelAfter_(cancelAfterSteps) {}
    void setCaption(const char* text) override { captions.push_back(text); }
    int pollCancel() override { return cancelled_; }
    int step(int32_t, int32_t) override {
        ++steps;
        if (cancelAfter_ >= 0 && steps > cancelAfter_) cancelled_ = 1;
        return cancelled_;
    }
    std::vector<std::string> captions;
    int steps = 0;

private:
    int cancelAfter_;
    int cancelled_ = 0;
};

class SideLoading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    std::string write(const char* name, int lines, const char* stem) {
        std::string text;
        for (int k = 0; k < lines; ++k) text += std::string(stem) + std::to_string(k) + "\r\n";
        const std::string path = dir.file(name);
        EXPECT_TRUE(TempDir::writeFile(path, text));
        return path;
    }
    static int32_t lines(CompareSide& side) { return side.content ? side.content->lineCount() : -1; }
    TempDir dir;
    Settings settings;
};

TEST_F(SideLoading, TwoTextFilesLoadTogetherAsTheyWouldOneByOne) {
    const std::string l = write("L.TXT", 30000, "left "), r = write("R.TXT", 45000, "right ");
    CompareSide left(l.c_str()), right(r.c_str());
    Recorder monitor;
    ASSERT_EQ(openSides(left, right, settings, &monitor), 0);
    EXPECT_EQ(lines(left), 30000);
    EXPECT_EQ(lines(right), 45000);
    EXPECT_EQ(monitor.captions, (std::vector<std::string>{"Reading left side", "Reading right side"}));
    CompareSide oneLeft(l.c_str());
    ASSERT_EQ(oneLeft.open(settings, nullptr), CompareSide::kOk);
    auto* together = dynamic_cast<TextContent*>(left.content.get());
    auto* alone = dynamic_cast<TextContent*>(oneLeft.content.get());
    ASSERT_TRUE(together && alone);
    for (int32_t i = 0; i < 30000; i += 997) {
        EXPECT_EQ(together->entryAt(i)->lineCrc, alone->entryAt(i)->lineCrc) << "line " << i;
        EXPECT_EQ(together->entryAt(i)->offset, alone->entryAt(i)->offset) << "line " << i;
    }
}

TEST_F(SideLoading, CancelStopsBothLoads) {
    // Long enough that neither load ends before the first report.
    const std::string l = write("L.TXT", 3000000, "x"), r = write("R.TXT", 3000000, "y");
    CompareSide left(l.c_str()), right(r.c_str());
    Recorder monitor(0);
    EXPECT_EQ(openSides(left, right, settings, &monitor), 1);
    EXPECT_LT(lines(left), 3000000);
    EXPECT_LT(lines(right), 3000000);
}

TEST_F(SideLoading, TheFailingSideIsNamed) {
    const std::string good = write("GOOD.TXT", 10, "g");
    const std::string missing = dir.file("MISSING.TXT");
    struct Case {
        const char* what;
        std::string left, right;
        int expected;
    } const cases[] = {
        {"left missing", missing, good, 1},
        {"right missing", good, missing, 2},
        {"both missing", missing, missing, 1},
        {"both there", good, good, 0},
    };
    for (const Case& c : cases) {
        CompareSide left(c.left.c_str()), right(c.right.c_str());
        EXPECT_EQ(openSides(left, right, settings, nullptr), c.expected) << c.what;
    }
}

TEST_F(SideLoading, AReplacedPlatformSeesOneSideAfterTheOther) {
    const std::string l = write("L.TXT", 100, "a"), r = write("R.TXT", 100, "b");
    FaultPlatform faults;
    ScopedPlatform use(faults);
    // Every open of the left file fails: one side after the other means the
    // right side is not opened at all.
    faults.failMatching(Service::OpenFile, "L.TXT");
    CompareSide left(l.c_str()), right(r.c_str());
    EXPECT_EQ(openSides(left, right, settings, nullptr), 1);
    EXPECT_EQ(right.content, nullptr);
}

}  // namespace
