// The main window's messages and commands: size, move, focus and close,
// scrolling by rows and columns, the document stack, saving, the clipboard,
// the view toggles, fonts and colours.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/CompareDocument.h"
#include "engine/LineList.h"
#include "engine/ProgressMonitor.h"
#include "engine/SaveSession.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "engine/TextEncoding.h"
#include "platform/win32/WideText.h"
#include "resources/CommandIds.h"
#include "window/DialogCommands.h"
#include "window/BrowseMode.h"
#include "window/MainWindow.h"

namespace {

Settings& config() { return *settings(); }

// Set while the focus check's message boxes are up: they take and give back
// the focus, which must neither start another check nor close the sources.
bool focusCheckActive = false;

int hiddenMode() { return (config().Options & kOptShowMatching) ? 0 : 1; }

}  // namespace

bool focusCheckRunning() { return focusCheckActive; }

int MainWindow::handleMouseMove() { return 1; }

int MainWindow::handleMessage(UINT message) {
    ModeMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    const int handled = modes.offer(m);
    if (handled == kModeEnded) return 0;
    if (handled == kModeHandled) return 1;

    switch (message) {
        case WM_DESTROY: {
            CompareDocument* bottom = bottomDocument();
            if (bottom != nullptr && settings() != nullptr)
                config().save(bottom->leftBase.str(), bottom->rightBase.str(), bottom->left.path.str(),
                              bottom->right.path.str());
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        }
        case WM_MOVE:
            onMove();
            return 0;
        case WM_SIZE:
            if (lParam == 0) return 0;
            onSize();
            return 1;
        case WM_SETFOCUS:
            onFocusCheck();
            return 0;
        case WM_KILLFOCUS:
            if (!focusCheckActive && document != nullptr) {
                document->left.closeSource();
                document->right.closeSource();
            }
            return 0;
        case kMsgWalkSubtrees:
            (void)walkSubtrees();
            return 0;
        case WM_CLOSE:
            if (askToSave() != kSaveCancelled) {
                help.closeHelp();
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return 0;
        case WM_RBUTTONDBLCLK:
            SendMessageA(hwnd, WM_COMMAND, kCmdDirectoryComparison, 0);
            return 0;
        case WM_HSCROLL:
            onHorizontalScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_VSCROLL:
            onVerticalScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            const bool sideways = message == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
            // A tilt to the right reports a positive delta, a turn away from
            // the user too: the one scrolls right, the other up.
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            onWheel(sideways, message == WM_MOUSEHWHEEL ? -delta : delta);
            return 0;
        }
        case WM_DROPFILES:
            onDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        default:
            return 1;
    }
}

void MainWindow::onMove() {
    if (IsZoomed(hwnd) || IsIconic(hwnd)) return;
    Settings& s = config();
    s.xLeft = static_cast<int32_t>(LOWORD(lParam)) - GetSystemMetrics(SM_CXFRAME);
    s.yTop = static_cast<int32_t>(HIWORD(lParam)) -
             (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION));
}

void MainWindow::onSize() {
    if (wParam == SIZE_MINIMIZED || IsIconic(hwnd)) return;
    clientWidth = LOWORD(lParam);
    separatorX = clientWidth / 2;
    clientHeight = HIWORD(lParam);
    usableHeight = (clientHeight / fontHeight) * fontHeight;
    fullRows = (usableHeight - rowsTop) / rowHeight;
    if (wParam != SIZE_MAXIMIZED && !IsZoomed(hwnd)) {
        Settings& s = config();
        s.cxWidth = 2 * GetSystemMetrics(SM_CXFRAME) + clientWidth - 1;
        if (rowCount > 0 && rowCount > fullRows) s.cxWidth += GetSystemMetrics(SM_CXVSCROLL);
        s.cyHeight = 2 * GetSystemMetrics(SM_CYFRAME) + clientHeight + GetSystemMetrics(SM_CYMENU) +
                     GetSystemMetrics(SM_CYCAPTION) - 1;
        if (rowCount > 0) s.cyHeight += GetSystemMetrics(SM_CYHSCROLL);
    }
    updateRanges();
}

void MainWindow::onFocusCheck() {
    if (focusCheckActive || document == nullptr) return;
    focusCheckActive = true;
    int side = 0;
    const int changed = document->checkChanges(&side);
    const char* name = side == 2 ? document->right.shownName() : document->left.shownName();
    if (changed == 2) {
        const DynString question(name, "\n\nFile has been modified\n\nRefresh display?");
        if (message(question.str(), MB_YESNO | MB_SYSTEMMODAL) == IDYES)
            (void)refresh();
        else
            returnToParent();
    } else if (changed != 0) {
        const DynString text(name, "\n\nFile no longer available!");
        message(text.str(), MB_OK | MB_SYSTEMMODAL);
        returnToParent();
    }
    focusCheckActive = false;
}

