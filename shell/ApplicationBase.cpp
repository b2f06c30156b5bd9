// Start-up, the optional 3D-controls library and the message loop.
#include "shell/ApplicationBase.h"

namespace {

constexpr UINT kQuietErrors = SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS;

using Ctl3dEntry = BOOL(WINAPI*)(HANDLE);

template <typename T>
T entryOf(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library by its full path in the system directory: a bare name would
// also be searched in the current directory, where any file of that name
// would be loaded into the process.
HMODULE loadControlsLibrary() {
    char path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    lstrcatA(path, "\\CTL3DV2.DLL");
    HMODULE module = LoadLibraryA(path);
    // Old loaders reported failure as a value of 32 or less.
    if (reinterpret_cast<UINT_PTR>(module) <= 32) return nullptr;
    return module;
}

}  // namespace

ApplicationBase::~ApplicationBase() { releaseControlsLibrary(); }

void ApplicationBase::start(HINSTANCE module, HINSTANCE previous, const char* line, int show) {
    instance = module;
    previousInstance = previous;
    commandLine = line;
    showCommand = show;
    accelerators = nullptr;
    const UINT before = SetErrorMode(kQuietErrors);
    controlsLibrary.reset(loadControlsLibrary());
    SetErrorMode(before);
    colourChange = nullptr;
    if (controlsLibrary) {
        HMODULE library = controlsLibrary.get();
        if (auto entry = entryOf<Ctl3dEntry>(library, "Ctl3dRegister")) entry(instance);
        if (auto entry = entryOf<Ctl3dEntry>(library, "Ctl3dAutoSubclass")) entry(instance);
        colourChange = entryOf<ColourChangeEntry>(library, "Ctl3dColorChange");
    }
}

void ApplicationBase::releaseControlsLibrary() {
    if (!controlsLibrary) return;
    if (auto entry = entryOf<Ctl3dEntry>(controlsLibrary.get(), "Ctl3dUnregister")) entry(instance);
    controlsLibrary.reset();
    colourChange = nullptr;
}

int ApplicationBase::run() {
    MSG msg{};
    // GetMessage returns -1 on failure: that ends the loop as well.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (accelerators && TranslateAcceleratorA(acceleratorWindow, accelerators, &msg)) continue;
        if (msg.message == WM_SYSCOLORCHANGE && colourChange) colourChange();
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    releaseControlsLibrary();
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

int runApplication(ApplicationBase& application, HINSTANCE instance, HINSTANCE previous,
                   const char* commandLine, int showCommand) {
    application.start(instance, previous, commandLine, showCommand);
    const UINT before = SetErrorMode(kQuietErrors);
    if (!previous) application.initFirstInstance();
    const int exitCode =
        application.initInstance() == 1 ? application.run() : application.startupStatus();
    application.exitInstance();
    SetErrorMode(before);
    return exitCode;
}
