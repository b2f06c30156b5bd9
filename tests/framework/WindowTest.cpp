// The shared window procedure: binding on WM_CREATE, dispatch to the
// handlers, paint through a context, unbinding at the end.
#include "framework/Window.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/PaintContext.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

// The tests create real windows, send them messages and check what the shared window procedure
// passes on to the bound object. ProbeWindow records what its handlers receive; a handler
// returning 0 ends the handling of a message, while 1 from handleMessage lets it go on to the more
// specific handlers. The object is bound at WM_CREATE, either from the creation parameter or from
// a binding of the whole class, and is unbound when the window or the object goes away.
class ProbeWindow : public Window {
public:
    ProbeWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~ProbeWindow() {
        // Destroying the window sends more messages to handleMessage, which appends to seen, so it
        // has to happen here while the members still exist.
        if (hwnd) DestroyWindow(hwnd);
    }
    int handleMessage(UINT message) override {
        // Recorded before any decision, so messages that end here with 0 are listed as well.
        seen.push_back(message);
        if (message == WM_USER + 1) {
            lastW = wParam;
            lastL = lParam;
            return 0;
        }
        if (message == WM_USER + 2) return 0;  // handled without going on
        return 1;
    }
    int handleCommand() override {
        commands.push_back(LOWORD(wParam));
        return commandResult;
    }
    int handleMouseMove() override {
        ++mouseMoves;
        return 1;
    }
    void paint(PaintContext& context) override {
        ++paints;
        paintedWithDC = context.dc() != nullptr && context.isPainting();
        paintDC = context.dc();
        paintArea = context.paintStruct().rcPaint;
    }
    bool sawMessage(UINT message) const {
        for (UINT m : seen)
            if (m == message) return true;
        return false;
    }

    std::vector<UINT> seen;
    std::vector<int> commands;
    int commandResult = 0;
    int mouseMoves = 0;
    int paints = 0;
    bool paintedWithDC = false;
    HDC paintDC = nullptr;
    RECT paintArea{};
    WPARAM lastW = 0;
    LPARAM lastL = 0;
};

TEST(WindowProcedure, BindsCreationParameterOnCreateOnly) {
    ProbeWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(window.windowHandle(), hwnd);
    // Messages before WM_CREATE (WM_NCCREATE among them) never reach it.
    EXPECT_FALSE(window.sawMessage(WM_NCCREATE));
    EXPECT_TRUE(window.sawMessage(WM_CREATE));
    // WM_CREATE has to be the very first entry, which shows that nothing was delivered before the
    // binding.
    EXPECT_EQ(window.seen.front(), static_cast<UINT>(WM_CREATE));
}

TEST(WindowProcedure, StoresParametersAndStopsWhenHandled) {
    ProbeWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 1234, 5678), 0);
    EXPECT_EQ(window.lastW, 1234u);
    EXPECT_EQ(window.lastL, 5678);
    // WM_COMMAND that handleMessage handles never reaches handleCommand.
    const size_t before = window.commands.size();
    SendMessageA(hwnd, WM_USER + 2, 0, 0);
    EXPECT_EQ(window.commands.size(), before);
}

TEST(WindowProcedure, RoutesCommandMouseMoveAndPaint) {
    ProbeWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    // The low word carries the command number, which handleCommand takes out with LOWORD; the high
    // word is 0 here.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(104, 0), 0);
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0], 104);
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(window.mouseMoves, 1);

    // Paints that happened while the window was being created must not count.
    window.paints = 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT directly when an area is invalid, so the paint has already run
    // when it returns.
    UpdateWindow(hwnd);
    EXPECT_EQ(window.paints, 1);
    EXPECT_TRUE(window.paintedWithDC);
    // The paint ended with EndPaint: nothing is left to validate.
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

TEST(WindowProcedure, PrintClientPaintsTheWholeClientAreaIntoTheGivenDC) {
    ProbeWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    guitest::Canvas canvas(50, 50);
    window.paints = 0;
    // WM_PRINTCLIENT carries the device context in wParam and the PRF flags in lParam. There is no
    // update region to take the area from, so rcPaint has to be the whole client rectangle.
    EXPECT_EQ(SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT), 0);
    ASSERT_EQ(window.paints, 1);
    EXPECT_EQ(window.paintDC, canvas.dc());
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_TRUE(EqualRect(&window.paintArea, &client));
    // Without PRF_CLIENT nothing is painted.
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_NONCLIENT);
    EXPECT_EQ(window.paints, 1);
}

class ClassBoundWindow : public Window {
public:
    ClassBoundWindow() : Window(GetModuleHandleA(nullptr)) {}
    int handleMessage(UINT message) override {
        if (message == WM_CREATE) ++creates;
        return 1;
    }
    int creates = 0;
};

TEST(WindowProcedure, ClassBindingServesEveryWindowOfTheClass) {
    // Static, so the object outlives the windows even if a failed ASSERT leaves the test before
    // they are destroyed.
    static ClassBoundWindow shared;
    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProcedure;
    // The extra bytes hold the pointer to the bound object, which a later test reads back at
    // offset 0.
    wc.cbWndExtra = Window::kExtraBytes;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TalveBoundClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    ASSERT_TRUE(Window::bindClass("TalveBoundClass", &shared));
    ProbeWindow decoy;  // the creation parameter loses against the class binding
    HWND first = CreateWindowExA(0, "TalveBoundClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), &decoy);
    HWND second = CreateWindowExA(0, "TalveBoundClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shared.creates, 2);
    EXPECT_FALSE(decoy.sawMessage(WM_CREATE));
    // The shared object follows the window that got the last message.
    SendMessageA(first, WM_NULL, 0, 0);
    EXPECT_EQ(shared.windowHandle(), first);
    DestroyWindow(first);
    DestroyWindow(second);
    // The binding is removed after both windows are gone, so their last messages still find the
    // object. The class comes last, since Windows refuses to unregister a class that still has
    // windows.
    Window::bindClass("TalveBoundClass", nullptr);
    UnregisterClassA("TalveBoundClass", GetModuleHandleA(nullptr));
}

TEST(WindowProcedure, DestroyedWindowIsUnbound) {
    ProbeWindow window;
    HWND hwnd = guitest::createTestWindow(&window);
    ASSERT_NE(hwnd, nullptr);
    DestroyWindow(hwnd);
    // WM_NCDESTROY is the last message a window gets, so the object must be unbound only after
    // receiving it.
    EXPECT_TRUE(window.sawMessage(WM_NCDESTROY));
    EXPECT_EQ(window.windowHandle(), nullptr);
}

TEST(WindowProcedure, ObjectDestroyedFirstLeavesWindowUnbound) {
    guitest::registerTestClass();
    HWND hwnd = nullptr;
    {
        // Quiet has no destructor that destroys the window, so the window outlives the object and
        // the base class has to clear the stored pointer.
        class Quiet : public Window {
        public:
            Quiet() : Window(GetModuleHandleA(nullptr)) {}
        } object;
        hwnd = CreateWindowExA(0, guitest::kTestClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), &object);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(GetWindowLongPtrA(hwnd, 0), reinterpret_cast<LONG_PTR>(&object));
    }
    // No object is reachable any more: messages go to DefWindowProc.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 0), 0);
    SendMessageA(hwnd, WM_USER + 1, 0, 0);
    DestroyWindow(hwnd);
}

}  // namespace