// --- scrolling ---

void MainWindow::onWheel(bool sideways, int delta) {
    if (rowCount < 0 || document == nullptr) return;
    // Fine-grained wheels report fractions of a notch: they add up here
    // until a whole notch is reached.
    int& remainder = sideways ? wheelRemainderX_ : wheelRemainderY_;
    remainder += delta;
    const int notches = remainder / WHEEL_DELTA;
    remainder -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    differenceRow_ = 0;
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    if (sideways) {
        const int step = lines == WHEEL_PAGESCROLL ? std::max(config().Tabsize, 1) : static_cast<int>(lines);
        const int n = std::clamp(columnOffset - notches * step, 0, std::max(columnRange, 0));
        if (n != columnOffset) setColumnOffset(n);
        return;
    }
    const int step = lines == WHEEL_PAGESCROLL ? std::max(fullRows, 1) : static_cast<int>(lines);
    scrollRows(-notches * step, 0);
    paintNow();
}

void MainWindow::onHorizontalScroll(int code, int thumb) {
    const int tab = config().Tabsize;
    int n = columnOffset;
    switch (code) {
        case SB_LINELEFT:
            if (n > 0) --n;
            break;
        case SB_LINERIGHT:
            if (n < columnRange) ++n;
            break;
        case SB_PAGELEFT:
        case kCmdLeftScroll:
            n = std::max(n - tab, 0);
            break;
        case SB_PAGERIGHT:
        case kCmdRightScroll:
            n = std::min(n + tab, columnRange);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            n = thumb * horizontalBar.scale();
            break;
        case SB_LEFT:
        case kCmdStartOfLine:
            n = 0;
            break;
        case SB_RIGHT:
            n = columnRange;
            break;
        case kCmdEndOfLine: {
            const int w = document->splitMode == 0 ? (clientWidth - 3) / 2 : clientWidth;
            const int end = columnRange - w / charWidth + labelDigits + 1;
            if (end >= 0) n = end;
            break;
        }
        default:
            break;
    }
    if (n != columnOffset) {
        invalidateAll();
        columnOffset = n;
        horizontalBar.setPosition(n, true);
        paintNow();
    }
}

void MainWindow::onVerticalScroll(int code, int thumb) {
    CompareDocument& d = *document;
    const int h = hiddenMode();
    int delta = 0;
    int force = 0;
    // Stepping from difference to difference starts at the difference the
    // last step showed, below its context rows; any other scrolling starts
    // at the top row.
    const int from = rowMap.pairAt(differenceRow_);
    differenceRow_ = 0;
    switch (code) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -std::max(fullRows, 1); break;
        case SB_PAGEDOWN: delta = std::max(fullRows, 1); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            delta = d.distanceOfKind(d.topRow, thumb * verticalBar.scale(), h);
            break;
        case SB_TOP:
            delta = -d.topRow;
            if (columnOffset != 0) {
                columnOffset = 0;
                horizontalBar.setPosition(0, true);
                force = 1;
            }
            break;
        case SB_BOTTOM: delta = maxTopRow - fullRows - d.topRow; break;
        case kCmdNextDifference:
        case kCmdPreviousDifference: {
            if (from < 0) break;
            const bool next = code == kCmdNextDifference;
            const int32_t target = next ? d.nextOfKind(from, -1, 1) : d.previousOfKind(from, -1, 1);
            if (next ? target <= from : target >= from) {
                if (next) beep(0);
                differenceRow_ = std::max(d.distanceOfKind(d.topRow, from, h), 0);
                break;
            }
            // The difference goes a few rows below the top, so that what
            // comes before it is in view too.
            const int32_t top = d.previousOfKind(target, kDifferenceContextRows, h);
            delta = d.distanceOfKind(d.topRow, top, h);
            scrollRows(delta, force);
            const int row = d.distanceOfKind(d.topRow, target, h);
            differenceRow_ = row >= 0 && row < std::max(visibleRows, 1) ? row : 0;
            paintNow();
            return;
        }
        default:
            break;
    }
    scrollRows(delta, force);
    paintNow();
}

