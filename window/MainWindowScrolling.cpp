// Scrolling the main window by rows and columns: the wheel, the scroll bars'
// codes and the commands that move the view (top, bottom, next and previous
// difference, start and end of line), and bringing a pair into view.
#include <algorithm>
#include <cstdlib>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/MainWindow.h"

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
        const int step = lines == WHEEL_PAGESCROLL ? std::max(settings()->Tabsize, 1) : static_cast<int>(lines);
        const int n = std::clamp(columnOffset - notches * step, 0, std::max(columnRange, 0));
        if (n != columnOffset) setColumnOffset(n);
        return;
    }
    const int step = lines == WHEEL_PAGESCROLL ? std::max(fullRows, 1) : static_cast<int>(lines);
    scrollRows(-notches * step, 0);
    paintNow();
}

void MainWindow::onHorizontalScroll(int code, int thumb) {
    const int tab = settings()->Tabsize;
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
            const int w = document->splitMode == kSplitScreen ? (clientWidth - 3) / 2 : clientWidth;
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
    const int h = CompareDocument::hiddenMode();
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
                beep(0);
                differenceRow_ = std::max(d.distanceOfKind(d.topRow, from, h), 0);
                noteDifference(from, next ? 1 : -1);
                break;
            }
            // The difference goes a few rows below the top, so that what
            // comes before it is in view too.
            const int32_t top = d.previousOfKind(target, kDifferenceContextRows, h);
            delta = d.distanceOfKind(d.topRow, top, h);
            scrollRows(delta, force);
            const int row = d.distanceOfKind(d.topRow, target, h);
            differenceRow_ = row >= 0 && row < std::max(visibleRows, 1) ? row : 0;
            noteDifference(target, 0);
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
    const int h = CompareDocument::hiddenMode();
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

void MainWindow::showPair(int32_t pair, int side) {
    if (rowCount <= 0 || pair < 0 || pair >= rowCount) return;
    CompareDocument& d = *document;
    const int h = CompareDocument::hiddenMode();
    const int32_t shownRow = d.distanceOfKind(d.topRow, pair, h);
    if (shownRow < 0 || shownRow >= std::max(fullRows, 1)) {
        const int32_t top = d.previousOfKind(pair, kDifferenceContextRows, h);
        scrollRows(d.distanceOfKind(d.topRow, top, h), 1);
        paintNow();
    }
    d.markSides = static_cast<int16_t>(side == kRightSide ? kRightSide : kLeftSide);
    d.markAnchor = d.markEnd = d.cursorRow = pair;
    invalidateAll();
    paintNow();
}

void MainWindow::goToMovedPartner() {
    if (document == nullptr || rowCount <= 0) return;
    const MovedBlocks& moved = document->findings.moved;
    // The current row; without one, the first row shown that has a moved line.
    int32_t row = document->markAnchor >= 0 ? document->cursorRow : -1;
    if (row < 0) {
        for (int32_t r = document->topRow < 0 ? 0 : document->topRow; r < document->pairs.pairCount; ++r) {
            const AlignedPair* p = document->pairs.getPair(r);
            if (p && (moved.lineOf(1, p->left) || moved.lineOf(2, p->right))) {
                row = r;
                break;
            }
        }
    }
    const AlignedPair* pair = row >= 0 ? document->pairs.getPair(row) : nullptr;
    if (pair) {
        // The marked side first, then the other.
        const int first = document->markAnchor >= 0 && document->markSides == 2 ? 2 : 1;
        for (int side : {first, 3 - first}) {
            const MovedLine* line = moved.lineOf(side, side == 1 ? pair->left : pair->right);
            if (!line) continue;
            const int32_t target = document->rowOfLine(3 - side, line->partner);
            if (target < 0) break;
            showPair(target, 3 - side);
            return;
        }
    }
    beep(0);
}
