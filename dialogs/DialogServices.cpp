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

namespace {
// The system's text for an error code, without its line end.
std::string systemReason(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = n && text ? std::string(text, n) : "Error " + std::to_string(code) + ".";
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// ShellExecute's result codes of 32 and below: a few are its own, the rest
// are system error codes.
std::string shellReason(INT_PTR result) {
    switch (result) {
        case 0: return "The system is out of memory or resources.";
        case SE_ERR_NOASSOC: return "No program is associated with this kind of file.";
        case SE_ERR_ASSOCINCOMPLETE: return "The association of this kind of file is incomplete.";
        case SE_ERR_SHARE: return "The file is in use by another program.";
        case SE_ERR_DDEFAIL:
        case SE_ERR_DDEBUSY:
        case SE_ERR_DDETIMEOUT: return "The program that shows the page did not answer.";
        case SE_ERR_DLLNOTFOUND: return "A library the shell needs was not found.";
        default: return systemReason(static_cast<DWORD>(result));
    }
}
}  // namespace

bool DialogServices::openHelpPage(HWND owner, const char* page, std::string& failure) {
    failure.clear();
    if (!page || !*page) return false;
    // Only the page shipped beside the program is opened: the name never
    // comes from outside, and a bare name would be looked up in the current
    // directory.
    const std::string directory = programDirectory();
    const std::string path = directory + page;
    if (directory.empty()) {
        failure = std::string(page) + "\n\nThe folder of the program cannot be told.";
        return false;
    }
    if (!fileExists(path)) {
        failure = path + "\n\n" + systemReason(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const HINSTANCE result = ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
    failure = path + "\n\n" + shellReason(reinterpret_cast<INT_PTR>(result));
    return false;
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
HFONT DialogServices::createFont(const LOGFONTA* font) { return CreateFontIndirectA(font); }
HGDIOBJ DialogServices::selectObject(HDC dc, HGDIOBJ object) { return SelectObject(dc, object); }
BOOL DialogServices::deleteObject(HGDIOBJ object) { return DeleteObject(object); }