void MainWindow::scrollRows(int delta, int force) {
    CompareDocument& d = *document;
    const int h = hiddenMode();
    const int32_t top = d.topRow;
    int32_t pairDelta = 0;
    int shown = 0;
    if (delta != 0) {
        const int32_t target = delta > 0 ? d.nextOfKind(top, delta, h) : d.previousOfKind(top, -delta, h);
        if (target != -1) {
            pairDelta = target - top;
            shown = d.distanceOfKind(top, target, h);
        }
    }
    if (force == 0 && pairDelta == 0) return;
    if (pairDelta < 0) {
        if (shown < pairDelta) shown = pairDelta;
    } else if (pairDelta > 0) {
        if (top + pairDelta > rowCount - 1) pairDelta = rowCount - 1 - top;
        if (pairDelta < 0) return;
        if (shown > pairDelta) shown = pairDelta;
    }
    d.topRow = top + pairDelta;
    rowMap.shift(shown);

    if (force != 0 || std::abs(shown) >= visibleRows) {
        invalidateAll();
    } else if (shown != 0 && hwnd != nullptr) {
        const int dy = shown * rowHeight;
        RECT area{0, rowsTop, clientWidth, clientHeight};
        const int cur = d.markAnchor >= 0 ? rowMap.rowOfPair(d.cursorRow) : -1;
        // The current row is repainted anyway; leaving it out of the moved
        // area saves moving pixels that are about to change.
        if (cur == 0) {
            area.top += rowHeight;
            invalidateRows(0, 0);
        } else if (cur >= 0 && cur == visibleRows - 1) {
            area.bottom = rowsTop + cur * rowHeight;
            invalidateRows(cur, cur);
        }
        ScrollWindow(hwnd, 0, -dy, &area, &area);
        // The row next to the exposed band draws its separator from its new
        // neighbour.
        // Moving down, the row that reaches the top also loses the line it
        // had along its top edge: the first row never has one.
        if (dy > 0) {
            invalidate(0, clientHeight - dy - rowHeight, clientWidth, clientHeight - dy);
            invalidate(0, rowsTop, clientWidth, rowsTop + 1);
        } else
            invalidate(0, rowsTop, clientWidth, rowsTop - dy + 1);
    }
    verticalBar.setPosition(d.topRow, true);
}

void MainWindow::setColumnOffset(int n) {
    invalidateAll();
    columnOffset = n;
    horizontalBar.setPosition(n, true);
    paintNow();
}

// --- commands ---

int MainWindow::handleCommand() {
    onCommand(LOWORD(wParam));
    return 0;
}

