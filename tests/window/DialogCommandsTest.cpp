// The main window's dialog commands on a real main window: a new bottom
// document from Select Files/Directories, the options stored and the
// comparison redone, printing the document's text, Print Setup's choice
// holding for one print, and About.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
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

// The list lives in a function-local static because recordBox is a plain function with no fixture
// to reach. It therefore outlives each test, and SetUp empties it and boxAnswers so that no text
// or answer leaks into the next one.
std::vector<std::string>& windowBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}
// Answers for the next boxes, in order; IDOK once they run out.
std::deque<int>& boxAnswers() {
    static std::deque<int> answers;
    return answers;
}
// Stands in for the window's message box: it notes the text, drops caption and flags, and hands
// out the front of boxAnswers. With {IDNO} queued, the first box gets IDNO and a second one IDOK.
// A null text is noted as an empty string, since std::string cannot be built from null.
int recordBox(HWND, const char* text, const char*, UINT) {
    windowBoxes().push_back(text ? text : "");
    if (boxAnswers().empty()) return IDOK;
    const int answer = boxAnswers().front();
    boxAnswers().pop_front();
    return answer;
}

// The files the directory lists, letter for letter.
std::vector<std::string> namesIn(const std::string& dir) {
    // The directory must end in a backslash, as TempDir::path() does, because the search pattern
    // is made by appending "*" directly. Subdirectories are left out.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    // A search that cannot start gives an empty list, so a test comparing against expected names
    // fails on the names.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The settings file of the test is no file of the comparison.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && std::string(found.cFileName) != "talve.ini")
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order of a directory search depends on the file system, so the names are sorted by byte.
    // Capitals come first: "Notes.BAK" stands before "Notes.txt".
    std::sort(names.begin(), names.end());
    return names;
}

std::string upper(std::string s) {
    // The inner cast matters: toupper is undefined for negative values, which a plain char gives
    // for bytes above 0x7F.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives each test a fresh temporary directory, a Settings record of its own and a real main window
// whose message boxes go to recordBox. The record is installed before the window is made and taken
// out after the window is gone, so the window never runs on another test's settings.
class DialogCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        record = std::make_unique<Settings>();
        record->iniFile.assign(dir.file("talve.ini").c_str());
        // setSettings hands back the record that was installed before. It is kept so that TearDown
        // can put it back before this fixture's record is destroyed.
        previous = setSettings(record.get());
        // The window tests of this program may have registered the class
        // already; a second registration then fails.
        WNDCLASSA existing{};
        // A static, so the registration is tried once per process and later tests reuse the
        // result. GetClassInfoA is asked only when registering failed, to tell "already there"
        // from a real failure.
        static const bool registered = MainWindow::registerClass(GetModuleHandleA(nullptr)) ||
                                       GetClassInfoA(GetModuleHandleA(nullptr), kResourceName, &existing);
        ASSERT_TRUE(registered);
        windowBoxes().clear();
        boxAnswers().clear();
        window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
        ASSERT_NE(window->windowHandle(), nullptr);
        window->setQuitOnDestroy(false);
        // The hook can only be set once the window object exists, so boxes are recorded from here
        // on, not during construction.
        window->prompts.messageBox = recordBox;
        pump();
    }
    void TearDown() override {
        // A test may have closed the window or dropped the object already, so both are checked.
        // The system window goes first, then the object, and then the messages still queued are
        // dispatched while the test's settings are in place.
        if (window && window->windowHandle()) DestroyWindow(window->windowHandle());
        window.reset();
        pump();
        setSettings(previous);
    }
    static void pump() {
        MSG msg;
        // PeekMessageA returns at once when the queue is empty, where GetMessageA would wait, so
        // this handles what is pending and comes back.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Compares two files of the test directory, written with the texts.
    void openTexts(const std::string& left, const std::string& right) {
        // A failing ASSERT leaves only this helper, not the test that called it; the test's own
        // checks then run on whatever the window shows.
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("LEFT.TXT"), left));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("RIGHT.TXT"), right));
        window->setPaths(dir.file("LEFT.TXT").c_str(), dir.file("RIGHT.TXT").c_str());
        ASSERT_EQ(window->refresh(), 0);
        pump();
    }
    // Bit 0x01 of the flags is taken as "the sides differ". A row that has no pair counts as not
    // differing, so a false result alone does not prove that the row exists.
    bool rowDiffers(int row) const {
        const AlignedPair* pair = window->document->pairs.getPair(row);
        return pair != nullptr && (pair->flags & 0x01) != 0;
    }

    dialogtest::CurrentDirectory keepCurrentDirectory;
    // Members are destroyed in reverse order, so the window and the settings record are gone
    // before the directory and its files are removed. Keep the directory declared ahead of them.
    testsupport::TempDir dir;
    std::unique_ptr<Settings> record;
    Settings* previous = nullptr;
    std::unique_ptr<MainWindow> window;
};

