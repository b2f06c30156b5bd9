// The shared window procedure and the default handlers of Window.
#include "framework/Window.h"

#include <cstring>

#include "framework/PaintContext.h"

namespace {

constexpr int kClassNameLimit = 30;  // characters of a class name compared

// Classes whose windows bind to one object instead of a creation parameter.
struct ClassBinding {
    char name[kClassNameLimit + 1];
    Window* object;
};
constexpr int kClassBindings = 4;
ClassBinding classBindings[kClassBindings] = {};

Window* objectOfClass(const char* name) {
    for (const ClassBinding& binding : classBindings)
        if (binding.object && lstrcmpiA(binding.name, name) == 0) return binding.object;
    return nullptr;
}

Window* boundObject(HWND hwnd) {
    return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, 0));
}

}  // namespace

bool Window::bindClass(const char* className, Window* object) {
    if (!className) return false;
    char name[kClassNameLimit + 1];
    lstrcpynA(name, className, sizeof name);
    ClassBinding* freeSlot = nullptr;
    for (ClassBinding& binding : classBindings) {
        if (binding.object && lstrcmpiA(binding.name, name) == 0) {
            binding.object = object;
            return true;
        }
        if (!binding.object && !freeSlot) freeSlot = &binding;
    }
    if (!object) return true;
    if (!freeSlot) return false;
    std::memcpy(freeSlot->name, name, sizeof name);
    freeSlot->object = object;
    return true;
}

Window::~Window() {
    if (hwnd && IsWindow(hwnd) && boundObject(hwnd) == this) SetWindowLongPtrA(hwnd, 0, 0);
}

int Window::handleMessage(UINT) { return 1; }
int Window::handleCommand() { return 1; }
int Window::handleMouseMove() { return 1; }
void Window::paint(PaintContext&) {}

int Window::dispatchKey(const KeyBinding* table, int key) {
    unsigned down = 0;
    if (GetKeyState(VK_SHIFT) < 0) down |= kShiftRequired;
    if (GetKeyState(VK_CONTROL) < 0) down |= kCtrlRequired;
    const KeyBinding* entry = findKeyBinding(table, static_cast<uint32_t>(key), down);
    if (!entry) return 0;
    SendMessageA(hwnd, entry->message, entry->wParam, 0);
    return 1;
}

LRESULT Window::dispatch(UINT message, WPARAM w, LPARAM l) {
    wParam = w;
    lParam = l;
    if (handleMessage(message) == 0) return 0;
    switch (message) {
    case WM_PAINT: {
        PaintContext context(this);
        context.beginPaint();
        paint(context);
        return 0;
    }
    case WM_PRINTCLIENT: {
        // PrintWindow and WM_PRINT ask for the client area in their own
        // device context: paint it as WM_PAINT would, all of it.
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!dc || !(lParam & PRF_CLIENT)) break;
        RECT client{};
        GetClientRect(hwnd, &client);
        PaintContext context(this, dc, client);
        paint(context);
        return 0;
    }
    case WM_COMMAND:
        if (handleCommand() == 0) return 0;
        break;
    case WM_MOUSEMOVE:
        if (handleMouseMove() == 0) return 0;
        break;
    default:
        break;
    }
    // The handlers may have changed the stored parameters on purpose.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* object = boundObject(hwnd);
    if (!object) {
        if (message != WM_CREATE) return DefWindowProcA(hwnd, message, wParam, lParam);
        char className[kClassNameLimit + 1] = {};
        GetClassNameA(hwnd, className, sizeof className);
        object = objectOfClass(className);
        if (!object) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            object = create ? static_cast<Window*>(create->lpCreateParams) : nullptr;
        }
        if (!object) return DefWindowProcA(hwnd, message, wParam, lParam);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(object));
    }
    // An object bound to every window of a class serves the one that got
    // the message.
    object->hwnd = hwnd;
    const LRESULT result = object->dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        if (object->hwnd == hwnd) object->hwnd = nullptr;
    }
    return result;
}