void MainWindow::onCommand(int command) {
    if (document == nullptr) return;
    // A new command comes before the walk of subdirectories that waited for
    // the list to show: the walk is dropped (a refresh schedules it again).
    subtreeWalkPending = false;
    Settings& s = config();
    switch (command) {
        case kCmdExit:
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case kCmdSaveModifications:
            if (askToSave() == kSaved) (void)refresh();
            break;
        case kCmdSwapSides:
            if (rowCount > 0) {
                document->swapSides();
                (void)refresh();
            }
            break;
        case kCmdDirectoryComparison:
            if (askToSave() != kSaveCancelled) returnToParent();
            break;
        case kCmdClose:
            closeShownDocument();
            break;
        case kCmdRefresh:
            if (askToSave() != kSaveCancelled) (void)refresh();
            break;
        case kCmdNextFiles:
        case kCmdPreviousFiles:
            if (askToSave() != kSaveCancelled) openNeighbourPair(command == kCmdNextFiles);
            break;
        case kCmdCopy:
            copyMarked();
            break;
        case kCmdPaste:
            pasteMarked();
            break;
        case kCmdClear:
            clearMarked();
            break;
        case kCmdUndo:
        case kCmdRedo:
            if ((command == kCmdUndo ? document->undo() : document->redo()) != 0) takeOverPairCount();
            invalidateAll();
            break;
        case kCmdFind:
            (void)findCommand(*this);
            break;
        case kCmdFindNext:
            (void)findNextCommand(*this);
            break;
        case kCmdGoToLine:
            (void)goToLineCommand(*this);
            break;
        case kCmdRecompare:
            (void)recompare();
            break;
        case kCmdFonts:
            chooseViewFont();
            break;
        case kCmdNormalForeground: chooseColour(s.NormForeground, "Normal Foreground"); break;
        case kCmdNormalBackground: chooseColour(s.NormBackground, "Normal Background"); break;
        case kCmdDifferenceForeground: chooseColour(s.DiffForeground, "Difference Foreground"); break;
        case kCmdDifferenceBackground: chooseColour(s.DiffBackground, "Difference Background"); break;
        case kCmdInlineForeground: chooseColour(s.InlineForeground, "Inline Difference Foreground"); break;
        case kCmdInlineBackground: chooseColour(s.InlineBackground, "Inline Difference Background"); break;
        case kCmdLeftFile: setSplitMode(1); break;
        case kCmdRightFile: setSplitMode(2); break;
        case kCmdSplitScreen: setSplitMode(0); break;
        case kCmdCenterSeparator:
            centerSeparator();
            break;
        case kCmdHideMatching:
            toggleHideMatching();
            break;
        case kCmdTop:
            SendMessageA(hwnd, WM_VSCROLL, SB_TOP, 0);
            break;
        case kCmdBottom:
            SendMessageA(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
            break;
        case kCmdNextDifference:
        case kCmdPreviousDifference:
            SendMessageA(hwnd, WM_VSCROLL, static_cast<WPARAM>(command), 0);
            break;
        case kCmdLeftScroll:
        case kCmdRightScroll:
        case kCmdStartOfLine:
        case kCmdEndOfLine:
            SendMessageA(hwnd, WM_HSCROLL, static_cast<WPARAM>(command), 0);
            break;
        case kCmdLineNumbers:
            s.Options ^= kOptNoLineNumbers;
            updateLabelDigits();
            updateMenuChecks();
            invalidateAll();
            paintNow();
            break;
        case kCmdShowInline:
            s.Options ^= kOptInlineDiffs;
            updateMenuChecks();
            invalidateAll();
            paintNow();
            break;
        case kCmdSelectFiles:
            (void)selectFilesCommand(*this);
            break;
        case kCmdPrint:
            printCommand(*this);
            break;
        case kCmdPrintSetup:
            printSetupCommand(*this);
            break;
        case kCmdDirectoryOptions:
            (void)directoryOptionsCommand(*this);
            break;
        case kCmdFileOptions:
            (void)fileOptionsCommand(*this);
            break;
        case kCmdDescription:
            (void)help.showPopup(kDescriptionTopic);
            break;
        case kCmdHelpIndex:
            (void)help.showTopic(contentsTopic());
            break;
        case kCmdHelpSearch:
            (void)help.searchKeyword("");
            break;
        case kCmdAbout:
            aboutCommand(*this);
            break;
        default:
            break;
    }
}

void MainWindow::setSplitMode(int mode) {
    if (document->splitMode == mode) return;
    document->splitMode = static_cast<int16_t>(mode);
    invalidateAll();
    paintNow();
}

void MainWindow::toggleHideMatching() {
    Settings& s = config();
    s.Options ^= kOptShowMatching;
    updateMenuChecks();
    CompareDocument& d = *document;
    if ((s.Options & kOptShowMatching) == 0 && d.nextOfKind(d.topRow, 0, 1) == -1)
        d.topRow = d.previousOfKind(d.topRow, 0, 1);
    verticalBar.setPosition(d.topRow, true);
    invalidateAll();
    paintNow();
}

void MainWindow::centerSeparator() {
    const int x = clientWidth / 2;
    if (x != separatorX) {
        separatorX = x;
        invalidateAll();
    }
    SendMessageA(hwnd, WM_HSCROLL, kCmdStartOfLine, 0);
}

// --- marks ---

void MainWindow::markRow(int row, int sides) {
    // Nothing shown: there is no row to mark.
    if (rowCount < 0) return;
    CompareDocument& d = *document;
    int newSides = sides != -1 ? sides : d.markSides;
    if (sides == -1 && newSides == 0 && row >= 0) newSides = isDirectoryComparison() ? 3 : 1;
    const bool sidesChanged = newSides != d.markSides;
    d.markSides = static_cast<int16_t>(newSides);
    if (row > visibleRows) row = visibleRows;
    const int old = newSides != 0 ? rowMap.rowOfPair(d.cursorRow) : -1;
    row = rowMap.nearestFilledRow(row);
    // A mark of several pairs on the current row still collapses to it.
    if (row == old && !sidesChanged && d.markAnchor == d.markEnd) return;
    // The old mark's rows, from its lower to its upper end (an unnormalised
    // mark has them the other way round).
    int a = d.markAnchor >= 0 ? rowMap.rowOfPair(d.markLow()) : -1;
    int b = d.markAnchor >= 0 ? rowMap.rowOfPair(d.markHigh()) : -1;
    const int32_t p = rowMap.pairAt(row);
    d.markAnchor = d.markEnd = d.cursorRow = p;
    if (a < 0) a = 0;
    if (b < 0) b = visibleRows - 1;
    invalidateRows(std::min(a, row), std::max(b, row));
}

// --- the document stack ---

int MainWindow::openPairAt(int row) {
    if (row >= visibleRows) return kNothingToOpen;
    const int32_t p = rowMap.pairAt(row);
    if (p < 0 || p >= rowCount) return kNothingToOpen;
    CompareDocument* parent = document;
    std::unique_ptr<CompareDocument> opened = parent->openPair(p, progress);
    if (!opened) {
        progress.reset();
        showBox(parent->errorText.str(), "Error", MB_OK | MB_ICONWARNING);
        return kOpenFailed;
    }
    opened->parent = parent;
    documents_.push_back(std::move(opened));
    document = documents_.back().get();
    CompareDocument* shown = document;
    if (refresh() != 0) {
        // A failed refresh returns to the parent by itself (command 106);
        // only a document that is still on top is dropped here.
        if (document == shown) returnToParent();
        return kOpenedButRefreshFailed;
    }
    if (isDirectoryComparison()) markRow(0, 3);
    return kPairOpened;
}

void MainWindow::closeShownDocument() {
    CompareDocument& d = *document;
    modes.clear();
    // The undo rows name inserted lines of the contents that go now.
    d.discardUndo();
    d.closeSides();
    // The rows, the mark and the row map describe the closed comparison; a
    // click or a key must find none of them until the next refresh.
    d.pairs.clear();
    d.pairs.maxWidth = 0;
    d.removeMark();
    d.topRow = 0;
    rowCount = -1;
    columnOffset = 0;
    columnRange = 0;
    rowMap.clearFrom(0);
    modes.push(std::make_unique<BrowseMode>(*this));
    updateRanges();
    invalidateAll();
}

void MainWindow::returnToParent() {
    if (document == nullptr || document->parent == nullptr) return;
    CompareDocument* parent = document->parent;
    modes.clear();
    std::unique_ptr<CompareDocument> top = takeTopDocument();
    top.reset();
    document = parent;
    if (parent->left.content && parent->right.content) {
        if (parent->markAnchor >= 0) {
            const int32_t distance = parent->distanceFromTop(parent->cursorRow);
            if (distance < 0 || distance >= fullRows) parent->topRow = parent->cursorRow;
        }
        resetView();
    } else {
        (void)refresh();
    }
}

void MainWindow::openNeighbourPair(bool forward) {
    CompareDocument* parent = document->parent;
    if (parent == nullptr || !parent->left.content || !parent->right.content) return;
    if (!directoryLikeDocument(*parent)) return;
    const int32_t start = parent->markAnchor >= 0 ? parent->cursorRow : -1;
    int32_t found = -1;
    for (int32_t p = forward ? start + 1 : start - 1; p >= 0 && p < parent->pairs.pairCount;
         p += forward ? 1 : -1) {
        const AlignedPair* row = parent->pairs.getPair(p);
        if (row == nullptr) break;
        if (row->left >= 0 && row->right >= 0 && (row->flags & kPairShownMask) != 0) {
            found = p;
            break;
        }
    }
    if (found < 0) return;
    std::unique_ptr<CompareDocument> opened = parent->openPair(found, progress);
    if (!opened) {
        progress.reset();
        return;
    }
    opened->parent = parent;
    modes.clear();
    takeTopDocument().reset();
    documents_.push_back(std::move(opened));
    document = documents_.back().get();
    CompareDocument* shown = document;
    if (refresh() != 0 && document == shown) returnToParent();
}

// --- dropped files ---

void MainWindow::onDropFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    POINT at{};
    const bool inClient = DragQueryPoint(drop, &at) != FALSE;
    // Read wide, so that a name outside the ANSI code page arrives whole.
    auto nameOf = [drop](UINT index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring wide(length + 1, L'\0');
        const UINT copied = length > 0 ? DragQueryFileW(drop, index, &wide[0], length + 1) : 0;
        return DynString(platform::narrowText(wide.data(), copied).c_str());
    };
    DynString first = count > 0 ? nameOf(0) : DynString();
    DynString second = count > 1 ? nameOf(1) : DynString();
    DragFinish(drop);
    if (count == 0 || document == nullptr) return;
    if (askToSave() == kSaveCancelled) return;
    if (count >= 2) {
        replaceDocuments(first.str(), second.str(), nullptr, nullptr);
    } else {
        // One item replaces the side of the pane it was dropped on; the
        // other side keeps what it compares.
        const int side = inClient ? sideAt(at.x) : 1;
        DynString left(side == 1 ? first.str() : document->left.path.str());
        DynString right(side == 2 ? first.str() : document->right.path.str());
        replaceDocuments(left.str(), right.str(), nullptr, nullptr);
    }
    (void)refresh();
}

