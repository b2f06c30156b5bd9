// The process entry point: the one application object, run. Nothing is
// meant to escape it; should something still (memory running out where no
// comparison step catches it), the temporary files of extracted members and
// read-once inputs are deleted before the process ends.
#include <windows.h>

#include <exception>
#include <new>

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
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    std::set_terminate(onTerminate);
    try {
        return runApplication(theProgram, instance, previous, commandLine, showCommand);
    } catch (const std::bad_alloc&) {
        TemporaryFiles::removeAll();
        MessageBoxA(nullptr, "Not enough memory to compare the files", "Talve", MB_OK | MB_ICONEXCLAMATION);
    } catch (...) {
        TemporaryFiles::removeAll();
    }
    return 3;
}
