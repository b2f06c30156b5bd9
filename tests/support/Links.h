// Symbolic and hard links for tests, made through the system directly.
// Natively symlink(2) and link(2). Under Wine, CreateSymbolicLinkW makes
// nothing, so the Unix link is made by Linux's own ln, started through
// CreateProcessW (Wine runs a Unix program so); the DOS paths are turned into
// Unix paths with Wine's wine_get_unix_file_name. On Windows itself,
// CreateSymbolicLinkW (unprivileged where developer mode allows it).
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testsupport {

#ifdef _WIN32
inline std::wstring widen(const std::string& s) {
    std::wstring w;
    for (unsigned char c : s) w += static_cast<wchar_t>(c);
    return w;
}
inline bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
// The Unix path of a DOS path under Wine ("" elsewhere or on failure).
inline std::string unixPath(const std::string& dos) {
    using Function = char*(__cdecl*)(const wchar_t*);
    const Function toUnix = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* text = toUnix(widen(dos).c_str());
    if (!text) return std::string();
    std::string result = text;
    HeapFree(GetProcessHeap(), 0, text);
    return result;
}
// Runs a Unix program under Wine with its arguments; true when it ran.
inline bool runUnix(const std::wstring& program, const std::wstring& commandLine) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}
inline std::wstring quotedWide(const std::string& s) { return L"\"" + widen(s) + L"\""; }
#endif

// A symbolic link at `link` to `target` (DOS paths; the target may be
// missing). False where the system cannot make one.
inline bool makeSymbolicLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
    if (underWine()) {
        const std::string unixLink = unixPath(link);
        std::string unixTarget = unixPath(target);
        if (unixLink.empty() || unixTarget.empty()) return false;
        if (!runUnix(L"Z:\\bin\\ln", L"ln -s " + quotedWide(unixTarget) + L" " + quotedWide(unixLink)))
            return false;
        // Wine does not wait for a Unix program: the link is looked for
        // until it is there (a dangling one shows as "no more files").
        for (int k = 0; k < 500; ++k) {
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileW(widen(link).c_str(), &data);
            if (h != INVALID_HANDLE_VALUE) {
                FindClose(h);
                return true;
            }
            if (GetLastError() != ERROR_FILE_NOT_FOUND) return true;
            Sleep(10);
        }
        return false;
    }
    return CreateSymbolicLinkW(widen(link).c_str(), widen(target).c_str(), 0x2) != 0;
#else
    std::string t = target, l = link;
    for (char& c : t)
        if (c == '\\') c = '/';
    for (char& c : l)
        if (c == '\\') c = '/';
    return symlink(t.c_str(), l.c_str()) == 0;
#endif
}

// A second name `link` of the file `existing`.
inline bool makeHardLink(const std::string& existing, const std::string& link) {
#ifdef _WIN32
    return CreateHardLinkW(widen(link).c_str(), widen(existing).c_str(), nullptr) != 0;
#else
    std::string e = existing, l = link;
    for (char& c : e)
        if (c == '\\') c = '/';
    for (char& c : l)
        if (c == '\\') c = '/';
    return ::link(e.c_str(), l.c_str()) == 0;
#endif
}

}  // namespace testsupport