// --- saving ---

int MainWindow::askSide(CompareSide& side, int sideBit, std::unique_ptr<LineList>& written) {
    DynString question(side.shownName(), "\n\nSave Modifications?");
    const int answer = message(question.str(), MB_YESNOCANCEL);
    if (answer != IDYES) return answer == IDNO ? kNotSaved : kSaveCancelled;
    // A character that the file's encoding cannot hold is never replaced:
    // the file is written as UTF-8 when the user agrees, else left alone.
    auto* text = dynamic_cast<TextContent*>(side.content.get());
    if (text && !text->saveAsUtf8 && text->unstorableLine(document->pairs.firstBlock.get(), sideBit) != -1) {
        DynString convert(side.shownName(),
                          "\n\nSome characters cannot be stored in the file's encoding. Save as UTF-8?");
        if (message(convert.str(), MB_YESNO) != IDYES) return kSaveCancelled;
        text->saveAsUtf8 = true;
    }
    // No keeps the file and the edits: the operation that asked stops.
    if (side.content->sourceReadOnly()) {
        DynString readOnly(side.shownName(), " is read-only. Save anyway?");
        if (message(readOnly.str(), MB_YESNO) != IDYES) return kSaveCancelled;
    }
    written = side.content->writeMerged(document->pairs.firstBlock.get(), sideBit);
    if (!written) {
        DynString failure(side.shownName(), "\n\nCannot Store Modifications");
        message(failure.str(), MB_OK);
        return kSaveCancelled;
    }
    return kSaved;
}

