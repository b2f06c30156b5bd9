// The program's application: registers the window classes, loads the
// settings, creates the main window with the command line's two paths and
// its first refresh, and tears it all down after the message loop.
#pragma once

#include <memory>

#include "shell/ApplicationBase.h"

class MainWindow;
class Settings;

class Application : public ApplicationBase {
public:
    // Records itself as the process's application (application()); no main
    // window and no settings record yet.
    Application();
    ~Application() override;

    // Registers the main window class and the gauge class. When the main
    // window class cannot be registered the start-up fails with exit
    // status 1 (initInstance then does nothing).
    void initFirstInstance() override;
    // 0 when a settings record exists already or the start-up failed.
    // Otherwise: the settings record with its defaults (window size from
    // the screen), loaded from the INI file and installed; the main window
    // (0 when it could not be created: exit status 0); the accelerator table
    // "TALVE" for it; the command line's first two tokens as the left and
    // right path (none: nothing set, one: only the left); the first refresh.
    // Returns 1.
    int initInstance() override;
    // Deletes the main window object, then the settings record (not saved
    // here: the main window writes them when it is destroyed).
    void exitInstance() override;

    MainWindow* mainWindow() const { return window.get(); }

private:
    std::unique_ptr<Settings> settingsRecord;
    std::unique_ptr<MainWindow> window;
};

// The process's application; null before it is constructed.
Application* application();