// The command must refuse a name that is not on disk with exactly one box and leave the old
// document as it was. Paths are compared in capitals, so the letter case of the path in the
// message does not matter here.
TEST_F(DialogCommandsTest, SelectFilesWithANameThatIsNotThereSaysSoAndKeepsTheComparison) {
    openTexts("one\r\n", "two\r\n");
    const std::string shownLeft = window->document->left.path.str();
    const std::string missing = dir.file("MISTYPED.TXT");
    const std::string right = dir.file("RIGHT.TXT");
    // The driver has to be in place before the command is called: the dialog is answered while
    // that call is still running, and the checks after it see the finished result.
    ModalDriver driver("Select Files/Directories", [&](HWND d) {
        SetDlgItemTextA(d, kSelLeftEntry, missing.c_str());
        SetDlgItemTextA(d, kSelRightEntry, right.c_str());
        dialogtest::finish(d, IDOK);
    });
    EXPECT_FALSE(selectFilesCommand(*window));
    ASSERT_EQ(windowBoxes().size(), 1u);
    EXPECT_EQ(upper(windowBoxes()[0]), upper(missing + "\n\nFile not found"));
    EXPECT_EQ(window->document->left.path.str(), shownLeft) << "the sides it had";
    // "one" against "two" makes a single aligned row, so 1 means the first comparison is still
    // shown.
    EXPECT_EQ(window->rowCount, 1);
}

TEST_F(DialogCommandsTest, AFirstStartAsksWhatToCompare) {
    bool asked = false;
    ModalDriver driver("Select Files/Directories", [&](HWND d) {
        asked = true;
        dialogtest::finish(d, IDCANCEL);
    });
    // No paths are passed, so there is nothing to compare and the dialog has to come up by itself.
    // A rowCount of -1 stands for a window that shows no comparison, as opposed to an empty one.
    window->start(nullptr, nullptr, true);
    pump();
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->rowCount, -1) << "Cancel leaves the empty window";
    EXPECT_TRUE(windowBoxes().empty());
}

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
    // Opening the X.TXT pair puts a file comparison on top of the directory comparison, which
    // makes the depth 2. OK in the dialog must then replace both, not just the top one, leaving
    // depth 1 and no parent.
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
    // Fetched after the command, because the document shown before has been replaced by then.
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

