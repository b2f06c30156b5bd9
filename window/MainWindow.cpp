// The main window's construction, geometry and view state: the class, the
// fonts and their metrics, the bands and panes, refresh and recompare, the
// reset of the view, the scroll ranges, the pointer shapes and destruction.
#include "window/MainWindow.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/LineList.h"
#include "engine/Settings.h"
#include "framework/PaintContext.h"
#include "framework/ScalableFont.h"
#include "framework/Dialog.h"
#include "framework/ViewFont.h"
#include "window/ColourScheme.h"
#include "resources/CommandIds.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "dialogs/ProgressDialog.h"
#include "platform/win32/WideText.h"
#include "window/BrowseMode.h"
#include "window/ViewPainter.h"

// takeViewFontMetrics copies the record byte by byte into a LOGFONTA, so a difference in size has
// to stop the build.
static_assert(sizeof(LogFont) == sizeof(LOGFONTA), "the settings' font record is a LOGFONTA");

namespace {

// The pointer is not tested, so the settings must exist before a MainWindow is made.
Settings& config() { return *settings(); }

// A message may quote a name outside the ANSI code page, held as UTF-8.
int defaultMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxW(owner, platform::wideText(text).c_str(), platform::wideText(caption).c_str(), type);
}

}  // namespace

// Tries the extended registration first and then the plain one, which has no small icon. False
// means that both failed and no window can be created.
bool MainWindow::registerClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The first two styles repaint the whole window when its size changes. Without CS_DBLCLKS
    // Windows sends no double-click messages, and onLeftDoubleClick would not be reached.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = windowProcedure;
    wc.cbWndExtra = Window::kExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, kResourceName);
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, kResourceName, IMAGE_ICON, 16, 16, 0));
    wc.hCursor = nullptr;  // the window sets the pointer itself
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));  // every pixel is painted
    wc.lpszMenuName = kResourceName;
    wc.lpszClassName = kResourceName;
    // The icons belong to the class, which lives as long as the process and
    // serves every main window made from it: no window releases them.
    if (RegisterClassExA(&wc) != 0) return true;
    // The plain class below cannot hold the small icon. LoadImageA made it without LR_SHARED, so
    // it has to be destroyed here, whereas the icon from LoadIconA is shared and must not be.
    if (wc.hIconSm != nullptr) DestroyIcon(wc.hIconSm);

    WNDCLASSA plain{};
    plain.style = wc.style;
    plain.lpfnWndProc = wc.lpfnWndProc;
    plain.cbWndExtra = wc.cbWndExtra;
    plain.hInstance = instance;
    plain.hIcon = wc.hIcon;
    plain.hbrBackground = wc.hbrBackground;
    plain.lpszMenuName = kResourceName;
    plain.lpszClassName = kResourceName;
    return RegisterClassA(&plain) != 0;
}

MainWindow::MainWindow(HINSTANCE instance, int showCommand)
    : Window(instance), verticalBar(this, SB_VERT), horizontalBar(this, SB_HORZ) {
    prompts.messageBox = defaultMessageBox;
    title.assign("Talve");
    rowMap.resize(-2, 0);

    // The document is made before the window, because CreateWindowExA sends messages to the window
    // procedure before it returns.
    documents_.push_back(std::make_unique<CompareDocument>(this));
    document = documents_.back().get();
    document->takePathsFromSettings(config());
    setContentsTopic(kContentsTopic);

    Settings& s = config();
    // The size messages of the creation record the placement anew.
    const bool closedMaximized = s.Maximized != 0;
    CreateWindowExA(0, kResourceName, title.str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                    s.xLeft, s.yTop, s.cxWidth, s.cyHeight, nullptr, nullptr, instance, this);
    // After a failed creation the object exists without a window. The methods that invalidate and
    // paint test hwnd for this case.
    if (hwnd == nullptr) return;

    // -1 means that there is nothing to show, as resetView sets it for a document without pairs.
    rowCount = -1;
    columnRange = 0;
    applyColourScheme();
    {
        WindowDC dc(hwnd);
        createFonts(dc.get());
    }
    // Needs labelHeight, which createFonts has just measured.
    layoutHeader();
    cursorShape = kCursorArrow;

    printSetup = PRINTDLGA{};
    printSetup.lStructSize = sizeof printSetup;
    printSetup.hwndOwner = hwnd;
    printSetup.Flags = PD_RETURNDC | PD_NOPAGENUMS;
    printSetup.nCopies = 1;

    DragAcceptFiles(hwnd, TRUE);
    // A window closed maximised opens maximised, unless the start asked for
    // something else than the usual show (minimised, hidden).
    if (closedMaximized && (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT || showCommand == SW_SHOW))
        showCommand = SW_SHOWMAXIMIZED;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
}

