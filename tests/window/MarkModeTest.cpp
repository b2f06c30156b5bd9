// Marking with Shift and the movement keys, marking with the mouse, and
// dragging a one-sided mark onto the other pane.
#include "WindowTestSupport.h"

#include "framework/Dialog.h"
#include "window/ColourScheme.h"

#include <algorithm>

namespace {

// Fixture for the marking tests. Sides are bits: 1 is left, 2 is right and 3 is both.
class MarkModeTest : public wintest::WindowTest {
protected:
    // Gives seven pairs, 0 to 6, of which 1, 2 and 5 differ in case. Painting once fills the row
    // map before the mouse is used on the rows.
    MainWindow& openLetters() {
        MainWindow& w = openTexts("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", "a\r\nB\r\nC\r\nd\r\ne\r\nF\r\ng\r\n");
        capture();
        return w;
    }
    // Leaves Shift down on return, so that several calls extend one mark. The mark lasts until
    // releaseShift().
    void shiftKey(int vk) {
        setModifiers(true, false);
        send(WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        send(WM_KEYUP, static_cast<WPARAM>(vk), 1);
    }
    // The key state is cleared before the key-up message is sent, so the window already finds
    // Shift up when it handles the message that ends the marking.
    void releaseShift() {
        setModifiers(false, false);
        send(WM_KEYUP, VK_SHIFT, 1);
    }
    // Walks the stack from the top: 1 is browsing alone, 2 means a marking or dragging mode lies
    // on it.
    size_t modeCount() const {
        size_t n = 0;
        for (StackedMode* m = window->modes.top(); m != nullptr; m = m->next()) ++n;
        return n;
    }
    int leftX() const { return 30; }
    int rightX() const { return window->separatorX + 30; }
    // Returns a copy of the right side's text, or "(none)" where the pair has no line there.
    std::string rightLine(int32_t pair) {
        DynStringPtr t = doc().right.lineText(doc().pairs.getPair(pair)->right);
        return t ? t->str() : "(none)";
    }
};

TEST_F(MarkModeTest, ShiftDownThreeTimesMarksFourPairsUntilAnUnshiftedKey) {
    MainWindow& w = openLetters();
    w.markRow(1, 1);
    for (int i = 0; i < 3; ++i) shiftKey(VK_DOWN);
    EXPECT_EQ(modeCount(), 2u);
    EXPECT_EQ(doc().markAnchor, 1);
    // Three steps down from row 1 end on row 4, which makes four marked pairs.
    EXPECT_EQ(doc().markEnd, 4);
    releaseShift();
    EXPECT_EQ(modeCount(), 1u);
    EXPECT_EQ(doc().markLow(), 1);
    EXPECT_EQ(doc().markHigh(), 4);
    EXPECT_LE(doc().markAnchor, doc().markEnd);
    EXPECT_EQ(doc().cursorRow, 4);
    EXPECT_EQ(doc().markSides, 1);  // split screen: the sides marked before
    // Any unshifted key collapses the mark to the current row.
    key(VK_F9);
    EXPECT_EQ(doc().markAnchor, 4);
    EXPECT_EQ(doc().markEnd, 4);
    EXPECT_EQ(doc().cursorRow, 4);
}

TEST_F(MarkModeTest, ShiftUpMarksUpwardsAndTheReleaseNormalises) {
    MainWindow& w = openLetters();
    w.markRow(5, 2);
    shiftKey(VK_UP);
    shiftKey(VK_UP);
    // While Shift is held the anchor stays put and the end moves, so the anchor may be the larger:
    // 5 and 3 here. The release swaps them to 3 and 5.
    EXPECT_EQ(doc().markAnchor, 5);
    EXPECT_EQ(doc().markEnd, 3);
    releaseShift();
    EXPECT_EQ(doc().markAnchor, 3);
    EXPECT_EQ(doc().markEnd, 5);
    EXPECT_EQ(doc().markSides, 2);
    // Shift+Home runs to the first pair, Shift+End to the last.
    shiftKey(VK_HOME);
    EXPECT_EQ(doc().markEnd, 0);
    releaseShift();
    // Collapses the mark to one row, so that Shift+End starts a new one.
    key(VK_F9);
    shiftKey(VK_END);
    EXPECT_EQ(doc().markEnd, 6);
    releaseShift();
}

TEST_F(MarkModeTest, ShiftLeftAndRightChangeTheMarkedSides) {
    MainWindow& w = openLetters();
    w.markRow(2, 1);
    shiftKey(VK_RIGHT);  // gains the right side
    EXPECT_EQ(doc().markSides, 3);
    shiftKey(VK_LEFT);   // has the left: loses the right
    EXPECT_EQ(doc().markSides, 1);
    releaseShift();
    // Changing the marked sides must not change the view, which stays split.
    EXPECT_EQ(doc().splitMode, 0);
}

TEST_F(MarkModeTest, MouseMarkingFollowsRowsAndSides) {
    MainWindow& w = openLetters();
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    EXPECT_EQ(modeCount(), 2u);
    EXPECT_EQ(w.cursorShape, kCursorIBeam);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(4), MK_LBUTTON);
    EXPECT_EQ(doc().markAnchor, 1);
    EXPECT_EQ(doc().markEnd, 4);
    EXPECT_EQ(doc().markSides, 1);
    // The side under the pointer is added to the one where the mark began, and moving back takes
    // it away again.
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(4), MK_LBUTTON);
    EXPECT_EQ(doc().markSides, 3);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(0), MK_LBUTTON);
    EXPECT_EQ(doc().markSides, 1);
    EXPECT_EQ(doc().markEnd, 0);
    // Far below the rows the mark ends on the last row with a pair.
    mouse(WM_MOUSEMOVE, leftX(), w.clientHeight - 2, MK_LBUTTON);
    EXPECT_EQ(doc().markEnd, 6);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(0), MK_LBUTTON);
    mouse(WM_LBUTTONUP, leftX(), rowMiddle(0));
    EXPECT_EQ(modeCount(), 1u);
    EXPECT_EQ(w.cursorShape, kCursorArrow);
    EXPECT_EQ(doc().markAnchor, 0);
    // Released on row 0 after starting on row 1: the ends are put in order, so the anchor is 0 and
    // the end 1.
    EXPECT_EQ(doc().markEnd, 1);
}

