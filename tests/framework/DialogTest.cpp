// Dialog objects: the stack of current dialogs, modal and modeless runs,
// command routing to control wrappers, item texts and the edit controls.
#include "framework/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DialogControl.h"
#include "framework/NumericEdit.h"
#include "tests/framework/GuiTestSupport.h"

namespace {

// Dialog template 100 has to be a resource the tests can load, and it has to hold the three
// controls below, because the tests read and write them by id. The ids 999, 555 and 4444 used
// further down must stay free, since those tests depend on nothing being found there.
constexpr uint16_t kTestDialog = 100;
constexpr int kTextEdit = 101;
constexpr int kNumberEdit = 102;
constexpr int kCheckBox = 104;

class OwnerWindow : public Window {
public:
    OwnerWindow() : Window(GetModuleHandleA(nullptr)) {}
    ~OwnerWindow() {
        // The window is destroyed while the object it is bound to still exists, so messages sent
        // during destruction find a live object. A null handle means no window was created, and
        // nothing is done.
        if (hwnd) DestroyWindow(hwnd);
    }
};

// A control wrapper that records its notifications and answers with
// `answer`.
class RecordingControl : public DialogControl {
public:
    RecordingControl(Dialog* dialog, int id, int answer) : DialogControl(dialog, id), answer(answer) {}
    // The return value decides the routing: nonzero ends it here, while 0 lets the same command go
    // on to the dialog's command().
    int notify(int code) override {
        codes.push_back(code);
        return answer;
    }
    std::vector<int> codes;
    int answer;
};

// Notes the commands that reach the dialog itself. One that a control wrapper has answered with
// nonzero does not show up in `commands`, and the routing tests rely on that.
class TestDialog : public Dialog {
public:
    explicit TestDialog(Window* parent, uint16_t id = kTestDialog) : Dialog(parent, id) {}
    INT_PTR command(int id, int code) override {
        commands.push_back({id, code});
        if (id == IDOK && endOnOk) end(endResult);
        return 1;
    }
    INT_PTR init() override {
        ++inits;
        // Posted, not sent: the command waits in the queue until init() has returned and the
        // message loop runs, so end() is called from the running dialog and not in the middle of
        // its initialization.
        if (postOkOnInit) PostMessageA(windowHandle(), WM_COMMAND, IDOK, 0);
        return 1;
    }
    struct Command {
        int id;
        int code;
    };
    std::vector<Command> commands;
    int inits = 0;
    bool postOkOnInit = false;
    bool endOnOk = false;
    INT_PTR endResult = 0;
};

// The objects form a stack through previousDialog(): a constructor makes its object the current
// one, and leaving the scope brings back the one before. Destruction therefore has to run in
// reverse order of construction, as nested scopes guarantee.
TEST(Dialog, ConstructionPushesAndDestructionPops) {
    EXPECT_EQ(currentDialog(), nullptr);
    EXPECT_EQ(dialogProcedure(nullptr, WM_INITDIALOG, 0, 0), 0) << "no dialog object: 0";
    {
        TestDialog outer(nullptr);
        EXPECT_EQ(currentDialog(), &outer);
        EXPECT_EQ(outer.previousDialog(), nullptr);
        {
            TestDialog inner(nullptr);
            EXPECT_EQ(currentDialog(), &inner);
            EXPECT_EQ(inner.previousDialog(), &outer);
            // Messages go to the most recent object, with the window handle
            // refreshed from the message.
            HWND someWindow = reinterpret_cast<HWND>(0x1234);
            // The handle belongs to no real window. That does no harm in init() because
            // postOkOnInit is false here, so nothing is posted to it.
            EXPECT_EQ(dialogProcedure(someWindow, WM_INITDIALOG, 0, 0), 1);
            EXPECT_EQ(inner.inits, 1);
            EXPECT_EQ(outer.inits, 0);
            EXPECT_EQ(inner.windowHandle(), someWindow);
        }
        EXPECT_EQ(currentDialog(), &outer);
    }
    EXPECT_EQ(currentDialog(), nullptr);
}

// Control runs from init(), which posts IDOK, through the modal loop to command(), which calls
// end(42). The value 42 differs from IDOK, 0 and the failure value -1, so it can only have come
// from end().
TEST(Dialog, RunModalReturnsTheResultGivenToEnd) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    dialog.postOkOnInit = true;
    dialog.endOnOk = true;
    dialog.endResult = 42;
    EXPECT_EQ(dialog.runModal(), 42);
    EXPECT_EQ(dialog.inits, 1);
    bool sawOk = false;
    // The whole list is searched, as controls may add notifications of their own before or after
    // the OK.
    for (const auto& c : dialog.commands) sawOk = sawOk || c.id == IDOK;
    EXPECT_TRUE(sawOk);
}