MainWindow::~MainWindow() {
    // DestroyWindow sends its messages before it returns, so the window goes while the modes,
    // documents and fonts still exist.
    if (hwnd != nullptr) DestroyWindow(hwnd);
    // Each mode keeps a pointer to the document it was made for, so the modes go before the
    // documents.
    modes.clear();
    progress.reset();
    while (!documents_.empty()) documents_.pop_back();  // top first
    document = nullptr;
    viewFont.reset();
    labelFont.reset();
}

std::unique_ptr<ProgressMonitor> MainWindow::makeProgressMonitor(int32_t stages) {
    return std::make_unique<ProgressDialog>(this, stages);
}

void MainWindow::paint(PaintContext& context) {
    if (context.dc() == nullptr) return;
    ViewPainter painter(*this, context, context.paintStruct().rcPaint);
    painter.paint();
}

// Runs the same painter on a device context supplied by the caller, limited to the given
// rectangle, outside the window's own paint cycle.
void MainWindow::paintTo(HDC dc, const RECT& update) {
    if (dc == nullptr) return;
    PaintContext context(this, dc);
    ViewPainter painter(*this, context, update);
    painter.paint();
}

void MainWindow::createFonts(HDC dc) {
    takeViewFontMetrics(dc);

    LOGFONTA lf{};
    // A negative height asks for the height of the characters without internal leading. Eight
    // points are 11 pixels at 96 DPI and 16 at 144.
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    labelFont.reset(CreateFontIndirectA(&lf));
    ScopedSelect select(dc, labelFont.get());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The bitmap face has no size for a resolution above 96 DPI: a scalable
    // face of the same design size takes its place there.
    if (GetDeviceCaps(dc, LOGPIXELSY) > 96 && (tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) == 0) {
        std::strcpy(lf.lfFaceName, "Tahoma");
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfCharSet = DEFAULT_CHARSET;
        FontHandle scalable(CreateFontIndirectA(&lf));
        if (scalable.get() != nullptr) {
            // The new font is selected before it replaces labelFont, because a font must not be
            // deleted while a device context has it selected.
            SelectObject(dc, scalable.get());
            labelFont = std::move(scalable);
            GetTextMetricsA(dc, &tm);
        }
    }
    labelHeight = tm.tmHeight + tm.tmExternalLeading;
    SIZE size{};
    // One digit is measured and its width is taken for every digit.
    GetTextExtentPoint32A(dc, "8", 1, &size);
    digitWidth = size.cx;
}

// The row metrics divide positions everywhere: a font that reports zero
// sizes is taken as one pixel rather than dividing by zero.
void MainWindow::takeViewFontMetrics(HDC dc) {
    LOGFONTA lf;
    std::memcpy(&lf, &config().font, sizeof lf);
    lf = viewFontRequest(dc, lf);
    viewFont.reset(CreateFontIndirectA(&lf));
    ScopedSelect select(dc, viewFont.get());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Above 96 DPI a bitmap font would keep its pixel size.
    if (FontHandle replacement = scalableFixedPitchFont(dc, lf, tm); replacement.get() != nullptr) {
        SelectObject(dc, replacement.get());
        viewFont = std::move(replacement);
        GetTextMetricsA(dc, &tm);
    }
    // The bit TMPF_FIXED_PITCH is set for a variable-pitch font (its name
    // says the opposite). A fixed-pitch font's cell is its average width;
    // its maximum width can be far wider (a few wide glyphs) and would space
    // the letters apart.
    const bool fixedPitch = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    // For a variable-pitch font the cell is halfway between the average and the widest glyph: 7
    // and 15 give 11.
    charWidth = fixedPitch ? tm.tmAveCharWidth : (tm.tmAveCharWidth + tm.tmMaxCharWidth) / 2;
    // The row includes the font's external leading, while fontHeight is the height of the
    // characters alone.
    rowHeight = tm.tmHeight + tm.tmExternalLeading;
    fontHeight = tm.tmHeight;
    if (charWidth < 1) charWidth = 1;
    if (rowHeight < 1) rowHeight = 1;
    if (fontHeight < 1) fontHeight = 1;
}

