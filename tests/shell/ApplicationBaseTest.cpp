// The order of the start-up steps, the error mode around them, and the
// message loop with its accelerator table and colour-change entry.
#include "shell/ApplicationBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/GuiTestSupport.h"

namespace {

// SetErrorMode returns the mode it replaces, so the mode is read by setting 0 and putting the old
// value back at once. The mode belongs to the whole process and is 0 for that moment.
UINT currentErrorMode() {
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

// A global, because the colour-change entry is a plain function without an argument to carry
// state. The test that counts sets it to zero first.
int colourChanges = 0;
BOOL WINAPI countColourChange() {
    ++colourChanges;
    return TRUE;
}

class CommandWindow : public Window {
public:
    CommandWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~CommandWindow() {
        // Done here and not left to the base class: messages sent during the destruction still
        // reach this class's handlers while its lists exist.
        if (hwnd) DestroyWindow(hwnd);
    }
    int handleMessage(UINT message) override {
        if (message == WM_KEYDOWN) keys.push_back(static_cast<int>(wParam));
        return 1;
    }
    int handleCommand() override {
        // The low word is the command's number; for a command from an accelerator Windows sets the
        // high word to 1.
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    std::vector<int> commands;
    std::vector<int> keys;
};

// Records the steps the entry point takes; initInstance prepares a window
// with an accelerator table and queues the messages the loop is to see.
class RecordingApplication : public ApplicationBase {
public:
    ~RecordingApplication() override {
        if (table) DestroyAcceleratorTable(table);
    }
    void initFirstInstance() override { steps.push_back("first"); }
    int initInstance() override {
        steps.push_back("instance");
        // Taken before the ready check, so the mode is recorded even when the start is refused.
        errorModeInside = currentErrorMode();
        if (!ready) return 0;
        window.reset(new CommandWindow);
        HWND hwnd = guitest::createTestWindow(window.get());
        // Handles the messages left from creating the window, so that the loop under test starts
        // with only those queued below.
        guitest::pumpMessages();
        ACCEL keys[] = {{FVIRTKEY, VK_F2, 104}, {FVIRTKEY | FCONTROL, VK_HOME, 146}};
        table = CreateAcceleratorTableA(keys, 2);
        setAccelerators(table, hwnd);
        setColourChangeEntry(countColourChange);
        PostMessageA(hwnd, WM_KEYDOWN, VK_F2, 0);    // an accelerator
        PostMessageA(hwnd, WM_KEYDOWN, VK_F3, 0);    // an ordinary key
        PostMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
        // The quit message is delivered only once the posted messages are used up, so the loop
        // sees all three before it ends with 7.
        PostQuitMessage(7);
        return 1;
    }
    void exitInstance() override {
        steps.push_back("exit");
        window.reset();
    }
    int run() override {
        steps.push_back("run");
        return ApplicationBase::run();
    }

    bool ready = true;
    std::vector<std::string> steps;
    UINT errorModeInside = 0;
    std::unique_ptr<CommandWindow> window;
    HACCEL table = nullptr;
    // Kept after exitInstance for the checks.
    std::vector<int> commands() const { return window ? window->commands : lastCommands; }
    std::vector<int> lastCommands;
};

class KeepingApplication : public RecordingApplication {
public:
    // The lists have to be copied before the base version runs, as it destroys the window that
    // owns them.
    void exitInstance() override {
        lastCommands = window ? window->commands : std::vector<int>{};
        lastKeys = window ? window->keys : std::vector<int>{};
        RecordingApplication::exitInstance();
    }
    std::vector<int> lastKeys;
};

TEST(ApplicationBase, EntryPointRunsTheStepsInOrderAndRestoresTheErrorMode) {
    const UINT before = currentErrorMode();
    KeepingApplication app;
    colourChanges = 0;
    const int exitCode = runApplication(app, GetModuleHandleA(nullptr), nullptr, "a b", SW_SHOWNORMAL);
    EXPECT_EQ(exitCode, 7) << "the quit message's code";
    EXPECT_EQ(app.steps, (std::vector<std::string>{"first", "instance", "run", "exit"}));
    // Masked, because the process may have had other error mode bits set before the start.
    EXPECT_EQ(app.errorModeInside & (SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS),
              static_cast<UINT>(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS));
    EXPECT_EQ(currentErrorMode(), before);
    // F2 became command 104 and never reached the window as a key; F3 did.
    EXPECT_EQ(app.lastCommands, (std::vector<int>{104}));
    EXPECT_EQ(app.lastKeys, (std::vector<int>{VK_F3}));
    EXPECT_EQ(colourChanges, 1);
}

TEST(ApplicationBase, NotReadySkipsTheLoopButStillExits) {
    RecordingApplication app;
    app.ready = false;
    // A previous instance that is not null makes the entry point leave out initFirstInstance. As
    // initInstance returns early, the window and the table are never made, and the exit step must
    // cope with that.
    HINSTANCE pretendPrevious = reinterpret_cast<HINSTANCE>(0x400000);
    const int exitCode = runApplication(app, GetModuleHandleA(nullptr), pretendPrevious, "", SW_SHOW);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"instance", "exit"})) << "no first-instance step";
}

