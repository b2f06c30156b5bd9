// The main window as a whole: what is shown before and after a comparison,
// label digits, the separator after a resize, the scroll scale of long
// documents, and what is written or kept when the window goes.
#include <cstdio>

#include "WindowTestSupport.h"

namespace {

using wintest::WindowTest;

// Nothing chosen: the normal background, and one line of text across the
// middle that says how to choose what to compare.
TEST_F(WindowTest, NothingShownIsTheNormalBackgroundWithAHint) {
    // The colour goes into the record before makeWindow(), so the first paint already uses it.
    record->NormBackground = RGB(12, 34, 56);
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.rowCount, -1);
    EXPECT_TRUE(w.modes.empty());
    auto before = capture();
    ASSERT_TRUE(before->valid());
    // The hint may only touch the two row heights around the middle. With a client height of 400
    // and rows of 16, band is 184: the strips 0 to 184 and 216 to 400 must be plain background,
    // and the 32 pixels between them must not be.
    const int band = w.clientHeight / 2 - w.rowHeight;
    EXPECT_TRUE(before->all(0, 0, w.clientWidth, band, RGB(12, 34, 56)));
    EXPECT_TRUE(before->all(0, w.clientHeight - band, w.clientWidth, w.clientHeight, RGB(12, 34, 56)));
    EXPECT_FALSE(before->all(0, band, w.clientWidth, w.clientHeight - band, RGB(12, 34, 56)));

    // Close after a comparison shows the empty client area again.
    openTexts("a\r\nb\r\n", "a\r\nc\r\n");
    ASSERT_GT(w.rowCount, 0);
    // Closing empties the document but keeps the window, so w stays valid and doc() can still be
    // asked; its left content is null afterwards.
    command(kCmdClose);
    EXPECT_EQ(w.rowCount, -1);
    auto closed = capture();
    EXPECT_TRUE(closed->all(0, 0, w.clientWidth, band, RGB(12, 34, 56)));
    EXPECT_FALSE(closed->all(0, band, w.clientWidth, w.clientHeight - band, RGB(12, 34, 56)));
    EXPECT_EQ(doc().left.content, nullptr);
}

TEST_F(WindowTest, AComparisonWithoutPairsShowsNothing) {
    record->NormBackground = RGB(200, 10, 10);
    MainWindow& w = openTexts("", "");
    // Two empty texts give no pairs, and the row count is then -1, the same value as with nothing
    // chosen, not 0.
    EXPECT_EQ(w.rowCount, -1);
    auto canvas = capture();
    // The whole client area is checked, middle included: an empty comparison paints no hint,
    // unlike a window without any choice.
    EXPECT_TRUE(canvas->all(0, 0, w.clientWidth, w.clientHeight, RGB(200, 10, 10)));
}

TEST_F(WindowTest, RefreshShowsThePairsWithOneBrowseMode) {
    MainWindow& w = openTexts("one\r\ntwo\r\nthree\r\n", "one\r\n2\r\nthree\r\n");
    EXPECT_EQ(w.rowCount, doc().pairs.pairCount);
    // A lower bound, because the changed line may take one row or be split into a removed and an
    // added one.
    EXPECT_GE(w.rowCount, 3);
    ASSERT_FALSE(w.modes.empty());
    // The top mode has nothing beneath it, so the refresh pushed exactly one.
    EXPECT_EQ(w.modes.top()->next(), nullptr);
    EXPECT_EQ(w.progress, nullptr);
    EXPECT_EQ(w.rowsTop, w.labelHeight + 13);
    EXPECT_EQ(w.columnBandTop, 0);
    // The painted rows fill the row map from the top row on.
    capture();
    // Every pair has to fit on the screen for these three checks, since the map holds what was
    // painted. The row just past the last pair answers -1.
    EXPECT_EQ(w.rowMap.pairAt(0), 0);
    EXPECT_EQ(w.rowMap.pairAt(w.rowCount - 1), w.rowCount - 1);
    EXPECT_EQ(w.rowMap.pairAt(w.rowCount), -1);
}

