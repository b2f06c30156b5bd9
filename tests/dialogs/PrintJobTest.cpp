// Print jobs against a recording printer: the page arithmetic, the pages a
// text fills, the Print dialog's outcomes, spooler failures at the start
// and between pages, Cancel while printing, and the abort procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/CommandIds.h"
#include "dialogs/PrintJob.h"
#include "framework/Handle.h"
#include "tests/dialogs/PrinterFake.h"
#include "tests/support/Canvas.h"

namespace {

using dialogtest::numberedText;
using dialogtest::PrinterFake;

TEST(PageLayout, RowsAndCharactersFollowTheMetrics) {
    // A row is height plus external leading, and two rows go to the header and the gap: 48 + 2 =
    // 50, 6600 / 50 = 132, less 2 is 130. Margins come off both sides before dividing: at 600 dpi,
    // 75 on the left leaves 4650 of 4800 pixels, or 155 characters of 30. On the 400 by 300 page
    // the margins shrink to 400 / 20 = 20 and 300 / 20 = 15.
    struct Case {
        const char* description;
        int height, leading, average, maximum, pitch, horizontal, vertical, dpi;
        int rowHeight, rowsPerPage, charsPerLine, left, top;
        bool valid;
    } cases[] = {
        {"row height 10 on 600 pixels: a header and an empty row first", 10, 0, 8, 8, 0, 4800, 600, 0,
         10, 58, 600, 0, 0, true},
        {"external leading counts", 48, 2, 25, 25, 0, 4800, 6600, 0, 50, 130, 192, 0, 0, true},
        {"a fixed-pitch font's cell is its average width", 12, 0, 6, 9, 0, 700, 1000, 0, 12, 81, 116, 0, 0, true},
        {"a variable-pitch font takes the mean of average and maximum", 12, 0, 6, 9, TMPF_FIXED_PITCH, 700, 1000,
         0, 12, 81, 100, 0, 0, true},
        {"margins of an eighth and a quarter inch", 50, 0, 30, 30, 0, 4800, 6600, 600, 50, 124, 155, 75, 150, true},
        {"margins of a twentieth of a small page at most", 10, 0, 5, 5, 0, 400, 300, 600, 10, 25, 72, 20, 15, true},
        {"a page of one row still takes one", 30, 0, 10, 10, 0, 300, 40, 0, 30, 1, 30, 0, 0, true},
        {"no row height", 0, 0, 8, 8, 0, 4800, 600, 0, 0, 0, 0, 0, 0, false},
        {"no character width", 10, 0, 0, 1, 0, 4800, 600, 0, 10, 0, 0, 0, 0, false},
        {"no page", 10, 0, 8, 8, 0, 0, 0, 0, 10, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TEXTMETRICA m{};
        m.tmHeight = c.height;
        m.tmExternalLeading = c.leading;
        m.tmAveCharWidth = c.average;
        m.tmMaxCharWidth = c.maximum;
        // In Windows' text metrics a set TMPF_FIXED_PITCH bit means the font is not fixed-pitch.
        // That is why the row with the flag expects the mean: (6 + 9) / 2 = 7 in whole numbers and
        // 700 / 7 = 100 characters, against 700 / 6 = 116 without it.
        m.tmPitchAndFamily = static_cast<BYTE>(c.pitch);
        const PageLayout layout = pageLayout(m, c.horizontal, c.vertical, c.dpi, c.dpi);
        EXPECT_EQ(layout.valid(), c.valid);
        // An invalid layout is judged by valid() alone; the other numbers in those rows are not
        // compared.
        if (!c.valid) continue;
        EXPECT_EQ(layout.rowHeight, c.rowHeight);
        EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage);
        EXPECT_EQ(layout.charsPerLine, c.charsPerLine);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
    }
}

// Each test gets a fresh recording printer, an owner window and a print record. The record is made
// from the owner's handle, so the owner has to be declared before it.
class PrintJobTest : public ::testing::Test {
protected:
    // The events of lines printed on pages of `rows` rows (row height 10,
    // 600 characters a line, no margins): on each page "Page n of m" at the
    // right end of the header row, then the lines from the third row on.
    static std::vector<std::string> expectedPages(const std::vector<std::string>& lines, int rows) {
        std::vector<std::string> out = {"SetAbortProc", "StartDoc", "StartPage"};
        // Rounds up: 59 lines on pages of 58 give (59 + 57) / 58 = 2 pages, and 58 lines give 1.
        const int pages = (static_cast<int>(lines.size()) + rows - 1) / rows;
        int row = 0;
        int page = 1;
        for (const std::string& line : lines) {
            // The page turns only when another line is waiting. A text that exactly fills its last
            // page therefore gets no empty page after it.
            if (row == rows) {
                row = 0;
                ++page;
                out.push_back("EndPage");
                out.push_back("StartPage");
            }
            if (row == 0) {
                const std::string number = "Page " + std::to_string(page) + " of " + std::to_string(pages);
                // Characters are 8 pixels wide here, so the 11 characters of "Page 1 of 1" start
                // at (600 - 11) * 8 = 4712.
                out.push_back("TextOut " + std::to_string((600 - static_cast<int>(number.size())) * 8) + ",0 " +
                              number);
            }
            // The first line of a page is at y 20, below the header and the empty row, and the
            // 58th at (57 + 2) * 10 = 590.
            out.push_back("TextOut 0," + std::to_string((row + 2) * 10) + " " + line);
            ++row;
        }
        out.push_back("EndPage");
        out.push_back("EndDoc");
        return out;
    }

