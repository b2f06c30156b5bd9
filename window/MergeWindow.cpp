// The merge window: layout, painting, keys, mouse, and the commands of the
// merge view.
#include "window/MergeWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "platform/win32/WideText.h"
#include "framework/PaintContext.h"
#include "framework/FontFallback.h"
#include "framework/ScalableFont.h"
#include "framework/ViewFont.h"
#include "resources/CommandIds.h"
#include "window/ColourScheme.h"
#include "window/WideLine.h"

namespace {

// registerClass registers the window class under this name and open() creates the window with it,
// so both must use the same constant.
constexpr char kClassName[] = "TALVEMERGE";
// Rows left visible above a block when showBlock has to scroll to it.
constexpr int kContextRows = 3;
constexpr int kSeparator = 3;  // pixels between the panes

// A message may quote a name outside the ANSI code page, held as UTF-8.
int defaultMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    // Both strings are widened here, so callers can build messages from file names and error texts
    // in the document's own bytes.
    return MessageBoxW(owner, platform::wideText(text).c_str(), platform::wideText(caption).c_str(), type);
}

// Draws UTF-8 text in the fixed pitch: each character takes its display
// columns (none for a combining mark), at most 1024 UTF-16 units.
void drawUtf8(HDC dc, int x, int y, const RECT& clip, const std::string& utf8, int pitch) {
    const WideLine line(utf8.c_str(), pitch);
    // The count is limited here and passed on with the advances, which are read in step with the
    // units. With nothing to draw the advances pointer is null.
    const UINT n = static_cast<UINT>(std::min<size_t>(line.units.size(), 1024));
    FontFallback::instance().textOut(dc, x, y, clip, line.units.c_str(), static_cast<int>(n),
                                     n > 0 ? line.advances.data() : nullptr);
}

// The high bit of GetKeyState means the key is down, the low bit is its toggle state. The state
// belongs to the message being handled, so Shift is seen as it was when the key was pressed.
bool keyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Clipboard text split into lines: CR LF, LF or CR end a line; a final line
// end adds no empty line.
std::vector<std::string> splitLines(const char* text) {
    // "a\r\n\r\nb" gives "a", "" and "b", while "a\n" gives just "a". A text that is a single line
    // end gives one empty line, and an empty text gives no lines, which pasteMarked treats as
    // nothing to paste.
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            // Steps over the LF of a CR LF pair so that the pair ends one line and not two.
            // Reading p[1] stays inside the text, as at worst it is the closing zero.
            if (*p == '\r' && p[1] == '\n') ++p;
            lines.push_back(line);
            line.clear();
            pending = false;
        } else {
            line += *p;
            pending = true;
        }
    }
    if (pending) lines.push_back(line);
    return lines;
}

}  // namespace

bool MergeWindow::registerClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = windowProcedure;
    wc.cbWndExtra = Window::kExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, kResourceName);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // With no background brush the system erases nothing before a paint, which avoids flicker. In
    // return paint() has to fill the whole client area itself: the two bands, the rows, the space
    // below them and the separators.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kClassName;
    WNDCLASSA existing{};
    // Registering a name twice in one instance fails, so a class that is already there counts as
    // success and the method can be called again.
    if (GetClassInfoA(instance, kClassName, &existing)) return true;
    return RegisterClassA(&wc) != 0;
}

// The message box hook is filled from the start because box() calls it without a test. The beep
// hook may stay empty, see beep().
MergeWindow::MergeWindow(HINSTANCE instance) : Window(instance) { prompts.messageBox = defaultMessageBox; }

MergeWindow::~MergeWindow() {
    // DestroyWindow sends its messages before it returns. Done in this body, they still find the
    // document and the fonts alive, as members are destroyed after it.
    if (hwnd != nullptr) DestroyWindow(hwnd);
}

