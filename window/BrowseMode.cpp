// The browsing mode: pointer feedback, clicks that mark, drag or open, and
// the keys that move the current row, switch sides or go to the key table.
#include "window/BrowseMode.h"

#include <algorithm>

#include "document/CompareDocument.h"
#include "engine/LineList.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/CaptureModes.h"
#include "window/MainWindow.h"
#include "window/MarkMode.h"

// Handles input while no drag or marking mode is on top. Each handler looks at what lies under the
// pointer, or at the document's current row, and either acts on the window at once or pushes
// another mode that takes over. Mark, cursor row, marked sides and split mode live in the
// document, so mouse and keyboard handlers work on the same state. Keys are first tried against
// the current row in onKey; those it doesn't use go through this table, whose Ctrl rows stand
// before the plain rows of the same key because it is searched in order. The all-zero row ends it.
const KeyBinding kBrowseKeys[] = {
    {VK_F3, WM_COMMAND, kCmdSelectFiles, 0, 0},
    {VK_PRIOR, WM_COMMAND, kCmdPreviousFiles, kCtrlRequired, 0},
    {VK_NEXT, WM_COMMAND, kCmdNextFiles, kCtrlRequired, 0},
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP, 0, 0},
    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN, 0, 0},
    {VK_UP, WM_VSCROLL, SB_LINEUP, 0, 0},
    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN, 0, 0},
    {VK_ADD, WM_VSCROLL, kCmdNextDifference, 0, 0},
    {VK_SUBTRACT, WM_VSCROLL, kCmdPreviousDifference, 0, 0},
    {VK_TAB, WM_VSCROLL, kCmdNextDifference, 0, 0},
    {VK_BACK, WM_VSCROLL, kCmdPreviousDifference, 0, 0},
    {VK_F4, WM_COMMAND, kCmdSplitScreen, 0, 0},
    {VK_F5, WM_COMMAND, kCmdLeftFile, 0, 0},
    {VK_F6, WM_COMMAND, kCmdRightFile, 0, 0},
    {VK_LEFT, WM_COMMAND, kCmdLeftScroll, 0, 0},
    {VK_RIGHT, WM_COMMAND, kCmdRightScroll, 0, 0},
    {0, 0, 0, 0, 0},
};

namespace {

bool keyDown(int key) { return GetKeyState(key) < 0; }

LineList* contentOf(CompareDocument& doc, int side) {
    return side == kLeftSide ? doc.left.content.get() : doc.right.content.get();
}

}  // namespace

int BrowseMode::filter(UINT message) {
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) return 1;
    return InteractionMode::filter(message);
}

int BrowseMode::onMouseMove() {
    int shape = kCursorArrow;
    if (hitRow != kHitTopEdge) {
        // The resize cursor shows over the separator only beside a real pair or above the rows; in
        // the empty area below the last pair the arrow stays, matching onLeftDown, which starts no
        // drag there.
        if (window.separatorDistance(pointerX) >= 0 && (hitRow < 0 || window.rowMap.pairAt(hitRow) >= 0))
            shape = kCursorSizeWE;
        else if (hitRow == kHitColumnBand && window.headerHit(pointerX).onBoundary())
            shape = kCursorSizeWE;
    }
    window.setCursorShape(shape);
    return 1;
}

int BrowseMode::onLeftDown() {
    CompareDocument& doc = *window.document;
    const int32_t p = window.rowMap.pairAt(hitRow);
    // The separator is tested before the header band and the rows, so it wins wherever it crosses
    // them.
    if (window.separatorDistance(pointerX) >= 0) {
        if (hitRow == kHitTopEdge || (hitRow >= 0 && p < 0)) return 1;
        window.pushMode(std::make_unique<SeparatorDragMode>(window));
        return 1;
    }
    if (hitRow == kHitColumnBand) {
        const HeaderHit hit = window.headerHit(pointerX);
        if (hit.entry == nullptr) return 1;
        if (hit.onBoundary())
            window.pushMode(std::make_unique<ColumnResizeMode>(window, hit, pointerX));
        else if (hit.entry->flags & (kColumnSortable | kColumnHighlighted | kColumnDrawnPressed))
            window.pushMode(std::make_unique<ColumnPressMode>(window, hit));
        return 1;
    }
    if (p < 0) return 1;
    const int side = window.sideAt(pointerX);
    // Only a text comparison has somewhere to drop a drag; in a directory
    // comparison a press on the mark starts a new mark, so that a shifted
    // double click can open one side's entry.
    if (!window.isDirectoryComparison() && doc.markAnchor >= 0 && doc.isMarked(p) &&
        (doc.markSides & side) != 0) {
        window.pushMode(std::make_unique<DragCopyMode>(window, pointerX));
        return 1;
    }
    // Sides are 1 and 2, so 3 - side is the opposite one and 3 means both. A plain click where
    // both sides hold directories marks both, while Shift keeps the mark on the clicked side.
    int origin = side;
    LineList* clicked = contentOf(doc, side);
    LineList* other = contentOf(doc, 3 - side);
    if (clicked != nullptr && clicked->isDirectory() && (wParam & MK_SHIFT) == 0 && other != nullptr &&
        other->isDirectory())
        origin = 3;
    window.pushMode(MarkMode::withMouse(window, origin, hitRow));
    return 1;
}

int BrowseMode::onLeftDoubleClick() {
    if (window.separatorDistance(pointerX) >= 0) {
        window.centerSeparator();
    } else if (window.isDirectoryComparison()) {
        const int row = hitRow;
        window.markRow(row, -1);
        (void)window.openPairAt(row);
    } else {
        window.toggleMatchingAt(hitRow);
    }
    return 1;
}

