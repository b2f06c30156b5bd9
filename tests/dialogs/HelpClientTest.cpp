// Help requests: the WinHelp calls each request makes, when help counts as
// started and is closed, the help page when WinHelp cannot show the file,
// and the system's own checks for the help file and the page.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "dialogs/HelpClient.h"
#include "dialogs/HelpWindow.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

using Call = dialogtest::RecordingServices::HelpCall;

// GoogleTest builds the fixture anew for each test, so recorded calls do not carry over between
// tests. HelpClient is given only the owner, yet its calls turn up in the services member, which
// therefore has to be alive whenever a client is used.
class HelpClientTest : public ::testing::Test {
protected:
    // The contents topic outlives a single client and a single test. It is put back afterwards so
    // that the order in which tests run does not matter.
    void SetUp() override { savedTopic = contentsTopic(); }
    void TearDown() override { setContentsTopic(savedTopic); }

    // The calls as "command data" texts, easy to compare whole.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const Call& c : services.helpCalls) {
            // A wrong file name is reported from within this helper without ending it. The fatal
            // ASSERT forms cannot be used here because the function returns a value.
            EXPECT_EQ(c.file, kHelpFile);
            // For a partial key the data is a pointer, whose number would differ from run to run,
            // so the key's text is shown in quotes instead. A topic call reads "1 2", for
            // HELP_CONTEXT with topic 2.
            out.push_back(std::to_string(c.command) + " " +
                          (c.command == HELP_PARTIALKEY ? "'" + c.key + "'" : std::to_string(c.data)));
        }
        return out;
    }
    // Builds the expected side in the same form as calls(), for commands whose data is a number.
    static std::string call(UINT command, ULONG_PTR data) { return std::to_string(command) + " " + std::to_string(data); }

    dialogtest::RecordingServices services;
    dialogtest::OwnerWindow owner;
    int32_t savedTopic = 0;
};