TEST(Dialog, MissingTemplateGivesTheSystemsFailure) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog modal(&owner, 999);
    // -1 is what the system's modal dialog call returns when it cannot create the dialog, so a
    // result handed to end() should not be -1 if callers are to tell the two apart.
    EXPECT_EQ(modal.runModal(), -1);
    TestDialog modeless(&owner, 999);
    EXPECT_FALSE(modeless.createModeless());
    EXPECT_FALSE(modeless.isCreated());
}

TEST(Dialog, ModelessWindowIsMadeOnceAndGoesWithTheObject) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    // Kept outside the inner scope, so that the handle can still be tested once the dialog object
    // is gone.
    HWND window = nullptr;
    {
        TestDialog dialog(&owner);
        ASSERT_TRUE(dialog.createModeless());
        window = dialog.windowHandle();
        ASSERT_TRUE(IsWindow(window));
        // A repeated call reports success but creates nothing: the handle stays the same and
        // init() has run once.
        EXPECT_TRUE(dialog.createModeless());
        EXPECT_EQ(dialog.windowHandle(), window) << "no second window";
        EXPECT_EQ(dialog.inits, 1);
        EXPECT_EQ(GetParent(window), owner.windowHandle());
    }
    EXPECT_FALSE(IsWindow(window)) << "the window must not outlive its object";
}

TEST(Dialog, DestroyClearsTheMark) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    ASSERT_TRUE(dialog.createModeless());
    // Copied before destroy(), so the check on the window does not depend on what the object holds
    // afterwards.
    HWND window = dialog.windowHandle();
    dialog.destroy();
    EXPECT_FALSE(dialog.isCreated());
    EXPECT_FALSE(IsWindow(window));
    dialog.destroy();  // a second destroy does nothing
}

TEST(Dialog, CommandsGoToTheControlWrapperFirst) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    RecordingControl handles(&dialog, kTextEdit, 1);
    RecordingControl passes(&dialog, kNumberEdit, 0);
    ASSERT_TRUE(dialog.createModeless());
    HWND window = dialog.windowHandle();

    // Creating the dialog and its controls can already cause commands. They are cleared here so
    // that the loop below sees just the ones sent by this test.
    dialog.commands.clear();
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kTextEdit, EN_CHANGE), 0);
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(handles.codes.empty());
    EXPECT_EQ(handles.codes.back(), EN_CHANGE);
    for (const auto& c : dialog.commands) EXPECT_NE(c.id, kTextEdit) << "handled by the wrapper";

    dialog.commands.clear();
    // The wrapper answers 0, so one message must arrive twice: first in passes.codes, then in
    // dialog.commands with the same id and code.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kNumberEdit, EN_UPDATE), 0);
    EXPECT_EQ(passes.codes.back(), EN_UPDATE);
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands.back().id, kNumberEdit);
    EXPECT_EQ(dialog.commands.back().code, EN_UPDATE);

    dialog.commands.clear();
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(555, 7), 0);
    // No wrapper and no control has the id 555, so exactly one command is expected, with the low
    // word as id and the high word as code.
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0].id, 555);
    EXPECT_EQ(dialog.commands[0].code, 7);
}

