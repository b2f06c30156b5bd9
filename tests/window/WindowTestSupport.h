// Helpers of the main window's GUI tests: process-wide settings of the test's
// own (INI file in a temporary directory), recorded message boxes with
// scripted answers, a real MainWindow shown under Wine's null display driver,
// and a DIB section that the window paints into (WM_PRINTCLIENT) so that
// pixels can be read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "tests/support/Canvas.h"
#include "framework/Handle.h"
#include "resources/CommandIds.h"
#include "tests/support/TempDir.h"
#include "window/MainWindow.h"

namespace wintest {

// Message boxes and beeps the window asked for, and the answers to give.
struct Prompts {
    struct Box {
        std::string text;
        std::string caption;
        UINT type;
    };
    static std::vector<Box>& boxes() {
        static std::vector<Box> b;
        return b;
    }
    static std::deque<int>& answers() {
        static std::deque<int> a;
        return a;
    }
    static std::vector<UINT>& beeps() {
        static std::vector<UINT> b;
        return b;
    }
    // Runs while a box is "up", before it is answered.
    static std::function<void()>& whileShown() {
        static std::function<void()> f;
        return f;
    }
    static void reset() {
        boxes().clear();
        answers().clear();
        beeps().clear();
        whileShown() = nullptr;
    }
    // The next scripted answer; IDOK for a plain box, else IDCANCEL.
    static int box(HWND, const char* text, const char* caption, UINT type) {
        boxes().push_back({text != nullptr ? text : "", caption != nullptr ? caption : "", type});
        if (whileShown()) whileShown()();
        if (!answers().empty()) {
            const int a = answers().front();
            answers().pop_front();
            return a;
        }
        return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
    static void beep(UINT type) { beeps().push_back(type); }
};

// A canvas filled with a colour the window never paints, so that pixels
// left unpainted show.
class Canvas : public testsupport::Canvas {
public:
    Canvas(int width, int height) : testsupport::Canvas(width, height, RGB(0x12, 0x34, 0x56)) {}
};

// Writes a text file of `count` lines "<prefix><n>" (n from 1), CR LF ends.
inline std::string numberedLines(const std::string& prefix, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
    return text;
}

// Each test gets its own settings record and INI file, a temporary
// directory for its files, and a main window once it opens one.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        record = std::make_unique<Settings>();
        record->iniFile.assign(dir.file("talve.ini").c_str());
        record->xLeft = 0;
        record->yTop = 0;
        record->cxWidth = 640;
        record->cyHeight = 480;
        // The tests turn inline differences on themselves where they look at
        // them; a first start would show them from the beginning.
        record->Options &= ~kOptInlineDiffs;
        previous = setSettings(record.get());
        static const bool registered = MainWindow::registerClass(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        Prompts::reset();
    }

    void TearDown() override {
        setModifiers(false, false);
        wintest::Prompts::reset();
        closeWindow();
        setSettings(previous);
    }

    // A shown main window on its own (no paths given yet).
    MainWindow& makeWindow() {
        window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
        EXPECT_NE(window->windowHandle(), nullptr);
        window->setQuitOnDestroy(false);
        window->prompts.messageBox = Prompts::box;
        window->prompts.beep = Prompts::beep;
        pump();
        return *window;
    }

    // A window comparing two files (or directories) of the test directory,
    // refreshed. Texts are written first when given.
    MainWindow& open(const std::string& leftName, const std::string& rightName) {
        MainWindow& w = window ? *window : makeWindow();
        const std::string l = dir.file(leftName);
        const std::string r = dir.file(rightName);
        w.setPaths(l.c_str(), r.c_str());
        EXPECT_EQ(w.refresh(), 0);
        pump();
        return w;
    }
    MainWindow& openTexts(const std::string& leftText, const std::string& rightText) {
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("LEFT.TXT"), leftText));
        EXPECT_TRUE(testsupport::TempDir::writeFile(dir.file("RIGHT.TXT"), rightText));
        return open("LEFT.TXT", "RIGHT.TXT");
    }

    void closeWindow() {
        if (!window) return;
        if (window->windowHandle() != nullptr) DestroyWindow(window->windowHandle());
        window.reset();
        pump();
    }

    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    HWND hwnd() const { return window->windowHandle(); }
    CompareDocument& doc() const { return *window->document; }

    // The whole client area painted into a canvas.
    std::unique_ptr<Canvas> capture() const {
        auto canvas = std::make_unique<Canvas>(window->clientWidth, window->clientHeight);
        SendMessageA(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }

    // y in the middle of visible row j; the top of row j.
    int rowMiddle(int j) const { return window->rowsTop + j * window->rowHeight + window->rowHeight / 2; }
    int rowTop(int j) const { return window->rowsTop + j * window->rowHeight; }

    LRESULT send(UINT message, WPARAM w = 0, LPARAM l = 0) const { return SendMessageA(hwnd(), message, w, l); }
    LRESULT command(int id) const { return send(WM_COMMAND, static_cast<WPARAM>(id)); }
    void mouse(UINT message, int x, int y, WPARAM keys = 0) const {
        send(message, keys, MAKELPARAM(x, y));
    }
    // A key press with the modifier state the window reads (GetKeyState).
    void key(int vk, bool shift = false, bool ctrl = false) const {
        setModifiers(shift, ctrl);
        send(WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        send(WM_KEYUP, static_cast<WPARAM>(vk), 1);
    }
    static void setModifiers(bool shift, bool ctrl) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
    }

    testsupport::TempDir dir;
    std::unique_ptr<Settings> record;
    Settings* previous = nullptr;
    std::unique_ptr<MainWindow> window;
};

}  // namespace wintest
