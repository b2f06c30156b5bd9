// Helpers of the GUI tests: a window class served by the framework's window
// procedure, a top-level test window bound to a Window object, and a 32-bit
// DIB section to paint into and read pixels back from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/Handle.h"
#include "framework/Window.h"
#include "tests/support/Canvas.h"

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

using testsupport::Canvas;

}  // namespace guitest
