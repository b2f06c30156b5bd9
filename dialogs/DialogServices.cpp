// The system's own dialog, help and printer calls.
#include "dialogs/DialogServices.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "dialogs/HelpWindow.h"
#include "engine/TextEncoding.h"
#include "platform/win32/WideText.h"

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

namespace {

// A list of NUL-ended texts, ended by an empty one, in its wide form.
std::wstring wideList(const char* list) {
    std::wstring out;
    for (const char* p = list; p && *p; p += std::strlen(p) + 1) {
        out += platform::wideText(p);
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

// Copies a narrow text with its NUL into size bytes at buffer; false when
// it does not fit.
bool copyBack(char* buffer, size_t size, const std::string& text) {
    if (!buffer || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

// The dialog runs wide, so that a file whose name the ANSI code page cannot
// hold comes back whole (in the narrow form of names); the callers keep
// filling the ANSI record. A record with a hook, a template or multiple
// selection goes to the ANSI dialog as it is.
BOOL DialogServices::getOpenFileName(OPENFILENAMEA* record) {
    if (!record || !record->lpstrFile || record->nMaxFile == 0) return FALSE;
    if (record->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT))
        return GetOpenFileNameA(record);
    const std::wstring filter = wideList(record->lpstrFilter);
    const std::wstring initialDir = platform::wideText(record->lpstrInitialDir);
    const std::wstring title = platform::wideText(record->lpstrTitle);
    const std::wstring defaultExt = platform::wideText(record->lpstrDefExt);
    // Room for the longest name the narrow buffer could take back.
    std::wstring file(record->nMaxFile, L'\0');
    const std::wstring start = platform::wideText(record->lpstrFile);
    file.replace(0, std::min(start.size(), file.size() - 1), start, 0, std::min(start.size(), file.size() - 1));
    std::wstring custom;
    if (record->lpstrCustomFilter && record->nMaxCustFilter > 0) {
        custom.assign(record->nMaxCustFilter, L'\0');
        const char* description = record->lpstrCustomFilter;
        const std::wstring text = platform::wideText(description) + L'\0' +
                                  platform::wideText(description + std::strlen(description) + 1) + L'\0';
        custom.replace(0, std::min(text.size(), custom.size() - 1), text, 0, std::min(text.size(), custom.size() - 1));
    }

    OPENFILENAMEW wide{};
    wide.lStructSize = sizeof wide;
    wide.hwndOwner = record->hwndOwner;
    wide.hInstance = record->hInstance;
    wide.lpstrFilter = record->lpstrFilter ? filter.c_str() : nullptr;
    wide.lpstrCustomFilter = custom.empty() ? nullptr : &custom[0];
    wide.nMaxCustFilter = static_cast<DWORD>(custom.size());
    wide.nFilterIndex = record->nFilterIndex;
    wide.lpstrFile = &file[0];
    wide.nMaxFile = static_cast<DWORD>(file.size());
    wide.lpstrInitialDir = record->lpstrInitialDir ? initialDir.c_str() : nullptr;
    wide.lpstrTitle = record->lpstrTitle ? title.c_str() : nullptr;
    wide.lpstrDefExt = record->lpstrDefExt ? defaultExt.c_str() : nullptr;
    wide.Flags = record->Flags;
    if (!GetOpenFileNameW(&wide)) return FALSE;

    const std::string chosen = platform::narrowText(file.c_str());
    if (!copyBack(record->lpstrFile, record->nMaxFile, chosen)) return FALSE;
    const size_t slash = chosen.find_last_of("\\/");
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = chosen.find_last_of('.');
    record->nFileOffset = static_cast<WORD>(nameAt);
    record->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < nameAt ? 0 : dot + 1);
    record->nFilterIndex = wide.nFilterIndex;
    record->Flags = wide.Flags;
    if (!custom.empty()) {
        const wchar_t* description = custom.c_str();
        const std::string text = platform::narrowText(description) + '\0' +
                                 platform::narrowText(description + std::wcslen(description) + 1);
        if (text.size() + 1 < record->nMaxCustFilter) {
            std::memcpy(record->lpstrCustomFilter, text.data(), text.size());
            record->lpstrCustomFilter[text.size()] = '\0';
            record->lpstrCustomFilter[text.size() + 1] = '\0';
        }
    }
    return TRUE;
}
BOOL DialogServices::printDlg(PRINTDLGA* record) { return PrintDlgA(record); }
DWORD DialogServices::commDlgExtendedError() { return CommDlgExtendedError(); }

int DialogServices::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
    // A message may quote a name outside the ANSI code page, held as UTF-8.
    return MessageBoxW(owner, platform::wideText(text).c_str(), platform::wideText(caption).c_str(), type);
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

namespace {
// Under Wine (ntdll has wine_get_version), the page through the system's
// browser: winebrowser from the system directory, with a file: URL. True
// when it was started and has not failed within two seconds.
bool openWithWineBrowser(const std::string& path) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
    char system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    std::string url = "file:///";
    for (char c : path) url += c == '\\' ? '/' : c;
    std::string line = "\"" + std::string(system) + "\\winebrowser.exe\" \"" + url + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 2000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0 || code == STILL_ACTIVE;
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
    // Without the shell's own box: a system with no browser for the page
    // says "No program is associated" there, and Talve has its own answers.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = "open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info) && reinterpret_cast<INT_PTR>(info.hInstApp) > 32) return true;
    const INT_PTR result = reinterpret_cast<INT_PTR>(info.hInstApp);
    if (openWithWineBrowser(path)) return true;
    failure = path + "\n\n" + shellReason(result > 32 ? SE_ERR_NOASSOC : result);
    return false;
}

bool DialogServices::showHelpWindow(HWND owner, const char* page) {
    if (!page || !*page) return false;
    const std::string directory = programDirectory();
    if (directory.empty()) return false;
    return HelpWindow::show(owner, directory + page);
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
    if (textPitch <= 0 || length <= 0) return TextOutA(dc, x, y, text, length);
    // A font whose advances differ from its reported average (a face the
    // printer substituted) would otherwise push the right column off the
    // page: every character takes one column of the page layout.
    const std::vector<int> advances(static_cast<size_t>(length), textPitch);
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), advances.data());
}
BOOL DialogServices::textOutWide(HDC dc, int x, int y, const wchar_t* text, int n) {
    if (textPitch <= 0 || n <= 0) return TextOutW(dc, x, y, text, n);
    std::vector<int> advances(static_cast<size_t>(n), textPitch);
    for (int i = 0; i < n; ++i) {
        uint32_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF) {
            advances[static_cast<size_t>(i)] = 0;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        advances[static_cast<size_t>(i)] = displayWidth(c) * textPitch;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(n), advances.data());
}
HFONT DialogServices::createFont(const LOGFONTA* font) { return CreateFontIndirectA(font); }
HGDIOBJ DialogServices::selectObject(HDC dc, HGDIOBJ object) { return SelectObject(dc, object); }
BOOL DialogServices::deleteObject(HGDIOBJ object) { return DeleteObject(object); }