bool MergeWindow::open(const MergeRequest& request, int showCommand) {
    title = "Talve - Merge";
    const Settings* s = settings();
    // Lines are compared by their exact bytes, whatever the main window's
    // options: a merge that took a change of only blanks or tabs for no
    // change would keep the left text and drop the right side's edit without a
    // word (the defaults ignore trailing blanks and expand tabs). talve-cli
    // relaxes a merge only when its options ask for it.
    if (document.open(request, CompareOptions()) != MergeDocument::kOpened) {
        box(document.errorText() + "\n\nCannot merge", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int x = s ? s->xLeft : CW_USEDEFAULT;
    const int y = s ? s->yTop : CW_USEDEFAULT;
    const int w = s ? std::max(s->cxWidth, 640) : 800;
    const int h = s ? std::max(s->cyHeight, 400) : 600;
    // The returned handle is not used. The object is passed as the last argument, and hwnd must
    // have been set from it by the time the call returns, as the next line tests it.
    CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, x, y, w, h,
                    nullptr, nullptr, instance, this);
    if (hwnd == nullptr) return false;
    // The fonts come before showBlock, whose arithmetic needs rowHeight and rowsTop as measured
    // here.
    createFonts();
    buildMenu();
    // Starting from -1 finds the first conflict. When there is none, current stays negative, and
    // the commands that need a current conflict beep.
    current = document.nextConflict(-1);
    if (current >= 0) showBlock(current);
    updateTitle();
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return true;
}

// Creates the view and label fonts and derives from them the sizes the layout, hit testing and
// painting share: rowHeight, charWidth, labelHeight, rowsTop and digits_. It needs an existing
// window and an opened document.
void MergeWindow::createFonts() {
    HDC dc = GetDC(hwnd);
    LOGFONTA lf{};
    if (const Settings* s = settings())
        std::memcpy(&lf, &s->font, sizeof lf);
    else
        std::strcpy(lf.lfFaceName, "Fixedsys");
    lf = viewFontRequest(dc, lf);
    viewFont_.reset(CreateFontIndirectA(&lf));
    TEXTMETRICA tm{};
    {
        // The selection ends with this block, before viewFont_ may be replaced below. A GDI font
        // must not be deleted while it is selected into a device context.
        ScopedSelect select(dc, viewFont_.get());
        GetTextMetricsA(dc, &tm);
    }
    // As in the comparison window: above 96 DPI a bitmap font would keep
    // its pixel size.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    {
        FontHandle replacement = scalableFixedPitchFont(dc, lf, tm);
        if (replacement.get() != nullptr) {
            viewFont_ = std::move(replacement);
            ScopedSelect select(dc, viewFont_.get());
            // The metrics are taken again because the row height and column width below must fit
            // the font that is really drawn with, not the one it replaced.
            GetTextMetricsA(dc, &tm);
        }
    }
    // Both sizes are divisors in visibleRows, hit and the scroll bar arithmetic, so they are kept
    // at 1 or more.
    rowHeight = std::max<int>(tm.tmHeight + tm.tmExternalLeading, 1);
    charWidth = std::max<int>(tm.tmAveCharWidth, 1);
    LOGFONTA label{};
    // Eight points in pixels; the minus sign asks for the height of the characters without
    // internal leading. At 96 DPI this gives -11, at 144 DPI -16.
    label.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    label.lfWeight = FW_NORMAL;
    label.lfCharSet = ANSI_CHARSET;
    std::strcpy(label.lfFaceName, dpi > 96 ? "Tahoma" : "MS Sans Serif");
    labelFont_.reset(CreateFontIndirectA(&label));
    {
        ScopedSelect select(dc, labelFont_.get());
        GetTextMetricsA(dc, &tm);
    }
    labelHeight = tm.tmHeight + tm.tmExternalLeading;
    ReleaseDC(hwnd, dc);
    // Two strips of equal height, the status band and the pane names, each with 4 pixels to spare.
    // A label height of 13 puts the first row at y = 34.
    rowsTop = 2 * (labelHeight + 4);
    const int lines = std::max(document.rowCount(), 1);
    // The width of the line number column follows the row count at opening: 999 rows give 3
    // digits, 1000 give 4. Later edits do not change it; paintRow lets a longer number push its
    // text to the right.
    digits_ = lines < 1000 ? 3 : lines < 10000 ? 4 : lines < 100000 ? 5 : 7;
}