int BrowseMode::onRightDown() {
    if (window.separatorDistance(pointerX) >= 0)
        window.pushMode(std::make_unique<ColumnScrollMode>(window, pointerX));
    else
        window.pushMode(std::make_unique<RowScrollMode>(window, pointerY));
    return 1;
}

int BrowseMode::onEnter() {
    CompareDocument& doc = *window.document;
    // A current row exists only while something is marked; without an anchor cur is -1.
    const int cur = doc.markAnchor >= 0 ? window.rowMap.rowOfPair(doc.cursorRow) : -1;
    if (cur >= 0 && doc.markSides != kNoSide) {
        if (window.isDirectoryComparison())
            (void)window.openPairAt(cur);
        else
            window.toggleMatchingAt(cur);
        return 1;
    }
    // With no usable current row or no marked side, Enter only sets a mark: on the current row or
    // else row 0, and on both sides for directories or the left side for text. The next Enter can
    // then open or toggle it.
    int sides = doc.markSides;
    if (sides == kNoSide) sides = window.isDirectoryComparison() ? kBothSides : kLeftSide;
    window.markRow(std::max(cur, 0), sides);
    window.invalidateAll();
    return 1;
}

int BrowseMode::onEscape() {
    SendMessageA(window.windowHandle(), WM_COMMAND, kCmdDirectoryComparison, 0);
    return 1;
}

int BrowseMode::onKey() {
    CompareDocument& doc = *window.document;
    const int key = static_cast<int>(wParam);
    const int cur = doc.markAnchor >= 0 ? window.rowMap.rowOfPair(doc.cursorRow) : -1;
    // A mark spanning several rows gives way to one on the current row before the key acts. Shift
    // and Ctrl are left out because they arrive ahead of the key they modify, and the range must
    // survive until then.
    if (key != VK_SHIFT && key != VK_CONTROL && doc.markAnchor != doc.markEnd) window.markRow(cur, -1);
    // Without a current row the arrows and page keys scroll through the table instead of moving a
    // mark.
    if (keyDown(VK_CONTROL) || cur < 0) return window.dispatchKey(kBrowseKeys, key);

    const bool movement = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME ||
                          key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
    if (movement && keyDown(VK_SHIFT)) {
        window.pushMode(MarkMode::withKeys(window, cur, key));
        return 1;
    }
    // At least one row, so that paging still moves when no whole row fits the window.
    const int page = std::max(window.fullRows, 1);
    switch (key) {
        case VK_DOWN: {
            if (cur >= window.visibleRows) {
                // The current row is the partly visible one below the last
                // whole row: the next pair is scrolled up to a whole row.
                const int32_t next = doc.nextOfKind(doc.cursorRow, 1, CompareDocument::hiddenMode());
                if (next < 0 || next == doc.cursorRow) return 1;
                // With 20 visible rows and cur 20, this scrolls by 2: the next pair, at row 21,
                // lands on row 19, the last whole row.
                window.scrollRows(cur - window.visibleRows + 2, 0);
                window.paintNow();
                const int row = window.rowMap.rowOfPair(next);
                // The row is looked up after the scroll and paint; if the pair isn't found, the
                // last whole row is marked.
                window.markRow(row >= 0 ? row : window.visibleRows - 1, -1);
                return 1;
            }
            int r = cur + 1;
            if (window.rowMap.pairAt(r) < 0) return 1;
            // Stepping past the last whole row scrolls by one and keeps the row number. With 20
            // visible rows and cur 19, r becomes 20, the view moves up and row 19 now holds the
            // next pair.
            if (r >= window.visibleRows) {
                window.scrollRows(1, 0);
                r = cur;
            }
            window.markRow(r, -1);
            return 1;
        }
        case VK_UP:
            if (cur - 1 >= 0) {
                window.markRow(cur - 1, -1);
            } else {
                // The row that scrolls into view is known only after a paint.
                window.scrollRows(-1, 0);
                window.markRow(0, -1);
                window.paintNow();
                window.markRow(0, -1);
            }
            return 1;
        case VK_PRIOR:
            // The first Page Up goes to the top row; only from there does another one scroll by a
            // page.
            if (cur > 0) {
                window.markRow(0, -1);
            } else {
                window.scrollRows(-page, 0);
                window.markRow(0, -1);
                window.paintNow();
                window.markRow(0, -1);
            }
            return 1;
        case VK_NEXT:
            // Page Down keeps the mark at the same height in the window: from row 7 it stays on
            // row 7 while the contents move. The mark is set again after the paint, when the pair
            // now in that row is known.
            window.scrollRows(page, 0);
            window.markRow(cur, -1);
            window.paintNow();
            window.markRow(cur, -1);
            return 1;
        case VK_RIGHT:
            switchSide(2, cur);
            return 1;
        case VK_LEFT:
            switchSide(1, cur);
            return 1;
        default:
            return window.dispatchKey(kBrowseKeys, key);
    }
}

// Pressing towards the side already marked toggles between the split view and that side alone;
// pressing towards the other side moves the mark in a split view or changes the single view. From
// a split view marked on the left, Right marks the right side, a second Right shows only that
// side, and a third splits again.
void BrowseMode::switchSide(int side, int cur) {
    CompareDocument& doc = *window.document;
    const int mode = doc.splitMode;
    int newMode = mode;
    if (doc.markSides == side)
        newMode = mode != kSplitScreen ? kSplitScreen : viewOfSide(side);
    else if (mode != kSplitScreen)
        newMode = viewOfSide(side);
    else
        window.markRow(cur, side);
    // When only the mark moved, newMode still equals mode and markRow has done the work, so the
    // full repaint is skipped.
    if (newMode != mode) {
        doc.splitMode = static_cast<int16_t>(newMode);
        doc.markSides = static_cast<int16_t>(side);
        window.invalidateAll();
        window.paintNow();
    }
}
