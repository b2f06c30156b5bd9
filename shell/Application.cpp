// The program's start-up and tear-down around the message loop.
#include "shell/Application.h"

#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "shell/CommandLine.h"
#include "dialogs/GaugeWindow.h"
#include "dialogs/HelpClient.h"
#include "window/MainWindow.h"

namespace {
Application* theApplication = nullptr;
}  // namespace

Application* application() { return theApplication; }

Application::Application() {
    theApplication = this;
    setSettings(nullptr);
}

Application::~Application() {
    if (theApplication == this) theApplication = nullptr;
}

void Application::initFirstInstance() {
    if (!MainWindow::registerClass(instance)) startupFailure = 1;
    GaugeWindow::registerClass(instance);
}

int Application::initInstance() {
    if (startupFailure != 0 || settings()) return 0;
    ScreenMetrics screen;
    screen.cxScreen = GetSystemMetrics(SM_CXSCREEN);
    screen.cyScreen = GetSystemMetrics(SM_CYSCREEN);
    screen.cyIconSpacing = GetSystemMetrics(SM_CYICONSPACING);
    settingsRecord = std::make_unique<Settings>(screen);
    settingsRecord->load();
    setSettings(settingsRecord.get());

    // Help knows its contents topic from the main window's construction on.
    setContentsTopic(kContentsTopic);
    window = std::make_unique<MainWindow>(instance, showCommand);
    if (!window->windowHandle()) return 0;
    setAccelerators(LoadAcceleratorsA(instance, kResourceName), window->windowHandle());

    const CommandLinePaths paths = commandLinePaths(commandLine);
    window->start(paths.left ? paths.left->str() : nullptr, paths.right ? paths.right->str() : nullptr,
                  !settingsRecord->stored());
    return 1;
}

void Application::exitInstance() {
    window.reset();
    if (settingsRecord) {
        setSettings(nullptr);
        settingsRecord.reset();
    }
}