class FailingApplication : public RecordingApplication {
public:
    void initFirstInstance() override {
        RecordingApplication::initFirstInstance();
        // Set in the first step and still there at the end: the exit status is 1, where a plain
        // refusal by initInstance gives 0.
        startupFailure = 1;
    }
    int initInstance() override {
        steps.push_back("instance");
        return startupFailure ? 0 : 1;
    }
};

TEST(ApplicationBase, StartupFailureBecomesTheExitStatus) {
    FailingApplication app;
    EXPECT_EQ(runApplication(app, GetModuleHandleA(nullptr), nullptr, "", SW_SHOW), 1);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"first", "instance", "exit"}));
}

class IdleApplication : public ApplicationBase {
public:
    void initFirstInstance() override {}
    int initInstance() override { return 0; }
    void exitInstance() override {}
};

std::string windowsPath(const char* path) {
    // Under Wine the root of the host's file system is drive Z:, so "/tmp/x" becomes "Z:\tmp\x". A
    // path with no leading slash only has its slashes turned.
    std::string out = path[0] == '/' ? std::string("Z:") + path : std::string(path);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

TEST(ApplicationBase, ControlsLibraryIsNotTakenFromTheCurrentDirectory) {
    char directory[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, directory), 0u);
    // GetTempPath ends its result with a backslash, so no separator is added.
    const std::string planted = std::string(directory) + "talve-ctl3d-plant";
    // The result is not checked, since the directory may be left from an earlier run; the copy
    // below fails if it is really absent.
    CreateDirectoryA(planted.c_str(), nullptr);
    const std::string dll = planted + "\\CTL3DV2.DLL";
    ASSERT_TRUE(CopyFileA(windowsPath(TALVE_FAKE_CTL3D).c_str(), dll.c_str(), FALSE)) << GetLastError();
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(planted.c_str()));
    // A null value removes the variable, so a mark inherited from the environment cannot be taken
    // for one set during the start.
    SetEnvironmentVariableA("TALVE_PLANTED_CTL3D", nullptr);
    {
        IdleApplication app;
        app.start(GetModuleHandleA(nullptr), nullptr, "", SW_SHOW);
        char mark[16] = {};
        EXPECT_EQ(GetEnvironmentVariableA("TALVE_PLANTED_CTL3D", mark, sizeof mark), 0u)
            << "the planted library was loaded";
        // Asked by full path, so a library of the same name loaded from the system directory does
        // not count.
        EXPECT_EQ(GetModuleHandleA(dll.c_str()), nullptr);
    }
    // The order matters: Windows does not remove a directory that is some process's current one,
    // nor one that still holds a file.
    SetCurrentDirectoryA(previous);
    DeleteFileA(dll.c_str());
    RemoveDirectoryA(planted.c_str());
}

}  // namespace