int MainWindow::askToSave() {
    CompareDocument& d = *document;
    if (!d.left.content || !d.right.content) return kNothingToSave;
    const bool leftChanged = d.pairs.anyFlag(kPairLeftEdited);
    const bool rightChanged = d.pairs.anyFlag(kPairRightEdited);
    if (!leftChanged && !rightChanged) return kNothingToSave;

    std::unique_ptr<LineList> leftWritten;
    std::unique_ptr<LineList> rightWritten;
    int leftResult = -1;  // not asked
    int rightResult = -1;
    if (leftChanged) {
        leftResult = askSide(d.left, kPairLeftEdited, leftWritten);
        if (leftResult == kSaveCancelled) return kSaveCancelled;
    }
    if (rightChanged) rightResult = askSide(d.right, kPairRightEdited, rightWritten);

    // The files written take the sources' names, left first, even when the
    // right side's question was cancelled. A failure there keeps the
    // document: the user is told, and it counts as Cancel. Both compared
    // files survive the save, whatever the sides' backup names; a backup
    // that had to take another name than the usual one is named.
    SaveSession session;
    session.keep(*d.left.content);
    session.keep(*d.right.content);
    auto replace = [this, &session](CompareSide& side, std::unique_ptr<LineList>& written, int& result) {
        if (!written) return;
        if (side.content->replaceSource(*written, session) != 0) {
            DynString failure(side.shownName(), session.refusedAsChanged()
                                                    ? "\n\nFile has been modified\n\nCannot Store Modifications"
                                                    : "\n\nCannot Store Modifications");
            message(failure.str(), MB_OK);
            result = kSaveCancelled;
        } else if (session.lastBackupPassedOver()) {
            DynString saved(side.shownName(), "\n\nSaved. The old text is kept as ");
            saved.append(session.lastBackup());
            message(saved.str(), MB_OK);
        }
        written.reset();
    };
    replace(d.left, leftWritten, leftResult);
    replace(d.right, rightWritten, rightResult);

    if (leftResult == -1 || leftResult == kSaved) return rightResult == -1 ? kSaved : rightResult;
    return leftResult;
}

// --- clipboard and edits ---

namespace {

// A movable global block holding bytes; none when it cannot be had.
HGLOBAL globalCopy(const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return nullptr;
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// The UTF-16 form of the copied text, NUL-terminated: from UTF-8, or from
// the ANSI code page.
std::wstring wideOf(const char* text, size_t n, bool utf8) {
    if (utf8) {
        const std::u16string units = utf8ToUtf16(text, n);
        return std::wstring(units.begin(), units.end());
    }
    std::wstring wide;
    if (n == 0 || n > 0x3FFFFFFF) return wide;
    const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0);
    if (count <= 0) return wide;
    wide.resize(static_cast<size_t>(count));
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), &wide[0], count);
    return wide;
}

// The characters a part of a two-column copy keeps at most.
constexpr int32_t kCopyColumnLimit = 1024;

}  // namespace

void MainWindow::copyMarked() {
    CompareDocument& d = *document;
    if (d.markAnchor < 0 || d.markSides == 0) return;
    // Both sides' rows are padded to the left column: a few very long lines
    // (a minified file, binary-like data) would make a block many times the
    // files' size. The two-column text is cut past kCopyColumnLimit
    // characters a part, with the cut marker; one side's lines are copied
    // whole.
    DynStringPtr text = d.textOfRows(0, kCopyColumnLimit);
    if (!text) return;
    const size_t length = static_cast<size_t>(text->length());
    // The text goes on the clipboard twice: as CF_UNICODETEXT, and as
    // CF_TEXT in the ANSI code page for programs that read only that.
    const bool utf8 = d.textIsUtf8();
    std::string ansi;
    if (utf8) {
        bool ok;
        ansi = utf8ToAnsi(text->str(), length, ok);
    } else {
        ansi.assign(text->str(), length);
    }
    const std::wstring wide = wideOf(text->str(), length, utf8);
    HGLOBAL ansiMemory = globalCopy(ansi.c_str(), ansi.size() + 1);
    if (ansiMemory == nullptr) return;
    HGLOBAL wideMemory = globalCopy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, ansiMemory) == nullptr) GlobalFree(ansiMemory);
        if (wideMemory != nullptr && SetClipboardData(CF_UNICODETEXT, wideMemory) == nullptr) GlobalFree(wideMemory);
        CloseClipboard();
    } else {
        GlobalFree(ansiMemory);
        if (wideMemory != nullptr) GlobalFree(wideMemory);
    }
}

