// The main window's dialog commands on a real main window: a new bottom
// document from Select Files/Directories, the options stored and the
// comparison redone, printing the document's text, Print Setup's choice
// holding for one print, and About.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/DialogCommands.h"
#include "tests/dialogs/PrinterFake.h"
#include "tests/support/TempDir.h"
#include "window/MainWindow.h"

namespace {

using dialogtest::ModalDriver;
using dialogtest::post;

std::vector<std::string>& windowBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}
int recordBox(HWND, const char* text, const char*, UINT) {
    windowBoxes().push_back(text ? text : "");
    return IDOK;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class DialogCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        record = std::make_unique<Settings>();
        record->iniFile.assign(dir.file("talve.ini").c_str());
        previous = setSettings(record.get());
        static const bool registered = MainWindow::registerClass(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        windowBoxes().clear();
        window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
        ASSERT_NE(window->windowHandle(), nullptr);
        window->setQuitOnDestroy(false);
        window->prompts.messageBox = recordBox;
        pump();
    }
    void TearDown() override {
        if (window && window->windowHandle()) DestroyWindow(window->windowHandle());
        window.reset();
        pump();
        setSettings(previous);
    }
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Compares two files of the test directory, written with the texts.
    void openTexts(const std::string& left, const std::string& right) {
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("LEFT.TXT"), left));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("RIGHT.TXT"), right));
        window->setPaths(dir.file("LEFT.TXT").c_str(), dir.file("RIGHT.TXT").c_str());
        ASSERT_EQ(window->refresh(), 0);
        pump();
    }
    bool rowDiffers(int row) const {
        const AlignedPair* pair = window->document->pairs.getPair(row);
        return pair != nullptr && (pair->flags & 0x01) != 0;
    }

    dialogtest::CurrentDirectory keepCurrentDirectory;
    testsupport::TempDir dir;
    std::unique_ptr<Settings> record;
    Settings* previous = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DialogCommandsTest, SelectFilesOkReplacesEveryDocumentAndRefreshes) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\X.TXT"), "one\r\ntwo\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\X.TXT"), "one\r\nzwei\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "a\r\nb\r\nc\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("B.TXT"), "a\r\nc\r\n"));
    window->setPaths(dir.file("L\\").c_str(), dir.file("R\\").c_str());
    ASSERT_EQ(window->refresh(), 0);
    pump();
    ASSERT_EQ(window->openPairAt(0), kPairOpened);
    ASSERT_EQ(window->documentDepth(), 2u);

    const std::string a = dir.file("A.TXT");
    const std::string b = dir.file("B.TXT");
    ModalDriver driver("Select Files/Directories", [&](HWND d) {
        SetDlgItemTextA(d, kSelLeftEntry, a.c_str());
        SetDlgItemTextA(d, kSelRightEntry, b.c_str());
        dialogtest::finish(d, IDOK);
    });
    EXPECT_TRUE(selectFilesCommand(*window));
    EXPECT_EQ(window->documentDepth(), 1u);
    CompareDocument& doc = *window->document;
    EXPECT_EQ(doc.parent, nullptr);
    EXPECT_EQ(upper(doc.left.path.str()), upper(a));
    EXPECT_EQ(upper(doc.right.path.str()), upper(b));
    EXPECT_EQ(upper(doc.leftBase.str()), upper(a)) << "the sides are the remembered paths";
    EXPECT_EQ(upper(doc.rightBase.str()), upper(b));
    EXPECT_NE(doc.left.content, nullptr) << "the new comparison was refreshed";
    EXPECT_EQ(window->rowCount, doc.pairs.pairCount);
    EXPECT_GT(window->rowCount, 0);
    EXPECT_TRUE(windowBoxes().empty());
}

TEST_F(DialogCommandsTest, SelectFilesCancelKeepsTheComparison) {
    openTexts("a\r\n", "b\r\n");
    CompareDocument* before = window->document;
    const std::string left = before->left.path.str();
    ModalDriver driver("Select Files/Directories", [&](HWND d) {
        SetDlgItemTextA(d, kSelLeftEntry, "*.*");
        dialogtest::finish(d, IDCANCEL);
    });
    EXPECT_FALSE(selectFilesCommand(*window));
    EXPECT_EQ(window->document, before);
    EXPECT_EQ(std::string(window->document->left.path.str()), left);
}

