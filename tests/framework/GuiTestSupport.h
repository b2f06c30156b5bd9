// Helpers of the GUI tests: a window class served by the framework's window
// procedure, a top-level test window bound to a Window object, and a 32-bit
// DIB section to paint into and read pixels back from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/Handle.h"
#include "framework/Window.h"

namespace guitest {

inline constexpr char kTestClass[] = "TalveTestWindow";

// Registers kTestClass once (windowProcedure, 4 extra bytes).
inline void registerTestClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProcedure;
    wc.cbWndExtra = Window::kExtraBytes;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kTestClass;
    done = RegisterClassA(&wc) != 0;
}

// Creates a shown top-level window of kTestClass bound to `object`.
inline HWND createTestWindow(Window* object, int width = 300, int height = 200) {
    registerTestClass();
    HWND hwnd = CreateWindowExA(0, kTestClass, "test", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                                10, 10, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                                object);
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Dispatches everything pending for this thread.
inline void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A top-down 32-bit DIB section selected into a memory device context.
class Canvas {
public:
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
        RECT all{0, 0, width, height};
        BrushHandle brush(CreateSolidBrush(fill));
        FillRect(dc_.get(), &all, brush.get());
    }
    ~Canvas() { SelectObject(dc_.get(), previous_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_.get(); }
    bool valid() const { return bits_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as a COLORREF (red in the low byte).
    COLORREF pixel(int x, int y) const {
        GdiFlush();
        const uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    int width_;
    int height_;
    MemoryDC dc_;
    BitmapHandle bitmap_;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace guitest
