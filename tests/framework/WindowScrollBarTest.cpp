// Scaled scroll ranges above the 16-bit limit of classic scroll bars.
#include "framework/WindowScrollBar.h"

#include <gtest/gtest.h>

#include "tests/framework/GuiTestSupport.h"

namespace {

// The tests set ranges and positions on a WindowScrollBar attached to a real window, then compare
// its scale and maximum with what Windows reports for that bar. A range above 32767 is divided by
// the smallest whole number that brings it within the limit, and positions are divided by the same
// scale, so setRange has to come before setPosition.
class BarWindow : public Window {
public:
    BarWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~BarWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

struct RangeCase {
    const char* description;
    int n;
    int scale;
    // The range divided by the scale, rounded down: 65536 / 2 = 32768 is still too large, so the
    // scale is 3 and the maximum 21845.
    int maximum;
};

TEST(WindowScrollBar, RangeUsesSmallestScaleThatFits) {
    BarWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    const RangeCase cases[] = {
        {"negative counts as 0", -5, 1, 0},
        {"zero", 0, 1, 0},
        {"largest unscaled", 32767, 1, 32767},
        {"one more needs scale 2", 32768, 2, 16384},
        {"twice the limit", 65535, 2, 32767},
        {"just above twice the limit", 65536, 3, 21845},
        {"large", 10000000, 306, 32679},
    };
    for (int bar : {SB_VERT, SB_HORZ}) {
        WindowScrollBar scrollBar(&window, bar);
        for (const RangeCase& c : cases) {
            SCOPED_TRACE(c.description);
            scrollBar.setRange(c.n, false);
            EXPECT_EQ(scrollBar.scale(), c.scale);
            EXPECT_EQ(scrollBar.maximum(), c.maximum);
            EXPECT_LE(scrollBar.maximum(), WindowScrollBar::kLimit);
            // Starting at -1 makes values that were not filled in fail the checks.
            int low = -1, high = -1;
            ASSERT_TRUE(GetScrollRange(hwnd, bar, &low, &high));
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, c.maximum);
        }
    }
}

TEST(WindowScrollBar, PositionIsScaledAndLimited) {
    BarWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    WindowScrollBar bar = WindowScrollBar::vertical(&window);
    bar.setRange(65535, false);
    struct {
        int position;
        int thumb;
    } cases[] = {{65535, 32767}, {65534, 32767}, {3, 1}, {-10, 0}, {200000, 32767}};
    // With scale 2, 65535 and 65534 both give thumb 32767 and 3 gives 1; -10 is raised to 0, and
    // 200000 is cut to the maximum.
    for (const auto& c : cases) {
        bar.setPosition(c.position, true);
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.thumb) << c.position;
    }
    // Back to rows: the thumb at the end times the scale is the last row.
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT) * bar.scale(), 65534);
}

}  // namespace
