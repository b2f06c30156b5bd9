// The abstract application: what the process does between its entry point
// and its exit. It keeps WinMain's arguments, the optional 3D-controls
// library and the accelerator table, and runs the message loop; a derived
// application decides what the first instance registers, what makes it
// ready to run and what it tears down.
#pragma once

#include <windows.h>

#include "framework/Handle.h"

class ApplicationBase {
public:
    using ColourChangeEntry = BOOL(WINAPI*)();

    ApplicationBase() = default;
    virtual ~ApplicationBase();
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // Called only when there is no previous instance.
    virtual void initFirstInstance() = 0;
    // 1 when the application is ready to run; anything else skips run.
    virtual int initInstance() = 0;
    virtual void exitInstance() = 0;
    // The message loop, until WM_QUIT (or a failing GetMessage): a message
    // that the accelerator table translates for the accelerator window is
    // done; WM_SYSCOLORCHANGE is passed on to the 3D-controls library when it
    // is loaded; then TranslateMessage and DispatchMessage. Afterwards the
    // 3D-controls library is unregistered and freed. Returns the quit
    // message's wParam (0 when GetMessage failed).
    virtual int run();

    // Keeps the four arguments (the command line is not copied), clears the
    // accelerator table and, with critical-error and open-file boxes off,
    // loads the 3D-controls library CTL3DV2.DLL from the system directory
    // only. When it loads: Ctl3dRegister and Ctl3dAutoSubclass (each when
    // exported) and the colour-change entry Ctl3dColorChange are taken. A
    // missing library is normal.
    void start(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

    // The exit status when initInstance did not return 1: 0 unless the
    // derived application set another (a window class it could not register).
    int startupStatus() const { return startupFailure; }
    bool hasControlsLibrary() const { return static_cast<bool>(controlsLibrary); }

protected:
    // Installs the accelerator table and the window its commands go to.
    void setAccelerators(HACCEL table, HWND window) {
        accelerators = table;
        acceleratorWindow = window;
    }
    // The entry called on WM_SYSCOLORCHANGE (normally Ctl3dColorChange).
    void setColourChangeEntry(ColourChangeEntry entry) { colourChange = entry; }

    HINSTANCE instance = nullptr;
    HINSTANCE previousInstance = nullptr;  // always null on Win32
    const char* commandLine = nullptr;     // WinMain's, not copied
    int showCommand = SW_SHOWDEFAULT;
    int startupFailure = 0;

private:
    void releaseControlsLibrary();

    ModuleHandle controlsLibrary;                 // CTL3DV2.DLL when loaded
    ColourChangeEntry colourChange = nullptr;     // its Ctl3dColorChange
    HACCEL accelerators = nullptr;                // loaded by initInstance
    HWND acceleratorWindow = nullptr;             // receives translated keys
};

// The steps of the entry point for `application`: start; the error mode
// SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS (the previous one kept);
// initFirstInstance when there is no previous instance; run when
// initInstance returns 1 (its result is the exit code, else
// startupStatus()); exitInstance; the previous error mode again. Returns
// the exit code.
int runApplication(ApplicationBase& application, HINSTANCE instance, HINSTANCE previous,
                   const char* commandLine, int showCommand);