TEST_F(WindowTest, LabelDigitsFollowTheLongerSide) {
    struct Case {
        int lines;
        int16_t digits;
    } cases[] = {{99, 2}, {100, 3}, {999, 3}, {1000, 4}, {9999, 4}, {10000, 5}};
    // The digits come from the side with more lines; the right side has a single line throughout,
    // so the left count decides. The cases sit on both sides of each power of ten: 99 lines need 2
    // digits, 100 need 3.
    record->Options &= ~kOptNoLineNumbers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        MainWindow& w = openTexts(wintest::numberedLines("x", c.lines), "x1\r\n");
        EXPECT_EQ(w.labelDigits, c.digits);
        // Each case starts with a new window, so no width is carried over from the case before.
        // The reference w must not be used after this.
        closeWindow();
    }
    record->Options |= kOptNoLineNumbers;
    MainWindow& w = openTexts(wintest::numberedLines("x", 10000), "x1\r\n");
    // With the numbers off the width is 0, however long the text is.
    EXPECT_EQ(w.labelDigits, 0);
    // F8 turns the numbers on and off again.
    command(kCmdLineNumbers);
    // The command recomputes the width for the document already open: 10000 lines give 5 digits
    // without a new comparison. It flips the bit in the record as well.
    EXPECT_EQ(w.labelDigits, 5);
    EXPECT_EQ(record->Options & kOptNoLineNumbers, 0);
    command(kCmdLineNumbers);
    EXPECT_EQ(w.labelDigits, 0);
}

TEST_F(WindowTest, ResizingPutsTheSeparatorBackInTheMiddle) {
    MainWindow& w = openTexts("left\r\n", "right\r\n");
    ASSERT_EQ(w.separatorX, w.clientWidth / 2);
    // Just below the top of the rows, so the press lands on the separator between the texts and
    // not in the labels.
    const int y = w.rowsTop + 2;
    // Drag the separator towards the left.
    mouse(WM_LBUTTONDOWN, w.separatorX, y, MK_LBUTTON);
    // 101 is the pointer's position, not necessarily the separator's: that one snaps to a column.
    // With characters 8 pixels wide, 97 and 105 are on the grid and 101 is not.
    mouse(WM_MOUSEMOVE, 101, y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 101, y);
    EXPECT_NE(w.separatorX, w.clientWidth / 2);
    EXPECT_EQ((w.separatorX - 1) % w.charWidth, 0);  // on the character grid

    // SWP_NOMOVE makes the two zeros count for nothing. 500 by 400 is the outer size, so the
    // client area is compared with what GetClientRect reports.
    SetWindowPos(hwnd(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    RECT client;
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(w.clientWidth, client.right);
    EXPECT_EQ(w.clientHeight, client.bottom);
    // The dragged position is not kept in proportion; a resize centres the separator again.
    EXPECT_EQ(w.separatorX, client.right / 2);
    EXPECT_EQ(w.usableHeight % w.fontHeight, 0);
    // The division drops a row that is only partly visible, so fullRows counts whole rows only.
    EXPECT_EQ(w.fullRows, (w.usableHeight - w.rowsTop) / w.rowHeight);
    // The remembered placement follows the size: the window rectangle.
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    EXPECT_EQ(record->cxWidth, 500);
    EXPECT_EQ(record->cyHeight, 400);
    EXPECT_EQ(record->cxWidth, outer.right - outer.left);
}

TEST_F(WindowTest, TheVerticalBarIsScaledForLongDocuments) {
    // One changed line: the other 39999 pair up as equal rows.
    std::string right = wintest::numberedLines("line ", 40000);
    right.replace(right.find("line 7\r\n"), 6, "seven!");
    MainWindow& w = openTexts(wintest::numberedLines("line ", 40000), right);
    // The premise of the test: with fewer rows the scale could stay at 1 and the checks below
    // would prove nothing.
    ASSERT_GT(w.rowCount, 32767);
    int low = 0, high = 0;
    GetScrollRange(hwnd(), SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_LE(high, 32767);
    // The bar counts in steps of scale() rows. If maxTopRow were 39971 and the scale 2, the range
    // would end at 19985.
    EXPECT_EQ(high, w.maxTopRow / w.verticalBar.scale());
    EXPECT_GT(w.verticalBar.scale(), 1);

    // Dragging the thumb to the end shows the last pairs.
    send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, high));
    capture();
    EXPECT_GE(w.rowMap.rowOfPair(w.rowCount - 1), 0);
    // Scaling back loses the remainder of the division: position 19985 at scale 2 gives row 39970
    // when the maximum is 39971. The last pair must be visible all the same.
    EXPECT_GE(doc().topRow, w.maxTopRow - w.verticalBar.scale());
    EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), doc().topRow / w.verticalBar.scale());
}

