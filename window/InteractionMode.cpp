// The base of the interaction modes: refreshing the pointer fields before
// each message and the default dispatch to the per-event operations.
#include "window/InteractionMode.h"

#include "window/MainWindow.h"

// Gives each mode its message handling: handle() refreshes the pointer and layout fields, then
// lets filter() route the message to a handler. A result of 0 means not handled yet, and only then
// are commands and mouse moves tried. The layout is read anew for each message, while the document
// pointer is taken once, here.
InteractionMode::InteractionMode(MainWindow& window)
    : window(window), document(window.document) {}

void InteractionMode::refreshFields(WPARAM w, LPARAM l) {
    rowsTop = window.rowsTop;
    rowHeight = window.rowHeight;
    charWidth = window.charWidth;
    wParam = w;
    lParam = l;
    // The casts keep the sign, since captured coordinates can be negative: 0xFFFB is -5.
    const int x = static_cast<short>(LOWORD(l));
    const int y = static_cast<short>(HIWORD(l));
    pointerX = x;
    pointerY = y - rowsTop;
    // With rowsTop 40, columnBandTop 20 and 16-pixel rows, y = 75 hits row 2, 30 the column band,
    // 10 the title band and 0 the top edge.
    if (y >= rowsTop)
        hitRow = rowHeight != 0 ? (y - rowsTop) / rowHeight : 0;
    else if (y <= 0)
        hitRow = kHitTopEdge;
    else if (window.columnBandTop != 0 && y > window.columnBandTop)
        hitRow = kHitColumnBand;
    else
        hitRow = kHitTitleBand;
}

int InteractionMode::handle(const ModeMessage& message) {
    refreshFields(static_cast<WPARAM>(message.wParam), static_cast<LPARAM>(message.lParam));
    int result = filter(message.message);
    if (result == 0) {
        if (message.message == WM_COMMAND)
            result = onCommand();
        else if (message.message == WM_MOUSEMOVE)
            result = onMouseMove();
    }
    return result;
}

int InteractionMode::filter(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) return onEnter();
            if (wParam == VK_ESCAPE) return onEscape();
            return onKey();
        case WM_LBUTTONDOWN:
            return onLeftDown();
        case WM_LBUTTONDBLCLK:
            return onLeftDoubleClick();
        case WM_RBUTTONDOWN:
            return onRightDown();
        default:
            return 0;
    }
}

CaptureMode::CaptureMode(MainWindow& window, int shape) : InteractionMode(window) {
    window.setCursorShape(shape);
    if (window.windowHandle() != nullptr) SetCapture(window.windowHandle());
}

// A second button press is swallowed so that it cannot start another action during the drag;
// releasing either button ends it with -1.
int CaptureMode::filter(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            return 1;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            window.setCursorShape(kCursorArrow);
            ReleaseCapture();
            return -1;
        default:
            return InteractionMode::filter(message);
    }
}
