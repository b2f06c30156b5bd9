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

PageLayout pageLayout(const TEXTMETRICA& metrics, int horizontalResolution, int verticalResolution, int dpiX,
                      int dpiY) {
    PageLayout layout;
    layout.rowHeight = metrics.tmHeight + metrics.tmExternalLeading;
    // TMPF_FIXED_PITCH is set for a variable-pitch font; a fixed-pitch
    // font's cell is its average width.
    const bool fixedPitch = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    layout.charWidth = fixedPitch ? metrics.tmAveCharWidth : (metrics.tmMaxCharWidth + metrics.tmAveCharWidth) / 2;
    if (layout.rowHeight <= 0 || layout.charWidth <= 0 || horizontalResolution <= 0 || verticalResolution <= 0) {
        layout.charsPerLine = 0;
        return layout;
    }
    // The printable area already lies inside the printer's own margins: an
    // eighth of an inch more at the sides keeps 132 columns of the smallest
    // size on an A4 or Letter page, a quarter inch at top and bottom.
    layout.left = dpiX > 0 ? std::min(dpiX / 8, horizontalResolution / 20) : 0;
    layout.top = dpiY > 0 ? std::min(dpiY / 4, verticalResolution / 20) : 0;
    const int32_t height = verticalResolution - 2 * layout.top;
    // A page shorter than the header and a row still takes one row per page.
    layout.rowsPerPage = std::max<int32_t>(height / layout.rowHeight - 2, 1);
    layout.charsPerLine = (horizontalResolution - 2 * layout.left) / layout.charWidth;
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
    dialogServices().textPitch = 0;
    if (printer) {
        DialogServices& services = dialogServices();
        if (documentOpen) (void)services.abortDoc(printer);
        if (printFont) {
            (void)services.selectObject(printer, oldFont);
            (void)services.deleteObject(printFont);
            printFont = nullptr;
        }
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
    return pageLayout(metrics, services.getDeviceCaps(printer, HORZRES), services.getDeviceCaps(printer, VERTRES),
                      services.getDeviceCaps(printer, LOGPIXELSX), services.getDeviceCaps(printer, LOGPIXELSY));
}

PageLayout PrintJob::useFontFor(const char* face, int32_t columns) {
    if (!printer) return PageLayout{};
    DialogServices& services = dialogServices();
    const int dpiY = services.getDeviceCaps(printer, LOGPIXELSY);
    PageLayout chosen;
    for (int points = kLargestPrintPoints; points >= kSmallestPrintPoints; --points) {
        LOGFONTA lf{};
        lf.lfHeight = -MulDiv(points, dpiY > 0 ? dpiY : 72, 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfQuality = PROOF_QUALITY;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        lstrcpynA(lf.lfFaceName, face && *face ? face : "Courier New", LF_FACESIZE);
        HFONT font = services.createFont(&lf);
        if (!font) break;
        HGDIOBJ previous = services.selectObject(printer, font);
        if (printFont) {
            (void)services.deleteObject(printFont);
        } else {
            oldFont = previous;
        }
        printFont = font;
        chosen = layout();
        chosen.pointSize = points;
        if (chosen.valid() && chosen.charsPerLine >= columns) break;
    }
    const PageLayout result = chosen.valid() ? chosen : layout();
    services.textPitch = result.valid() ? result.charWidth : 0;
    return result;
}

namespace {

// The UTF-16 units of the characters of UTF-8 text that fit in `columns`
// display columns.
std::wstring wideInColumns(const char* utf8, size_t n, int32_t columns) {
    const std::u16string units = utf8ToUtf16(utf8, n);
    size_t fit = 0;
    int32_t used = 0;
    while (fit < units.size()) {
        uint32_t cp = units[fit];
        size_t step = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && fit + 1 < units.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[fit + 1] - 0xDC00u);
            step = 2;
        }
        const int width = displayWidth(cp);
        if (used + width > columns) break;
        used += width;
        fit += step;
    }
    return std::wstring(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(fit));
}

}  // namespace

void PrintJob::printHeader(const PageLayout& layout, const char* header, int32_t pages) {
    DialogServices& services = dialogServices();
    char pageText[48];
    std::snprintf(pageText, sizeof pageText, "Page %ld of %ld", static_cast<long>(page), static_cast<long>(pages));
    const int32_t pageLength = static_cast<int32_t>(std::strlen(pageText));
    // The header's own text keeps clear of the page number.
    const int32_t room = std::max<int32_t>(layout.charsPerLine - pageLength - 2, 0);
    if (header && *header) {
        // The header names the sides: a name outside the ANSI code page
        // (an archive member's, say) is UTF-8.
        const size_t n = std::strlen(header);
        if (isUtf8Name(header, n)) {
            const std::wstring wide = wideInColumns(header, n, room);
            (void)services.textOutWide(printer, layout.left, layout.top, wide.c_str(), static_cast<int>(wide.size()));
        } else {
            const int32_t length = std::min<int32_t>(static_cast<int32_t>(n), room);
            (void)services.textOut(printer, layout.left, layout.top, header, length);
        }
    }
    const int32_t x = layout.left + std::max<int32_t>(layout.charsPerLine - pageLength, 0) * layout.charWidth;
    (void)services.textOut(printer, x, layout.top, pageText, pageLength);
}

int32_t PrintJob::printLines(const char* text, const PageLayout& layout, const char* header, bool utf8) {
    if (!text || !printer || layout.rowsPerPage <= 0) return 0;
    int32_t lines = 1;
    const char* end = text;
    for (; *end; ++end) {
        if (*end == '\r') ++lines;
    }
    // A final line end ends the last line; it starts no empty one.
    if (end > text && (end[-1] == '\n' || end[-1] == '\r')) --lines;
    const int32_t pages = (lines + layout.rowsPerPage - 1) / layout.rowsPerPage;
    DialogServices& services = dialogServices();
    int32_t row = 0;
    int32_t lastPage = 0;
    const char* line = text;
    for (int32_t k = 0; k < lines; ++k) {
        if (step(lines, k) != 0) break;
        if (row == layout.rowsPerPage) {
            // Only a line that is left turns the page: the last page is
            // never an empty one.
            row = 0;
            lastPage = nextPage();
            if (lastPage < 0) break;
        }
        if (row == 0) printHeader(layout, header, pages);
        const char* cr = std::strchr(line, '\r');
        const size_t length = cr ? static_cast<size_t>(cr - line) : std::strlen(line);
        if (utf8) {
            const std::wstring wide = wideInColumns(line, length, layout.charsPerLine);
            (void)services.textOutWide(printer, layout.left, layout.rowY(row), wide.c_str(), static_cast<int>(wide.size()));
        } else {
            const int32_t shown = std::min<int32_t>(static_cast<int32_t>(length), layout.charsPerLine);
            (void)services.textOut(printer, layout.left, layout.rowY(row), line, shown);
        }
        if (cr) {
            line = cr + 1;
            if (*line == '\n') ++line;
        } else {
            line += length;
        }
        ++row;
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
