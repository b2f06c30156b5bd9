// The dialog commands of the main window.
#include "window/DialogCommands.h"

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DirOptionsDialog.h"
#include "dialogs/FileOptionsDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToLineDialog.h"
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
    // A name that names nothing is said so at once, and the window keeps
    // the comparison it shows.
    for (FilePath* chosen : {&left, &right}) {
        FilePath probe(*chosen);
        if (probe.determineKind() == PathKind::Undetermined) {
            const DynString text(chosen->str(), "\n\nFile not found");
            window.message(text.str(), MB_OK);
            return false;
        }
    }
    // The new document remembers its side paths as setPaths does; the next
    // dialog derives its browse patterns from them again.
    window.replaceDocuments(left.str(), right.str(), nullptr, nullptr);
    sendCommand(window, kCmdRefresh);
    return true;
}

void printCommand(MainWindow& window) {
    HWND hwnd = window.windowHandle();
    {
        PrintJob job(&window, &window.printSetup);
        if (job.status < 0 || !job.printer) return;
        // The Print dialog enables its owner again when it ends; the window
        // stays disabled while the pages go out.
        if (hwnd) EnableWindow(hwnd, FALSE);
        const PageLayout layout = job.layout();
        int32_t lastPage = 0;
        if (layout.valid() && window.document) {
            const DynStringPtr text = window.document->textOfRows(layout.charsPerLine);
            if (text) lastPage = job.printLines(text->str(), layout);
        }
        job.finish(lastPage);
    }
    if (hwnd) {
        EnableWindow(hwnd, TRUE);
        // Disabling the window took the keyboard focus from it, and enabling
        // a window never gives it back: the keys would reach nothing until
        // another window had taken and returned the focus.
        SetFocus(hwnd);
    }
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

namespace {
bool findFromCurrentRow(MainWindow& window, const FindRecord& record) {
    CompareDocument* document = window.document;
    if (!document || window.rowCount <= 0) return false;
    CompareDocument::SearchRequest request;
    request.text = record.text.c_str();
    request.matchCase = record.matchCase;
    request.forward = record.forward;
    // From the current row, else from just above the top row shown.
    const int32_t from = document->markAnchor >= 0 ? document->cursorRow : document->topRow - 1;
    const CompareDocument::SearchHit hit = document->findText(request, from);
    if (hit.row < 0) return false;
    window.showPair(hit.row, hit.side);
    return true;
}
}  // namespace

bool findCommand(MainWindow& window) {
    if (!window.document) return false;
    FindDialog dialog(&window, window.findRecord,
                      [&window](const FindRecord& record) { return findFromCurrentRow(window, record); });
    return dialog.runModal() == 1;
}

bool findNextCommand(MainWindow& window) {
    if (window.findRecord.text.empty()) return findCommand(window);
    if (findFromCurrentRow(window, window.findRecord)) return true;
    window.beep(0);
    return false;
}

bool goToLineCommand(MainWindow& window) {
    CompareDocument* document = window.document;
    if (!document || window.rowCount <= 0) return false;
    const int side = document->markAnchor >= 0 && document->markSides == 2 ? 2 : 1;
    CompareSide& shown = side == 1 ? document->left : document->right;
    const int32_t lines = shown.lineCount();
    if (lines <= 0) return false;
    int32_t line = 1;
    if (document->markAnchor >= 0) {
        const AlignedPair* pair = document->pairs.getPair(document->cursorRow);
        const int32_t own = pair ? (side == 1 ? pair->left : pair->right) : kNoLine;
        if (own >= 0) line = own + 1;
    }
    {
        GoToLineDialog dialog(&window, &line, lines, side == 1 ? "left file" : "right file");
        if (dialog.runModal() != 1) return false;
    }
    const int32_t row = document->rowOfLine(side, line - 1);
    if (row < 0) {
        window.beep(0);
        return true;
    }
    window.showPair(row, side);
    return true;
}
