// The dialog commands of the main window.
#include "window/DialogCommands.h"

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "resources/CommandIds.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DirOptionsDialog.h"
#include "dialogs/FileOptionsDialog.h"
#include "dialogs/FiltersDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToLineDialog.h"
#include "dialogs/PrintJob.h"
#include "dialogs/SelectFilesDialog.h"
#include "strings/FilePath.h"
#include "window/MainWindow.h"

#include <cstdio>
#include <cstring>
#include <string>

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
    // The comparison shown goes away: its unsaved edits are asked about
    // first, as for a drop or Exit, and Cancel keeps it.
    if (window.askToSave() == kSaveCancelled) return false;
    // The new document remembers its side paths as setPaths does; the next
    // dialog derives its browse patterns from them again.
    window.replaceDocuments(left.str(), right.str(), nullptr, nullptr);
    sendCommand(window, kCmdRefresh);
    return true;
}

namespace {

// The face to print in: the view font's when it is fixed-pitch and
// scalable, else none (the print job's own choice).
std::string printFace(MainWindow& window) {
    HWND hwnd = window.windowHandle();
    HDC dc = GetDC(hwnd);
    if (!dc) return std::string();
    HGDIOBJ old = SelectObject(dc, window.viewFont.get());
    TEXTMETRICA tm{};
    char face[LF_FACESIZE] = {};
    const bool measured = GetTextMetricsA(dc, &tm) && GetTextFaceA(dc, LF_FACESIZE, face) > 0;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    const bool fixedPitch = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    const bool scalable = (tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0;
    return measured && fixedPitch && scalable ? std::string(face) : std::string();
}

// The widest line of a text, in characters (display columns for UTF-8).
int32_t widestLine(const char* text, bool utf8) {
    int32_t widest = 0;
    int32_t length = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            length = 0;
            continue;
        }
        if (utf8) {
            const size_t n = std::strcspn(p, "\r\n");
            length = static_cast<int32_t>(displayColumns(p, n));
            p += n - 1;
        } else {
            ++length;
        }
        if (length > widest) widest = length;
    }
    return widest;
}

// The document's text: the marked rows, or every row.
DynStringPtr printedText(CompareDocument& document, bool selection, int32_t width) {
    if (selection) return document.textOfRows(width);
    const int32_t anchor = document.markAnchor, end = document.markEnd, cursor = document.cursorRow;
    const int16_t sides = document.markSides;
    document.removeMark();
    DynStringPtr text = document.textOfRows(width);
    document.markAnchor = anchor;
    document.markEnd = end;
    document.cursorRow = cursor;
    document.markSides = sides;
    return text;
}

}  // namespace

void printCommand(MainWindow& window) {
    HWND hwnd = window.windowHandle();
    CompareDocument* document = window.document;
    // With rows marked the Print dialog offers them and starts on them;
    // without, it prints all and offers no selection.
    PRINTDLGA& record = window.printSetup;
    const bool marked = document && document->markAnchor >= 0 && document->markSides != kNoSide;
    record.Flags &= ~static_cast<DWORD>(PD_SELECTION | PD_NOSELECTION);
    record.Flags |= marked ? PD_SELECTION : PD_NOSELECTION;
    {
        PrintJob job(&window, &record);
        if (job.status < 0 || !job.printer) return;
        // The Print dialog enables its owner again when it ends; the window
        // stays disabled while the pages go out.
        if (hwnd) EnableWindow(hwnd, FALSE);
        int32_t lastPage = 0;
        if (document) {
            const bool selection = marked && (record.Flags & PD_SELECTION) != 0;
            const bool utf8 = document->textIsUtf8();
            DynStringPtr whole = printedText(*document, selection, 0);
            const PageLayout layout =
                job.useFontFor(printFace(window).c_str(), whole ? widestLine(whole->str(), utf8) : 0);
            if (layout.valid() && whole) {
                // Lines wider than the smallest font allows are cut as the
                // view cuts them, both sides alike.
                DynStringPtr text = widestLine(whole->str(), utf8) > layout.charsPerLine
                                        ? printedText(*document, selection, layout.charsPerLine)
                                        : std::move(whole);
                SYSTEMTIME now{};
                GetLocalTime(&now);
                char date[32];
                std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay,
                              now.wHour, now.wMinute);
                const std::string header = std::string(document->left.shownName()) + "  |  " +
                                           document->right.shownName() + "    " + date;
                if (text) lastPage = job.printLines(text->str(), layout, header.c_str(), utf8);
            }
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
    bool changed = false, rescan = false;
    {
        DirOptionsDialog dialog(&window, record);
        changed = dialog.runModal() == 1 && dialog.changed();
        rescan = changed && dialog.needsRescan();
    }
    // New names or another set of entries need a new scan; other changes
    // re-sort and re-pair what is listed.
    if (rescan) sendCommand(window, kCmdRefresh);
    else if (changed) sendCommand(window, kCmdRecompare);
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

bool filtersCommand(MainWindow& window) {
    Settings* record = settings();
    if (!record) return false;
    LineFilterSet filters = record->filters;
    {
        FiltersDialog dialog(&window, &filters, (record->Options & kOptIgnoreCase) != 0);
        if (dialog.runModal() != 1) return false;
    }
    record->filters = std::move(filters);
    sendCommand(window, kCmdRefresh);
    return true;
}

void aboutCommand(MainWindow& window) {
    AboutDialog dialog(&window);
    (void)dialog.runModal();
}

namespace {
// Moves a dialog that covers the row shown at pair off it: below the row
// when the dialog fits there on the monitor, else above it; its x stays.
void keepDialogOffRow(MainWindow& window, HWND dialog, int32_t pair) {
    if (dialog == nullptr) return;
    CompareDocument& document = *window.document;
    const int row = document.distanceOfKind(document.topRow, pair, CompareDocument::hiddenMode());
    if (row < 0 || row > window.visibleRows) return;
    RECT band{0, window.rowsTop + row * window.rowHeight, window.clientWidth,
              window.rowsTop + (row + 1) * window.rowHeight};
    MapWindowPoints(window.windowHandle(), nullptr, reinterpret_cast<POINT*>(&band), 2);
    RECT box{};
    GetWindowRect(dialog, &box);
    if (box.bottom <= band.top || box.top >= band.bottom) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoA(MonitorFromRect(&band, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
    const int height = box.bottom - box.top;
    int top = band.bottom + 8;
    if (top + height > work.bottom) top = band.top - 8 - height;
    if (top < work.top) top = band.bottom + 8;  // no room either way: below, partly off the work area
    SetWindowPos(dialog, nullptr, box.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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
    // The Find dialog stays open for the next search: it must not hide the
    // row it found.
    if (Dialog* dialog = currentDialog()) keepDialogOffRow(window, dialog->windowHandle(), hit.row);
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
    const int side = document->markAnchor >= 0 && document->markSides == kRightSide ? kRightSide : kLeftSide;
    CompareSide& shown = side == kLeftSide ? document->left : document->right;
    const int32_t lines = shown.lineCount();
    if (lines <= 0) return false;
    int32_t line = 1;
    if (document->markAnchor >= 0) {
        const AlignedPair* pair = document->pairs.getPair(document->cursorRow);
        const int32_t own = pair ? (side == kLeftSide ? pair->left : pair->right) : kNoLine;
        if (own >= 0) line = own + 1;
    }
    {
        GoToLineDialog dialog(&window, &line, lines, side == kLeftSide ? "left file" : "right file");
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