TEST(Dialog, DestroyedWrapperNoLongerReceivesNotifications) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    RecordingControl stays(&dialog, kNumberEdit, 1);
    {
        // Lives for this block only. Its destructor has to take it off the dialog's list, or the
        // EN_CHANGE sent below would be routed to a dead object.
        RecordingControl gone(&dialog, kTextEdit, 1);
    }
    ASSERT_TRUE(dialog.createModeless());
    dialog.commands.clear();
    SendMessageA(dialog.windowHandle(), WM_COMMAND, MAKEWPARAM(kTextEdit, EN_CHANGE), 0);
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands.back().id, kTextEdit);
    SendMessageA(dialog.windowHandle(), WM_COMMAND, MAKEWPARAM(kNumberEdit, EN_CHANGE), 0);
    EXPECT_FALSE(stays.codes.empty()) << "the list behind the removed wrapper is intact";
}

TEST(Dialog, ItemTextReturnsTextsOfAnyLengthWhole) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    ASSERT_TRUE(dialog.createModeless());
    SendDlgItemMessageA(dialog.windowHandle(), kTextEdit, EM_LIMITTEXT, 1000, 0);
    // The lengths lie on and beside 80 and 160, where text read in pieces of that size would lose
    // or double a character.
    for (int length : {0, 1, 79, 80, 81, 159, 160, 200}) {
        std::string text;
        // The letters repeat every 26 characters, which does not divide 80, so a skipped or
        // repeated piece shows: character 0 is 'a', character 80 is 'c'.
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        SetDlgItemTextA(dialog.windowHandle(), kTextEdit, text.c_str());
        const DynStringPtr read = dialog.itemText(kTextEdit);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::string(read->str()), text) << "length " << length;
    }
    // An unknown control gives an empty string object and not a null pointer, so callers may call
    // str() without a test.
    const DynStringPtr missing = dialog.itemText(4444);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->str(), "");
}

TEST(DialogControl, HandleTextAndCheckState) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    DialogControl text(&dialog, kTextEdit);
    DialogControl box(&dialog, kCheckBox);
    // Wrappers may be made before the dialog window exists. The handle is null until then and is
    // found once the window has been created.
    EXPECT_EQ(text.controlHandle(), nullptr) << "no dialog window yet";
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_EQ(text.controlHandle(), GetDlgItem(dialog.windowHandle(), kTextEdit));
    text.setText("hello");
    char buffer[16];
    EXPECT_EQ(text.getText(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "hello");
    // The size counts the terminating null: 3 bytes hold "he" and the null, and the result 2
    // leaves the null out.
    EXPECT_EQ(text.getText(buffer, 3), 2u) << "cut to the buffer";
    EXPECT_STREQ(buffer, "he");
    // A path outside the ANSI code page goes in and comes back whole, as the
    // system shows it (wide); an ANSI one keeps its bytes.
    const char* const unicodePath = "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xCE\xA9.txt";
    text.setText(unicodePath);
    char wide[64];
    // The comma operator drops the returned count and passes on the buffer, which getText has
    // filled by then.
    EXPECT_STREQ((text.getText(wide, sizeof wide), wide), unicodePath);
    wchar_t shown[16] = {};
    GetDlgItemTextW(dialog.windowHandle(), kTextEdit, shown, 16);
    EXPECT_EQ(std::wstring(shown), std::wstring(L"C:\\\u65E5\u672C\\\u03A9.txt"));
    EXPECT_STREQ(dialog.itemText(kTextEdit)->str(), unicodePath);
    // "C:\" takes 3 bytes and the next character another 3, which leaves no room for the null in
    // 6. The whole character is dropped and the count is 3.
    EXPECT_EQ(text.getText(wide, 6), 3u) << "cut between characters, never inside one";
    // The byte F6 cannot occur in UTF-8, so this text can only be read as ANSI.
    text.setText("K\xF6ln");
    EXPECT_STREQ(dialog.itemText(kTextEdit)->str(), "K\xF6ln");
    EXPECT_EQ(box.isChecked(), BST_UNCHECKED);
    box.setCheck(BST_CHECKED);
    EXPECT_EQ(box.isChecked(), BST_CHECKED);
    EXPECT_EQ(box.sendMessage(BM_GETCHECK, 0, 0), BST_CHECKED);
}

