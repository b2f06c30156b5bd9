// The base of every window of the program. One window procedure,
// windowProcedure, serves every window class the program registers: it
// finds the object through the first 4 bytes of window extra data and calls
// its handlers, so a derived window only overrides what it handles.
#pragma once

#include <windows.h>

#include "framework/KeyBinding.h"

class PaintContext;

class Window {
public:
    // Bytes of window extra data every class using windowProcedure must
    // reserve (cbWndExtra); the object pointer is kept at offset 0.
    static constexpr int kExtraBytes = sizeof(Window*);

    explicit Window(HINSTANCE instance) : instance(instance) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window, set on WM_CREATE; null before creation and after
    // WM_NCDESTROY.
    HWND windowHandle() const { return hwnd; }
    HINSTANCE moduleInstance() const { return instance; }

    // Walks `table` (ended by key 0) in order and sends the first entry that
    // fires with SendMessage(window, message, wParam, 0). An entry fires when
    // its key equals `key`, Shift is down if it requires Shift and Ctrl is
    // down if it requires Ctrl (GetKeyState). Returns 1 if an entry fired,
    // else 0.
    int dispatchKey(const KeyBinding* table, int key);

    // Every window of the class `className` (at most 30 characters) is bound
    // on WM_CREATE to `object` instead of the creation parameter: for a
    // control class whose windows are made by dialog templates, which cannot
    // pass an object. Returns false when the table of such classes is full.
    // A later binding of the same class name replaces the earlier one; a
    // null object removes it.
    static bool bindClass(const char* className, Window* object);

    // First look at every message; 0 when handled (the window procedure
    // then returns 0), nonzero to let the framework go on. Default: 1.
    virtual int handleMessage(UINT message);
    // WM_COMMAND, parameters in wParam and lParam; 0 when handled. Default: 1.
    virtual int handleCommand();
    // WM_MOUSEMOVE; 0 when handled. Default: 1.
    virtual int handleMouseMove();
    // WM_PAINT, with the context already in BeginPaint. Default: nothing.
    virtual void paint(PaintContext& context);

protected:
    // Not virtual: window objects are owned and deleted as their own type.
    // If the window still exists, it is unbound so that no message reaches
    // the destroyed object.
    ~Window();

    HWND hwnd = nullptr;     // set by windowProcedure on WM_CREATE
    HINSTANCE instance;      // given to the constructor
    WPARAM wParam = 0;       // parameters of the message being dispatched,
    LPARAM lParam = 0;       // stored before each dispatch

private:
    friend LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
};

// The window procedure of every class the program registers (each with
// Window::kExtraBytes of window extra data).
// - A window already bound: the object's handlers (see Window).
// - Before WM_CREATE: DefWindowProc.
// - On WM_CREATE: binds the window to the object of its class (bindClass)
//   or else to the creation parameter (CREATESTRUCT::lpCreateParams, so a
//   window object passes itself as the last argument of CreateWindowEx),
//   sets the object's window handle and dispatches WM_CREATE. With neither,
//   the window stays unbound and gets DefWindowProc.
// - After WM_NCDESTROY has been dispatched the window is unbound and the
//   object's window handle cleared.
// Dispatch stores wParam and lParam in the object and calls handleMessage;
// 0 from it returns 0. Otherwise WM_PAINT paints through a PaintContext
// (BeginPaint/EndPaint) and returns 0; WM_PRINTCLIENT with PRF_CLIENT
// paints the same way into the given device context (rcPaint the whole
// client area) and returns 0; WM_COMMAND and WM_MOUSEMOVE return 0
// when handleCommand / handleMouseMove return 0; everything else returns
// DefWindowProc with the stored parameters.
LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
