// The process entry point: the one application object, run. Nothing is
// meant to escape it; should something still (memory running out where no
// comparison step catches it), the temporary files of extracted members and
// read-once inputs are deleted before the process ends.
#include <windows.h>

#include <exception>
#include <new>
#include <string>

#include "platform/win32/WideText.h"
#include "shell/Application.h"
#include "sides/TemporaryFiles.h"

namespace {
// Constructed before the entry point runs.
Application theProgram;

// An exception that no handler takes (one thrown inside a window procedure
// cannot unwind through the system's frames) ends here.
[[noreturn]] void onTerminate() {
    TemporaryFiles::removeAll();
    std::abort();
}
// The arguments part of the command line (what WinMain's own parameter
// holds) read from the wide command line, in the narrow form of names: ANSI
// where the code page holds it, so that a name outside the code page
// arrives whole. The program's own name ends at its closing quote, or else
// at the first blank.
std::string argumentsText(const char* ansi) {
    const wchar_t* line = GetCommandLineW();
    if (!line) return ansi ? ansi : "";
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return platform::narrowText(line);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    std::set_terminate(onTerminate);
    try {
        const std::string arguments = argumentsText(commandLine);
        return runApplication(theProgram, instance, previous, arguments.c_str(), showCommand);
    } catch (const std::bad_alloc&) {
        TemporaryFiles::removeAll();
        MessageBoxA(nullptr, "Not enough memory to compare the files", "Talve", MB_OK | MB_ICONEXCLAMATION);
    } catch (...) {
        TemporaryFiles::removeAll();
    }
    return 3;
}
