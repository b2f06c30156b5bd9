// Scaled ranges and positions of a window's standard scroll bars.
#include "framework/WindowScrollBar.h"

#include "framework/Window.h"

void WindowScrollBar::setRange(int n, bool redraw) {
    if (n < 0) n = 0;
    // The smallest k with n / k <= kLimit is n / (kLimit + 1) + 1.
    scale_ = n / (kLimit + 1) + 1;
    maximum_ = n / scale_;
    SetScrollRange(owner_ ? owner_->windowHandle() : nullptr, bar_, 0, maximum_, redraw ? TRUE : FALSE);
}

void WindowScrollBar::setPosition(int p, bool redraw) {
    int thumb = p / scale_;
    if (thumb < 0) thumb = 0;
    if (thumb > maximum_) thumb = maximum_;
    SetScrollPos(owner_ ? owner_->windowHandle() : nullptr, bar_, thumb, redraw ? TRUE : FALSE);
}