// The text after each tab is just a label: the keys themselves come from the accelerator table, so
// a changed shortcut has to be changed in both places. The popups belong to the bar once appended,
// and the bar to the window after SetMenu, so nothing is freed here.
void MergeWindow::buildMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kCmdSaveModifications, "&Save\tCtrl+S");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kCmdExit, "E&xit\tAlt+X");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, kCmdUndo, "&Undo\tCtrl+Z");
    AppendMenuA(edit, MF_STRING, kCmdRedo, "&Redo\tCtrl+Y");
    AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(edit, MF_STRING, kCmdCopy, "&Copy\tCtrl+C");
    AppendMenuA(edit, MF_STRING, kCmdPaste, "&Paste\tCtrl+V");
    AppendMenuA(edit, MF_STRING, kCmdClear, "C&lear\tDel");
    HMENU merge = CreatePopupMenu();
    AppendMenuA(merge, MF_STRING, kCmdNextConflict, "&Next Conflict\tTab");
    AppendMenuA(merge, MF_STRING, kCmdPreviousConflict, "&Previous Conflict\tShift+Tab");
    AppendMenuA(merge, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(merge, MF_STRING, kCmdTakeLeft, "Take &Left\tCtrl+L");
    AppendMenuA(merge, MF_STRING, kCmdTakeRight, "Take &Right\tCtrl+R");
    AppendMenuA(merge, MF_STRING, kCmdTakeLeftThenRight, "Take &Both, Left First\tCtrl+B");
    AppendMenuA(merge, MF_STRING, kCmdTakeRightThenLeft, "Take Both, Righ&t First\tCtrl+Shift+B");
    AppendMenuA(merge, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(merge, MF_STRING, kCmdShowBase, "Show B&ase\tF6");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(merge), "&Merge");
    SetMenu(hwnd, bar);
}

// Three equal panes with two separators. A client width of 1000 gives (1000 - 6) / 3 = 331, so the
// panes start at 0, 334 and 668. The division can leave a pixel or two over, which painting gives
// to the last pane.
int MergeWindow::paneWidth() const { return std::max((clientWidth - 2 * kSeparator) / 3, 1); }

int MergeWindow::paneLeft(int pane) const { return pane * (paneWidth() + kSeparator); }

// Counts whole rows; a row cut off at the bottom is painted but not counted. It is at least 1, so
// that paging still moves in a very low window.
int MergeWindow::visibleRows() const { return std::max((clientHeight - rowsTop) / rowHeight, 1); }

// Turns a client position into pane and row. It fails above the rows and below the last row, and
// pane is then not set. A separator counts with the pane to its left.
bool MergeWindow::hit(int x, int y, int& pane, int& row) const {
    if (y < rowsTop) return false;
    row = topRow + (y - rowsTop) / rowHeight;
    if (row >= document.rowCount()) return false;
    // The cap keeps the pane in range for a pointer to the right of the window, which happens
    // while the mouse is captured.
    pane = std::min(x / (paneWidth() + kSeparator), 2);
    return true;
}

