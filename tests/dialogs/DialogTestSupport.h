// Helpers of the dialog tests: a driver that acts on a modal dialog once it
// is up (a thread-local CBT hook sees the dialog activate and starts a timer
// on it), dialog services that record every system call and answer as the
// test says, an owner window, and the current directory put back after a
// test.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Window.h"
#include "dialogs/DialogServices.h"
#include "tests/framework/GuiTestSupport.h"

namespace dialogtest {

// The windows of a test process live on a desktop of its own, entered before
// main makes any window. The foreground window is kept per desktop, and test
// processes run side by side under one window server: on a shared desktop
// every window another process shows takes the activation, and with it the
// focus, from the dialog under test. The dialogs act on an entry field when it
// loses the focus, so what a test reads would depend on its neighbours. False
// when no desktop could be made or entered (the default desktop is used).
inline bool enterOwnDesktop() {
    char name[64];
    std::snprintf(name, sizeof name, "talve-tests-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop == nullptr) return false;
    if (!SetThreadDesktop(desktop)) {
        CloseDesktop(desktop);
        return false;
    }
    return true;  // the handle stays open for the life of the process
}
inline const bool onOwnDesktop = enterOwnDesktop();

// Runs a script on the next modal dialog with the given caption once it is
// active, from a timer on the dialog (so the dialog's own message loop is
// running). A watchdog ends a dialog that the script left open with -2
// after a few seconds, so that a broken test fails instead of hanging.
class ModalDriver {
public:
    using Script = std::function<void(HWND dialog)>;

    ModalDriver(const char* caption, Script script) : caption_(caption), script_(std::move(script)) {
        active() = this;
        hook_ = SetWindowsHookExA(WH_CBT, cbtProcedure, nullptr, GetCurrentThreadId());
    }
    ~ModalDriver() {
        if (hook_) UnhookWindowsHookEx(hook_);
        active() = nullptr;
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool ran() const { return ran_; }
    HWND dialog() const { return dialog_; }

private:
    static constexpr UINT_PTR kScriptTimer = 0x7A01;
    static constexpr UINT_PTR kWatchdogTimer = 0x7A02;

    static ModalDriver*& active() {
        static ModalDriver* driver = nullptr;
        return driver;
    }

    static LRESULT CALLBACK cbtProcedure(int code, WPARAM wParam, LPARAM lParam) {
        ModalDriver* driver = active();
        if (code == HCBT_ACTIVATE && driver && !driver->dialog_) {
            HWND window = reinterpret_cast<HWND>(wParam);
            char className[16] = {};
            char caption[128] = {};
            GetClassNameA(window, className, sizeof className);
            GetWindowTextA(window, caption, sizeof caption);
            if (std::string(className) == "#32770" && driver->caption_ == caption) {
                driver->dialog_ = window;
                SetTimer(window, kScriptTimer, 10, timerProcedure);
                SetTimer(window, kWatchdogTimer, 8000, timerProcedure);
            }
        }
        return CallNextHookEx(driver ? driver->hook_ : nullptr, code, wParam, lParam);
    }

    static void CALLBACK timerProcedure(HWND window, UINT, UINT_PTR id, DWORD) {
        KillTimer(window, id);
        ModalDriver* driver = active();
        if (id == kWatchdogTimer) {
            ADD_FAILURE() << "the dialog was still open: ended by the watchdog";
            EndDialog(window, -2);
            return;
        }
        if (driver && !driver->ran_) {
            driver->ran_ = true;
            driver->script_(window);
        }
    }

    std::string caption_;
    Script script_;
    HHOOK hook_ = nullptr;
    HWND dialog_ = nullptr;
    bool ran_ = false;
};

// Clicks a button of a dialog: an automatic box or radio button toggles
// itself and the dialog gets BN_CLICKED.
inline void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Ends a dialog through its OK or Cancel command, posted like a key press.
inline void post(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Ends a dialog through its OK or Cancel command at once, from within the
// script. Between a posted command and its handling the dialog's loop runs
// other messages: a window of another process coming to the front then takes
// the focus from the dialog's entry field, and a dialog that acts on an entry
// when it loses the focus would change what the script has just read. Sent,
// the command is handled before any such message.
inline void finish(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
inline bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline std::string text(HWND dialog, int id) {
    char buffer[1024] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}
// Every item of a list box, in order.
inline std::vector<std::string> items(HWND dialog, int id) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char buffer[512] = {};
        SendDlgItemMessageA(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out.push_back(buffer);
    }
    return out;
}
inline bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list) {
        if (s == item) return true;
    }
    return false;
}

// Dialog services that record what was asked. Each group answers as its
// fields say; calls not overridden go to the system.
class RecordingServices : public DialogServices {
public:
    RecordingServices() { previous_ = installDialogServices(this); }
    ~RecordingServices() override { installDialogServices(previous_); }

    struct Box {
        std::string text;
        std::string caption;
        bool captionNull;
        UINT type;
    };
    std::vector<Box> boxes;
    std::vector<UINT> beeps;
    int messageBox(HWND, const char* text, const char* caption, UINT type) override {
        boxes.push_back({text ? text : "", caption ? caption : "", caption == nullptr, type});
        return IDOK;
    }
    void messageBeep(UINT type) override { beeps.push_back(type); }

    // The Open dialog: answers with openAnswer (a picked file) or cancels
    // when it is empty; the filter the user "chose" is written back.
    std::string openAnswer;
    std::string openChosenPattern;
    std::vector<OPENFILENAMEA> openRecords;
    std::vector<std::string> openFilters;
    std::vector<std::string> openInitialDirs;
    std::vector<std::string> openTitles;
    std::vector<std::string> openCustomPatterns;
    BOOL getOpenFileName(OPENFILENAMEA* record) override {
        openRecords.push_back(*record);
        openFilters.push_back(std::string(record->lpstrFilter, filterLength(record->lpstrFilter)));
        openInitialDirs.push_back(record->lpstrInitialDir ? record->lpstrInitialDir : "");
        openTitles.push_back(record->lpstrTitle ? record->lpstrTitle : "");
        openCustomPatterns.push_back(record->lpstrCustomFilter
                                         ? std::string(record->lpstrCustomFilter +
                                                       std::strlen(record->lpstrCustomFilter) + 1)
                                         : std::string());
        if (openAnswer.empty()) return FALSE;
        lstrcpynA(record->lpstrFile, openAnswer.c_str(), static_cast<int>(record->nMaxFile));
        if (!openChosenPattern.empty() && record->lpstrCustomFilter) {
            char* pattern = record->lpstrCustomFilter + std::strlen(record->lpstrCustomFilter) + 1;
            lstrcpynA(pattern, openChosenPattern.c_str(), 40);
        }
        return TRUE;
    }

    // Help.
    struct HelpCall {
        std::string file;
        UINT command;
        ULONG_PTR data;
        std::string key;  // the text of a HELP_PARTIALKEY request
    };
    std::vector<HelpCall> helpCalls;
    std::vector<std::string> pagesOpened;
    bool helpFilePresent = true;
    BOOL winHelpAnswer = TRUE;
    bool pageAnswer = true;
    BOOL winHelp(HWND, const char* file, UINT command, ULONG_PTR data) override {
        HelpCall call{file ? file : "", command, data, ""};
        if (command == HELP_PARTIALKEY && data) call.key = reinterpret_cast<const char*>(data);
        helpCalls.push_back(call);
        return winHelpAnswer;
    }
    bool helpFileAvailable(const char*) override { return helpFilePresent; }
    std::string pageFailure = "C:\\PROGRAM\\TALVE.HTM\n\nThe system cannot find the file specified.";
    bool openHelpPage(HWND, const char* page, std::string& failure) override {
        pagesOpened.push_back(page ? page : "");
        failure = pageAnswer ? std::string() : pageFailure;
        return pageAnswer;
    }
    // Talve's own help window, when no browser took the page.
    std::vector<std::string> helpWindows;
    bool helpWindowAnswer = false;
    bool showHelpWindow(HWND, const char* page) override {
        helpWindows.push_back(page ? page : "");
        return helpWindowAnswer;
    }

    static size_t filterLength(const char* filter) {
        if (!filter) return 0;
        size_t n = 0;
        while (filter[n] || filter[n + 1]) ++n;
        return n + 2;
    }

private:
    DialogServices* previous_ = nullptr;
};

// A shown top-level window that owns the dialogs of a test.
class OwnerWindow : public Window {
public:
    OwnerWindow() : Window(GetModuleHandleA(nullptr)) { guitest::createTestWindow(this, 400, 300); }
    ~OwnerWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

// The process's current directory, put back when the object goes.
class CurrentDirectory {
public:
    CurrentDirectory() { GetCurrentDirectoryA(sizeof saved_, saved_); }
    ~CurrentDirectory() { SetCurrentDirectoryA(saved_); }
    static std::string now() {
        char buffer[MAX_PATH + 1] = {};
        GetCurrentDirectoryA(sizeof buffer, buffer);
        return buffer;
    }

private:
    char saved_[MAX_PATH + 1] = {};
};

}  // namespace dialogtest
