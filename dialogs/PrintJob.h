// Printing the comparison: a PrintJob is the progress dialog of the job
// (one stage, Cancel) that also owns the printer device context, the print
// font and the spooler state. The text printed is the comparison's text as
// Copy gives it, cut to the page width; one text line per printed row in a
// fixed-pitch font sized to fit the widest line, inside page margins, under
// a header line on each page (the names, the date, "Page n of m").
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "dialogs/ProgressDialog.h"

// The page arithmetic of a printer, all divisions integer divisions. Inside
// the printable area a margin of an eighth of an inch is kept at the sides
// and a quarter inch at top and bottom (a twentieth of the page at most);
// the header line and an empty row come first on each page.
struct PageLayout {
    int32_t rowHeight = 0;     // tmHeight + tmExternalLeading
    int32_t charWidth = 0;     // tmAveCharWidth for a fixed-pitch font, else (average + maximum) / 2
    int32_t left = 0;          // x of every line
    int32_t top = 0;           // y of the header line; text rows follow one empty row below it
    int32_t rowsPerPage = 0;   // text rows under the header, at least 1
    int32_t charsPerLine = 0;  // characters that fit between the margins
    int32_t pointSize = 0;     // size of the print font, 0 when the printer's own font is used
    // False when the metrics cannot place a line (a row height or character
    // width of 0 or less, or no page): nothing can be printed then.
    bool valid() const { return rowHeight > 0 && charsPerLine > 0; }
    // y of text row `row` (0-based) of a page.
    int32_t rowY(int32_t row) const { return top + (row + 2) * rowHeight; }
};
// dpiX and dpiY of 0 or less leave no margins.
PageLayout pageLayout(const TEXTMETRICA& metrics, int horizontalResolution, int verticalResolution,
                      int dpiX = 0, int dpiY = 0);

// The print font's sizes, largest first: the largest that fits the widest
// line is taken, and lines wider than the smallest are cut.
constexpr int kLargestPrintPoints = 12;
constexpr int kSmallestPrintPoints = 7;

class PrintJob : public ProgressDialog {
public:
    static constexpr char kDocumentName[] = "Talve";

    // Starts the job: the progress dialog (captioned "Print") disables the
    // parent; the Print dialog runs on printRecord. A Print dialog error
    // shows "Cannot print (error N)" and leaves status 1; a Print dialog the
    // user cancelled leaves status 1 without a message. Otherwise the abort
    // procedure is set, the document "Talve" and its first page are started
    // (status 0, page 1, the dialog shows "Print Page 1"); a failing step
    // shows "Error" and leaves status negative.
    PrintJob(Window* parent, PRINTDLGA* printRecord);
    // Clears currentPrintJob, abandons a document still open (a failed
    // page), deletes the printer device context; then the progress dialog
    // goes (the parent is enabled again).
    ~PrintJob() override;

    // The next page: page + 1 shown as "Print Page N", EndPage, StartPage.
    // 0, or the failing spooler result (negative) after an "Error" box.
    [[nodiscard]] int32_t nextPage();
    // The printer's page arithmetic for its current font.
    PageLayout layout();
    // Selects the print font into the printer: face (Courier New when none)
    // at the largest size from kLargestPrintPoints down to
    // kSmallestPrintPoints at which `columns` characters fit between the
    // margins, else the smallest; returns the page arithmetic for it. The
    // font stays the job's until it ends.
    PageLayout useFontFor(const char* face, int32_t columns);
    // Prints the lines of text (CR LF or CR ends a line; there are 1 + the
    // number of CRs lines) from the first text row of the current page,
    // under `header` and "Page n of m" on each page, reporting each line to
    // step(); Cancel stops it. A page is turned only when a line is left for
    // it. Returns the last nextPage() result (0 when no page was turned); a
    // negative one stopped the loop. With utf8 the text is UTF-8 and each
    // line is printed with TextOutW, cut to the page's columns by display
    // width; otherwise its bytes go to TextOutA in the ANSI code page.
    int32_t printLines(const char* text, const PageLayout& page, const char* header = nullptr, bool utf8 = false);
    // Ends the last page and the document, unless lastPageResult is negative
    // (the document is then abandoned with the job).
    void finish(int32_t lastPageResult);

    // The abort procedure handed to the spooler: lets the job's messages
    // through (the dialog's own through IsDialogMessage) while Cancel has not
    // been pressed; TRUE to go on, FALSE once cancelled.
    static BOOL CALLBACK abortProc(HDC dc, int code);

    HDC printer = nullptr;       // the printer device context, or none
    PRINTDLGA* printRecord;      // the main window's print dialog record
    int32_t status = 0;          // negative after a failure, 1 after the Print dialog gave none, 0 running
    int32_t page = 0;            // the page being printed

private:
    // PrintDlg on the record; the printer from its device context or its
    // device names. The record's device names and mode are freed, so the
    // next Print dialog starts from the default printer. Returns the
    // extended error of a failed PrintDlg (0 when the user cancelled), else 0.
    DWORD choosePrinter();
    void showPageNumber();
    void errorBox();

    // The header of the current page: the header text, and "Page n of m" at
    // the right margin.
    void printHeader(const PageLayout& layout, const char* header, int32_t pages);

    bool documentOpen = false;   // StartDoc succeeded and EndDoc/AbortDoc has not run
    HFONT printFont = nullptr;   // selected by useFontFor, deleted with the job
    HGDIOBJ oldFont = nullptr;   // what the printer had selected before it
};

// The job in progress, for the abort procedure; null when none is.
PrintJob* currentPrintJob();
