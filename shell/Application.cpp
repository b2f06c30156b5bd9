// The program's start-up and tear-down around the message loop.
#include "shell/Application.h"

#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "shell/CommandLine.h"
#include "dialogs/GaugeWindow.h"
#include "dialogs/HelpClient.h"
#include "window/MainWindow.h"
#include "window/MergeWindow.h"

namespace {
// Holds the most recently constructed Application. The destructor clears it only if it still
// points at the object being destroyed, so a second instance that took over stays registered.
Application* theApplication = nullptr;
}  // namespace

Application* application() { return theApplication; }

Application::Application() {
    theApplication = this;
    // initInstance gives up when settings() is not null, so a new application has to start with no
    // installed record.
    setSettings(nullptr);
}

Application::~Application() {
    if (theApplication == this) theApplication = nullptr;
}

void Application::initFirstInstance() {
    // The test stops at the first failure: if the main window class is refused, the merge class is
    // not tried. Either way startupFailure becomes 1, which initInstance checks first.
    if (!MainWindow::registerClass(instance) || !MergeWindow::registerClass(instance)) startupFailure = 1;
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
    // Published only after load(), so code reading settings() sees the INI values, not bare
    // defaults.
    setSettings(settingsRecord.get());

    // Tested before the ordinary parse, so a merge line never reaches commandLinePaths and creates
    // no main window.
    const MergeCommandLine mergeLine = mergeCommandLine(commandLine);
    if (mergeLine.isMerge) {
        takeSessionEdits(mergeLine.edits);
        return startMerge(mergeLine);
    }

    const CommandLinePaths paths = commandLinePaths(commandLine);
    if (!paths.error.empty()) {
        MessageBoxA(nullptr, ("talve: " + paths.error + "\n\nUsage: talve [OPTIONS] [LEFT [RIGHT]]\n\n" +
                              "The comparison options are those of talve-cli (talve-cli --help).").c_str(),
                    "Talve", MB_OK | MB_ICONEXCLAMATION);
        startupFailure = kExitBadCommandLine;
        // Returning 0 makes runApplication skip run() and use startupStatus(), here 2;
        // exitInstance still runs and frees the settings record.
        return 0;
    }
    takeSessionEdits(paths.edits);

    // Help knows its contents topic from the main window's construction on.
    setContentsTopic(kContentsTopic);
    window = std::make_unique<MainWindow>(instance, showCommand);
    if (!window->windowHandle()) return 0;
    setAccelerators(LoadAcceleratorsA(instance, kResourceName), window->windowHandle());

    const char* left = paths.left ? paths.left->str() : nullptr;
    const char* right = paths.right ? paths.right->str() : nullptr;
    // A label counts only when a left path is given; otherwise start() takes over and the labels
    // are not applied.
    if (left != nullptr && (paths.leftLabel || paths.rightLabel)) {
        // A path is given, so this is start's plain case; the labels name
        // the sides between setting the paths and the first refresh.
        window->setPaths(left, right);
        applyLabels(*window->document, paths);
        (void)window->refresh();
    } else {
        window->start(left, right, !settingsRecord->stored());
    }
    return 1;
}

void Application::takeSessionEdits(const std::vector<SettingEdit>& edits) {
    if (edits.empty()) return;
    // Must be taken before applyEdits overwrites the record. With a stored tab size of 8 and
    // --tabsize 4, the run uses 4 while holdForSession receives 8.
    const Settings::SessionValues stored = settingsRecord->sessionValues();
    applyEdits(edits, *settingsRecord);
    // The options hold for this run; the INI file keeps its own.
    settingsRecord->holdForSession(stored);
}

int Application::startMerge(const MergeCommandLine& line) {
    if (!line.error.empty()) {
        MessageBoxA(nullptr, ("talve --merge: " + line.error + "\n\nUsage: talve --merge BASE LEFT RIGHT -o OUTPUT"
                              " [--label-base NAME] [--label-left NAME] [--label-right NAME]").c_str(),
                    "Talve", MB_OK | MB_ICONEXCLAMATION);
        startupFailure = MergeWindow::kExitTrouble;
        return 0;
    }
    MergeRequest request;
    request.base = line.base;
    request.left = line.left;
    request.right = line.right;
    request.output = line.output;
    request.baseLabel = line.labelBase;
    request.leftLabel = line.labelLeft;
    request.rightLabel = line.labelRight;
    merge = std::make_unique<MergeWindow>(instance);
    if (!merge->open(request, showCommand)) {
        merge.reset();
        startupFailure = MergeWindow::kExitTrouble;
        return 0;
    }
    setAccelerators(LoadAcceleratorsA(instance, kMergeAccelerators), merge->windowHandle());
    return 1;
}

int Application::run() {
    const int status = ApplicationBase::run();
    // The merge result replaces the quit code. It is read here because exitInstance, which runs
    // next, deletes the merge window.
    return merge ? merge->exitStatus() : status;
}

// Also runs after a failed start-up, when any of these pointers may be null. The windows go first
// because the main window still writes the settings as it is destroyed; the global pointer is then
// cleared before the record is freed.
void Application::exitInstance() {
    merge.reset();
    window.reset();
    if (settingsRecord) {
        setSettings(nullptr);
        settingsRecord.reset();
    }
}
