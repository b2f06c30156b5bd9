// One pen owned by the drawing code: replaced by setPen, deleted with the
// holder.
#pragma once

#include <windows.h>

class PenHandle {
public:
    PenHandle() = default;
    ~PenHandle() { clear(); }
    PenHandle(const PenHandle&) = delete;
    PenHandle& operator=(const PenHandle&) = delete;
    PenHandle(PenHandle&& other) noexcept : pen_(other.pen_) { other.pen_ = nullptr; }
    PenHandle& operator=(PenHandle&& other) noexcept;

    // Deletes the pen held and creates CreatePen(style, 0, color). Returns
    // the new pen, null when the creation failed (the holder is then empty).
    HPEN setPen(int style, COLORREF color);
    // The pen held; null when empty.
    HPEN get() const { return pen_; }
    // Deletes the pen held, if any. The pen must not be selected into a
    // device context any more.
    void clear();

private:
    HPEN pen_ = nullptr;
};