// Leaving a modified comparison through OK asks first, as a drop or Exit
// does: Cancel keeps the comparison with its edits.
TEST_F(DialogCommandsTest, SelectFilesOkAsksToSaveTheEditsFirst) {
    struct Case {
        const char* description;
        int answer;
        bool replaced;         // the new comparison is shown
        std::string leftText;  // LEFT.TXT afterwards
    } cases[] = {
        {"Cancel keeps the comparison and its edits", IDCANCEL, false, "a\r\nb\r\n"},
        {"No drops the edits", IDNO, true, "a\r\nb\r\n"},
        {"Yes saves them first", IDYES, true, "b\r\n"},
    };
    // A.TXT and B.TXT are the files chosen in every case; they are never edited, so writing them
    // once is enough.
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "x\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("B.TXT"), "y\r\n"));
    const std::string a = dir.file("A.TXT");
    const std::string b = dir.file("B.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        (void)platform::native().removeFile(dir.file("LEFT.BAK").c_str());
        openTexts("a\r\nb\r\n", "b\r\n");
        // With "a", "b" on the left and only "b" on the right, row 0 holds the left's lone "a".
        // Clearing it leaves "b\r\n" as the edited left text, which is what the Yes case expects
        // on disk. The edit is in memory only until a save, so Cancel and No leave the file at
        // "a\r\nb\r\n".
        window->markRow(0, 1);
        window->clearMarked();
        ASSERT_TRUE(window->document->pairs.anyFlag(kPairLeftEdited));
        // Copied now, since the command may replace the document whose name the question shows.
        const std::string shown = window->document->left.shownName();
        windowBoxes().clear();
        // Queued after openTexts, and replacing anything left over, so this answer goes to the
        // first box the command raises.
        boxAnswers().assign({c.answer});
        ModalDriver driver("Select Files/Directories", [&](HWND d) {
            SetDlgItemTextA(d, kSelLeftEntry, a.c_str());
            SetDlgItemTextA(d, kSelRightEntry, b.c_str());
            dialogtest::finish(d, IDOK);
        });
        EXPECT_EQ(selectFilesCommand(*window), c.replaced);
        pump();
        ASSERT_FALSE(windowBoxes().empty());
        EXPECT_EQ(windowBoxes()[0], shown + "\n\nSave Modifications?");
        EXPECT_EQ(upper(window->document->left.path.str()), upper(c.replaced ? a : dir.file("LEFT.TXT")));
        // Only a Cancel still shows the edited document. After No or Yes the pairs belong to the
        // new comparison, which has no edits.
        EXPECT_EQ(window->document->pairs.anyFlag(kPairLeftEdited), !c.replaced) << "the edits stay while shown";
        EXPECT_EQ(testsupport::TempDir::readAll(dir.file("LEFT.TXT")), c.leftText);
    }
}

// Under Wine names are those of a case-sensitive file system: a file chosen
// in the dialog and saved stays the file it was, under its own name, with
// its backup beside it, and no other spelling of it appears.
TEST_F(DialogCommandsTest, ASaveAfterSelectFilesWritesTheFilesChosenUnderTheirOwnNames) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Notes.txt"), "a\r\nb\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Other.txt"), "b\r\n"));
    window->setPaths(dir.file("Notes.txt").c_str(), dir.file("Other.txt").c_str());
    ASSERT_EQ(window->refresh(), 0);
    // Nothing is typed: OK takes the paths the dialog was filled with, so the names make a round
    // trip through its entries. They are compared below without upper(), as the spelling is what
    // is being tested.
    ModalDriver driver("Select Files/Directories", [&](HWND d) { dialogtest::finish(d, IDOK); });
    EXPECT_TRUE(selectFilesCommand(*window));
    pump();
    EXPECT_EQ(std::string(window->document->left.path.str()), dir.file("Notes.txt"));
    EXPECT_EQ(std::string(window->document->right.path.str()), dir.file("Other.txt"));
    window->markRow(0, 1);
    window->clearMarked();
    boxAnswers().assign({IDYES});
    EXPECT_EQ(window->askToSave(), kSaved);
    // The whole listing is compared, so a save under another spelling would show as an extra name.
    // Notes.BAK holds the text from before the edit.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Notes.BAK", "Notes.txt", "Other.txt"}));
    EXPECT_EQ(testsupport::TempDir::readAll(dir.file("Notes.txt")), "b\r\n");
    EXPECT_EQ(testsupport::TempDir::readAll(dir.file("Notes.BAK")), "a\r\nb\r\n");
}

