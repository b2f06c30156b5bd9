// A stand-in for the 3D-controls library, planted in a test's current
// directory: its registration entry leaves a mark in the environment, so the
// test can tell whether the program loaded it from there.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dRegister(HANDLE) {
    SetEnvironmentVariableA("TALVE_PLANTED_CTL3D", "loaded");
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dAutoSubclass(HANDLE) { return TRUE; }
extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dColorChange() { return TRUE; }
extern "C" __declspec(dllexport) BOOL WINAPI Ctl3dUnregister(HANDLE) { return TRUE; }
