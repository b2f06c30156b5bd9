// A top-down 32-bit DIB section selected into a memory device context, for
// the GUI tests to paint into and read pixels back from (Win32 only).
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/Handle.h"

namespace testsupport {

class Canvas {
public:
    // Every pixel starts as fill.
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_.reset(CreateCompatibleDC(nullptr));
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        // DIB pixels hold blue in the low byte, COLORREFs red.
        const uint32_t raw = (uint32_t(GetRValue(fill)) << 16) | (uint32_t(GetGValue(fill)) << 8) | GetBValue(fill);
        for (int i = 0; i < width * height && bits_ != nullptr; ++i) bits_[i] = raw;
    }
    ~Canvas() { SelectObject(dc_.get(), previous_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_.get(); }
    bool valid() const { return bits_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as a COLORREF, CLR_INVALID outside the canvas.
    COLORREF pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        GdiFlush();
        const uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Whether some pixel of the rectangle (right and bottom excluded) has
    // the colour.
    bool contains(int left, int top, int right, int bottom, COLORREF colour) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (pixel(x, y) == colour) return true;
        return false;
    }
    // Whether every pixel of the rectangle has the colour.
    bool all(int left, int top, int right, int bottom, COLORREF colour) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (pixel(x, y) != colour) return false;
        return true;
    }

private:
    int width_;
    int height_;
    MemoryDC dc_;
    BitmapHandle bitmap_;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace testsupport