TEST_F(HelpClientTest, EachRequestMakesItsCallsAndStartsHelp) {
    // HELP_SETCONTENTS follows a popup or a topic only when a contents topic is in force: with 0
    // or -1 the row expects a single call. A search never sets the contents. Topic -1 falls back
    // to the contents topic, and to HELP_CONTENTS when that is -1 as well.
    struct Case {
        const char* description;
        int32_t contents;  // contentsTopic in force
        int request;       // 0 popup, 1 topic, 2 search
        int32_t topic;
        std::vector<std::string> expected;
    } cases[] = {
        {"description popup", kContentsTopic, 0, kDescriptionTopic,
         {call(HELP_CONTEXTPOPUP, 5), call(HELP_SETCONTENTS, 2)}},
        {"popup before the main window set the contents", 0, 0, kDescriptionTopic, {call(HELP_CONTEXTPOPUP, 5)}},
        {"index", kContentsTopic, 1, kContentsTopic, {call(HELP_CONTEXT, 2), call(HELP_SETCONTENTS, 2)}},
        {"a negative topic is the contents topic", kContentsTopic, 1, -1,
         {call(HELP_CONTEXT, 2), call(HELP_SETCONTENTS, 2)}},
        {"no contents topic at all", -1, 1, -1, {call(HELP_CONTENTS, 0)}},
        {"search with no key opens the search dialog", kContentsTopic, 2, 0,
         {std::to_string(HELP_PARTIALKEY) + " ''"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The services object is shared by all rows, so calls of the row before have to go first.
        services.helpCalls.clear();
        setContentsTopic(c.contents);
        HelpClient help(&owner);
        EXPECT_EQ(help.started, 0);
        const int shown = c.request == 0   ? help.showPopup(c.topic)
                          : c.request == 1 ? help.showTopic(c.topic)
                                           : help.searchKeyword(nullptr);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(help.started, 1);
        EXPECT_EQ(calls(), c.expected);
        EXPECT_TRUE(services.pagesOpened.empty());
        // Cleared once more so that the comparison after closeHelp sees just the quit call and not
        // the request's own calls.
        services.helpCalls.clear();
        help.closeHelp();
        EXPECT_EQ(calls(), std::vector<std::string>{call(HELP_QUIT, 0)});
        EXPECT_EQ(help.started, 0);
    }
}

TEST_F(HelpClientTest, ClosingWithoutHavingUsedHelpCallsNothing) {
    {
        // The inner block ends the client's life before the check below, so both the explicit
        // close and the destructor's are covered.
        HelpClient help(&owner);
        help.closeHelp();
    }  // the destructor closes too
    EXPECT_TRUE(services.helpCalls.empty());
}

TEST_F(HelpClientTest, HelpIsClosedOnceAndByTheDestructor) {
    setContentsTopic(kContentsTopic);
    {
        HelpClient help(&owner);
        ASSERT_EQ(help.showTopic(contentsTopic()), 1);
        help.closeHelp();
        help.closeHelp();
        // Showing a topic after a close makes help count as started again, which gives the
        // destructor something to close.
        ASSERT_EQ(help.showTopic(contentsTopic()), 1);
        // From here on only what the destructor sends is recorded: one HELP_QUIT.
        services.helpCalls.clear();
    }
    EXPECT_EQ(calls(), std::vector<std::string>{call(HELP_QUIT, 0)});
}

TEST_F(HelpClientTest, WithoutWinHelpOrItsFileThePageIsShownAndHelpNotStarted) {
    struct Case {
        const char* description;
        bool filePresent;
        BOOL winHelpAnswer;
        // A refused request stops at its first call. With this contents topic a successful
        // showTopic makes two calls, but after a refusal HELP_SETCONTENTS is not tried, hence 1.
        size_t winHelpCalls;
    } cases[] = {
        {"no help file (or no WinHelp): WinHelp is never asked", false, TRUE, 0},
        {"WinHelp refuses the request", true, FALSE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        setContentsTopic(kContentsTopic);
        services.helpFilePresent = c.filePresent;
        // In the first row WinHelp would have agreed. Zero calls there prove that the file check
        // comes first and is enough to rule WinHelp out.
        services.winHelpAnswer = c.winHelpAnswer;
        // All three kinds of request share the fallback, each with a client of its own so that
        // started begins at 0 again.
        for (int request = 0; request < 3; ++request) {
            services.helpCalls.clear();
            services.pagesOpened.clear();
            HelpClient help(&owner);
            const int shown = request == 0   ? help.showPopup(kDescriptionTopic)
                              : request == 1 ? help.showTopic(kContentsTopic)
                                             : help.searchKeyword("");
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(help.started, 0);
            EXPECT_EQ(services.helpCalls.size(), c.winHelpCalls);
            EXPECT_EQ(services.pagesOpened, std::vector<std::string>{kHelpPage});
            help.closeHelp();
            // The page being shown does not count as started help, so closing must not send
            // HELP_QUIT: the number of calls stays as it was.
            EXPECT_EQ(services.helpCalls.size(), c.winHelpCalls) << "nothing to quit";
        }
    }
    EXPECT_TRUE(services.boxes.empty());
}

// No browser takes the page: Talve's own window shows its text.
TEST_F(HelpClientTest, WithoutABrowserThePageShowsInTalvesOwnWindow) {
    // The fallbacks are taken in order: no help file rules out WinHelp, then the page is not
    // taken, then the program's own window accepts it. Only when all of them fail is a message box
    // due.
    services.helpFilePresent = false;
    services.pageAnswer = false;
    services.helpWindowAnswer = true;
    HelpClient help(&owner);
    EXPECT_EQ(help.showTopic(kContentsTopic), 1);
    EXPECT_EQ(services.helpWindows, std::vector<std::string>{kHelpPage});
    EXPECT_TRUE(services.boxes.empty()) << "no error when the own window shows it";
}

// The help window's text: headings set apart, lists and table rows as lines,
// links to other pages with their targets, entities decoded, the head left
// out.
TEST(HelpWindow, ThePageTextKeepsHeadingsListsTablesAndLinks) {
    // The input has a line break followed by three blanks inside a paragraph, a link within the
    // page and one to another site, since each of these is treated differently in the text.
    const std::string html =
        "<html><head><title>T</title><style>h1 { x: y; }</style></head><body>\n"
        "<h1 id=\"contents\">Talve Help</h1>\n<p>Compare <b>two</b>\n   files &amp; folders.</p>\n"
        "<h2>Keys</h2><table><tr><th>Key</th><th>Action</th></tr><tr><td><kbd>F3</kbd></td>"
        "<td>Select &rarr; compare</td></tr></table>\n<ul><li>One</li><li>Two <a href=\"#keys\">keys</a></li>"
        "<li>See <a href=\"https://example.org/x\">the site</a></li></ul></body></html>";
    const std::wstring text = helpPageText(html);
    EXPECT_EQ(text.find(L"T\r\n"), std::wstring::npos) << "the head's title is left out";
    EXPECT_EQ(text.find(L"x: y"), std::wstring::npos) << "styles are left out";
    // A heading is underlined to its own length, with "=" for the first level and "-" for the
    // second: "Talve Help" gets ten, "Keys" gets four.
    EXPECT_NE(text.find(L"Talve Help\r\n=========="), std::wstring::npos);
    EXPECT_NE(text.find(L"Compare two files & folders."), std::wstring::npos) << "blanks collapse, &amp;";
    EXPECT_NE(text.find(L"Keys\r\n----"), std::wstring::npos);
    // Each table row becomes one line with its cells joined by "  |  ", whether they are header or
    // data cells.
    EXPECT_NE(text.find(L"Key  |  Action\r\nF3  |  Select \u2192 compare"), std::wstring::npos);
    // The link to "#keys" keeps only its words, while the one to another site adds its target in
    // angle brackets.
    EXPECT_NE(text.find(L"- One\r\n- Two keys\r\n- See the site <https://example.org/x>"), std::wstring::npos);
    // The earliest "<" in the text has to be the one that opens the link target, so no tag can
    // stand before it.
    EXPECT_EQ(text.find(L"<"), text.find(L"<https")) << "no tag is left";
}

// The real page beside the program opens in the window and shows its text.
TEST(HelpWindow, TheHelpPageShowsInAWindowOfItsOwn) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string dir = program;
    // The cut is made one past the last backslash, so the directory keeps it and a file name can
    // be appended directly.
    dir.erase(dir.find_last_of('\\') + 1);
    const std::string page = dir + "HELPTEST.HTM";
    {
        std::FILE* f = std::fopen(page.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<h1>Talve Help</h1><p>Choose <b>File</b>.</p>", f);
        std::fclose(f);
    }
    // The file was closed at the end of the block above, so its whole content is on disk before
    // the window reads it.
    ASSERT_TRUE(HelpWindow::show(nullptr, page));
    HWND window = HelpWindow::current();
    ASSERT_NE(window, nullptr);
    // The text sits in the window's first child, so it is read from there and not from the frame,
    // whose own text is its caption.
    HWND text = GetWindow(window, GW_CHILD);
    ASSERT_NE(text, nullptr);
    wchar_t shown[256] = {};
    GetWindowTextW(text, shown, 256);
    // Ten characters of heading, a line end, ten "=", an empty line and the paragraph. No line end
    // follows the last paragraph.
    EXPECT_EQ(std::wstring(shown), L"Talve Help\r\n==========\r\n\r\nChoose File.");
    // A page that does not exist makes show answer false even while another page is on display.
    EXPECT_FALSE(HelpWindow::show(nullptr, dir + "NOSUCHPAGE.HTM"));
    DestroyWindow(window);
    // Destroying the window must also reset current(), or a later caller would get a handle that
    // is no longer valid.
    EXPECT_EQ(HelpWindow::current(), nullptr);
    std::remove(page.c_str());
}

TEST_F(HelpClientTest, NoHelpAtAllIsReported) {
    services.helpFilePresent = false;
    services.pageAnswer = false;
    HelpClient help(&owner);
    EXPECT_EQ(help.showTopic(kContentsTopic), 0);
    EXPECT_EQ(help.started, 0);
    ASSERT_EQ(services.boxes.size(), 1u);
    // The box joins a fixed sentence, an empty line and the failure text that the services gave
    // for the page.
    EXPECT_EQ(services.boxes[0].text, "The help page cannot be opened:\n\n" + services.pageFailure)
        << "the full path and the system's reason";
}

// The system's own checks: a help file or page is found only beside the
// program (or in the system's help places), and a missing page is never
// handed to the shell.
TEST(HelpServices, HelpFileAndPageAreLookedForBesideTheProgram) {
    // One byte more than the size passed on, so the zeros from the initialization always end the
    // text.
    char program[MAX_PATH + 1] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    std::string dir(program);
    dir = dir.substr(0, dir.find_last_of('\\') + 1);
    const std::string name = "DLGTEST1.HLP";
    // A file left by an interrupted run would make the first check below fail.
    DeleteFileA((dir + name).c_str());

    // The plain DialogServices is used here and not the recording one, so the answers come from
    // the real file system.
    DialogServices system;
    EXPECT_FALSE(system.helpFileAvailable(name.c_str()));
    std::string failure;
    EXPECT_FALSE(system.openHelpPage(nullptr, "DLGTEST2.HTM", failure));
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // failure begins with the full path and an empty line.
    EXPECT_EQ(failure.rfind(dir + "DLGTEST2.HTM\n\n", 0), 0u) << failure;
    // The name and two line ends take 14 characters after the directory, so a size above 16 means
    // at least three characters of reason.
    EXPECT_GT(failure.size(), dir.size() + 16) << "and a reason";
    EXPECT_FALSE(system.openHelpPage(nullptr, "", failure));

    // An empty file will do, as only its presence is asked for. It is closed at once because it
    // was opened without sharing.
    HANDLE file = CreateFileA((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The expected answer depends on the machine: without winhlp32.exe in the Windows directory,
    // even a file that is present does not count as available help.
    const bool viewer = GetFileAttributesA((std::string(windows) + "\\winhlp32.exe").c_str()) !=
                        INVALID_FILE_ATTRIBUTES;
    // With a help viewer on the system the file beside the program counts.
    EXPECT_EQ(system.helpFileAvailable(name.c_str()), viewer);
    DeleteFileA((dir + name).c_str());
}

}  // namespace