// A name typed in other letters than the file's own still finds the file
// where names match whatever their case; the save goes to the file read
// (by identity), under its own name, never to a new file of the typed name.
TEST_F(DialogCommandsTest, ASaveGoesToTheFileReadUnderItsOwnNameWhateverTheLettersTyped) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Notes.txt"), "a\r\nb\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("Other.txt"), "b\r\n"));
    window->setPaths(dir.file("notes.TXT").c_str(), dir.file("OTHER.txt").c_str());
    // A refresh other than 0 means that the typed names did not find the files. On such a file
    // system there is nothing to test, so the case is skipped, not failed.
    if (window->refresh() != 0) GTEST_SKIP() << "names here match only in their own letters";
    window->markRow(0, 1);
    window->clearMarked();
    boxAnswers().assign({IDYES});
    EXPECT_EQ(window->askToSave(), kSaved);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Notes.BAK", "Notes.txt", "Other.txt"}));
    EXPECT_EQ(testsupport::TempDir::readAll(dir.file("Notes.txt")), "b\r\n");
    EXPECT_EQ(testsupport::TempDir::readAll(dir.file("Notes.BAK")), "a\r\nb\r\n");
    EXPECT_EQ(std::string(window->document->left.shownName()).find("notes.TXT") != std::string::npos, true)
        << "the name shown is the one given";
}

TEST_F(DialogCommandsTest, SelectFilesCancelKeepsTheComparison) {
    openTexts("a\r\n", "b\r\n");
    // The address is kept, not just the path: Cancel must leave the same document object in place,
    // not an equal new one. The "*.*" typed below must be dropped.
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
    // Set before openTexts, because the refresh in there already compares with these options. With
    // the defaults "Hello" and "hello" must differ, or the later change would prove nothing.
    record->Options = kDefaultOptions;
    record->Tabsize = 8;
    openTexts("Hello\r\n", "hello\r\n");
    ASSERT_TRUE(rowDiffers(0));

    {
        // The block ends this driver before the second one is made for the same caption. The box
        // is clicked and then cancelled, so a dialog that stored its changes too early would be
        // caught here.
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
    // Exactly one bit is added to the defaults, so the other options must come through the dialog
    // unchanged.
    EXPECT_EQ(record->Options, kDefaultOptions | kOptIgnoreCase);
    EXPECT_EQ(record->Tabsize, 4);
    EXPECT_FALSE(rowDiffers(0)) << "the refresh compared without letter case";
}

TEST_F(DialogCommandsTest, DirectoryOptionsRecompareOnlyAfterAChange) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (const char* name : {"L\\B.TXT", "L\\A.TXT", "R\\A.TXT", "R\\B.TXT"})
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(name), name));
    // Put in before the first refresh, so the dialog opens on sort by date. The order of the cases
    // below matters: the first must find this value untouched, and the second changes it for good.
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
        // OK is pressed in both cases. Only a changed option may lead to a recompare, which shows
        // in columnOffset: 3 survives without one and becomes 0 with one.
        ModalDriver driver("Directory Comparison Options", [&](HWND d) {
            if (c.clicked) dialogtest::click(d, c.clicked);
            post(d, IDOK);
        });
        EXPECT_EQ(directoryOptionsCommand(*window), c.recompared);
        EXPECT_EQ(record->SortMode, c.sortMode);
        EXPECT_EQ(window->columnOffset, c.recompared ? 0 : 3);
    }
}

// The printed lines: the TextOut events at the left margin (x 0 on the
// recording printer), without their y.
std::vector<std::string> printedTexts(const dialogtest::PrinterFake& printer) {
    std::vector<std::string> texts;
    // Each printed entry is the y, a space and the text, so "150 abc" gives "abc". Only the first
    // space is cut at; the text may hold more. An entry with no space stays whole, because npos +
    // 1 wraps round to 0.
    for (const std::string& line : printer.printed()) texts.push_back(line.substr(line.find(' ') + 1));
    return texts;
}