// Takes any row number and clamps it, so callers pass topRow - 1 or the row count without
// checking. With 100 rows and 30 visible, 100 becomes 70.
void MergeWindow::scrollTo(int row) {
    const int maxTop = std::max(document.rowCount() - visibleRows(), 0);
    const int top = std::clamp(row, 0, maxTop);
    if (top != topRow) {
        topRow = top;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    // Done even when the top row stays, since the row count or the window height may have changed.
    updateScrollBars();
}

void MergeWindow::showBlock(int block) {
    if (block < 0 || block >= static_cast<int>(document.blocks().size())) return;
    const MergeDocument::Block& b = document.blocks()[static_cast<size_t>(block)];
    // Scrolls when the block starts above the view or ends below it. With 20 visible rows from row
    // 0, a block of 5 rows at row 18 ends at 23 and the view moves to row 15. The min lets a block
    // taller than the view count as shown when it starts at the top; its end could never fit.
    if (b.rowStart < topRow || b.rowStart + std::min(b.rowCount, visibleRows()) > topRow + visibleRows())
        scrollTo(b.rowStart - kContextRows);
}

void MergeWindow::updateScrollBars() {
    if (hwnd == nullptr) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The largest thumb position is nMax - nPage + 1. For 100 rows and 30 visible that is 99 - 30
    // + 1 = 70, the same limit scrollTo uses.
    si.nMax = std::max(document.rowCount() - 1, 0);
    si.nPage = static_cast<UINT>(visibleRows());
    si.nPos = topRow;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    const int columns = document.widestLine() + digits_ + 2;
    si.nMax = std::max(columns - 1, 0);
    si.nPage = static_cast<UINT>(std::max(paneWidth() / charWidth, 1));
    si.nPos = columnOffset;
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

void MergeWindow::updateTitle() {
    if (hwnd == nullptr) return;
    std::string text = title;
    if (document.modified()) text += " *";
    SetWindowTextW(hwnd, platform::wideText(text).c_str());
    // The bands show the modified state, the conflict counts and the current conflict, so they are
    // repainted along with the caption.
    RECT band{0, 0, clientWidth, rowsTop};
    InvalidateRect(hwnd, &band, FALSE);
}

// Brings the view state back in range after the document's rows changed. Each successful edit,
// undo or redo has to end here, as topRow, the mark and current are row and block numbers that may
// no longer exist.
void MergeWindow::changed() {
    if (document.rowCount() <= topRow) topRow = std::max(document.rowCount() - 1, 0);
    // The mark shrinks to the cursor row, because the old range may now cover other lines. With no
    // mark the cursor is -1 and stays so; with no rows left the minimum is -1 as well.
    markAnchor = markCursor = std::min(markCursor, document.rowCount() - 1);
    if (markAnchor < 0) markAnchor = markCursor = -1;
    if (current >= static_cast<int>(document.blocks().size())) current = -1;
    updateScrollBars();
    updateTitle();
    InvalidateRect(hwnd, nullptr, FALSE);
}

int MergeWindow::box(const std::string& text, UINT type) {
    return prompts.messageBox(hwnd, text.c_str(), "Talve", type);
}

void MergeWindow::beep() {
    if (prompts.beep)
        prompts.beep(MB_OK);
    else
        MessageBeep(MB_OK);
}

int MergeWindow::exitStatus() const {
    // Resolved needs a save in this session and that save to have been clean. Settling all
    // conflicts and closing without saving still reports unresolved.
    return document.savedOnce() && document.savedClean() ? kExitResolved : kExitUnresolved;
}

// --- commands ---

void MergeWindow::command(int id) {
    switch (id) {
    case kCmdNextConflict: stepConflict(true); break;
    case kCmdPreviousConflict: stepConflict(false); break;
    case kCmdTakeLeft: take(Resolution::TakeLeft); break;
    case kCmdTakeRight: take(Resolution::TakeRight); break;
    case kCmdTakeLeftThenRight: take(Resolution::LeftThenRight); break;
    case kCmdTakeRightThenLeft: take(Resolution::RightThenLeft); break;
    case kCmdShowBase:
        showBase = !showBase;
        if (HMENU menu = GetMenu(hwnd)) CheckMenuItem(menu, kCmdShowBase, showBase ? MF_CHECKED : MF_UNCHECKED);
        // Showing the base takes the merged pane off the screen, so a mark on it is dropped; Copy
        // would otherwise act on rows that cannot be seen.
        if (showBase && markPane == MergePane::Merged) markAnchor = markCursor = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case kCmdSaveModifications: (void)saveAsked(); break;
    case kCmdUndo:
        if (document.undo()) changed(); else beep();
        break;
    case kCmdRedo:
        if (document.redo()) changed(); else beep();
        break;
    case kCmdCopy: copyMarked(); break;
    case kCmdPaste: pasteMarked(); break;
    case kCmdClear: clearMarked(); break;
    case kCmdTop: scrollTo(0); break;
    case kCmdBottom: scrollTo(document.rowCount()); break;
    case kCmdStartOfLine:
        columnOffset = 0;
        updateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    // Posted like a click on the close box, so that leaving always passes the question in
    // mayClose.
    case kCmdExit: PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

void MergeWindow::stepConflict(bool forward) {
    const int next = forward ? document.nextConflict(current) : document.previousConflict(current);
    if (next < 0) {
        beep();
        return;
    }
    current = next;
    const MergeDocument::Block& b = document.blocks()[static_cast<size_t>(next)];
    // The whole block is marked in the merged pane, ready for Paste or Clear. While the base is
    // shown there is no merged pane, and the left one is marked instead.
    markRows(showBase ? MergePane::Left : MergePane::Merged, b.rowStart, b.rowStart + b.rowCount - 1);
    showBlock(next);
    updateTitle();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void MergeWindow::take(Resolution how) {
    if (current < 0 || !document.resolve(current, how)) {
        beep();
        return;
    }
    // Read after resolve, so that the start and the row count are those of the new resolution.
    const MergeDocument::Block& b = document.blocks()[static_cast<size_t>(current)];
    changed();
    // This must follow changed(), which shrinks the mark to one row. The conflict stays current,
    // so another choice can be tried at once.
    markRows(showBase ? MergePane::Left : MergePane::Merged, b.rowStart, b.rowStart + b.rowCount - 1);
}

// The anchor stays where marking began and the cursor moves, so the anchor may be the larger one.
// Users of the mark take the minimum and maximum of the two. An anchor of -1 means no mark.
void MergeWindow::markRows(MergePane pane, int anchor, int cursor) {
    markPane = pane;
    markAnchor = anchor;
    markCursor = cursor;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void MergeWindow::copyMarked() {
    if (markAnchor < 0) {
        beep();
        return;
    }
    const std::string text = document.copyRows(markPane, std::min(markAnchor, markCursor),
                                               std::max(markAnchor, markCursor));
    // The clipboard needs movable global memory, and CF_TEXT a closing zero, hence the extra byte.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory == nullptr) return;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
    }
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        // After a successful SetClipboardData the system owns the memory and it must not be freed
        // here. It is freed when that call fails or the clipboard cannot be opened.
        if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
        CloseClipboard();
    } else {
        GlobalFree(memory);
    }
}

void MergeWindow::pasteMarked() {
    // Only the merged pane can be edited, and only while it is the one on screen.
    if (markAnchor < 0 || markPane != MergePane::Merged || showBase) {
        beep();
        return;
    }
    std::vector<std::string> lines;
    bool got = false;
    if (OpenClipboard(hwnd)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) {
                // The lines are copied out before the unlock, as the text belongs to the clipboard
                // and its pointer is not valid afterwards.
                lines = splitLines(text);
                got = true;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    // An empty clipboard pastes nothing (Clear removes lines).
    if (!got || lines.empty()) {
        beep();
        return;
    }
    const int first = std::min(markAnchor, markCursor);
    if (!document.replaceRows(first, std::max(markAnchor, markCursor), lines)) return;
    // Cleared before changed(), which would otherwise keep a mark on the cursor row. The pasted
    // lines may be more or fewer than the rows they replace.
    markAnchor = markCursor = -1;
    changed();
}

void MergeWindow::clearMarked() {
    if (markAnchor < 0 || markPane != MergePane::Merged || showBase) {
        beep();
        return;
    }
    if (!document.replaceRows(std::min(markAnchor, markCursor), std::max(markAnchor, markCursor), {})) {
        beep();
        return;
    }
    markAnchor = markCursor = -1;
    changed();
}

// Returns true when the output was written. A refused question or a failed save returns false,
// which makes mayClose keep the window open.
bool MergeWindow::saveAsked() {
    const int open = document.openConflicts();
    if (open > 0) {
        const std::string text = std::to_string(open) + (open == 1 ? " conflict is" : " conflicts are") +
                                 " not resolved; the output keeps their markers.\n\nSave anyway?";
        if (box(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
    }
    if (document.outputChangedOnDisk()) {
        const std::string text = document.request().output +
                                 "\n\nhas changed on disk since the merge was opened. Overwrite it?";
        if (box(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
    }
    if (document.save() != MergeDocument::kSaveDone) {
        box(document.errorText() + "\n\nCannot Store Modifications", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    updateTitle();
    return true;
}

bool MergeWindow::mayClose() {
    // An unmodified document closes without a question, even with conflicts open; exitStatus tells
    // the caller about those.
    if (!document.modified()) return true;
    const int answer = box(document.request().output + "\n\nSave Modifications?", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDNO) return true;
    if (answer == IDYES) return saveAsked();
    return false;
}

// --- messages ---

int MergeWindow::handleCommand() {
    command(LOWORD(wParam));
    return 0;
}

void MergeWindow::onKey(int key) {
    const bool shift = keyDown(VK_SHIFT);
    const int rows = document.rowCount();
    auto moveCursor = [&](int to) {
        if (rows <= 0) return;
        to = std::clamp(to, 0, rows - 1);
        // Without Shift, or with no mark yet, the mark becomes the single target row; with Shift
        // the anchor holds and the range grows or shrinks.
        if (markCursor < 0 || !shift)
            markRows(markPane, to, to);
        else
            markRows(markPane, markAnchor, to);
        // Scrolls no further than needed. With 30 visible rows, moving to row 45 below the view
        // sets the top to 16, so that row 45 is the last whole row.
        if (to < topRow) scrollTo(to);
        else if (to >= topRow + visibleRows()) scrollTo(to - visibleRows() + 1);
    };
    // Keys that are commands arrive as WM_COMMAND from the accelerator
    // table; these only move the view or the mark.
    switch (key) {
    case VK_ESCAPE: PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case VK_UP: moveCursor(markCursor < 0 ? topRow : markCursor - 1); break;
    case VK_DOWN: moveCursor(markCursor < 0 ? topRow : markCursor + 1); break;
    case VK_PRIOR: scrollTo(topRow - visibleRows()); break;
    case VK_NEXT: scrollTo(topRow + visibleRows()); break;
    case VK_LEFT:
    case VK_RIGHT:
        columnOffset = std::max(columnOffset + (key == VK_LEFT ? -4 : 4), 0);
        updateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    default: break;
    }
}

void MergeWindow::onMouseDown(int x, int y, bool extend) {
    int pane = 0;
    int row = 0;
    if (!hit(x, y, pane, row)) return;
    const MergePane shown = pane == 0 ? MergePane::Left : pane == 2 ? MergePane::Right
                            : showBase ? MergePane::Base : MergePane::Merged;
    // Shift extends a mark within its own pane; in another pane it starts a new one.
    if (extend && markAnchor >= 0 && shown == markPane)
        markRows(shown, markAnchor, row);
    else
        markRows(shown, row, row);
    const int block = document.blockOfRow(row);
    // A press on a conflict makes it the one the Take commands act on. A press on other rows
    // leaves the current conflict as it is.
    if (document.blocks()[static_cast<size_t>(block)].kind == ChunkKind::Conflict && block != current) {
        current = block;
        updateTitle();
    }
    // The capture keeps mouse moves and the release coming when the pointer leaves the window;
    // without it a release outside would be missed and dragging_ would stay set.
    SetCapture(hwnd);
    dragging_ = true;
}

int MergeWindow::handleMessage(UINT message) {
    switch (message) {
    case WM_SIZE:
        clientWidth = LOWORD(lParam);
        clientHeight = HIWORD(lParam);
        updateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        onKey(static_cast<int>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        onMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            int pane = 0;
            int row = 0;
            // A pointer above the rows counts as on the first visible row, where hit would fail.
            // The pane that hit finds is ignored, so a drag stays in the pane it began in.
            const int y = std::max<int>(GET_Y_LPARAM(lParam), rowsTop);
            if (hit(GET_X_LPARAM(lParam), y, pane, row) && row != markCursor) markRows(markPane, markAnchor, row);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // Fine wheels send less than a full notch of 120 at a time, so the rest is carried over.
        // Two messages of 80 give 0 notches with 80 left, then 160, which is 1 notch with 40 left.
        // The division rounds toward zero, so both directions behave alike.
        wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRemainder_ / WHEEL_DELTA;
        wheelRemainder_ -= notches * WHEEL_DELTA;
        scrollTo(topRow - notches * 3);
        return 0;
    }
    case WM_VSCROLL: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The position is asked for because the message itself carries just 16 bits of it: row
        // 70000 would arrive as 4464.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &si);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollTo(topRow - 1); break;
        case SB_LINEDOWN: scrollTo(topRow + 1); break;
        case SB_PAGEUP: scrollTo(topRow - visibleRows()); break;
        case SB_PAGEDOWN: scrollTo(topRow + visibleRows()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollTo(si.nTrackPos); break;
        default: break;
        }
        return 0;
    }
    case WM_HSCROLL: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_HORZ, &si);
        const int page = std::max(paneWidth() / charWidth, 1);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: columnOffset -= 1; break;
        case SB_LINERIGHT: columnOffset += 1; break;
        case SB_PAGELEFT: columnOffset -= page; break;
        case SB_PAGERIGHT: columnOffset += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: columnOffset = si.nTrackPos; break;
        default: break;
        }
        columnOffset = std::clamp(columnOffset, 0, std::max(document.widestLine(), 0));
        updateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_CLOSE:
        if (mayClose()) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (quitOnDestroy_) PostQuitMessage(exitStatus());
        return 0;
    // 1 reports a message not handled here; the handled ones return 0.
    default: return 1;
    }
}

// --- painting ---

void MergeWindow::paint(PaintContext& context) {
    HDC dc = context.dc();
    const int width = clientWidth;
    // The title band: the conflicts left and the current one.
    {
        ScopedSelect select(dc, labelFont_.get());
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, kBandBack);
        SetTextColor(dc, RGB(0, 0, 0));
        const int open = document.openConflicts();
        std::string band = open == 0 ? std::string("No conflicts left")
                                     : std::to_string(open) + " of " + std::to_string(document.conflictCount()) +
                                           (document.conflictCount() == 1 ? " conflict left" : " conflicts left");
        if (current >= 0) {
            int index = 0;
            // Walks the conflicts from the first up to the current one to get its number, counted
            // from 1.
            for (int b = document.nextConflict(-1); b >= 0 && b <= current; b = document.nextConflict(b)) ++index;
            band += " - conflict " + std::to_string(index) + " of " + std::to_string(document.conflictCount()) +
                    (document.blocks()[static_cast<size_t>(current)].open ? "" : " (resolved)");
        }
        if (document.markerLines() > 0)
            band += " - " + std::to_string(document.markerLines()) + " marker lines in the inputs";
        if (document.modified()) band += " - modified";
        RECT r{0, 0, width, labelHeight + 4};
        ExtTextOutA(dc, 4, 2, ETO_OPAQUE, &r, band.c_str(), static_cast<UINT>(band.size()), nullptr);
        // The pane names.
        const std::string names[3] = {
            document.leftName(),
            showBase ? "Base: " + document.baseName() : "Merged: " + document.request().output,
            document.rightName()};
        for (int p = 0; p < 3; ++p) {
            // A name strip also covers the separator to its right, as the separators are drawn
            // from rowsTop down.
            RECT h{paneLeft(p), labelHeight + 4, p == 2 ? width : paneLeft(p) + paneWidth() + kSeparator, rowsTop};
            SetBkColor(dc, p == 1 ? RGB(160, 160, 200) : kBandBack);
            const std::wstring name = platform::wideText(names[p]);
            ExtTextOutW(dc, paneLeft(p) + 4, labelHeight + 6, ETO_OPAQUE | ETO_CLIPPED, &h, name.c_str(),
                        static_cast<UINT>(name.size()), nullptr);
        }
    }
    ScopedSelect select(dc, viewFont_.get());
    int y = rowsTop;
    for (int row = topRow; row < document.rowCount() && y < clientHeight; ++row, y += rowHeight) paintRow(dc, row, y);
    if (y < clientHeight) {
        RECT rest{0, y, width, clientHeight};
        SetBkColor(dc, kNoLineBack);
        // An empty text with ETO_OPAQUE fills the rectangle with the background colour, with no
        // brush needed. This one spans the full width, so the separators have to be drawn after
        // it.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
    }
    // Separators between the panes.
    SetBkColor(dc, RGB(64, 64, 64));
    for (int p = 1; p < 3; ++p) {
        RECT s{paneLeft(p) - kSeparator, rowsTop, paneLeft(p), clientHeight};
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &s, nullptr, 0, nullptr);
    }
}

void MergeWindow::paintRow(HDC dc, int row, int y) {
    const int block = document.blockOfRow(row);
    const MergeDocument::Block& b = document.blocks()[static_cast<size_t>(block)];
    const Settings* s = settings();
    const ColourScheme scheme = s ? ColourScheme::of(*s) : ColourScheme{};
    const COLORREF normFore = s ? scheme.normalForeground : RGB(0, 0, 0);
    const COLORREF normBack = s ? scheme.normalBackground : RGB(255, 255, 255);
    const COLORREF diffFore = s ? scheme.differenceForeground : RGB(0, 0, 0);
    const COLORREF diffBack = s ? scheme.differenceBackground : RGB(255, 255, 0);
    // With no mark both ends are -1; the test on markAnchor below keeps that from being taken as a
    // range.
    const int low = std::min(markAnchor, markCursor);
    const int high = std::max(markAnchor, markCursor);
    std::string text;
    for (int p = 0; p < 3; ++p) {
        const MergePane pane = p == 0 ? MergePane::Left : p == 2 ? MergePane::Right
                               : showBase ? MergePane::Base : MergePane::Merged;
        const bool has = document.cellText(pane, row, text);
        COLORREF fore = normFore;
        COLORREF back = normBack;
        if (b.kind == ChunkKind::Conflict) {
            const bool here = block == current;
            back = b.open ? (here ? kCurrentConflictBack : kConflictBack) : (here ? kCurrentSettledBack : kSettledBack);
            fore = RGB(0, 0, 0);
        } else {
            // A change made on both sides colours all panes. A change on one side colours that
            // side and the merged pane, so the base and the other side keep normal colours.
            const bool changedHere = b.kind == ChunkKind::BothSame ||
                                     (b.kind == ChunkKind::LeftOnly && (pane == MergePane::Left || pane == MergePane::Merged)) ||
                                     (b.kind == ChunkKind::RightOnly && (pane == MergePane::Right || pane == MergePane::Merged));
            if (changedHere) {
                fore = diffFore;
                back = diffBack;
            }
        }
        // The order sets the priority: a missing line overrides the block's background, and the
        // mark overrides both, so marked rows show even where a pane has no line.
        if (!has) back = kNoLineBack;
        if (markAnchor >= 0 && pane == markPane && row >= low && row <= high) {
            fore = kMarkFore;
            back = kMarkBack;
        }
        std::string shown;
        // A line in UTF-8 (the inputs of most merges today) is drawn by its
        // characters, one column each, two for a wide one; any other line
        // keeps its ANSI bytes.
        bool utf8 = false;
        if (has) {
            const int32_t number = document.cellLine(pane, row);
            std::string label = std::to_string(number);
            // Pads on the left to align the numbers: 42 in 3 digits becomes " 42". The horizontal
            // offset is applied to the text alone, so the numbers stay in place while scrolling.
            if (static_cast<int>(label.size()) < digits_) label.insert(0, static_cast<size_t>(digits_) - label.size(), ' ');
            utf8 = isUtf8Name(text.data(), text.size());
            const int tab = s ? std::max(s->Tabsize, 1) : 8;
            const DynStringPtr from = textFromColumn(tab, text.c_str(), columnOffset, utf8);
            shown = label + " " + (from ? from->str() : "");
        }
        RECT r{paneLeft(p), y, p == 2 ? clientWidth : paneLeft(p) + paneWidth(), y + rowHeight};
        SetTextColor(dc, fore);
        SetBkColor(dc, back);
        if (utf8) {
            drawUtf8(dc, r.left + 2, y, r, shown, charWidth);
        } else {
            const UINT n = static_cast<UINT>(std::min<size_t>(shown.size(), 1024));
            // Also runs for a missing line, with an empty text, because the opaque rectangle is
            // what paints the cell's background.
            ExtTextOutA(dc, r.left + 2, y, ETO_OPAQUE | ETO_CLIPPED, &r, shown.c_str(), n, nullptr);
        }
    }
}
