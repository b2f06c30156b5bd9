// The gauge control of the progress dialog.
#include "dialogs/GaugeWindow.h"

#include "framework/PaintContext.h"
#include "resources/CommandIds.h"

namespace {
// Keeps one percentage and draws it as a two-part bar. registerClass must run before a window of
// the class can be created, and it binds the class to this object. kSetPercentage then stores a
// limited value and forces a repaint, and paint passes the client area and that value to
// paintGauge.
GaugeWindow gauge;
bool classRegistered = false;
}  // namespace

GaugeWindow::GaugeWindow() : Window(GetModuleHandleA(nullptr)) {}

GaugeWindow& GaugeWindow::theGauge() { return gauge; }

int GaugeWindow::registerClass(HINSTANCE module) {
    if (classRegistered) return 1;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProcedure;
    wc.cbWndExtra = Window::kExtraBytes;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kGaugeClassName;
    if (!RegisterClassA(&wc)) return 0;
    Window::bindClass(kGaugeClassName, &gauge);
    // Set only after registration succeeded, so a failed attempt can be repeated.
    classRegistered = true;
    return 1;
}

int GaugeWindow::handleMessage(UINT message) {
    if (message != kSetPercentage) return 1;
    const unsigned value = static_cast<unsigned>(wParam);
    // The value is unsigned, so a negative number sent as wParam arrives as a huge one and also
    // becomes 100.
    shown = value > 100 ? 100 : value;
    // Without a window the value is still stored, and the next paint shows it.
    if (hwnd) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    return 0;
}

void GaugeWindow::paint(PaintContext& context) {
    RECT client{};
    GetClientRect(hwnd, &client);
    paintGauge(context, client, shown);
}

void GaugeWindow::paintGauge(PaintContext& context, const RECT& client, unsigned percentage) {
    if (percentage > 100) percentage = 100;
    context.frameRect(client, BLACK_BRUSH);
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // A client area of two pixels or less in either direction is all frame, with no room for a
    // bar.
    if (inner.right <= inner.left || inner.bottom <= inner.top) return;
    const unsigned width = static_cast<unsigned>(inner.right - inner.left);
    // Multiplying first matters: dividing by 100 first would give 0 for every percentage below
    // 100. For a client from 0 to 52, inner runs from 1 to 51, so 33 percent gives 50 * 33 / 100 =
    // 16 and split is 17.
    const int split = inner.left + static_cast<int>(width * percentage / 100);
    HDC dc = context.dc();
    const COLORREF previous = GetBkColor(dc);
    RECT rest{split, inner.top, inner.right, inner.bottom};
    SetBkColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    context.textOut(rest.left, rest.top, rest, "", 0);
    RECT done{inner.left, inner.top, split, inner.bottom};
    SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
    context.textOut(done.left, done.top, done, "", 0);
    SetBkColor(dc, previous);
}