void MainWindow::setPaths(const char* left, const char* right) {
    // A null left leaves both paths as they are. A null right leaves only the right one.
    if (left == nullptr) return;
    document->setSidePath(0, left);
    if (right != nullptr) document->setSidePath(1, right);
}

void MainWindow::start(const char* left, const char* right, bool firstStart) {
    if (left == nullptr && firstStart) {
        // Posted, so the dialog opens from the message loop after start has returned. Nothing is
        // compared until the user has chosen.
        PostMessageA(hwnd, WM_COMMAND, kCmdSelectFiles, 0);
        return;
    }
    setPaths(left, right);
    (void)refresh();
}

// Looks for the most exact reason first: the document's own error text, then the first side whose
// path names nothing, and last a general text for names that exist but could not be loaded.
DynString MainWindow::loadFailureText() {
    // A side that could not be read, or a comparison without memory, says why.
    if (document->errorText.length() > 0) return DynString(document->errorText.str());
    for (CompareSide* side : {&document->left, &document->right}) {
        // The probe is a copy, so testing it leaves the side's own path and its kind alone, which
        // directoryLikeDocument reads.
        FilePath probe(side->path);
        if (probe.determineKind() == PathKind::Undetermined) return DynString(side->shownName(), "\n\nFile not found");
    }
    return DynString("File no longer available!");
}

// Loads both sides anew, compares them and rebuilds the view. The view is reset after a failure
// too, so no rows of the earlier comparison stay on show; the result is then -1.
int MainWindow::refresh() {
    // A monitor that is already open is used again with its stage count set, so a second gauge
    // does not appear.
    if (!progress)
        progress = makeProgressMonitor(3);
    else
        progress->expectStages(3);
    columnOffset = 0;
    // The pairs are about to be rebuilt. Code that runs meanwhile and tests for rows, as
    // showRowMenu does, finds none.
    rowCount = 0;
    document->removeMark();
    const int result = document->reloadAndCompare(progress.get());
    // The gauge goes before any box: it would stay painted behind it.
    progress.reset();
    if (result != 0) {
        const DynString text = loadFailureText();
        message(text.str(), MB_OK);
        // Sent rather than posted, so the command has been handled before resetView reads the
        // document.
        SendMessageA(hwnd, WM_COMMAND, kCmdDirectoryComparison, 0);
    }
    resetView();
    if (result == 0) scheduleSubtreeWalk();
    return result != 0 ? -1 : 0;
}

// Unlike refresh it shows no gauge and no message box. A failure is told only by the result -1.
int MainWindow::recompare() {
    columnOffset = 0;
    rowCount = 0;
    const int result = document->compareAgain();
    resetView();
    if (result == 0) scheduleSubtreeWalk();
    return result != 0 ? -1 : 0;
}

namespace {

// The pair's entry on one side when it is a directory of a directory list.
bool isSubdirectoryLine(CompareSide& side, int32_t line) {
    // The cast gives null for content that is not a directory list, so a line of a text file is
    // never taken for a directory.
    auto* list = dynamic_cast<DirectoryContent*>(side.content.get());
    const DirEntry* entry = list ? list->entryAt(line) : nullptr;
    return entry && (entry->attributes & kAttrDirectory) && !(entry->attributes & kAttrUnreadable);
}

// The rows whose both sides are subdirectories and which do not differ yet.
std::vector<int32_t> subdirectoryRows(CompareDocument& document) {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < document.pairs.pairCount; ++i) {
        const AlignedPair* pair = document.pairs.getPair(i);
        // The walk can only add the flag, so a pair that has it already needs no walk.
        if (!pair || (pair->flags & kPairDiffers)) continue;
        if (isSubdirectoryLine(document.left, pair->left) && isSubdirectoryLine(document.right, pair->right))
            rows.push_back(i);
    }
    return rows;
}

}  // namespace

// Arranges for subdirectories to be compared after the rows are on show. Nothing is posted for
// files, when the whole-tree option is set, or when no pair of subdirectories is left to check.
void MainWindow::scheduleSubtreeWalk() {
    // Cancels a walk scheduled earlier: if its message is still queued, walkSubtrees finds the
    // flag clear and returns 0. With two messages queued and the flag set again, the first does
    // the work and the second nothing.
    subtreeWalkPending = false;
    if (!document || !isDirectoryComparison() || (config().DirOptions & kDirWholeTree)) return;
    if (subdirectoryRows(*document).empty()) return;
    subtreeWalkPending = true;
    // Posted, so refresh and recompare return before the walk begins.
    PostMessageA(hwnd, kMsgWalkSubtrees, 0, 0);
}