TEST_F(MarkModeTest, DraggingALeftBlockOntoTheMarkedRightRowsCopiesIt) {
    MainWindow& w = openLetters();
    // Mark rows 1 and 2 on the left.
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(2), MK_LBUTTON);
    mouse(WM_LBUTTONUP, leftX(), rowMiddle(2));
    // The drag below depends on this: the block must be marked on one side.
    ASSERT_EQ(doc().markSides, 1);
    // Press on the marked block and drag it to the right pane.
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    // A press inside a one-sided mark starts a drag and not a new mark, so rows 1 and 2 stay
    // marked.
    EXPECT_EQ(modeCount(), 2u);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(5), MK_LBUTTON);  // not marked there
    // Row 5 lies outside the marked rows 1 to 2, so it is no place to drop.
    EXPECT_EQ(w.cursorShape, kCursorNoDrop);
    EXPECT_EQ(doc().markSides, 1);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(2), MK_LBUTTON);
    EXPECT_EQ(w.cursorShape, kCursorDragCopy);
    // Over a valid target the right side counts as marked too, which shows where the copy will go.
    EXPECT_EQ(doc().markSides, 3);
    mouse(WM_LBUTTONUP, rightX(), rowMiddle(2));
    EXPECT_EQ(modeCount(), 1u);
    EXPECT_EQ(rightLine(1), "b");
    EXPECT_EQ(rightLine(2), "c");
    // Row 3 lies below the block and must keep its own text.
    EXPECT_EQ(rightLine(3), "d");
    EXPECT_TRUE(doc().pairs.getPair(1)->flags & kPairRightEdited);
    EXPECT_EQ(doc().markAnchor, -1);
    EXPECT_EQ(doc().markSides, 0);
    // Undo takes the copy back.
    command(kCmdUndo);
    EXPECT_EQ(rightLine(1), "B");
}

TEST_F(MarkModeTest, ReleasingADragAnywhereElseOnlyClearsTheMark) {
    MainWindow& w = openLetters();
    w.markRow(1, 1);
    // Row 1 is marked on the left, so this press starts a drag.
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, leftX() + 5, rowMiddle(3), MK_LBUTTON);
    mouse(WM_LBUTTONUP, leftX() + 5, rowMiddle(3));
    // The button went up on the left pane, where the block came from: the mark is cleared and
    // nothing is copied.
    EXPECT_EQ(doc().markAnchor, -1);
    EXPECT_FALSE(doc().pairs.anyFlag(kPairLeftEdited | kPairRightEdited));
    EXPECT_EQ(rightLine(1), "B");
    (void)w;
}

