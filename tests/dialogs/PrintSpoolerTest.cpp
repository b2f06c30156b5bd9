// A print job through the system's own printer and spooler: run by
// tests/dialogs/print-to-pdf.sh, which makes sure that printer is a PDF
// printer under CUPS, then reads the PDF back and checks its lines and pages.
// Run on its own, the test is skipped: it would print on the default printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/PrintJob.h"
#include "tests/dialogs/PrinterFake.h"

namespace {

// The system's services, with the Print dialog answering for the default
// printer instead of asking the user.
class DefaultPrinterServices : public dialogtest::RecordingServices {
public:
    BOOL printDlg(PRINTDLGA* record) override {
        const DWORD flags = record->Flags;
        record->Flags |= PD_RETURNDEFAULT;
        const BOOL result = PrintDlgA(record);
        record->Flags = flags;
        return result;
    }
    DWORD commDlgExtendedError() override { return CommDlgExtendedError(); }
};

TEST(RealSpooler, PrintsPagesOnTheSystemPrinter) {
    const char* token = std::getenv("TALVE_SPOOLER_TOKEN");
    if (!token || !*token) GTEST_SKIP() << "run by tests/dialogs/print-to-pdf.sh with a PDF printer";
    DefaultPrinterServices services;
    dialogtest::OwnerWindow owner;
    PRINTDLGA record = dialogtest::printRecord(owner.windowHandle());
    int32_t lines = 0;
    int32_t pages = 0;
    {
        PrintJob job(&owner, &record);
        ASSERT_EQ(job.status, 0) << (services.boxes.empty() ? "" : services.boxes[0].text);
        // Lines of 132 columns, as a comparison of two 60-character sides
        // gives them, each ending in a mark that shows it was printed whole.
        const PageLayout layout = job.useFontFor(nullptr, 132);
        ASSERT_TRUE(layout.valid());
        EXPECT_GE(layout.charsPerLine, 132) << "point size " << layout.pointSize;
        // Two pages: one full, three lines on the second.
        lines = layout.rowsPerPage + 3;
        std::string text;
        for (int32_t k = 1; k <= lines; ++k) {
            std::string line = std::string(token) + " line " + std::to_string(k) + " ";
            const std::string end = " E" + std::to_string(k);
            while (line.size() + end.size() < 132) line += static_cast<char>('a' + line.size() % 26);
            text += line + end;
            if (k < lines) text += "\r\n";
        }
        EXPECT_EQ(job.printLines(text.c_str(), layout, "LEFT.TXT  |  RIGHT.TXT"), 0);
        job.finish(0);
        pages = job.page;
    }
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(services.boxes.empty());
    // What the script checks in the PDF.
    std::printf("TALVE_SPOOLER lines=%ld pages=%ld\n", static_cast<long>(lines), static_cast<long>(pages));
}

}  // namespace