// Returns how many rows were newly found to differ, and 0 when no walk was pending.
int MainWindow::walkSubtrees() {
    if (!subtreeWalkPending || !document) return 0;
    // Cleared before the work starts, so a further walk message handled while the gauge is up does
    // not begin a second walk.
    subtreeWalkPending = false;
    // The rows are collected again, since the listing may have changed after the message was
    // posted.
    const std::vector<int32_t> rows = subdirectoryRows(*document);
    if (rows.empty()) return 0;
    CompareDocument* walked = document;
    // One stage for each pair of subdirectories.
    std::unique_ptr<ProgressMonitor> monitor = makeProgressMonitor(int32_t(rows.size()));
    int flagged = 0;
    for (int32_t row : rows) {
        if (monitor) {
            DynStringPtr name = walked->left.itemName(walked->pairs.pairSide(row, 0));
            const std::string caption = std::string("Comparing ") + (name ? name->str() : "");
            monitor->setCaption(caption.c_str());
        }
        const int differs = subtreesDiffer(walked->left, walked->right, walked->pairs.pairSide(row, 0),
                                           walked->pairs.pairSide(row, 1), config(), monitor.get());
        // A negative result gives no answer for this pair. It ends the walk only if the user
        // cancelled; otherwise the row stays unflagged and the next is tried. Rows flagged so far
        // keep their flag.
        if (differs < 0 && monitor && monitor->pollCancel()) break;
        if (differs == 1) {
            if (AlignedPair* pair = walked->pairs.getPair(row)) pair->flags |= kPairDiffers;
            ++flagged;
        }
    }
    // The gauge goes before the repaint, which it would otherwise partly cover.
    monitor.reset();
    // Repaints only when a row changed and the document walked is still the one shown.
    if (flagged > 0 && document == walked) {
        rowMap.forgetSide(0);
        invalidateAll();
        paintNow();
    }
    return flagged;
}

// Rebuilds what depends on the pairs. The row count comes first, because the band note and the
// scroll ranges are both worked out from it.
void MainWindow::resetView() {
    columnOffset = 0;
    rowCount = document->pairs.pairCount != 0 ? document->pairs.pairCount : -1;
    columnRange = document->pairs.maxWidth;
    updateLabelDigits();
    // A mode holds the document and pointer state of the time it was made, so the whole stack is
    // dropped and a fresh BrowseMode becomes its bottom.
    modes.clear();
    modes.push(std::make_unique<BrowseMode>(*this));
    noteDifference(-1, 0);
    updateRanges();
    invalidateAll();
    paintNow();
}

// Writes the note in the title band. With seven differences, a pair in the third gives "difference
// 3 of 7" and pair -1 gives "7 differences". A positive stepEnd says that no later difference
// follows, a negative one that none comes before.
void MainWindow::noteDifference(int32_t pair, int stepEnd) {
    if (rowCount < 0 || document == nullptr) {
        bandNote.clear();
        return;
    }
    const CompareDocument::DifferencePlace place = document->differencePlace(pair);
    const std::string of = std::to_string(place.number) + " of " + std::to_string(place.count);
    if (place.count == 0)
        bandNote = "no differences";
    else if (stepEnd > 0)
        bandNote = "no more differences (" + of + ")";
    else if (stepEnd < 0)
        bandNote = "no earlier difference (" + of + ")";
    else if (pair < 0 || place.number == 0)
        bandNote = place.count == 1 ? "1 difference" : std::to_string(place.count) + " differences";
    else
        bandNote = "difference " + of;
    // Only the bands above the rows are repainted. rowsTop is 0 until layoutHeader has run, and
    // then there is no band to paint.
    if (hwnd != nullptr && rowsTop > 0) invalidate(0, 0, clientWidth, rowsTop);
}

void MainWindow::updateLabelDigits() {
    if (config().Options & kOptNoLineNumbers) {
        labelDigits = 0;
        return;
    }
    const int32_t n = document->maxLineCount();
    // 99 lines take two digits, 100 take three, 1000 to 9999 take four, and from 10000 on the
    // width stays at five.
    labelDigits = n < 100 ? 2 : n < 1000 ? 3 : n > 9999 ? 5 : 4;
}