// A quick press on an unmarked row dragged straight across to the other
// pane copies that row there, as a drag of a marked row does; a mark that
// first grew along the rows still marks both sides.
TEST_F(MarkModeTest, AQuickDragAcrossCopiesThePressedRow) {
    MainWindow& w = openLetters();
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(1), MK_LBUTTON);
    EXPECT_EQ(w.cursorShape, kCursorDragCopy);
    EXPECT_EQ(doc().markSides, 3) << "the target shows";
    mouse(WM_LBUTTONUP, rightX(), rowMiddle(1));
    EXPECT_EQ(modeCount(), 1u);
    EXPECT_EQ(rightLine(1), "b");
    EXPECT_EQ(rightLine(2), "C") << "only the pressed row";
    EXPECT_TRUE(doc().pairs.getPair(1)->flags & kPairRightEdited);
    EXPECT_EQ(doc().markAnchor, -1);

    // Back on the origin pane before the release: only a mark.
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(2), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(2), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(2), MK_LBUTTON);
    EXPECT_EQ(w.cursorShape, kCursorIBeam);
    mouse(WM_LBUTTONUP, leftX(), rowMiddle(2));
    EXPECT_EQ(rightLine(2), "C");
    EXPECT_EQ(doc().markSides, 1);

    // Down the rows first, then across: both sides marked, nothing copied.
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(4), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(5), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(5), MK_LBUTTON);
    mouse(WM_LBUTTONUP, rightX(), rowMiddle(5));
    EXPECT_EQ(doc().markSides, 3);
    EXPECT_EQ(rightLine(5), "F");
}

// A line changed by an edit shows in the edited colour until it is saved,
// though its row still differs.
TEST_F(MarkModeTest, CopiedLinesShowInTheEditedColour) {
    MainWindow& w = openLetters();
    record->EditedBackground = RGB(0x12, 0xC4, 0x56);
    mouse(WM_LBUTTONDOWN, leftX(), rowMiddle(1), MK_LBUTTON);
    mouse(WM_MOUSEMOVE, rightX(), rowMiddle(1), MK_LBUTTON);
    mouse(WM_LBUTTONUP, rightX(), rowMiddle(1));
    ASSERT_TRUE(doc().pairs.getPair(1)->flags & kPairRightEdited);
    std::unique_ptr<wintest::Canvas> canvas = capture();
    const int y = rowMiddle(1);
    EXPECT_TRUE(canvas->contains(w.separatorX + 3, y - 2, w.clientWidth, y + 2, RGB(0x12, 0xC4, 0x56)))
        << "the copied right line";
    EXPECT_FALSE(canvas->contains(0, y - 2, w.separatorX - 2, y + 2, RGB(0x12, 0xC4, 0x56)))
        << "the left line was not edited";
    EXPECT_FALSE(canvas->contains(w.separatorX + 3, rowMiddle(2) - 2, w.clientWidth, rowMiddle(2) + 2,
                                  RGB(0x12, 0xC4, 0x56)))
        << "an unedited differing line keeps the difference colour";
}

// The right-click menu: what it offers, and what its commands do to the row
// under the pointer.
struct MenuChoice {
    static std::vector<std::string>& items() {
        static std::vector<std::string> v;
        return v;
    }
    static std::vector<bool>& enabled() {
        static std::vector<bool> v;
        return v;
    }
    static UINT& answer() {
        static UINT a = 0;
        return a;
    }
    static UINT choose(HWND, HMENU menu, POINT) {
        items().clear();
        enabled().clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            items().push_back(text);
            enabled().push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) == 0);
        }
        return answer();
    }
};

