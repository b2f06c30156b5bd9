// Input the window takes as users expect of a program today: the mouse
// wheel, files dropped from the shell, undo and redo of any number of edits,
// find and go to line.
#include <shlobj.h>

#include <cstring>

#include "WindowTestSupport.h"

namespace {

using wintest::Prompts;
using wintest::WindowTest;

UINT wheelLines() {
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    return lines;
}

// A drop of files as the shell hands it over: DROPFILES, then the names,
// each ending in a NUL, and one more NUL.
HGLOBAL makeDrop(const std::vector<std::string>& names, POINT at) {
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& name : names) size += name.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    drop->fNC = FALSE;
    drop->fWide = FALSE;
    char* p = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
    for (const std::string& name : names) {
        std::memcpy(p, name.c_str(), name.size() + 1);
        p += name.size() + 1;
    }
    GlobalUnlock(memory);
    return memory;
}

class InputTest : public WindowTest {
protected:
    MainWindow& openLines(int count) {
        std::string left, right;
        for (int i = 0; i < count; ++i) {
            left += "line " + std::to_string(i) + " with some text to scroll sideways over\r\n";
            right += (i % 40 == 5 ? "other " : "line ") + std::to_string(i) +
                     " with some text to scroll sideways over\r\n";
        }
        MainWindow& w = openTexts(left, right);
        capture();
        return w;
    }
    void wheel(int delta, WPARAM keys = 0, UINT message = WM_MOUSEWHEEL) {
        send(message, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))), MAKELPARAM(10, 10));
        pump();
    }
};

TEST_F(InputTest, TheWheelScrollsRowsByTheSystemsWheelLines) {
    MainWindow& w = openLines(300);
    const int lines = static_cast<int>(wheelLines());
    ASSERT_GT(lines, 0);
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, lines) << "a notch towards the user scrolls down";
    wheel(-2 * WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 3 * lines);
    wheel(WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 2 * lines) << "and away from the user up";
    // Fine wheels send parts of a notch; they add up to whole notches.
    wheel(-WHEEL_DELTA / 2);
    EXPECT_EQ(doc().topRow, 2 * lines);
    wheel(-WHEEL_DELTA / 2);
    EXPECT_EQ(doc().topRow, 3 * lines);
    wheel(50 * WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, 0) << "never above the first row";
    EXPECT_EQ(w.columnOffset, 0);
}

TEST_F(InputTest, ShiftWheelAndTiltScrollSideways) {
    MainWindow& w = openLines(50);
    const int lines = static_cast<int>(wheelLines());
    wheel(-WHEEL_DELTA, MK_SHIFT);
    EXPECT_EQ(w.columnOffset, lines);
    EXPECT_EQ(doc().topRow, 0);
    wheel(WHEEL_DELTA, 0, WM_MOUSEHWHEEL);
    EXPECT_EQ(w.columnOffset, 2 * lines) << "a tilt to the right scrolls right";
    wheel(10 * WHEEL_DELTA, MK_SHIFT);
    EXPECT_EQ(w.columnOffset, 0);
}

TEST_F(InputTest, TheWheelScrollsADirectoryListToo) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    for (int i = 0; i < 120; ++i) {
        const std::string name = "F" + std::to_string(i) + ".TXT";
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\" + name), "x"));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\" + name), i % 9 ? "x" : "yy"));
    }
    open("L\\", "R\\");
    capture();
    ASSERT_TRUE(window->isDirectoryComparison());
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(doc().topRow, static_cast<int32_t>(wheelLines()));
}

TEST_F(InputTest, DroppedFilesBecomeTheSides) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "a\r\nb\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("B.TXT"), "a\r\nc\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("C.TXT"), "c\r\n"));
    MainWindow& w = openTexts("one\r\n", "two\r\n");
    const std::string a = dir.file("A.TXT"), b = dir.file("B.TXT"), c = dir.file("C.TXT");

    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({a, b}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), a.c_str());
    EXPECT_STREQ(doc().right.path.str(), b.c_str());
    EXPECT_EQ(w.rowCount, 2) << "and they are compared at once";

    // One item replaces the side of the pane it lands on.
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({c}, POINT{w.clientWidth - 5, 40})));
    EXPECT_STREQ(doc().left.path.str(), a.c_str());
    EXPECT_STREQ(doc().right.path.str(), c.c_str());
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({b}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), b.c_str());
    EXPECT_STREQ(doc().right.path.str(), c.c_str());
}

TEST_F(InputTest, ADropOnAModifiedComparisonAsksToSaveFirst) {
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("A.TXT"), "a\r\n"));
    openTexts("one\r\ntwo\r\n", "one\r\n");
    doc().markAnchor = doc().markEnd = doc().cursorRow = 1;
    doc().markSides = 1;
    command(kCmdClear);
    ASSERT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));
    const std::string left = doc().left.path.str();

    Prompts::answers().push_back(IDCANCEL);
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({dir.file("A.TXT")}, POINT{5, 40})));
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_NE(Prompts::boxes()[0].text.find("Save Modifications?"), std::string::npos);
    EXPECT_STREQ(doc().left.path.str(), left.c_str()) << "Cancel keeps the comparison";
    EXPECT_TRUE(doc().pairs.anyFlag(kPairLeftEdited));

    Prompts::answers().push_back(IDNO);
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({dir.file("A.TXT")}, POINT{5, 40})));
    EXPECT_STREQ(doc().left.path.str(), dir.file("A.TXT").c_str());
}

}  // namespace