void MainWindow::updateRanges() {
    // The last row can be scrolled up to the top: 50 rows give 49. A rowCount of -1 gives 0.
    maxTopRow = rowCount - 1 > 0 ? rowCount - 1 : 0;
    // The document's top row is brought into range before the bar takes its position from it.
    document->clampTopRow(maxTopRow);
    verticalBar.setRange(maxTopRow, false);
    verticalBar.setPosition(document->topRow, true);
    horizontalBar.setRange(columnRange, false);
    horizontalBar.setPosition(columnOffset, true);
    layoutHeader();
    // The bands follow the document (a directory comparison has a column
    // band): a page is what fits below the bands now shown.
    fullRows = (usableHeight - rowsTop) / rowHeight;
    // Counts whole rows in the full client height: with a height of 605, rowsTop 45 and rowHeight
    // 16, 560 / 16 = 35. rowHeight is at least 1, so the division cannot fail.
    const int n = (clientHeight - rowsTop) / rowHeight;
    visibleRows = rowCount < n ? rowCount : n;
    rowMap.resize(n, visibleRows);
}

// Sets where the bands end and the rows begin. With a label height of 13, files have rows from 26;
// a directory comparison has its column band from 26 and its rows from 45.
void MainWindow::layoutHeader() {
    const int L = labelHeight;
    if (isDirectoryComparison()) {
        columnBandTop = L + 13;
        rowsTop = 2 * L + 19;
    } else {
        rowsTop = L + 13;
        columnBandTop = 0;
    }
}

bool MainWindow::isDirectoryComparison() const {
    return document != nullptr && directoryLikeDocument(*document);
}

// A side is directory-like when it names a directory, a pattern or an
// archive (what it holds was classified when it was opened); a saved
// listing is a file.
bool MainWindow::directoryLikeDocument(const CompareDocument& doc) {
    auto like = [](const CompareSide& side) {
        // A side that could not be loaded is judged by its path, so a missing directory still gets
        // the directory layout.
        if (side.kind == ContentKind::Missing) return side.path.kind != PathKind::File;
        return side.kind == ContentKind::Directory || isArchive(side.kind);
    };
    // One directory-like side is enough, whatever the other holds.
    return like(doc.left) || like(doc.right);
}

void MainWindow::setCursorShape(int n) {
    cursorShape = n;
    HCURSOR cursor = nullptr;
    switch (n) {
        case kCursorSizeWE: cursor = LoadCursorA(nullptr, IDC_SIZEWE); break;
        case kCursorSizeNS: cursor = LoadCursorA(nullptr, IDC_SIZENS); break;
        case kCursorIBeam: cursor = LoadCursorA(nullptr, IDC_IBEAM); break;
        // This shape and the next come from the program's own resources, the others from the
        // system.
        case kCursorDragCopy: cursor = LoadCursorA(instance, kCursorDrag); break;
        case kCursorNoDrop: cursor = LoadCursorA(instance, kCursorNo); break;
        case kCursorWait: cursor = LoadCursorA(nullptr, IDC_WAIT); break;
        default: cursor = LoadCursorA(nullptr, IDC_ARROW); break;
    }
    // If a shape cannot be loaded, the pointer on screen stays as it was, though cursorShape
    // already holds the new value.
    if (cursor != nullptr) SetCursor(cursor);
}

int MainWindow::sideAt(int x) const {
    const int mode = document != nullptr ? document->splitMode : kSplitScreen;
    // With a single pane on show the position does not matter.
    if (mode != kSplitScreen) return sideShownBy(mode);
    return x > separatorX ? kRightSide : kLeftSide;
}

// Gives the distance in pixels, 0 to 4, when x is close enough to grab the separator, else -1.
// With the separator at 400, 403 gives 3 and 405 gives -1.
int MainWindow::separatorDistance(int x) const {
    if (document == nullptr || document->splitMode != kSplitScreen) return -1;
    const int d = std::abs(x - separatorX);
    return d <= 4 ? d : -1;
}