// The lines of a text, without the line end of the last.
std::vector<std::string> linesOf(const std::string& all) {
    std::vector<std::string> lines;
    // A line ends at CR, with a following LF taken along; a lone LF does not split. For "a\r\nb"
    // the CR at 1 gives "a" and moves start to 3, and then "b" runs to the end. For "a\r\n" start
    // reaches the size and the loop ends without an empty last line.
    for (size_t start = 0; start < all.size();) {
        const size_t cr = all.find('\r', start);
        lines.push_back(all.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
        if (cr == std::string::npos) break;
        start = cr + 1 + (cr + 1 < all.size() && all[cr + 1] == '\n' ? 1 : 0);
    }
    return lines;
}

TEST_F(DialogCommandsTest, PrintPutsTheDocumentTextOnThePagesInAFontThatFitsIt) {
    openTexts("same\r\nleft only line\r\nsame again\r\n", "same\r\nright only\r\nsame again\r\n");
    struct Case {
        const char* description;
        int horizontal;  // pixels; 60 dots a point at 600 dpi, cells 3/5 of the height
        bool cut;
    } cases[] = {
        {"a wide page: the whole lines", 4800, false},
        {"a page narrower than the lines at the smallest size: cut", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        dialogtest::PrinterFake printer;
        printer.horizontal = c.horizontal;
        printer.dpi = 600;
        printer.vertical = 6000;
        // The smaller of an eighth of an inch and a twentieth of the width: min(75, 240) = 75 on
        // the wide page and min(75, 50) = 50 on the narrow one. That leaves 4650 and 900 pixels
        // for text.
        const int margin = std::min(600 / 8, c.horizontal / 20);
        printer.leftX = margin;
        // Starts true and turns false once a TextOut sees the window disabled. If no text came out
        // at all it would stay true, and the check at the end would fail.
        bool enabledWhilePrinting = true;
        printer.afterTextOut = [&](int) {
            enabledWhilePrinting = enabledWhilePrinting && IsWindowEnabled(window->windowHandle());
        };
        printCommand(*window);
        ASSERT_FALSE(printer.fonts.empty());
        // A negative lfHeight asks Windows for a character height, so the sign is turned round.
        // The last font made is taken as the one the pages were printed in.
        const LONG height = -printer.fonts.back().lfHeight;
        const int32_t width = (c.horizontal - 2 * margin) / (height * 3 / 5);
        // A width of 0 gives the lines whole; the cut case asks for the same number of columns as
        // the page holds.
        const DynStringPtr text = window->document->textOfRows(c.cut ? width : 0);
        ASSERT_NE(text, nullptr);
        const std::vector<std::string> expected = linesOf(text->str());
        const std::vector<std::string> printed = printer.printed();
        ASSERT_EQ(printed.size(), expected.size() + 1) << "the header and the lines";
        // rfind with position 0 tests only the beginning: the header must start with its y and the
        // first ten characters of the left name.
        EXPECT_EQ(printed[0].rfind("150 " + std::string(window->document->left.shownName()).substr(0, 10), 0), 0u)
            << printed[0];
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(printed[k + 1].substr(printed[k + 1].find(' ') + 1), expected[k]);
        }
        // The largest size at which the widest line fits, else the smallest.
        const DynStringPtr whole = window->document->textOfRows(0);
        // Measured on the whole lines; cut ones would fit by definition and hide that a smaller
        // size was needed.
        size_t widest = 0;
        for (const std::string& line : linesOf(whole->str())) widest = std::max(widest, line.size());
        // The fallback when no size fits. At 12 points the font is 100 pixels high and 60 wide, so
        // the wide page holds 4650 / 60 = 77 columns. At 7 points it is 58 high and 34 wide, so
        // the narrow page holds 900 / 34 = 26.
        int points = 7;
        for (int p = 12; p >= 7; --p)
            if ((c.horizontal - 2 * margin) / (MulDiv(p, 600, 72) * 3 / 5) >= static_cast<int>(widest)) {
                points = p;
                break;
            }
        EXPECT_EQ(height, MulDiv(points, 600, 72));
        EXPECT_EQ(c.cut, (c.horizontal - 2 * margin) / (height * 3 / 5) < static_cast<int>(widest));
        EXPECT_TRUE(printer.has("EndDoc"));
        EXPECT_FALSE(enabledWhilePrinting);
        EXPECT_TRUE(IsWindowEnabled(window->windowHandle()));
        EXPECT_TRUE(printer.boxes.empty());
    }
}

TEST_F(DialogCommandsTest, MarkedRowsAreOfferedAsTheSelection) {
    openTexts("a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n");
    {
        SCOPED_TRACE("nothing marked: all rows, no selection to choose");
        dialogtest::PrinterFake printer;
        printCommand(*window);
        ASSERT_EQ(printer.dialogFlags.size(), 1u);
        // PD_NOSELECTION disables the Selection choice in the system's dialog, while PD_SELECTION
        // preselects it, so just one of them may be set.
        EXPECT_TRUE(printer.dialogFlags[0] & PD_NOSELECTION);
        EXPECT_FALSE(printer.dialogFlags[0] & PD_SELECTION);
        EXPECT_EQ(printer.printed().size(), 1u + 3u + 2u) << "header, the name line, the separator and three rows";
    }
    // Anchor and end on the same row mark one row. Rows count from 0, so this is the middle one,
    // "b" against "B".
    window->document->markAnchor = 1;
    window->document->markEnd = window->document->cursorRow = 1;
    window->document->markSides = 3;
    {
        SCOPED_TRACE("a row marked: the selection, and only it");
        dialogtest::PrinterFake printer;
        printCommand(*window);
        ASSERT_EQ(printer.dialogFlags.size(), 1u);
        EXPECT_TRUE(printer.dialogFlags[0] & PD_SELECTION);
        EXPECT_FALSE(printer.dialogFlags[0] & PD_NOSELECTION);
        const std::vector<std::string> texts = printedTexts(printer);
        ASSERT_EQ(texts.size(), 1u + 3u);
        // The header, the name line and the separator come first, so the marked row is at index 3.
        EXPECT_NE(texts[3].find('b'), std::string::npos);
    }
    {
        SCOPED_TRACE("a row marked, All chosen in the dialog: every row, the mark kept");
        dialogtest::PrinterFake printer;
        // "All" has the flag value 0, so choosing it is the same as clearing the selection bit.
        printer.onPrintDialog = [](PRINTDLGA* record) { record->Flags &= ~static_cast<DWORD>(PD_SELECTION); };
        printCommand(*window);
        EXPECT_EQ(printer.printed().size(), 1u + 3u + 2u);
        EXPECT_EQ(window->document->markAnchor, 1);
        EXPECT_EQ(window->document->markSides, 3);
    }
}

TEST_F(DialogCommandsTest, KeysReachTheWindowAfterPrinting) {
    std::string left, right;
    for (int i = 0; i < 200; ++i) {
        left += "line " + std::to_string(i) + "\r\n";
        right += (i % 50 == 7 ? "other " : "line ") + std::to_string(i) + "\r\n";
    }
    openTexts(left, right);
    SetActiveWindow(window->windowHandle());
    SetFocus(window->windowHandle());
    struct Case {
        const char* description;
        BOOL printed;
    } cases[] = {
        {"a printed comparison", TRUE},
        {"a cancelled Print dialog", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The case before has scrolled down, so the view goes back to the top; otherwise the last
        // check would pass without any scrolling.
        window->document->topRow = 0;
        dialogtest::PrinterFake printer;
        printer.actsModal = true;
        printer.printDlgAnswer = c.printed;
        printCommand(*window);
        pump();
        EXPECT_EQ(printer.has("EndDoc"), c.printed == TRUE);
        ASSERT_EQ(GetFocus(), window->windowHandle()) << "the keyboard must be the window's again";
        // Sent to whatever has the focus, as a real key would be, and not straight to the window.
        SendMessageA(GetFocus(), WM_KEYDOWN, VK_NEXT, 0);
        pump();
        EXPECT_GT(window->document->topRow, 0) << "Page Down scrolls";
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

    // From here the fake dialog picks no device, so "Other Printer" in the next dialog can only
    // come from what the window remembered. Index 0 is the setup call, 1 and 2 are the two prints.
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
    // No event means that no print job was begun, and no box means that cancelling is not reported
    // as an error.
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
        // Goes through the window procedure, so the link from menu id to dialog is tested too.
        // SendMessageA returns after the command has been handled, so ran() can be read at once.
        SendMessageA(window->windowHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
        EXPECT_TRUE(driver.ran());
    }
    dialogtest::PrinterFake printer;
    // Both printer dialogs are answered with cancel; only the flags they were opened with matter.
    // Setup is sent first and so is index 0.
    printer.printDlgAnswer = FALSE;
    SendMessageA(window->windowHandle(), WM_COMMAND, kCmdPrintSetup, 0);
    SendMessageA(window->windowHandle(), WM_COMMAND, kCmdPrint, 0);
    ASSERT_EQ(printer.dialogFlags.size(), 2u);
    EXPECT_TRUE(printer.dialogFlags[0] & PD_PRINTSETUP);
    EXPECT_FALSE(printer.dialogFlags[1] & PD_PRINTSETUP);
}

// The empty window's hint says "Press F3": the key is an accelerator, so it
// works before anything is compared (no mode is there to take keys yet).
TEST_F(DialogCommandsTest, F3InTheEmptyWindowOpensSelectFiles) {
    ASSERT_EQ(window->rowCount, -1) << "nothing is shown yet";
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), kResourceName);
    ASSERT_NE(table, nullptr);
    ModalDriver driver("Select Files/Directories", [&](HWND d) { post(d, IDCANCEL); });
    MSG key{};
    key.hwnd = window->windowHandle();
    key.message = WM_KEYDOWN;
    key.wParam = VK_F3;
    key.lParam = 1;
    // TranslateAcceleratorA sends the WM_COMMAND itself instead of posting it, so the dialog has
    // opened and closed by the time it returns. The driver must therefore already be waiting.
    EXPECT_NE(TranslateAcceleratorA(window->windowHandle(), table, &key), 0);
    EXPECT_TRUE(driver.ran());
    DestroyAcceleratorTable(table);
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
        // Each case ends with the window gone. The first uses the one from SetUp, and the later
        // ones make their own with the same hooks.
        if (!window) {
            window = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), SW_SHOW);
            window->setQuitOnDestroy(false);
            window->prompts.messageBox = recordBox;
        }
        // Made anew for each case, so its call list starts empty, and it outlives window.reset()
        // below, so calls made while the object is destroyed are seen as well.
        dialogtest::RecordingServices services;
        if (c.command) {
            SendMessageA(window->windowHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
            ASSERT_FALSE(services.helpCalls.empty());
            EXPECT_EQ(services.helpCalls[0].command, c.firstCall);
            if (c.command == kCmdHelpIndex) {
                EXPECT_EQ(services.helpCalls[0].data, static_cast<ULONG_PTR>(kContentsTopic));
            }
            // Drops the calls that opened help, so the count after closing covers the closing
            // alone.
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
        // The object outlives its system window. Destroying it must not send HELP_QUIT a second
        // time, so the count stays at 1, or at 0 where help was not used.
        window.reset();
        EXPECT_EQ(services.helpCalls.size(), c.command ? 1u : 0u) << "nothing more when the object goes";
        pump();
    }
}

}  // namespace