    PrinterFake printer;
    dialogtest::OwnerWindow owner;
    PRINTDLGA record = dialogtest::printRecord(owner.windowHandle());
};

TEST_F(PrintJobTest, LinesFillPagesUnderTheirHeader) {
    struct Case {
        const char* description;
        int lines;
        bool finalLineEnd;
        int pages;
    } cases[] = {
        {"one line", 1, false, 1},
        {"one page less a line", 57, false, 1},
        {"one full page", 58, false, 1},
        {"one line more than a page", 59, false, 2},
        {"116 lines: two full pages", 116, false, 2},
        {"a final line end starts no empty line", 58, true, 1},
        {"117 lines and a final line end", 117, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // One printer serves all rows, so the events of the row before are dropped.
        printer.events.clear();
        int32_t pageAtEnd = 0;
        std::string caption;
        {
            PrintJob job(&owner, &record);
            ASSERT_EQ(job.status, 0);
            ASSERT_EQ(job.printer, PrinterFake::token());
            EXPECT_EQ(job.page, 1);
            const PageLayout layout = job.layout();
            ASSERT_EQ(layout.rowsPerPage, 58);
            EXPECT_EQ(job.printLines(numberedText(c.lines, c.finalLineEnd).c_str(), layout), 0);
            // Status 0 ends the document properly, which is the EndDoc that expectedPages puts
            // last.
            job.finish(0);
            pageAtEnd = job.page;
            // The caption has to be read while the job is alive, because its window goes with it.
            caption = dialogtest::text(job.windowHandle(), kProgressCaption);
        }
        std::vector<std::string> lines;
        for (int i = 1; i <= c.lines; ++i) lines.push_back("line " + std::to_string(i));
        std::vector<std::string> expected = expectedPages(lines, 58);
        // The device context is released by the job's destructor, after EndDoc, so it is added
        // here and not in expectedPages.
        expected.push_back("DeleteDC");
        EXPECT_EQ(printer.events, expected);
        // The page counter stops at the last page used: 117 lines are 58 + 58 + 1, so it reads 3.
        EXPECT_EQ(pageAtEnd, c.pages);
        EXPECT_EQ(caption, "Print Page " + std::to_string(c.pages));
        EXPECT_EQ(printer.documentName, "Talve");
        EXPECT_TRUE(printer.outputNull);
        EXPECT_TRUE(printer.boxes.empty());
    }
}

TEST_F(PrintJobTest, TheHeaderLeavesRoomForThePageNumber) {
    // Forty characters of 8 pixels, narrow enough that both the header and the line have to be
    // cut.
    printer.horizontal = 40 * 8;
    {
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0);
        const PageLayout layout = job.layout();
        ASSERT_EQ(layout.charsPerLine, 40);
        (void)job.printLines("a line much longer than the forty characters of the page", layout,
                             "LEFT.TXT  |  RIGHT.TXT    2026-01-02 03:04");
        job.finish(0);
    }
    const std::vector<std::string> printed = printer.printed();
    // printed() lists the header and the line but not the page number, which is checked separately
    // among the events below.
    ASSERT_EQ(printed.size(), 2u);
    // The page number takes 11 of the 40 columns and starts at column 29. Two blanks before it
    // leave 27 characters for the header, which ends after the "2" of the date.
    EXPECT_EQ(printed[0], "0 LEFT.TXT  |  RIGHT.TXT    2") << "cut two blanks before \"Page 1 of 1\"";
    EXPECT_EQ(printed[1], "20 a line much longer than the forty charac") << "lines are cut at the margin";
    EXPECT_TRUE(printer.has("TextOut " + std::to_string((40 - 11) * 8) + ",0 Page 1 of 1"));
}

TEST_F(PrintJobTest, ThePrintFontIsTheLargestThatFitsTheWidestLine) {
    printer.dpi = 600;
    printer.horizontal = 4800;  // 8 inches, 7.75 between the margins: 4650 pixels
    // At 12 points a font is 100 pixels high with cells of 60, so 4650 / 60 = 77 columns fit, and
    // 80 columns need the next size. 11 points give 92 pixels, cells of 55 and 84 columns; 9
    // points give 75, 45 and 103. The smallest size, 7 points, gives 58, 34 and 136.
    struct Case {
        const char* description;
        int32_t columns;
        int points;
    } cases[] = {
        // A font of p points is p * 600 / 72 pixels high, its cells 3/5 of that.
        {"a short line: the largest size", 40, 12},
        {"77 columns", 77, 12},
        {"80 columns", 80, 11},
        {"100 columns", 100, 9},
        {"132 columns", 132, 7},
        {"wider than the smallest size: the smallest, and lines are cut", 400, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0);
        const PageLayout layout = job.useFontFor("Lucida Console", c.columns);
        ASSERT_TRUE(layout.valid());
        EXPECT_EQ(layout.pointSize, c.points);
        ASSERT_FALSE(printer.fonts.empty());
        EXPECT_STREQ(printer.fonts.back().lfFaceName, "Lucida Console");
        // A negative height asks Windows for the height of the characters without the internal
        // leading, which is how a point size is turned into pixels.
        EXPECT_EQ(printer.fonts.back().lfHeight, -MulDiv(c.points, 600, 72));
        EXPECT_EQ(layout.left, 75);
        EXPECT_EQ(layout.charsPerLine, 4650 / (MulDiv(c.points, 600, 72) * 3 / 5));
        // The row with 400 columns is left out, since even the smallest size holds just 136.
        if (c.columns <= 132) {
            EXPECT_GE(layout.charsPerLine, c.columns);
        }
    }
    {
        PrintJob job(&owner, &record);
        (void)job.useFontFor(nullptr, 10);
        EXPECT_STREQ(printer.fonts.back().lfFaceName, "Courier New") << "no face given";
    }
    // Windows cannot delete a font while it is selected in a device context, so the old font has
    // to go back before the job's own is deleted.
    EXPECT_EQ(printer.selectedFont, 0) << "the printer's own font is selected again at the end";
    // Every font created while looking for the right size is deleted too, not just the one that
    // was used last.
    EXPECT_EQ(printer.deletedFonts, static_cast<int>(printer.fonts.size()));
}

TEST_F(PrintJobTest, StartingOutcomes) {
    struct Case {
        const char* description;
        BOOL dialogAnswer;
        DWORD extendedError;
        // What the printer answers to each step. For StartDoc zero is a refusal as well as a
        // negative number, hence the two rows for it.
        int setAbort, startDoc, startPage;
        bool running;                 // status 0 with a printer
        int32_t status;               // when not running: 1, or any negative (-1 here)
        const char* box;              // nullptr: no message
        bool boxCaptionNull;
        // The events run to the end of the job's life. A started job that is destroyed without
        // finish() abandons its document, so even the last row ends in AbortDoc. After a refusal,
        // only steps that had succeeded are undone: AbortDoc appears only once StartDoc was
        // accepted.
        std::vector<std::string> events;
    } cases[] = {
        {"a Print dialog error is reported with its code", FALSE, PDERR_NODEFAULTPRN, 1, 1, 1, false, 1,
         "Cannot print (error 4104)", false, {}},
        {"a cancelled Print dialog ends quietly", FALSE, 0, 1, 1, 1, false, 1, nullptr, false, {}},
        {"the abort procedure refused", TRUE, 0, SP_ERROR, 1, 1, false, -1, "Error", true,
         {"SetAbortProc", "DeleteDC"}},
        {"the document refused", TRUE, 0, 1, SP_ERROR, 1, false, -1, "Error", true,
         {"SetAbortProc", "StartDoc", "DeleteDC"}},
        {"the document refused with zero", TRUE, 0, 1, 0, 1, false, -1, "Error", true,
         {"SetAbortProc", "StartDoc", "DeleteDC"}},
        {"the first page refused: the document is abandoned", TRUE, 0, 1, 1, 0, false, -1, "Error", true,
         {"SetAbortProc", "StartDoc", "StartPage", "AbortDoc", "DeleteDC"}},
        {"everything started", TRUE, 0, 1, 1, 1, true, 0, nullptr, false,
         {"SetAbortProc", "StartDoc", "StartPage", "AbortDoc", "DeleteDC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        printer.events.clear();
        printer.boxes.clear();
        printer.printDlgAnswer = c.dialogAnswer;
        printer.extendedError = c.extendedError;
        printer.setAbortAnswer = c.setAbort;
        printer.startDocAnswer = c.startDoc;
        // The answers are a list, one for each StartPage call, which lets another test accept the
        // first page and refuse the second.
        printer.startPageAnswers = {c.startPage};
        {
            PrintJob job(&owner, &record);
            // The job registers itself even if it could not start, and its destructor has to clear
            // the entry again in each of these cases.
            EXPECT_EQ(currentPrintJob(), &job);
            if (c.running) {
                EXPECT_EQ(job.status, 0);
                EXPECT_EQ(job.page, 1);
            } else if (c.status > 0) {
                EXPECT_EQ(job.status, c.status);
            } else {
                EXPECT_LT(job.status, 0);
            }
            // Once the Print dialog has agreed, the job holds the device context even if a later
            // step is refused, and so has to release it.
            EXPECT_EQ(job.printer != nullptr, c.dialogAnswer == TRUE);
        }
        EXPECT_EQ(currentPrintJob(), nullptr);
        EXPECT_EQ(printer.events, c.events);
        if (c.box) {
            ASSERT_EQ(printer.boxes.size(), 1u);
            EXPECT_EQ(printer.boxes[0].text, c.box);
            EXPECT_EQ(printer.boxes[0].captionNull, c.boxCaptionNull);
            if (!c.boxCaptionNull) {
                EXPECT_EQ(printer.boxes[0].caption, "Error");
            }
            EXPECT_EQ(printer.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        } else {
            EXPECT_TRUE(printer.boxes.empty());
        }
        // The owner must be usable again on every path, including those where the job stopped
        // halfway through its start.
        EXPECT_TRUE(IsWindowEnabled(owner.windowHandle()));
    }
}

TEST_F(PrintJobTest, APageRefusedBetweenPagesStopsAndAbandonsTheDocument) {
    struct Case {
        const char* description;
        int endPage;
        int startPage;
    } cases[] = {
        {"EndPage fails", SP_ERROR, 1},
        {"the next StartPage fails", 1, SP_OUTOFDISK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        printer.events.clear();
        printer.boxes.clear();
        printer.endPageAnswers = {c.endPage};
        // The first answer is for the page opened by the constructor, the second for the page
        // after the first full one.
        printer.startPageAnswers = {1, c.startPage};
        {
            PrintJob job(&owner, &record);
            ASSERT_EQ(job.status, 0);
            // 200 lines would fill four pages, so a loop that went on after the failure would
            // print far more than 58 lines.
            const int32_t last = job.printLines(numberedText(200, false).c_str(), job.layout());
            EXPECT_LT(last, 0);
            // Passing the negative status on is what makes finish() abandon the document rather
            // than end it.
            job.finish(last);
        }
        const std::vector<std::string> printed = printer.printed();
        ASSERT_EQ(printed.size(), 58u) << "the loop stops at the failed page";
        // The last line that got through is the 58th, at y 590, the bottom row of page one.
        EXPECT_EQ(printed.back(), "590 line 58");
        EXPECT_FALSE(printer.has("EndDoc"));
        EXPECT_TRUE(printer.has("AbortDoc"));
        ASSERT_EQ(printer.boxes.size(), 1u);
        EXPECT_EQ(printer.boxes[0].text, "Error");
    }
}

TEST_F(PrintJobTest, CancelStopsThePrintingAndEndsTheDocument) {
    HWND jobWindow = nullptr;
    BOOL abortAnswer = TRUE;
    // Stays true only if the owner is found enabled at every text that is printed.
    bool ownerEnabledWhilePrinting = true;
    {
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0);
        // Kept in a variable of its own, because the check after the job's end needs the handle to
        // see that the window is gone.
        jobWindow = job.windowHandle();
        ASSERT_NE(jobWindow, nullptr);
        printer.afterTextOut = [&](int n) {
            ownerEnabledWhilePrinting = ownerEnabledWhilePrinting && IsWindowEnabled(owner.windowHandle());
            // The user clicks Cancel while line 20 is being printed (the
            // page number was printed first).
            if (n == 21) PostMessageA(jobWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        };
        const int32_t last = job.printLines(numberedText(118, false).c_str(), job.layout());
        // A cancel is not a printer error: the result is 0, and finish(0) then ends the document
        // with EndDoc.
        EXPECT_EQ(last, 0);
        EXPECT_TRUE(job.isCancelled());
        job.finish(last);
        // Asked while the job still exists, since without a current job the procedure answers
        // TRUE.
        abortAnswer = PrintJob::abortProc(job.printer, 0);
    }
    const std::vector<std::string> printed = printer.printed();
    EXPECT_GE(printed.size(), 20u);
    EXPECT_LT(printed.size(), 118u) << "the loop stopped at the next step that looked at the messages";
    EXPECT_EQ(abortAnswer, FALSE) << "the spooler is told to abandon the job from the cancel on";
    EXPECT_TRUE(printer.has("EndDoc"));
    EXPECT_FALSE(ownerEnabledWhilePrinting);
    EXPECT_TRUE(IsWindowEnabled(owner.windowHandle()));
    EXPECT_FALSE(IsWindow(jobWindow));
    EXPECT_EQ(currentPrintJob(), nullptr);
}

// A window that counts a private message, to see the abort procedure
// dispatch the messages it finds.
class MessageCounter : public Window {
public:
    // Lies in the range from WM_USER on, which Windows leaves to window classes, so no system
    // message is counted by mistake.
    static constexpr UINT kMessage = WM_USER + 77;
    MessageCounter() : Window(GetModuleHandleA(nullptr)) { guitest::createTestWindow(this, 100, 100); }
    ~MessageCounter() {
        // The handle is tested first because the window may already be gone when the object ends.
        if (hwnd) DestroyWindow(hwnd);
    }
    int handleMessage(UINT message) override {
        if (message == kMessage) ++seen;
        return 1;
    }
    int seen = 0;
};

TEST_F(PrintJobTest, AbortProcedureLetsMessagesThroughUntilCancelled) {
    EXPECT_EQ(PrintJob::abortProc(nullptr, 0), TRUE) << "no job: go on";
    MessageCounter counter;
    PrintJob job(&owner, &record);
    ASSERT_EQ(job.status, 0);
    EXPECT_EQ(printer.abortProcedure, &PrintJob::abortProc);
    // A posted message waits in the queue until someone fetches it, so a count of 1 afterwards
    // shows that the abort procedure did.
    PostMessageA(counter.windowHandle(), MessageCounter::kMessage, 0, 0);
    EXPECT_EQ(PrintJob::abortProc(job.printer, 0), TRUE);
    EXPECT_EQ(counter.seen, 1);
    // Cancel pressed: the click reaches the job through the dialog.
    PostMessageA(job.windowHandle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // One call does both: it dispatches the waiting click, which cancels the job, and already
    // answers FALSE.
    EXPECT_EQ(PrintJob::abortProc(job.printer, 0), FALSE);
    EXPECT_TRUE(job.isCancelled());
    PostMessageA(counter.windowHandle(), MessageCounter::kMessage, 0, 0);
    EXPECT_EQ(PrintJob::abortProc(job.printer, 0), FALSE);
    EXPECT_EQ(counter.seen, 1) << "nothing more is dispatched once cancelled";
    // Empties the queue by hand, because the message held back after the cancel is still waiting
    // there while its window exists.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(PrintJobTest, ThePrinterChoiceHoldsForOneJob) {
    // A printer chosen by name (no device context handed back): the job makes
    // its own, and the record forgets the choice afterwards.
    printer.returnDC = false;
    printer.chosenDevice = "Other Printer";
    {
        // Both jobs in this test use the fixture's one record, so a choice left in it would reach
        // the second dialog.
        PrintJob job(&owner, &record);
        EXPECT_EQ(job.status, 0);
        EXPECT_EQ(job.printer, PrinterFake::token());
    }
    ASSERT_FALSE(printer.events.empty());
    // Creating the device context comes before every printing step and uses the driver, device,
    // port and mode that were chosen.
    EXPECT_EQ(printer.events[0], "CreateDC winspool|Other Printer|LPT1:|mode");
    EXPECT_EQ(record.hDevNames, nullptr);
    EXPECT_EQ(record.hDevMode, nullptr);
    EXPECT_EQ(record.hDC, nullptr);

    // The next Print dialog starts on the default printer again.
    printer.returnDC = true;
    printer.chosenDevice.clear();
    { PrintJob job(&owner, &record); }
    ASSERT_EQ(printer.dialogStartedOn.size(), 2u);
    // An empty name means the dialog was opened with no device preset, although the job before had
    // used another printer.
    EXPECT_EQ(printer.dialogStartedOn[1], "");
}

}  // namespace

// A UTF-8 text is printed as its characters, with the wide function; an
// ANSI text keeps its bytes.
TEST_F(PrintJobTest, DecodedTextIsPrintedAsItsCharacters) {
    // The printed texts without their y.
    auto texts = [this]() {
        std::vector<std::string> out;
        // An entry is "y text", so everything up to the first blank is dropped; blanks inside the
        // text stay.
        for (const std::string& e : printer.printed()) out.push_back(e.substr(e.find(' ') + 1));
        return out;
    };
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e\r\n\xE6\x97\xA5\xE6\x9C\xAC";
    {
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0);
        const PageLayout layout = job.layout();
        ASSERT_TRUE(layout.valid());
        // Gives the printer the x at which lines start on this page, for the list that printed()
        // makes.
        printer.leftX = layout.left;
        // Drops the events of the start, so only what printLines does is looked at.
        printer.events.clear();
        // The last argument marks the text as UTF-8. No header is given, so the two lines are the
        // only texts expected.
        EXPECT_EQ(job.printLines(utf8.c_str(), layout, nullptr, true), 0);
        EXPECT_EQ(texts(), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F" "e", "\xE6\x97\xA5\xE6\x9C\xAC"}));
        job.finish(0);
    }
    {
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0);
        const PageLayout layout = job.layout();
        printer.leftX = layout.left;
        printer.events.clear();
        // Without the UTF-8 argument the two bytes above 0x7F must arrive as they are, neither
        // decoded nor replaced.
        EXPECT_EQ(job.printLines("Gr\xFC\xDF" "e", layout), 0);
        EXPECT_EQ(texts(), std::vector<std::string>{"Gr\xFC\xDF" "e"});
        job.finish(0);
    }
}

namespace {

// The printed columns are those of the page layout whatever the printer
// font's own advances: a substituted face must not push the right column
// off the page.
TEST(PrintedText, CharactersArePlacedAtThePrintPitch) {
    // Tells whether a dark pixel lies in the columns from x0 up to but not including x1, at any
    // height. The red part alone decides, which is enough for black on white.
    auto inkIn = [](const testsupport::Canvas& canvas, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < canvas.height(); ++y)
                if (GetRValue(canvas.pixel(x, y)) < 128) return true;
        return false;
    };
    // A proportional font whose "l" is far narrower than the pitch. It is declared before the
    // canvases and so destroyed after them, as a font must not be deleted while selected.
    FontHandle font(CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Tahoma"));
    DialogServices services;
    // Columns of 40 pixels: the second "l" belongs at x 40, while the font's own advance would put
    // it right beside the first.
    services.textPitch = 40;
    testsupport::Canvas narrow(200, 30, RGB(255, 255, 255));
    ASSERT_TRUE(narrow.valid());
    SelectObject(narrow.dc(), font.get());
    ASSERT_TRUE(services.textOut(narrow.dc(), 0, 0, "ll", 2));
    EXPECT_TRUE(inkIn(narrow, 0, 20));
    EXPECT_FALSE(inkIn(narrow, 20, 40)) << "the pitch, not the font's narrow advance";
    EXPECT_TRUE(inkIn(narrow, 40, 60));
    // A wide character takes two columns.
    testsupport::Canvas wide(200, 30, RGB(255, 255, 255));
    SelectObject(wide.dc(), font.get());
    // The wide character fills columns 0 and 1, that is 2 * 40 = 80 pixels, so the "l" starts at x
    // 80 and not at 40.
    ASSERT_TRUE(services.textOutWide(wide.dc(), 0, 0, L"\x65E5l", 2));
    EXPECT_FALSE(inkIn(wide, 60, 80));
    EXPECT_TRUE(inkIn(wide, 80, 100)) << "the letter after it in column 2";
}

}  // namespace
