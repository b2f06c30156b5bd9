// The process entry point: the one application object, run.
#include <windows.h>

#include "shell/Application.h"

namespace {
// Constructed before the entry point runs.
Application theProgram;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    return runApplication(theProgram, instance, previous, commandLine, showCommand);
}
