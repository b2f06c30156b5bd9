// The print job: printer choice, document and pages, the abort procedure
// and the loop that puts the lines on the pages.
#include "dialogs/PrintJob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Window.h"
#include "resources/CommandIds.h"
#include "dialogs/DialogServices.h"
#include "engine/TextEncoding.h"

namespace {
PrintJob* theJob = nullptr;

HWND ownerOf(Window* parent) { return parent ? parent->windowHandle() : nullptr; }
}  // namespace

PrintJob* currentPrintJob() { return theJob; }

PageLayout pageLayout(const TEXTMETRICA& metrics, int horizontalResolution, int verticalResolution) {
    PageLayout layout;
    layout.rowHeight = metrics.tmHeight + metrics.tmExternalLeading;
    const int32_t charWidth = (metrics.tmMaxCharWidth + metrics.tmAveCharWidth) / 2;
    if (layout.rowHeight <= 0 || charWidth <= 0 || horizontalResolution <= 0 || verticalResolution <= 0) {
        layout.charsPerLine = 0;
        return layout;
    }
    // A page shorter than two rows still takes one row per page.
    layout.rowsPerPage = std::max<int32_t>(verticalResolution / layout.rowHeight - 1, 1);
    layout.charsPerLine = horizontalResolution / charWidth;
    return layout;
}

PrintJob::PrintJob(Window* parent, PRINTDLGA* printRecord) : ProgressDialog(parent, 1), printRecord(printRecord) {
    theJob = this;
    setCaption("Print");
    status = 0;
    page = 0;

    DialogServices& services = dialogServices();
    const DWORD error = choosePrinter();
    if (error != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Cannot print (error %ld)", static_cast<long>(error));
        services.messageBox(ownerOf(parentWindow()), text, "Error", MB_OK | MB_ICONERROR);
        status = 1;
        return;
    }
    if (!printer) {
        // The user cancelled the Print dialog: nothing to print, nothing to say.
        status = 1;
        return;
    }

    // Each spooler call reports failure as zero or below; the job keeps a
    // negative status for every failure so that nothing is printed after it.
    status = services.setAbortProc(printer, abortProc);
    if (status > 0) {
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = kDocumentName;
        info.lpszOutput = nullptr;
        status = services.startDoc(printer, &info);
        if (status > 0) {
            documentOpen = true;
            status = services.startPage(printer);
            if (status > 0) {
                page = 1;
                showPageNumber();
                status = 0;
                return;
            }
        }
    }
    if (status >= 0) status = SP_ERROR;
    errorBox();
}

PrintJob::~PrintJob() {
    if (theJob == this) theJob = nullptr;
    if (printer) {
        DialogServices& services = dialogServices();
        if (documentOpen) (void)services.abortDoc(printer);
        (void)services.deleteDC(printer);
        printer = nullptr;
    }
}

DWORD PrintJob::choosePrinter() {
    printer = nullptr;
    if (!printRecord) return 0;
    DialogServices& services = dialogServices();
    if (!services.printDlg(printRecord)) return services.commDlgExtendedError();

    if (printRecord->hDC) {
        printer = printRecord->hDC;
        // The job owns the context from now on.
        printRecord->hDC = nullptr;
    } else if (printRecord->hDevNames) {
        auto* names = static_cast<DEVNAMES*>(GlobalLock(printRecord->hDevNames));
        if (names) {
            const char* base = reinterpret_cast<const char*>(names);
            DEVMODEA* mode =
                printRecord->hDevMode ? static_cast<DEVMODEA*>(GlobalLock(printRecord->hDevMode)) : nullptr;
            if (mode)
                printer = services.createDC(base + names->wDriverOffset, base + names->wDeviceOffset,
                                            base + names->wOutputOffset, mode);
            if (printRecord->hDevMode) GlobalUnlock(printRecord->hDevMode);
            GlobalUnlock(printRecord->hDevNames);
        }
    }
    if (printRecord->hDevNames) GlobalFree(printRecord->hDevNames);
    if (printRecord->hDevMode) GlobalFree(printRecord->hDevMode);
    printRecord->hDevNames = nullptr;
    printRecord->hDevMode = nullptr;
    return 0;
}

void PrintJob::showPageNumber() {
    char text[32];
    std::snprintf(text, sizeof text, "Print Page %ld", static_cast<long>(page));
    if (windowHandle()) SetDlgItemTextA(windowHandle(), kProgressCaption, text);
}

void PrintJob::errorBox() {
    dialogServices().messageBox(ownerOf(parentWindow()), "Error", nullptr, MB_OK | MB_ICONERROR);
}

int32_t PrintJob::nextPage() {
    ++page;
    showPageNumber();
    DialogServices& services = dialogServices();
    status = services.endPage(printer);
    if (status > 0) {
        status = services.startPage(printer);
        if (status > 0) {
            status = 0;
            return 0;
        }
    }
    if (status >= 0) status = SP_ERROR;
    errorBox();
    return status;
}

PageLayout PrintJob::layout() {
    TEXTMETRICA metrics{};
    DialogServices& services = dialogServices();
    if (!printer || !services.getTextMetrics(printer, &metrics)) return PageLayout{};
    return pageLayout(metrics, services.getDeviceCaps(printer, HORZRES), services.getDeviceCaps(printer, VERTRES));
}

int32_t PrintJob::printLines(const char* text, const PageLayout& layout, bool utf8) {
    if (!text || !printer || layout.rowsPerPage <= 0) return 0;
    int32_t lines = 1;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') ++lines;
    }
    DialogServices& services = dialogServices();
    int32_t row = 1;
    int32_t lastPage = 0;
    const char* line = text;
    for (int32_t k = 0; k < lines; ++k) {
        if (step(lines, k) != 0) break;
        const char* cr = std::strchr(line, '\r');
        const size_t length = cr ? static_cast<size_t>(cr - line) : std::strlen(line);
        if (utf8) {
            const std::u16string units = utf8ToUtf16(line, length);
            const std::wstring wide(units.begin(), units.end());
            (void)services.textOutWide(printer, 0, row * layout.rowHeight, wide.c_str(), static_cast<int>(wide.size()));
        } else {
            (void)services.textOut(printer, 0, row * layout.rowHeight, line, static_cast<int>(length));
        }
        if (cr) {
            line = cr + 1;
            if (*line == '\n') ++line;
        } else {
            line += length;
        }
        ++row;
        if (row > layout.rowsPerPage) {
            row = 1;
            lastPage = nextPage();
            if (lastPage < 0) break;
        }
    }
    return lastPage;
}

void PrintJob::finish(int32_t lastPageResult) {
    if (lastPageResult < 0 || !printer) return;
    DialogServices& services = dialogServices();
    (void)services.endPage(printer);
    (void)services.endDoc(printer);
    documentOpen = false;
}

BOOL CALLBACK PrintJob::abortProc(HDC, int) {
    PrintJob* job = theJob;
    if (!job) return TRUE;
    MSG msg;
    while (!job->isCancelled() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is ending: the job stops, and the message loop
            // still gets its quit message.
            (void)job->onCancelCommand(IDCANCEL, 0);
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!job->windowHandle() || !IsDialogMessageA(job->windowHandle(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return job->isCancelled() ? FALSE : TRUE;
}
