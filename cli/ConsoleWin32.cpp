// The Windows console glue: binary standard streams (the report already has
// CR LF line ends), no critical-error boxes for drives without a disk, the
// command line's wildcards left alone, and Ctrl+C / Ctrl+Break as a request
// to stop.
#include "cli/Console.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>

#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "sides/TemporaryFiles.h"
#include "platform/win32/WideText.h"

// The mingw-w64 start-up code expands wildcards in the arguments unless this
// is 0; a pattern such as *.TXT must reach the program as it was typed.
extern "C" {
int _dowildcard = 0;
}

namespace {

volatile LONG interrupted = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (InterlockedExchange(&interrupted, 1) == 0) return TRUE;
    // A second request ends the process the ordinary way; this handler runs
    // on a thread of its own, so it may first remove the temporary files
    // recorded for this moment (a file still open elsewhere may stay).
    const TemporaryFiles::Record& record = TemporaryFiles::record();
    for (int i = 0; i < TemporaryFiles::Record::kSlots; ++i)
        if (record.inUse[i]) (void)platform::os().removeFile(record.files[i]);
    if (record.directory[0]) {
        std::string directory = record.directory;
        if (!directory.empty() && directory.back() == '\\') directory.pop_back();
        (void)platform::os().removeDirectory(directory.c_str());
    }
    return FALSE;
}

}  // namespace

void prepareConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

std::vector<std::string> commandArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide || count != argc) {
        // The system split the line another way than the run time did:
        // the run time's arguments, in the ANSI code page, stand.
        if (wide) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(platform::narrowText(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool interruptRequested() {
    return interrupted != 0;
}

void setInterruptRequested(bool requested) {
    InterlockedExchange(&interrupted, requested ? 1 : 0);
}

bool writeConsoleBytes(std::FILE* out, const char* bytes, size_t n, bool utf8) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return std::fwrite(bytes, 1, n, out) == n;
    // A console shows every character through its wide output.
    std::wstring wide;
    if (utf8) {
        const std::u16string units = utf8ToUtf16(bytes, n);
        wide.assign(units.begin(), units.end());
    } else if (n > 0 && n < 0x3FFFFFFF) {
        const int count = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), nullptr, 0);
        if (count > 0) {
            wide.resize(static_cast<size_t>(count));
            MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), &wide[0], count);
        }
    }
    if (std::fflush(out) != 0) return false;
    size_t done = 0;
    while (done < wide.size()) {
        const DWORD chunk = static_cast<DWORD>(wide.size() - done < 16384 ? wide.size() - done : 16384);
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}