TEST_F(DialogCommandsTest, FileOptionsAreStoredAndTheComparisonRedone) {
    record->Options = kDefaultOptions;
    record->Tabsize = 8;
    openTexts("Hello\r\n", "hello\r\n");
    ASSERT_TRUE(rowDiffers(0));

    {
        ModalDriver cancel("File Comparison Options", [&](HWND d) {
            dialogtest::click(d, kFileOptCase);
            post(d, IDCANCEL);
        });
        EXPECT_FALSE(fileOptionsCommand(*window));
        EXPECT_EQ(record->Options, kDefaultOptions);
        EXPECT_TRUE(rowDiffers(0));
    }
    ModalDriver ok("File Comparison Options", [&](HWND d) {
        dialogtest::click(d, kFileOptCase);
        SetDlgItemTextA(d, kFileOptTabsize, "4");
        post(d, IDOK);
    });
    EXPECT_TRUE(fileOptionsCommand(*window));
    EXPECT_EQ(record->Options, kDefaultOptions | kOptIgnoreCase);
    EXPECT_EQ(record->Tabsize, 4);
    EXPECT_FALSE(rowDiffers(0)) << "the refresh compared without letter case";
}

TEST_F(DialogCommandsTest, DirectoryOptionsRecompareOnlyAfterAChange) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (const char* name : {"L\\B.TXT", "L\\A.TXT", "R\\A.TXT", "R\\B.TXT"})
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(name), name));
    record->SortMode = kSortDate;
    window->setPaths(dir.file("L\\").c_str(), dir.file("R\\").c_str());
    ASSERT_EQ(window->refresh(), 0);
    pump();

    struct Case {
        const char* description;
        int clicked;  // 0: nothing
        bool recompared;
        int32_t sortMode;
    } cases[] = {
        {"nothing changed", 0, false, kSortDate},
        {"sort by name", kDirOptSortName, true, kSortName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A recompare shows the rows from scratch, scrolled to column 0.
        window->columnOffset = 3;
        ModalDriver driver("Directory Comparison Options", [&](HWND d) {
            if (c.clicked) dialogtest::click(d, c.clicked);
            post(d, IDOK);
        });
        EXPECT_EQ(directoryOptionsCommand(*window), c.recompared);
        EXPECT_EQ(record->SortMode, c.sortMode);
        EXPECT_EQ(window->columnOffset, c.recompared ? 0 : 3);
    }
}

