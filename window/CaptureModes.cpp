// Column and row scrolling by dragging, the separator drag, column resizing
// and the pressed header cell.
#include "window/CaptureModes.h"

#include <windowsx.h>

#include <algorithm>

#include "document/CompareDocument.h"
#include "window/ContextMenu.h"

// Turns pointer movement during a drag into whole steps of scrolling or sizing. Constructors
// record where the press happened, and each move handler divides the distance by the character
// width or row height, using 1 if that is not positive. Moves that change nothing return early,
// which avoids needless repaints. Releases matter in two modes: one may open the row menu, the
// other sorts.
ColumnScrollMode::ColumnScrollMode(MainWindow& window, int pressX)
    : CaptureMode(window, kCursorSizeWE), referenceX(pressX) {}

int ColumnScrollMode::onMouseMove() {
    const int n = (pointerX - referenceX) / (charWidth > 0 ? charWidth : 1);
    if (n == 0) return 1;
    // Moves below one character return earlier and leave the reference alone, so slow movement
    // adds up. It is updated before the limit test, so reversing at either end responds from the
    // pointer's present place.
    referenceX = pointerX;
    if ((n > 0 && window.columnOffset <= 0) || (n < 0 && window.columnOffset >= window.columnRange)) return 1;
    // Dragging right lowers the offset: 5 with n = 2 becomes 3. The inner max keeps the upper
    // bound from falling below 0, as clamp requires.
    window.setColumnOffset(std::clamp(window.columnOffset - n, 0, std::max(window.columnRange, 0)));
    return 1;
}

RowScrollMode::RowScrollMode(MainWindow& window, int pressY)
    : CaptureMode(window, kCursorSizeNS), referenceY(pressY + window.rowHeight / 2) {}

int RowScrollMode::filter(UINT message) {
    if (message != WM_RBUTTONUP) return CaptureMode::filter(message);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const int result = CaptureMode::filter(message);
    // The menu opens only if the drag never crossed a row step.
    if (!scrolled) showRowMenu(window, x, y);
    return result;
}

int RowScrollMode::onMouseMove() {
    const int n = (pointerY - referenceY) / (rowHeight > 0 ? rowHeight : 1);
    // n counts from the fixed press point, so only the difference from the last count is scrolled:
    // 3 after 2 gives one row.
    const int d = n - rowsMoved;
    if (d == 0) return 1;
    rowsMoved = n;
    // Set even when the view is already at its end, so such a drag doesn't open the menu.
    scrolled = true;
    const int32_t top = window.document->topRow;
    if ((d > 0 && top <= 0) || (d < 0 && top >= window.maxTopRow)) return 1;
    window.scrollRows(-d, 0);
    window.paintNow();
    return 1;
}

SeparatorDragMode::SeparatorDragMode(MainWindow& window) : CaptureMode(window, kCursorSizeWE) {}

int SeparatorDragMode::onMouseMove() {
    const int cw = charWidth > 0 ? charWidth : 1;
    const int m = window.labelDigits * cw + 1;
    const int S = window.separatorX;
    int x = pointerX;
    if (x < m) {
        x = m;
        if (x == S) return 1;
    } else if (x > window.clientWidth - m + 1) {
        x = window.clientWidth - m + 1;
        if (x == S) return 1;
    }
    // Snaps to the character grid plus one pixel: with a width of 8, 99 becomes 97 and 100 becomes
    // 105.
    x = ((x + 4) / cw) * cw + 1;
    if (x == S) return 1;
    window.separatorX = x;
    window.invalidate(std::min(S, x) - (cw - 1), 0, window.clientWidth, window.clientHeight);
    window.invalidate(0, 0, window.clientWidth, window.rowsTop);
    window.paintNow();
    return 1;
}

// The reference is the press point less the column's pixel width, so the first move doesn't make
// the width jump. Pressing at 200 on a 10-character column of 8 pixels gives 120; moving to 213
// gives (93 + 4) / 8 = 12.
ColumnResizeMode::ColumnResizeMode(MainWindow& window, const HeaderHit& hit, int pressX)
    : CaptureMode(window, kCursorSizeWE), hit(hit), referenceX(pressX - hit.entry->width * window.charWidth) {}

int ColumnResizeMode::onMouseMove() {
    const int cw = charWidth > 0 ? charWidth : 1;
    const int w = std::max((pointerX - referenceX + 4) / cw, 1);
    if (w == hit.entry->width) return 1;
    hit.entry->width = w;
    hit.entry->flags |= kColumnUserSized;
    const int mode = window.document->splitMode;
    window.rowMap.forgetSide(mode);
    if (mode != kSplitScreen)
        window.invalidateAll();
    else if (hit.side == 0)
        window.invalidate(0, 0, window.separatorX - 1, window.clientHeight);
    else
        window.invalidate(window.separatorX + 2, 0, window.clientWidth, window.clientHeight);
    window.paintNow();
    return 1;
}

ColumnPressMode::ColumnPressMode(MainWindow& window, const HeaderHit& hit)
    : CaptureMode(window, kCursorArrow), hit(hit) {
    hit.entry->flags = static_cast<uint16_t>((hit.entry->flags & ~(kColumnSortable | kColumnHighlighted)) | kColumnDrawnPressed);
    window.invalidate(0, 0, window.clientWidth, window.rowsTop);
    window.paintNow();
}

int ColumnPressMode::filter(UINT message) {
    if (message != WM_LBUTTONUP && message != WM_RBUTTONUP) return CaptureMode::filter(message);
    hit.entry->flags = static_cast<uint16_t>((hit.entry->flags & ~(kColumnHighlighted | kColumnDrawnPressed)) | kColumnSortable);
    window.invalidate(0, 0, window.clientWidth, window.rowsTop);
    window.paintNow();
    window.setCursorShape(kCursorArrow);
    // The release is not passed to the base filter, so capture is given up here, before the sort.
    ReleaseCapture();
    // The sort compares again and rebuilds the mode stack; the entry is not
    // touched after it.
    window.sortByColumn(hit.side, hit.index);
    return -1;
}
