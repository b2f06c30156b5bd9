// The main window's messages: size, move, focus (the check of the compared
// files) and close, the scroll bars, the wheel and dropped files reach their
// handlers from here.
#include <windowsx.h>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/MainWindow.h"
#include "window/ColourScheme.h"
#include "window/ContextMenu.h"

namespace {

// Set while the focus check's message boxes are up: they take and give back
// the focus, which must neither start another check nor close the sources.
bool focusCheckActive = false;
}  // namespace

bool focusCheckRunning() { return focusCheckActive; }

int MainWindow::handleMouseMove() { return 1; }

int MainWindow::handleMessage(UINT message) {
    ModeMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    const int handled = modes.offer(m);
    if (handled == kModeEnded) return 0;
    if (handled == kModeHandled) return 1;

    switch (message) {
        case WM_DESTROY: {
            rememberPlacement();
            CompareDocument* bottom = bottomDocument();
            if (bottom != nullptr && settings() != nullptr)
                settings()->save(bottom->leftBase.str(), bottom->rightBase.str(), bottom->left.path.str(),
                              bottom->right.path.str());
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        }
        case WM_MOVE:
            onMove();
            return 0;
        case WM_SIZE:
            if (lParam == 0) return 0;
            onSize();
            return 1;
        case WM_SETFOCUS:
            onFocusCheck();
            return 0;
        case WM_KILLFOCUS:
            if (!focusCheckActive && document != nullptr) {
                document->left.closeSource();
                document->right.closeSource();
            }
            return 0;
        case kMsgWalkSubtrees:
            (void)walkSubtrees();
            return 0;
        case WM_CLOSE:
            if (askToSave() != kSaveCancelled) {
                help.closeHelp();
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return 0;
        case WM_RBUTTONDBLCLK:
            SendMessageA(hwnd, WM_COMMAND, kCmdDirectoryComparison, 0);
            return 0;
        case WM_HSCROLL:
            onHorizontalScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_VSCROLL:
            onVerticalScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            const bool sideways = message == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
            // A tilt to the right reports a positive delta, a turn away from
            // the user too: the one scrolls right, the other up.
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            onWheel(sideways, message == WM_MOUSEHWHEEL ? -delta : delta);
            return 0;
        }
        case WM_SETTINGCHANGE:
            // The system's app theme changed ("ImmersiveColorSet").
            if (lParam != 0 && lstrcmpiA(reinterpret_cast<const char*>(lParam), "ImmersiveColorSet") == 0 &&
                settings() != nullptr && settings()->Theme == kThemeFollowSystem)
                applyColourScheme();
            return 1;
        case WM_CONTEXTMENU:
            // The mouse's menu opens on the right button's release; this
            // one comes from the keyboard (the menu key, Shift+F10).
            if (lParam == -1) showRowMenuAtCursor(*this);
            return 0;
        case WM_DROPFILES:
            onDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        default:
            return 1;
    }
}

void MainWindow::onMove() { rememberPlacement(); }

void MainWindow::rememberPlacement() {
    Settings* s = settings();
    if (s == nullptr || hwnd == nullptr || IsIconic(hwnd)) return;
    // A maximised window keeps the place and size it had before, which is
    // what it returns to; only the flag records the maximised state.
    s->Maximized = IsZoomed(hwnd) ? 1 : 0;
    if (s->Maximized) return;
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return;
    // The window rectangle is what CreateWindowEx takes, so the window comes
    // back exactly as it was, scroll bars or not.
    s->xLeft = r.left;
    s->yTop = r.top;
    s->cxWidth = r.right - r.left;
    s->cyHeight = r.bottom - r.top;
}

void MainWindow::onSize() {
    if (wParam == SIZE_MINIMIZED || IsIconic(hwnd)) return;
    clientWidth = LOWORD(lParam);
    separatorX = clientWidth / 2;
    clientHeight = HIWORD(lParam);
    usableHeight = (clientHeight / fontHeight) * fontHeight;
    fullRows = (usableHeight - rowsTop) / rowHeight;
    rememberPlacement();
    updateRanges();
}

void MainWindow::onFocusCheck() {
    if (focusCheckActive || document == nullptr) return;
    focusCheckActive = true;
    int side = 0;
    const int changed = document->checkChanges(&side);
    const char* name = side == kRightSide ? document->right.shownName() : document->left.shownName();
    if (changed == 2) {
        const DynString question(name, "\n\nFile has been modified\n\nRefresh display?");
        if (message(question.str(), MB_YESNO | MB_SYSTEMMODAL) == IDYES)
            (void)refresh();
        else
            returnToParent();
    } else if (changed != 0) {
        const DynString text(name, "\n\nFile no longer available!");
        message(text.str(), MB_OK | MB_SYSTEMMODAL);
        returnToParent();
    }
    focusCheckActive = false;
}