TEST_F(DialogCommandsTest, PrintPutsTheDocumentTextOnThePages) {
    openTexts("same\r\nleft only line\r\nsame again\r\n", "same\r\nright only\r\nsame again\r\n");
    struct Case {
        const char* description;
        int horizontal;  // pixels; 8 per character
    } cases[] = {
        {"a wide page", 4800},
        {"a page of 40 characters", 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::PrinterFake printer;
        printer.horizontal = c.horizontal;
        bool enabledWhilePrinting = true;
        printer.afterTextOut = [&](int) {
            enabledWhilePrinting = enabledWhilePrinting && IsWindowEnabled(window->windowHandle());
        };
        printCommand(*window);
        const int32_t width = c.horizontal / 8;
        const DynStringPtr text = window->document->textOfRows(width);
        ASSERT_NE(text, nullptr);
        std::vector<std::string> expected;
        std::string all = text->str();
        int row = 1;
        for (size_t start = 0;;) {
            const size_t cr = all.find('\r', start);
            expected.push_back(std::to_string(10 * row++) + " " + all.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
            if (cr == std::string::npos) break;
            start = cr + 1 + (cr + 1 < all.size() && all[cr + 1] == '\n' ? 1 : 0);
        }
        EXPECT_EQ(printer.printed(), expected);
        for (const std::string& line : printer.printed()) EXPECT_LE(line.size(), 4u + width) << line;
        EXPECT_TRUE(printer.has("EndDoc"));
        EXPECT_FALSE(enabledWhilePrinting);
        EXPECT_TRUE(IsWindowEnabled(window->windowHandle()));
        EXPECT_TRUE(printer.boxes.empty());
    }
}

TEST_F(DialogCommandsTest, PrintSetupChoiceHoldsForTheNextPrintOnly) {
    openTexts("a\r\n", "b\r\n");
    dialogtest::PrinterFake printer;
    const DWORD flags = window->printSetup.Flags;
    printer.chosenDevice = "Other Printer";
    printSetupCommand(*window);
    ASSERT_EQ(printer.dialogFlags.size(), 1u);
    EXPECT_TRUE(printer.dialogFlags[0] & PD_PRINTSETUP);
    EXPECT_EQ(window->printSetup.Flags, flags) << "the setup flag is for that call only";

    printer.chosenDevice.clear();
    printCommand(*window);
    printCommand(*window);
    ASSERT_EQ(printer.dialogStartedOn.size(), 3u);
    EXPECT_EQ(printer.dialogStartedOn[1], "Other Printer");
    EXPECT_EQ(printer.dialogStartedOn[2], "") << "then the default printer again";
    EXPECT_FALSE(printer.dialogFlags[1] & PD_PRINTSETUP);
}

TEST_F(DialogCommandsTest, PrintDialogCancelledPrintsNothingAndSaysNothing) {
    openTexts("a\r\n", "b\r\n");
    dialogtest::PrinterFake printer;
    printer.printDlgAnswer = FALSE;
    printCommand(*window);
    EXPECT_TRUE(printer.events.empty());
    EXPECT_TRUE(printer.boxes.empty());
    EXPECT_TRUE(IsWindowEnabled(window->windowHandle()));
}

TEST_F(DialogCommandsTest, AboutOpensAndCloses) {
    ModalDriver driver("", [&](HWND d) { post(d, IDOK); });
    aboutCommand(*window);
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(IsWindowEnabled(window->windowHandle()));
}

TEST_F(DialogCommandsTest, MenuCommandsOpenTheirDialogs) {
    openTexts("a\r\n", "b\r\n");
    struct Case {
        int command;
        const char* caption;
        int button;
    } cases[] = {
        {kCmdSelectFiles, "Select Files/Directories", IDCANCEL},
        {kCmdDirectoryOptions, "Directory Comparison Options", IDCANCEL},
        {kCmdFileOptions, "File Comparison Options", IDCANCEL},
        {kCmdAbout, "", IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ModalDriver driver(c.caption, [&](HWND d) { post(d, c.button); });
        SendMessageA(window->windowHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
        EXPECT_TRUE(driver.ran());
    }
    dialogtest::PrinterFake printer;
    printer.printDlgAnswer = FALSE;
    SendMessageA(window->windowHandle(), WM_COMMAND, kCmdPrintSetup, 0);
    SendMessageA(window->windowHandle(), WM_COMMAND, kCmdPrint, 0);
    ASSERT_EQ(printer.dialogFlags.size(), 2u);
    EXPECT_TRUE(printer.dialogFlags[0] & PD_PRINTSETUP);
    EXPECT_FALSE(printer.dialogFlags[1] & PD_PRINTSETUP);
}

TEST_F(DialogCommandsTest, ClosingTheWindowClosesHelpOnlyWhenItWasUsed) {
    struct Case {
        const char* description;
        int command;  // 0: no help used
        UINT firstCall;
    } cases[] = {
        {"no help used: no WinHelp call at all", 0, 0},
        {"F1 (Index)", kCmdHelpIndex, HELP_CONTEXT},
        {"Info > Description", kCmdDescription, HELP_CONTEXTPOPUP},
        {"Help > Search", kCmdHelpSearch, HELP_PARTIALKEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        if (!window) {
            window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
            window->setQuitOnDestroy(false);
            window->prompts.messageBox = recordBox;
        }
        dialogtest::RecordingServices services;
        if (c.command) {
            SendMessageA(window->windowHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
            ASSERT_FALSE(services.helpCalls.empty());
            EXPECT_EQ(services.helpCalls[0].command, c.firstCall);
            if (c.command == kCmdHelpIndex) {
                EXPECT_EQ(services.helpCalls[0].data, static_cast<ULONG_PTR>(kContentsTopic));
            }
            services.helpCalls.clear();
        }
        SendMessageA(window->windowHandle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(window->windowHandle(), nullptr) << "the window closed";
        if (c.command) {
            ASSERT_EQ(services.helpCalls.size(), 1u);
            EXPECT_EQ(services.helpCalls[0].command, static_cast<UINT>(HELP_QUIT));
        } else {
            EXPECT_TRUE(services.helpCalls.empty());
        }
        window.reset();
        EXPECT_EQ(services.helpCalls.size(), c.command ? 1u : 0u) << "nothing more when the object goes";
        pump();
    }
}

}  // namespace
