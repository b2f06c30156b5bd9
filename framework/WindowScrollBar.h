// One of a window's standard scroll bars, with a scale that lets ranges in
// rows or columns exceed the 16-bit range of classic scroll bars: the bar
// shows value / scale, and a thumb position times scale gives the value back.
#pragma once

#include <windows.h>

class Window;

class WindowScrollBar {
public:
    // Largest position the bar is given.
    static constexpr int kLimit = 32767;

    // The bar `bar` (SB_VERT or SB_HORZ) of `owner`; the window handle is
    // read from the owner at each call, so the bar may be made before the
    // window exists. Scale 1, maximum 0.
    WindowScrollBar(Window* owner, int bar) : owner_(owner), bar_(bar) {}
    static WindowScrollBar vertical(Window* owner) { return WindowScrollBar(owner, SB_VERT); }
    static WindowScrollBar horizontal(Window* owner) { return WindowScrollBar(owner, SB_HORZ); }

    // The range becomes 0 .. n / scale, where n below 0 counts as 0 and
    // scale is the smallest k >= 1 with n / k <= kLimit (SetScrollRange).
    void setRange(int n, bool redraw);
    // The thumb goes to p / scale, limited to 0 .. maximum (SetScrollPos).
    void setPosition(int p, bool redraw);

    int scale() const { return scale_; }
    // The upper end of the range the bar was given (already divided).
    int maximum() const { return maximum_; }
    int bar() const { return bar_; }

private:
    Window* owner_;
    int bar_;
    int maximum_ = 0;
    int scale_ = 1;  // at least 1
};
