// The gauge control: its percentage message and the bar it paints.
#include "dialogs/GaugeWindow.h"

#include <gtest/gtest.h>

#include "framework/PaintContext.h"
#include "resources/CommandIds.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

using guitest::Canvas;

// Columns of the middle row, inside the frame, painted in the done colour.
int doneColumns(const Canvas& canvas) {
    const COLORREF done = GetSysColor(COLOR_ACTIVECAPTION);
    const int y = canvas.height() / 2;
    int columns = 0;
    // The loop runs from 1 to width - 2, so the frame columns at both ends stay out of the count;
    // a canvas 2 pixels wide gives no pass and the result 0.
    for (int x = 1; x < canvas.width() - 1; ++x)
        if (canvas.pixel(x, y) == done) ++columns;
    return columns;
}

HWND createGauge(int width, int height) {
    // Registers on each call, so a test that creates a gauge does not depend on another test
    // having run first.
    EXPECT_EQ(GaugeWindow::registerClass(GetModuleHandleA(nullptr)), 1);
    return CreateWindowExA(0, kGaugeClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(GaugeWindow, RegistersOnceAndBindsEveryGaugeToTheOneObject) {
    EXPECT_EQ(GaugeWindow::registerClass(GetModuleHandleA(nullptr)), 1);
    EXPECT_EQ(GaugeWindow::registerClass(GetModuleHandleA(nullptr)), 1) << "a second call is no failure";
    HWND gauge = createGauge(50, 10);
    ASSERT_NE(gauge, nullptr);
    // Offset 0 of the window's extra bytes holds the address of the shared object, so the window
    // class has to reserve room for a pointer there.
    EXPECT_EQ(GetWindowLongPtrA(gauge, 0), reinterpret_cast<LONG_PTR>(&GaugeWindow::theGauge()));
    DestroyWindow(gauge);
}

TEST(GaugeWindow, PercentageMessageIsLimitedTo100AndCarriesOver) {
    HWND gauge = createGauge(60, 12);
    ASSERT_NE(gauge, nullptr);
    // The message value is unsigned: -1 arrives as the largest WPARAM and is cut to 100 instead of
    // counting as below zero.
    struct {
        WPARAM sent;
        unsigned shown;
    } cases[] = {{37, 37}, {150, 100}, {0, 0}, {100, 100}, {static_cast<WPARAM>(-1), 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessageA(gauge, GaugeWindow::kSetPercentage, c.sent, 0), 0);
        EXPECT_EQ(GaugeWindow::theGauge().percentage(), c.shown) << c.sent;
    }
    // The percentage lives in the shared object and outlasts the window, so a test that relies on
    // a value has to send it first.
    SendMessageA(gauge, GaugeWindow::kSetPercentage, 64, 0);
    DestroyWindow(gauge);
    HWND next = createGauge(60, 12);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GaugeWindow::theGauge().percentage(), 64u) << "the next gauge starts where the last one was";
    DestroyWindow(next);
}

struct BarCase {
    int width;
    unsigned percentage;
};

TEST(GaugeWindow, PaintsFrameAndDonePartRoundedDown) {
    // Width 124 at 37 has 122 inner columns, and 122 * 37 / 100 = 45.14 gives 45 done; width 3 at
    // 50 rounds its half column down to 0, and width 2 has no inner column.
    const BarCase cases[] = {{124, 37}, {124, 0}, {124, 100}, {124, 150}, {3, 50}, {101, 99}, {2, 50}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.percentage);
        Canvas canvas(c.width, 13, RGB(1, 2, 3));
        ASSERT_TRUE(canvas.valid());
        {
            // The context gets its own block so that it is gone before the pixels are read.
            PaintContext context(nullptr, canvas.dc());
            GaugeWindow::paintGauge(context, RECT{0, 0, c.width, 13}, c.percentage);
        }
        EXPECT_EQ(canvas.pixel(0, 6), RGB(0, 0, 0)) << "frame";
        EXPECT_EQ(canvas.pixel(c.width - 1, 6), RGB(0, 0, 0));
        EXPECT_EQ(canvas.pixel(c.width / 2, 0), RGB(0, 0, 0));
        EXPECT_EQ(canvas.pixel(c.width / 2, 12), RGB(0, 0, 0));
        const unsigned limited = c.percentage > 100 ? 100 : c.percentage;
        // Kept at 0 or above because the product with the unsigned limit is unsigned, where a
        // negative width would wrap to a huge number.
        const int inner = c.width - 2 > 0 ? c.width - 2 : 0;
        EXPECT_EQ(doneColumns(canvas), static_cast<int>(inner * limited / 100));
        // Every inner pixel is painted: done or not-yet-done colour.
        const COLORREF rest = GetSysColor(COLOR_CAPTIONTEXT);
        const COLORREF done = GetSysColor(COLOR_ACTIVECAPTION);
        for (int x = 1; x < c.width - 1; ++x) {
            const COLORREF p = canvas.pixel(x, 6);
            EXPECT_TRUE(p == rest || p == done) << x;
        }
    }
}

TEST(GaugeWindow, WindowPaintsItsPercentage) {
    HWND gauge = createGauge(104, 12);
    ASSERT_NE(gauge, nullptr);
    RECT client{};
    GetClientRect(gauge, &client);
    for (unsigned percentage : {25u, 150u, 0u}) {
        SendMessageA(gauge, GaugeWindow::kSetPercentage, percentage, 0);
        Canvas canvas(client.right, client.bottom, RGB(1, 2, 3));
        // WM_PRINTCLIENT hands the window a device context to draw in, so the result does not
        // depend on what is visible on the screen.
        SendMessageA(gauge, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        const unsigned limited = percentage > 100 ? 100 : percentage;
        EXPECT_EQ(doneColumns(canvas), static_cast<int>((client.right - 2) * limited / 100)) << percentage;
    }
    DestroyWindow(gauge);
}

}  // namespace