struct ParseCase {
    const char* text;
    int32_t value;
};

// Blanks, then one optional sign, then digits up to the first other character: "12abc" gives 12,
// but "- 5" gives 0 because a blank follows the sign. Values beyond 32 bits stop at the nearest
// limit, so 2147483648 becomes 2147483647 and does not wrap to a negative number.
TEST(NumericEdit, ParsesLeadingSignedDecimal) {
    const ParseCase cases[] = {
        {"12", 12},        {"  42", 42},     {"\t7", 7},          {"-5", -5},
        {"+8", 8},         {"12abc", 12},    {"abc", 0},          {"", 0},
        {"-", 0},          {"- 5", 0},       {"007", 7},          {"2147483647", 2147483647},
        {"2147483648", 2147483647},          {"99999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},          {"-99999999999999999999", INT32_MIN},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(NumericEdit::parseDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(NumericEdit::parseDecimal(nullptr), 0);
}

struct ValidateCase {
    const char* typed;
    bool accepted;
    int32_t value;     // stored afterwards
    const char* shown; // text of the field afterwards
};

// With the range 1 to 99, "abc" is refused because it parses as 0, and "99999999999" because it
// stops at 2147483647. A refused entry brings back both the old value and its text, while an
// accepted one keeps the text as typed, so " 1" stays " 1".
TEST(NumericEdit, LeavingTheFieldRefusesNumbersOutsideTheRange) {
    OwnerWindow owner;
    ASSERT_NE(guitest::createTestWindow(&owner), nullptr);
    TestDialog dialog(&owner);
    NumericEdit edit(&dialog, kNumberEdit, 1, 99);
    EXPECT_EQ(edit.value(), 1) << "starts at the minimum";
    ASSERT_TRUE(dialog.createModeless());
    const ValidateCase cases[] = {
        {"100", false, 4, "4"}, {"0", false, 4, "4"},   {"abc", false, 4, "4"},
        {"12", true, 12, "12"}, {"99", true, 99, "99"}, {" 1", true, 1, " 1"},
        {"-3", false, 4, "4"},  {"99999999999", false, 4, "4"},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 4, which none of the typed texts gives, so a 4 afterwards can only
        // be the restored value.
        edit.setValue(4);
        SetDlgItemTextA(dialog.windowHandle(), kNumberEdit, c.typed);
        dialog.commands.clear();
        // The dialog routes the kill-focus notification to the wrapper.
        const LRESULT result =
            SendMessageA(dialog.windowHandle(), WM_COMMAND, MAKEWPARAM(kNumberEdit, EN_KILLFOCUS), 0);
        (void)result;
        EXPECT_TRUE(dialog.commands.empty()) << "the wrapper handles every code";
        EXPECT_EQ(edit.value(), c.value);
        const DynStringPtr shown = dialog.itemText(kNumberEdit);
        EXPECT_STREQ(shown->str(), c.shown);
    }
    // Other codes are handled without validating.
    edit.setValue(4);
    // 50 lies within the range and would be stored if EN_CHANGE validated, so the value 4 shows
    // that typing alone changes nothing.
    SetDlgItemTextA(dialog.windowHandle(), kNumberEdit, "50");
    SendMessageA(dialog.windowHandle(), WM_COMMAND, MAKEWPARAM(kNumberEdit, EN_CHANGE), 0);
    EXPECT_EQ(edit.value(), 4);
    EXPECT_TRUE(dialog.commands.empty());
}

}  // namespace