TEST_F(MarkModeTest, TheRightClickMenuActsOnTheRowUnderThePointer) {
    MainWindow& w = openLetters();
    w.prompts.contextMenu = MenuChoice::choose;
    MenuChoice::answer() = kCmdCopyToRight;
    mouse(WM_RBUTTONDOWN, leftX(), rowMiddle(2), MK_RBUTTON);
    mouse(WM_RBUTTONUP, leftX(), rowMiddle(2));
    ASSERT_GE(MenuChoice::items().size(), 3u);
    EXPECT_EQ(MenuChoice::items()[0], "Copy to &Right");
    EXPECT_TRUE(MenuChoice::enabled()[0]) << "the pressed left row is marked";
    EXPECT_EQ(MenuChoice::items()[1], "Copy to &Left");
    EXPECT_FALSE(MenuChoice::enabled()[1]);
    EXPECT_EQ(rightLine(2), "c") << "the left row was copied over the right one";
    EXPECT_TRUE(doc().pairs.getPair(2)->flags & kPairRightEdited);
    EXPECT_EQ(modeCount(), 1u);

    // A right drag still scrolls and opens no menu.
    MenuChoice::items().clear();
    mouse(WM_RBUTTONDOWN, leftX(), rowMiddle(1), MK_RBUTTON);
    mouse(WM_MOUSEMOVE, leftX(), rowMiddle(1) + 3 * w.rowHeight, MK_RBUTTON);
    mouse(WM_RBUTTONUP, leftX(), rowMiddle(1) + 3 * w.rowHeight);
    EXPECT_TRUE(MenuChoice::items().empty());

    // On the right pane the menu copies to the left; Find comes from it too.
    MenuChoice::answer() = kCmdCopyToLeft;
    mouse(WM_RBUTTONDOWN, rightX(), rowMiddle(5), MK_RBUTTON);
    mouse(WM_RBUTTONUP, rightX(), rowMiddle(5));
    EXPECT_EQ(doc().markAnchor, -1);
    const AlignedPair* five = doc().pairs.getPair(5);
    DynStringPtr left = doc().left.lineText(five->left);
    EXPECT_STREQ(left ? left->str() : "", "F");
    const bool hasFind = std::find(MenuChoice::items().begin(), MenuChoice::items().end(),
                                   std::string("&Find...\tCtrl+F")) != MenuChoice::items().end();
    EXPECT_TRUE(hasFind);

    // The keyboard's menu key opens it at the current row.
    MenuChoice::items().clear();
    MenuChoice::answer() = 0;
    w.markRow(3, 1);
    send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd()), static_cast<LPARAM>(-1));
    EXPECT_FALSE(MenuChoice::items().empty());
}

// The dark theme: Options > View > Dark Theme paints the panes, the
// differences and the title band in the dark scheme, and back.
TEST_F(MarkModeTest, TheDarkThemePaintsPanesAndBandsDark) {
    MainWindow& w = openLetters();
    record->Theme = kThemeLight;
    w.applyColourScheme();
    auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    std::unique_ptr<wintest::Canvas> light = capture();
    const COLORREF lightPane = light->pixel(w.clientWidth - 3, rowMiddle(0));
    const COLORREF lightBand = light->pixel(w.clientWidth / 2, 2);
    EXPECT_EQ(lightPane, record->NormBackground);

    command(kCmdDarkTheme);
    EXPECT_EQ(record->Theme, kThemeDark);
    EXPECT_TRUE(GetMenuState(GetMenu(hwnd()), kCmdDarkTheme, MF_BYCOMMAND) & MF_CHECKED);
    std::unique_ptr<wintest::Canvas> dark = capture();
    const ColourScheme scheme = ColourScheme::of(*record);
    ASSERT_TRUE(scheme.dark);
    EXPECT_EQ(dark->pixel(w.clientWidth - 3, rowMiddle(0)), scheme.normalBackground) << "an equal row";
    EXPECT_EQ(dark->pixel(w.clientWidth - 3, rowMiddle(1)), scheme.differenceBackground) << "a differing row";
    EXPECT_LT(brightness(dark->pixel(w.clientWidth - 3, rowMiddle(0))), 200);
    EXPECT_LT(brightness(dark->pixel(w.clientWidth / 2, 2)), brightness(lightBand)) << "the band too";
    EXPECT_TRUE(dialogColours().on) << "the dialogs follow";

    command(kCmdDarkTheme);
    EXPECT_EQ(record->Theme, kThemeLight);
    EXPECT_FALSE(dialogColours().on);
    EXPECT_EQ(capture()->pixel(w.clientWidth - 3, rowMiddle(0)), lightPane);
}

}  // namespace