// The clipboard belongs to every program: its text is read only within the
// block's size, whether or not the block ends in a NUL.
static DynStringPtr clipboardText() {
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(data);
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    if (bytes == nullptr) return nullptr;
    size_t length = 0;
    while (length < size && bytes[length] != '\0') ++length;
    if (length > 0x7FFFFFF0u) length = 0x7FFFFFF0u;
    auto text = std::make_unique<DynString>(nullptr, static_cast<int>(length));
    if (text->text() != nullptr) {
        std::memcpy(text->text(), bytes, length);
        text->text()[length] = '\0';
    }
    GlobalUnlock(data);
    return text;
}

// CF_UNICODETEXT as UTF-8, or none when the clipboard has no such text.
static DynStringPtr clipboardUnicodeText() {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(data) / sizeof(char16_t);
    const char16_t* units = static_cast<const char16_t*>(GlobalLock(data));
    if (units == nullptr) return nullptr;
    size_t length = 0;
    while (length < size && units[length] != 0) ++length;
    if (length > 0x1FFFFFF0u) length = 0x1FFFFFF0u;
    const std::string text = utf16ToUtf8(units, length);
    GlobalUnlock(data);
    return std::make_unique<DynString>(text.c_str());
}

void MainWindow::pasteMarked() {
    CompareDocument& d = *document;
    if (d.markAnchor < 0 || d.markSides == 0) {
        message("Nothing marked", MB_OK | MB_SYSTEMMODAL);
        return;
    }
    if (d.markSides == 3) {
        message("Only one side can be marked for paste!", MB_OK | MB_SYSTEMMODAL);
        return;
    }
    int32_t n = 0;
    for (int32_t p = d.markLow(); p < d.pairs.pairCount && d.isMarked(p); ++p) ++n;
    const int32_t before = d.pairs.pairCount;
    if (OpenClipboard(hwnd)) {
        // Unicode text first: it holds every character.
        DynStringPtr text = clipboardUnicodeText();
        const bool utf8 = text != nullptr;
        if (!text) text = clipboardText();
        if (text) (void)d.paste(d.markSides, d.markLow(), n, std::move(text), utf8);
        CloseClipboard();
    }
    if (d.pairs.pairCount != before) takeOverPairCount();
    invalidateAll();
    paintNow();
}

void MainWindow::clearMarked() {
    if (rowCount < 0) return;
    CompareDocument& d = *document;
    if (d.markSides < 1 || d.markSides > 3) return;
    // The entries of a directory list are not lines of a file: clearing them
    // would only leave a modification that can never be saved.
    int sides = d.markSides;
    for (int side = 1; side <= 2; ++side) {
        const LineList* content = side == 1 ? d.left.content.get() : d.right.content.get();
        if (content != nullptr && content->isDirectory()) sides &= ~side;
    }
    if (sides != 0) {
        d.markSides = static_cast<int16_t>(sides);
        d.clearMarked();
    }
    d.removeMark();
    invalidateAll();
    paintNow();
}

void MainWindow::showPair(int32_t pair, int side) {
    if (rowCount <= 0 || pair < 0 || pair >= rowCount) return;
    CompareDocument& d = *document;
    const int h = hiddenMode();
    const int32_t shownRow = d.distanceOfKind(d.topRow, pair, h);
    if (shownRow < 0 || shownRow >= std::max(fullRows, 1)) {
        const int32_t top = d.previousOfKind(pair, kDifferenceContextRows, h);
        scrollRows(d.distanceOfKind(d.topRow, top, h), 1);
        paintNow();
    }
    d.markSides = static_cast<int16_t>(side == 2 ? 2 : 1);
    d.markAnchor = d.markEnd = d.cursorRow = pair;
    invalidateAll();
    paintNow();
}

void MainWindow::takeOverPairCount() {
    rowCount = document->pairs.pairCount;
    columnRange = document->pairs.maxWidth;
    updateLabelDigits();
    updateRanges();
}

// --- fonts and colours ---

