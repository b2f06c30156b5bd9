// The system's own dialog, help and printer calls.
#include "dialogs/DialogServices.h"

#include <shellapi.h>

#include <string>

namespace {
DialogServices systemServices;
DialogServices* installed = nullptr;

// The directory of the running program, with a trailing backslash; empty
// when the system cannot tell.
std::string programDirectory() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string text(path, n);
    const size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
}  // namespace

DialogServices& dialogServices() { return installed ? *installed : systemServices; }

DialogServices* installDialogServices(DialogServices* services) {
    DialogServices* previous = installed;
    installed = services;
    return previous;
}

BOOL DialogServices::getOpenFileName(OPENFILENAMEA* record) { return GetOpenFileNameA(record); }
BOOL DialogServices::printDlg(PRINTDLGA* record) { return PrintDlgA(record); }
DWORD DialogServices::commDlgExtendedError() { return CommDlgExtendedError(); }

int DialogServices::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}

void DialogServices::messageBeep(UINT type) { MessageBeep(type); }

BOOL DialogServices::winHelp(HWND owner, const char* file, UINT command, ULONG_PTR data) {
    return WinHelpA(owner, file, command, data);
}

bool DialogServices::helpFileAvailable(const char* file) {
    if (!file || !*file) return false;
    // Current systems ship no help viewer for this format; without it
    // WinHelp can only show an error.
    char windows[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    std::string windowsDir(windows, n);
    if (windowsDir.back() != '\\') windowsDir += '\\';
    if (!fileExists(windowsDir + "winhlp32.exe")) return false;
    // The places WinHelp looks for a file named without a path.
    const std::string places[] = {programDirectory(), windowsDir, windowsDir + "help\\"};
    for (const std::string& place : places) {
        if (!place.empty() && fileExists(place + file)) return true;
    }
    return false;
}

bool DialogServices::openHelpPage(HWND owner, const char* page) {
    if (!page || !*page) return false;
    // Only the page shipped beside the program is opened: the name never
    // comes from outside, and a bare name would be looked up in the current
    // directory.
    const std::string path = programDirectory() + page;
    if (path == page || !fileExists(path)) return false;
    const HINSTANCE result = ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

HDC DialogServices::createDC(const char* driver, const char* device, const char* output,
                             const DEVMODEA* mode) {
    return CreateDCA(driver, device, output, mode);
}
BOOL DialogServices::deleteDC(HDC dc) { return DeleteDC(dc); }
int DialogServices::setAbortProc(HDC dc, ABORTPROC procedure) { return SetAbortProc(dc, procedure); }
int DialogServices::startDoc(HDC dc, const DOCINFOA* info) { return StartDocA(dc, info); }
int DialogServices::startPage(HDC dc) { return StartPage(dc); }
int DialogServices::endPage(HDC dc) { return EndPage(dc); }
int DialogServices::endDoc(HDC dc) { return EndDoc(dc); }
int DialogServices::abortDoc(HDC dc) { return AbortDoc(dc); }
BOOL DialogServices::getTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }
int DialogServices::getDeviceCaps(HDC dc, int index) { return GetDeviceCaps(dc, index); }
BOOL DialogServices::textOut(HDC dc, int x, int y, const char* text, int length) {
    return TextOutA(dc, x, y, text, length);
}
BOOL DialogServices::textOutWide(HDC dc, int x, int y, const wchar_t* text, int n) {
    return TextOutW(dc, x, y, text, n);
}
