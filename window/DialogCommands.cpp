// The dialog commands of the main window.
#include "window/DialogCommands.h"

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DirOptionsDialog.h"
#include "dialogs/FileOptionsDialog.h"
#include "dialogs/PrintJob.h"
#include "dialogs/SelectFilesDialog.h"
#include "strings/FilePath.h"
#include "window/MainWindow.h"

namespace {
void sendCommand(MainWindow& window, int command) {
    if (window.windowHandle()) SendMessageA(window.windowHandle(), WM_COMMAND, static_cast<WPARAM>(command), 0);
}
}  // namespace

bool selectFilesCommand(MainWindow& window) {
    CompareDocument* document = window.document;
    if (!document) return false;
    FilePath leftBrowse(document->leftBase);
    FilePath rightBrowse(document->rightBase);
    FilePath left(document->left.path);
    FilePath right(document->right.path);
    {
        SelectFilesDialog dialog(&window, leftBrowse, rightBrowse, left, right);
        if (dialog.runModal() != 1) return false;
    }
    // The new document remembers its side paths as setPaths does; the next
    // dialog derives its browse patterns from them again.
    window.replaceDocuments(left.str(), right.str(), nullptr, nullptr);
    sendCommand(window, kCmdRefresh);
    return true;
}

void printCommand(MainWindow& window) {
    PrintJob job(&window, &window.printSetup);
    if (job.status < 0 || !job.printer) return;
    HWND hwnd = window.windowHandle();
    if (hwnd) EnableWindow(hwnd, FALSE);
    const PageLayout layout = job.layout();
    int32_t lastPage = 0;
    if (layout.valid() && window.document) {
        const DynStringPtr text = window.document->textOfRows(layout.charsPerLine);
        if (text) lastPage = job.printLines(text->str(), layout, window.document->textIsUtf8());
    }
    job.finish(lastPage);
    if (hwnd) EnableWindow(hwnd, TRUE);
}

void printSetupCommand(MainWindow& window) {
    PRINTDLGA& record = window.printSetup;
    const DWORD flags = record.Flags;
    record.Flags |= PD_PRINTSETUP;
    DialogServices& services = dialogServices();
    (void)services.printDlg(&record);
    record.Flags = flags;
    // A context the setup handed back is not used: Print makes its own.
    if (record.hDC) {
        (void)services.deleteDC(record.hDC);
        record.hDC = nullptr;
    }
}

bool directoryOptionsCommand(MainWindow& window) {
    Settings* record = settings();
    if (!record) return false;
    bool changed = false;
    {
        DirOptionsDialog dialog(&window, record);
        changed = dialog.runModal() == 1 && dialog.changed();
    }
    if (changed) sendCommand(window, kCmdRecompare);
    return changed;
}

bool fileOptionsCommand(MainWindow& window) {
    Settings* record = settings();
    if (!record) return false;
    int32_t options = record->Options;
    int32_t tabSize = record->Tabsize;
    {
        FileOptionsDialog dialog(&window, &options, &tabSize);
        if (dialog.runModal() != 1) return false;
    }
    record->Options = options;
    record->Tabsize = tabSize;
    sendCommand(window, kCmdRefresh);
    return true;
}

void aboutCommand(MainWindow& window) {
    AboutDialog dialog(&window);
    (void)dialog.runModal();
}