static BOOL defaultChooseFont(CHOOSEFONTA* record) { return ChooseFontA(record); }
static BOOL defaultChooseColor(CHOOSECOLORA* record) { return ChooseColorA(record); }

void MainWindow::chooseViewFont() {
    Settings& s = config();
    LOGFONTA lf;
    std::memcpy(&lf, &s.font, sizeof lf);
    if (lf.lfHeight == 0 || lf.lfFaceName[0] == '\0') {
        // A record that leaves size or face to the system: the dialog opens
        // at the font the view really uses, not at "Size: 0".
        WindowDC dc(hwnd);
        ScopedSelect select(dc.get(), viewFont.get());
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc.get(), &tm)) {
            lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            lf.lfWeight = tm.tmWeight;
            lf.lfCharSet = tm.tmCharSet;
            lf.lfPitchAndFamily = tm.tmPitchAndFamily;
        }
        if (lf.lfFaceName[0] == '\0') GetTextFaceA(dc.get(), LF_FACESIZE, lf.lfFaceName);
    }
    CHOOSEFONTA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = hwnd;
    record.lpLogFont = &lf;
    record.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    auto choose = prompts.chooseFont != nullptr ? prompts.chooseFont : defaultChooseFont;
    if (!choose(&record)) return;
    std::memcpy(static_cast<void*>(&s.font), &lf, sizeof lf);
    {
        WindowDC dc(hwnd);
        takeViewFontMetrics(dc.get());
    }
    layoutHeader();
    usableHeight = (clientHeight / fontHeight) * fontHeight;
    fullRows = (usableHeight - rowsTop) / rowHeight;
    updateRanges();
    invalidateAll();
}

// The colour dialog has no title of its own to set: its hook names the
// colour being edited when the dialog starts.
static UINT_PTR CALLBACK colourDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        if (record != nullptr && record->lCustData != 0)
            SetWindowTextA(dialog, reinterpret_cast<const char*>(record->lCustData));
    }
    return 0;
}

void MainWindow::chooseColour(uint32_t& colour, const char* title) {
    static COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = hwnd;
    record.rgbResult = colour;
    record.lpCustColors = custom;
    record.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_ENABLEHOOK;
    record.lpfnHook = colourDialogHook;
    record.lCustData = reinterpret_cast<LPARAM>(title);
    auto choose = prompts.chooseColor != nullptr ? prompts.chooseColor : defaultChooseColor;
    if (!choose(&record)) return;
    colour = record.rgbResult;
    invalidateAll();
}

// --- interaction helpers ---

HeaderHit MainWindow::headerHit(int x) {
    HeaderHit none;
    if (x < 0 || (x & 0x8000) != 0 || document == nullptr) return none;
    const int mode = document->splitMode;
    int side = 0;
    if (mode != 0) {
        side = mode - 1;
    } else if (x >= separatorX + 3) {
        side = 1;
        x -= separatorX + 3;
    }
    const int d = charWidth / 2 + (labelDigits != 0 ? labelDigits * charWidth : 0);
    if (x < d) return none;
    x -= d;
    const int col = (x + 2) / charWidth;
    const int r = std::abs(2 - (x + 2) % charWidth);
    // The content owns its table and lets the window change widths and flags.
    ColumnSpec* table = document->columnTableOf(side, 0);
    if (table == nullptr) return none;
    HeaderHit hit;
    int count = col + columnOffset;
    ColumnSpec* entry = table;
    while (entry->width > 0 && (count > entry->width || (count == entry->width && r > 2))) {
        count -= entry->width;
        hit.columnsBefore += entry->width;
        ++entry;
        ++hit.index;
    }
    hit.entry = entry;
    hit.remaining = count;
    hit.side = side;
    return hit;
}

void MainWindow::toggleMatchingAt(int row) {
    if (rowCount < 0) return;
    Settings& s = config();
    s.Options ^= kOptShowMatching;
    updateMenuChecks();
    CompareDocument& d = *document;
    const int32_t p = rowMap.pairAt(row);
    d.topRow = d.previousOfKind(p, row, hiddenMode());
    if (d.topRow < 0) d.topRow = 0;
    verticalBar.setPosition(d.topRow, true);
    d.removeMark();
    d.markSides = static_cast<int16_t>(sideAt(GET_X_LPARAM(lParam)));
    d.markAnchor = d.markEnd = d.cursorRow = p;
    if (p < 0) d.removeMark();
    invalidateAll();
    paintNow();
}

void MainWindow::sortByColumn(int side, int index) {
    Settings& s = config();
    static const int32_t kKeys[] = {kSortName, kSortExtension, kSortSize};
    (void)s.setSortMode(index >= 0 && index < 3 ? kKeys[index] : kSortDate);
    (void)s.setDirOption(kDirSortRight, side == 1);
    (void)recompare();
}
