// The Windows console glue: binary standard streams (the report already has
// CR LF line ends), no critical-error boxes for drives without a disk, the
// command line's wildcards left alone, and Ctrl+C / Ctrl+Break as a request
// to stop.
#include "cli/Console.h"

#include <windows.h>

#include <cstdio>

#include <fcntl.h>
#include <io.h>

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
    // A second request ends the process the ordinary way.
    return InterlockedExchange(&interrupted, 1) == 0 ? TRUE : FALSE;
}

}  // namespace

void prepareConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interruptRequested() {
    return interrupted != 0;
}

void setInterruptRequested(bool requested) {
    InterlockedExchange(&interrupted, requested ? 1 : 0);
}
