// The pen holder of the drawing code.
#include "framework/PenHandle.h"

// Keeps each pen with one holder: moving deletes the target's old pen and empties the source, and
// self-assignment leaves the pen alone.
PenHandle& PenHandle::operator=(PenHandle&& other) noexcept {
    if (this != &other) {
        clear();
        pen_ = other.pen_;
        other.pen_ = nullptr;
    }
    return *this;
}

HPEN PenHandle::setPen(int style, COLORREF color) {
    clear();
    pen_ = CreatePen(style, 0, color);
    return pen_;
}

void PenHandle::clear() {
    if (pen_) DeleteObject(pen_);
    pen_ = nullptr;
}