TEST_F(WindowTest, TheIniFileGetsTheBottomDocumentsPaths) {
    ASSERT_TRUE(dir.makeDir("L"));
    ASSERT_TRUE(dir.makeDir("R"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("L\\A.TXT"), "same\r\nold\r\n"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file("R\\A.TXT"), "same\r\nnew\r\n"));
    MainWindow& w = open("L", "R");
    ASSERT_TRUE(w.isDirectoryComparison());
    // Both paths are saved while the directory list is still the top document; once a pair is
    // opened, doc() means the file comparison.
    const std::string leftPattern = doc().left.path.str();
    const std::string rightPattern = doc().right.path.str();
    // Painting fills the row map, so it has to come before rowOfPair().
    capture();
    const int row = w.rowMap.rowOfPair(0);
    ASSERT_EQ(row, 0);
    ASSERT_EQ(w.openPairAt(row), kPairOpened);
    ASSERT_EQ(w.documentDepth(), 2u);
    EXPECT_FALSE(w.isDirectoryComparison());
    // The window closes with the file comparison still on top, yet the paths written must be those
    // of the directory document below it.
    closeWindow();

    char text[600];
    // The default is empty, so a key that was never written fails the comparison.
    GetPrivateProfileStringA("TALVE", "LeftFile", "", text, sizeof text, record->iniFile.str());
    EXPECT_EQ(std::string(text), leftPattern);
    GetPrivateProfileStringA("TALVE", "RightFile", "", text, sizeof text, record->iniFile.str());
    EXPECT_EQ(std::string(text), rightPattern);
    GetPrivateProfileStringA("TALVE", "LeftPath", "", text, sizeof text, record->iniFile.str());
    EXPECT_EQ(std::string(text), dir.file("L"));
}

// The icons are the class's: a window that goes leaves the class's own small
// icon, whole and usable, to the windows made after it.
TEST_F(WindowTest, TheClassKeepsItsIconsForTheNextWindow) {
    makeWindow();
    const HICON small = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd(), GCLP_HICONSM));
    ASSERT_NE(small, nullptr);
    for (int round = 1; round <= 2; ++round) {
        closeWindow();
        ICONINFO info{};
        // GetIconInfo fails for a destroyed icon, which shows whether closing the window took the
        // class's icon with it.
        ASSERT_TRUE(GetIconInfo(small, &info)) << "after window " << round;
        // GetIconInfo makes new bitmaps that the caller has to delete; the icon itself is left
        // alone.
        if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
        makeWindow();
        EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(hwnd(), GCLP_HICONSM)), small) << "window " << round + 1;
        EXPECT_NE(GetClassLongPtrA(hwnd(), GCLP_HICON), 0u) << "window " << round + 1;
    }
}

TEST_F(WindowTest, AFailedRefreshSaysSoAndShowsWhatIsLeft) {
    MainWindow& w = makeWindow();
    const std::string missing = dir.file("NOFILE.TXT");
    w.setPaths(missing.c_str(), missing.c_str());
    // Starts as true, so the check below also fails if the callback never runs.
    bool gaugeUnderTheBox = true;
    // Runs while the message box is up, the only moment at which the order of gauge and box can be
    // observed.
    wintest::Prompts::whileShown() = [&] { gaugeUnderTheBox = w.progress != nullptr; };
    EXPECT_EQ(w.refresh(), -1);
    ASSERT_EQ(wintest::Prompts::boxes().size(), 1u);
    EXPECT_EQ(wintest::Prompts::boxes()[0].text, missing + "\n\nFile not found") << "a name that never existed";
    EXPECT_FALSE(gaugeUnderTheBox) << "the gauge is gone before the box";
    EXPECT_EQ(wintest::Prompts::boxes()[0].caption, "Talve");
    EXPECT_TRUE(wintest::Prompts::boxes()[0].type & MB_ICONWARNING);
    EXPECT_EQ(w.progress, nullptr);
    // The failed refresh leaves the one document in place.
    EXPECT_EQ(w.documentDepth(), 1u);
}

