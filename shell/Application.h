// The program's application: registers the window classes, loads the
// settings, creates the main window with the command line's two paths and
// its first refresh, and tears it all down after the message loop.
#pragma once

#include <memory>

#include "shell/ApplicationBase.h"
#include "shell/CommandLine.h"

class MainWindow;
class MergeWindow;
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
    // A merge command line (--merge BASE LEFT RIGHT -o OUTPUT) opens the
    // merge window instead; a faulty one or a merge that cannot be opened is
    // shown in a message box and ends the process with status 2. The
    // comparison options of talve-cli on either line (-i, -r, --tabsize N,
    // ...) change the settings for this run only; such an option without its
    // value or with a bad one is shown in a message box and ends the process
    // with status 2.
    // Returns 1.
    int initInstance() override;
    // Deletes the main window object, then the settings record (not saved
    // here: the main window writes them when it is destroyed).
    void exitInstance() override;

    MainWindow* mainWindow() const { return window.get(); }
    MergeWindow* mergeWindow() const { return merge.get(); }
    // The message loop; after a merge its status says whether the output
    // was saved without conflicts (0), not (1), or could not be made (2).
    int run() override;

    // Exit status of a command line with an unknown or incomplete option.
    static constexpr int kExitBadCommandLine = 2;

private:
    int startMerge(const MergeCommandLine& line);
    // Applies the command line's setting edits for this run only.
    void takeSessionEdits(const std::vector<SettingEdit>& edits);

    std::unique_ptr<Settings> settingsRecord;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MergeWindow> merge;  // instead of the main window for a merge command line
};

// The process's application; null before it is constructed.
Application* application();