void MainWindow::setMenuCheck(int command, bool checked) {
    if (hwnd == nullptr) return;
    HMENU bar = GetMenu(hwnd);
    if (bar == nullptr) return;
    // By command, which finds the item in whichever popup holds it.
    CheckMenuItem(bar, static_cast<UINT>(command), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::updateMenuChecks() {
    const int32_t options = config().Options;
    // Some option bits have the opposite sense of their menu item, so this item is checked while
    // its bit is clear. The same holds for line numbers and moved blocks.
    setMenuCheck(kCmdHideMatching, (options & kOptShowMatching) == 0);
    setMenuCheck(kCmdLineNumbers, (options & kOptNoLineNumbers) == 0);
    setMenuCheck(kCmdShowInline, (options & kOptInlineDiffs) != 0);
    setMenuCheck(kCmdInlineWords, (options & kOptInlineWords) != 0);
    setMenuCheck(kCmdMarkMoved, (options & kOptNoMovedBlocks) == 0);
    // Shows the theme in effect, so the item is also checked when the settings follow a dark
    // system.
    setMenuCheck(kCmdDarkTheme, ColourScheme::isDark(config()));
}

void MainWindow::applyColourScheme() {
    updateMenuChecks();
    const ColourScheme scheme = ColourScheme::of(config());
    // The dialogs' colours are set before hwnd is tested, so dialogs get them even without a main
    // window.
    DialogColours& dialogs = dialogColours();
    dialogs.on = scheme.dark;
    dialogs.face = scheme.sys(COLOR_BTNFACE);
    dialogs.text = scheme.sys(COLOR_BTNTEXT);
    dialogs.field = scheme.normalBackground;
    if (hwnd == nullptr) return;
    ColourScheme::applyToFrame(hwnd, ColourScheme::isDark(config()));
    invalidateAll();
    paintNow();
}

void MainWindow::paintNow() {
    if (hwnd != nullptr) UpdateWindow(hwnd);
}

void MainWindow::invalidate(int left, int top, int right, int bottom) {
    if (hwnd == nullptr) return;
    RECT r{left, top, right, bottom};
    // FALSE leaves out erasing the background, which would do nothing here: the class brush is
    // NULL_BRUSH.
    InvalidateRect(hwnd, &r, FALSE);
}

void MainWindow::invalidateAll() {
    if (hwnd != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
}

// Both rows are included. With rowsTop 45 and rowHeight 16, rows 2 to 4 cover y from 77 up to 125.
void MainWindow::invalidateRows(int from, int to) {
    if (to < from) return;
    invalidate(0, rowsTop + from * rowHeight, clientWidth, rowsTop + (to + 1) * rowHeight);
}

int MainWindow::message(const char* text, UINT buttons) {
    return showBox(text, title.str(), buttons | MB_ICONWARNING);
}

int MainWindow::showBox(const char* text, const char* caption, UINT type) {
    // A replacement set in prompts answers instead of a real box.
    auto box = prompts.messageBox != nullptr ? prompts.messageBox : defaultMessageBox;
    return box(hwnd, text, caption, type);
}

void MainWindow::beep(UINT type) {
    if (prompts.beep != nullptr)
        prompts.beep(type);
    else
        MessageBeep(type);
}

void MainWindow::pushMode(std::unique_ptr<InteractionMode> mode) {
    modes.push(std::move(mode));
}

CompareDocument* MainWindow::bottomDocument() const {
    return documents_.empty() ? nullptr : documents_.front().get();
}

// Hands the top document to the caller, who then owns it, and shows the one below. The stack must
// not be empty; after the last document is taken, document is null.
std::unique_ptr<CompareDocument> MainWindow::takeTopDocument() {
    std::unique_ptr<CompareDocument> top = std::move(documents_.back());
    documents_.pop_back();
    document = documents_.empty() ? nullptr : documents_.back().get();
    return top;
}

// Drops every document and makes one new one with the given paths. It compares nothing itself: the
// caller asks for a refresh afterwards, as selectFilesCommand does.
void MainWindow::replaceDocuments(const char* left, const char* right, const char* leftBase,
                                  const char* rightBase) {
    // The modes go first, because they point to the documents deleted below.
    modes.clear();
    progress.reset();
    while (!documents_.empty()) documents_.pop_back();
    documents_.push_back(std::make_unique<CompareDocument>(this));
    document = documents_.back().get();
    setPaths(left, right);
    // Parsed after setPaths, which sets the remembered paths from the sides, so a base given by
    // the caller prevails.
    if (leftBase != nullptr) document->leftBase.parse(leftBase);
    if (rightBase != nullptr) document->rightBase.parse(rightBase);
}