TEST_F(WindowTest, PointerShapesAreRecordedEvenWhenTheyCannotBeLoaded) {
    MainWindow& w = makeWindow();
    for (int shape = 0; shape <= 6; ++shape) {
        w.setCursorShape(shape);
        EXPECT_EQ(w.cursorShape, shape);
    }
}

TEST_F(WindowTest, SideAndSeparatorHitsFollowTheView) {
    MainWindow& w = openTexts("a\r\n", "b\r\n");
    const int S = w.separatorX;
    struct Case {
        int splitMode;
        int x;
        int side;
        int distance;
    } cases[] = {
        {0, S, 1, 0},      {0, S + 1, 2, 1}, {0, S - 4, 1, 4}, {0, S + 5, 2, -1},
        {1, S + 50, 1, -1}, {2, 3, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        doc().splitMode = static_cast<int16_t>(c.splitMode);
        EXPECT_EQ(w.sideAt(c.x), c.side);
        EXPECT_EQ(w.separatorDistance(c.x), c.distance);
    }
}

TEST_F(WindowTest, MenuChecksFollowTheViewOptions) {
    record->Options = kOptShowMatching | kOptNoLineNumbers;
    makeWindow();
    HMENU bar = GetMenu(hwnd());
    ASSERT_NE(bar, nullptr) << "the test program carries the menu resource";
    // Options > View, behind Directory Comparison, File Comparison, Filters,
    // Fonts and Colors; Options found by its title.
    HMENU options = nullptr;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[32] = {};
        GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text) == "&Options") options = GetSubMenu(bar, i);
    }
    ASSERT_NE(options, nullptr);
    // Positions count from 0, so the five entries in front put View at 5.
    HMENU view = GetSubMenu(options, 5);
    ASSERT_NE(view, nullptr);
    auto checked = [&](int id) { return (GetMenuState(view, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    // Hide matching, line numbers and mark moved show the opposite of their option bits:
    // kOptShowMatching set means no check, and kOptNoMovedBlocks clear means a check.
    EXPECT_FALSE(checked(kCmdHideMatching));
    EXPECT_FALSE(checked(kCmdLineNumbers));
    EXPECT_FALSE(checked(kCmdShowInline));
    EXPECT_FALSE(checked(kCmdInlineWords));
    EXPECT_TRUE(checked(kCmdMarkMoved));
    openTexts("a\r\n", "b\r\n");
    command(kCmdHideMatching);
    command(kCmdLineNumbers);
    command(kCmdShowInline);
    command(kCmdInlineWords);
    command(kCmdMarkMoved);
    EXPECT_TRUE(checked(kCmdHideMatching));
    EXPECT_TRUE(checked(kCmdLineNumbers));
    EXPECT_TRUE(checked(kCmdShowInline));
    EXPECT_TRUE(checked(kCmdInlineWords));
    EXPECT_FALSE(checked(kCmdMarkMoved));
    // Five toggles from the starting value: the two bits set at first are cleared and the other
    // three are set. Comparing the whole value also shows that no other option changed.
    EXPECT_EQ(record->Options, kOptInlineDiffs | kOptInlineWords | kOptNoMovedBlocks);
}

TEST_F(WindowTest, MovingTheWindowRemembersItsPlace) {
    makeWindow();
    SetWindowPos(hwnd(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump();
    EXPECT_EQ(record->xLeft, 40);
    EXPECT_EQ(record->yTop, 30);
}

// Each start opens the window where and as large as the last one closed,
// with or without scroll bars, and maximised when it closed maximised.
TEST_F(WindowTest, TheWindowComesBackExactlyAfterTenRuns) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + " of a text longer than the window is wide, "
                                          "so that both scroll bars show\r\n";
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        if (run > 0) record->load();  // what the last run wrote on closing
        makeWindow();
        // Only the first run places the window. Later runs depend on what was saved, so an error
        // of even one pixel per run would add up and show.
        if (run == 0) {
            SetWindowPos(hwnd(), nullptr, 37, 21, 999, 699, SWP_NOZORDER);
            pump();
        }
        // Odd runs close with both scroll bars showing, even runs without, so the saved size must
        // not depend on them.
        if (run % 2 == 1) openTexts(many, many + "x\r\n");
        pump();
        RECT r{};
        GetWindowRect(hwnd(), &r);
        EXPECT_EQ(r.left, 37);
        EXPECT_EQ(r.top, 21);
        EXPECT_EQ(r.right - r.left, 999);
        EXPECT_EQ(r.bottom - r.top, 699);
        closeWindow();
    }
    EXPECT_EQ(record->cxWidth, 999);
    EXPECT_EQ(record->cyHeight, 699);

    makeWindow();
    ShowWindow(hwnd(), SW_MAXIMIZE);
    pump();
    ASSERT_TRUE(IsZoomed(hwnd()));
    closeWindow();
    EXPECT_EQ(record->Maximized, 1);
    // Closing while maximised keeps the normal size in the record, which is what makes the restore
    // further down come out at 999 again.
    EXPECT_EQ(record->cxWidth, 999) << "the size before maximising";

    record->load();
    makeWindow();
    EXPECT_TRUE(IsZoomed(hwnd())) << "closed maximised, opens maximised";
    ShowWindow(hwnd(), SW_RESTORE);
    pump();
    RECT r{};
    GetWindowRect(hwnd(), &r);
    EXPECT_EQ(r.left, 37);
    EXPECT_EQ(r.right - r.left, 999);
    closeWindow();
    EXPECT_EQ(record->Maximized, 0);
}

}  // namespace

namespace {

// Two directories whose subdirectory SUB differs only inside, compared by
// content one level deep: the list shows first, then the walk that the
// refresh posted flags SUB, and leaves SAME alone.
TEST_F(WindowTest, SubdirectoryRowDiffersOnceTheTreeBelowIsWalked) {
    for (const char* side : {"L", "R"}) {
        const std::string root = std::string(side) + "\\";
        ASSERT_TRUE(dir.makeDir(side));
        ASSERT_TRUE(dir.makeDir(root + "SAME"));
        ASSERT_TRUE(dir.makeDir(root + "SUB"));
        ASSERT_TRUE(dir.makeDir(root + "SUB\\DEEP"));
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(root + "SAME\\Y.TXT"), "same"));
        // Both files are three bytes long, so only a comparison of contents can tell them apart,
        // and only two levels below the root.
        ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(root + "SUB\\DEEP\\X.TXT"), side[0] == 'L' ? "abc" : "abd"));
    }
    record->DirOptions = kDirLongNames | kDirCompareContents;
    record->SortMode = kSortName;
    // The first round lets the posted walk run; the second sends a command before the messages are
    // pumped. Both use the same window.
    for (bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "a command came first" : "walked");
        MainWindow& w = window ? *window : makeWindow();
        w.setPaths(dir.file("L").c_str(), dir.file("R").c_str());
        ASSERT_EQ(w.refresh(), 0);
        ASSERT_EQ(doc().pairs.pairCount, 2);
        // Sorting by name puts SAME at pair 0 and SUB at pair 1, which the flag checks below rely
        // on.
        DynStringPtr first = doc().left.itemName(doc().pairs.pairSide(0, 0));
        ASSERT_TRUE(first);
        ASSERT_STREQ(first->str(), "SAME\\");
        // In the second round this also shows that the refresh built the list anew, without the
        // flag the first walk had set.
        EXPECT_FALSE(doc().pairs.getPair(1)->flags & kPairDiffers) << "the list shows before the walk";
        EXPECT_TRUE(w.subtreeWalkPending);
        // The command arrives before pump() can deliver the posted walk and cancels it: nothing is
        // pending afterwards, and SUB stays unflagged.
        if (interrupted) command(kCmdLeftFile);
        pump();
        EXPECT_FALSE(w.subtreeWalkPending);
        EXPECT_FALSE(doc().pairs.getPair(0)->flags & kPairDiffers) << "SAME";
        EXPECT_EQ((doc().pairs.getPair(1)->flags & kPairDiffers) != 0, !interrupted) << "SUB";
        if (interrupted) command(kCmdSplitScreen);
    }

    // A whole-tree comparison has nothing to walk afterwards.
    record->DirOptions = kDirLongNames | kDirCompareContents | kDirWholeTree;
    ASSERT_EQ(window->refresh(), 0);
    // Checked without pumping first, so the walk was never requested rather than already finished.
    EXPECT_FALSE(window->subtreeWalkPending);
}

}  // namespace
