// The gauge of the progress dialog: a small control of class "Talve_Gauge"
// that fills a framed bar to a percentage. One object serves every gauge
// window of the process (the class is bound to it), so at most one gauge is
// on screen at a time and the percentage carries over to the next one.
#pragma once

#include <windows.h>

#include "framework/Window.h"

class GaugeWindow : public Window {
public:
    // The message that sets the percentage: wParam, taken as unsigned and
    // limited to 100.
    static constexpr UINT kSetPercentage = WM_USER;

    GaugeWindow();
    ~GaugeWindow() = default;

    // The process's one gauge object.
    static GaugeWindow& theGauge();
    // Registers the class "Talve_Gauge" (CS_HREDRAW | CS_VREDRAW, arrow
    // cursor, COLOR_WINDOW + 1 background, windowProcedure, 4 extra bytes)
    // once per process and binds it to theGauge(). Returns 1 when the class
    // exists (also when it was registered before), 0 when RegisterClass
    // failed (nothing else happens then; a later call tries again).
    static int registerClass(HINSTANCE instance);

    // kSetPercentage: stores the percentage, repaints at once without
    // erasing and counts as handled (0). Other messages: 1.
    int handleMessage(UINT message) override;
    void paint(PaintContext& context) override;

    // Draws a gauge at `percentage` (above 100 counts as 100) in `client`:
    // a one-pixel black frame, inside it the done part from the left in
    // COLOR_ACTIVECAPTION and the rest in COLOR_CAPTIONTEXT, split at
    // left + width * percentage / 100 (rounded down).
    static void paintGauge(PaintContext& context, const RECT& client, unsigned percentage);

    unsigned percentage() const { return shown; }

private:
    unsigned shown = 0;  // 0 .. 100
};
