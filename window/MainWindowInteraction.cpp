// What the pointer finds in the main window: the column header under it, the
// toggle of matching areas at a row, and sorting by a header's column.
#include <windowsx.h>

#include <cstdlib>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "window/MainWindow.h"

HeaderHit MainWindow::headerHit(int x) {
    HeaderHit none;
    if (x < 0 || (x & 0x8000) != 0 || document == nullptr) return none;
    const int mode = document->splitMode;
    int side = 0;  // the column table's index: 0 left, 1 right
    if (mode != kSplitScreen) {
        side = mode == kRightOnly ? 1 : 0;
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
    Settings& s = *settings();
    s.Options ^= kOptShowMatching;
    updateMenuChecks();
    CompareDocument& d = *document;
    const int32_t p = rowMap.pairAt(row);
    d.topRow = d.previousOfKind(p, row, CompareDocument::hiddenMode());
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
    Settings& s = *settings();
    static const int32_t kKeys[] = {kSortName, kSortExtension, kSortSize};
    (void)s.setSortMode(index >= 0 && index < 3 ? kKeys[index] : kSortDate);
    (void)s.setDirOption(kDirSortRight, side == 1);
    (void)recompare();
}
