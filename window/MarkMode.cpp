// Extending a mark with the mouse or the keyboard, and dragging a one-sided
// mark onto the other pane.
#include "window/MarkMode.h"

#include <algorithm>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "window/MainWindow.h"

// Two interaction modes change the document's mark fields directly while the user holds a button
// or Shift, and repaint what changed. For MarkMode a factory puts anchor and end on the start row.
// After that, pointer moves in onMouseMove and keys in keyStep shift only the end, so going back
// shrinks the mark. keyboardSides tells its two uses apart: kNoSide means the mouse drives it.
// Each filter returns -1 on the release that finishes the gesture. Both modes copy through
// copyMarkedRows, which pastes the marked rows onto the same rows of the other side.
std::unique_ptr<MarkMode> MarkMode::withMouse(MainWindow& window, int originSides, int pressRow) {
    std::unique_ptr<MarkMode> mode(new MarkMode(window));
    CompareDocument& doc = *window.document;
    mode->originSides = originSides;
    mode->movingRow = pressRow;
    doc.markAnchor = doc.markEnd = doc.cursorRow = window.rowMap.pairAt(pressRow);
    doc.markSides = static_cast<int16_t>(originSides);
    window.setCursorShape(kCursorIBeam);
    // With the capture held, moves and the button's release still arrive when the pointer has left
    // the window.
    if (window.windowHandle() != nullptr) SetCapture(window.windowHandle());
    window.invalidateAll();
    window.paintNow();
    return mode;
}

// The anchor is set before keyStep runs, so the key that starts the mode already extends the mark:
// Shift+Down on pair 5 leaves the anchor at 5 and puts the end on the next shown pair.
std::unique_ptr<MarkMode> MarkMode::withKeys(MainWindow& window, int currentRow, int key) {
    std::unique_ptr<MarkMode> mode(new MarkMode(window));
    CompareDocument& doc = *window.document;
    // A split screen without a marked side falls back to both sides, because kNoSide here would
    // make filter and onKey take this for a mouse mark.
    mode->keyboardSides = doc.splitMode != kSplitScreen ? sideShownBy(doc.splitMode)
                          : doc.markSides != kNoSide ? doc.markSides
                                                     : kBothSides;
    mode->originSides = kBothSides;
    mode->movingRow = currentRow;
    doc.markSides = static_cast<int16_t>(mode->keyboardSides);
    doc.markAnchor = doc.markEnd = doc.cursorRow = window.rowMap.pairAt(currentRow);
    (void)mode->keyStep(key);
    window.invalidateAll();
    window.paintNow();
    return mode;
}

// Finishes a mark that stays, for the button's release and for Shift's. A finished copy does not
// come here, since its mark is removed instead.
void MarkMode::end() {
    window.document->normaliseMark();
    window.setCursorShape(kCursorArrow);
    ReleaseCapture();
}

int MarkMode::filter(UINT message) {
    if (keyboardSides == kNoSide) {
        if (message == WM_LBUTTONUP) {
            if (copying) {
                // copying is set only when originSides is 1 or 2, so 3 - originSides names the
                // other pane: 1 gives 2.
                DragCopyMode::copyMarkedRows(window, originSides, 3 - originSides);
                window.document->removeMark();
                window.setCursorShape(kCursorArrow);
                ReleaseCapture();
                window.invalidateAll();
                window.paintNow();
                return -1;
            }
            end();
            return -1;
        }
        if (message == WM_KEYUP) return 1;
        return InteractionMode::filter(message);
    }
    if (message == WM_KEYUP) {
        // Only letting go of Shift finishes a keyboard mark; releasing an arrow key between two
        // steps keeps the mode going.
        if (wParam == VK_SHIFT) {
            end();
            return -1;
        }
        return 1;
    }
    if (message == WM_LBUTTONUP) return 1;
    return InteractionMode::filter(message);
}

int MarkMode::onMouseMove() {
    if (keyboardSides != kNoSide) return 1;
    CompareDocument& doc = *window.document;
    const int side = window.sideAt(pointerX);
    const int other = 3 - side;
    // True when the marked sides no longer fit the pointer's pane, even on an unchanged row. With
    // origin 1 and both sides marked, coming back over pane 1 must narrow the mark to 1 again.
    const bool sidesChange = ((originSides & side) != 0 && (doc.markSides & other) != 0) ||
                             (doc.markSides & side) == 0;
    // The pointer may be above or below the rows while captured. The inner max keeps the upper
    // bound at 0 when no row is visible, as clamp needs bounds in order.
    int row = std::clamp(hitRow, 0, std::max(window.visibleRows - 1, 0));
    // Rows past the last one shown have no pair: the mark ends on the last
    // row that has one.
    if (window.rowMap.pairAt(row) < 0) row = window.rowMap.nearestFilledRow(row);
    const int32_t p = window.rowMap.pairAt(row);
    if (p < 0) return 0;
    // Never reset during the gesture: once the pointer has reached another pair, crossing to the
    // other pane widens the mark instead of starting a copy.
    if (p != doc.markAnchor) grown = true;
    const bool quickDrag = !grown && !window.isDirectoryComparison() && doc.splitMode == 0 &&
                           (originSides == 1 || originSides == 2) && side != originSides;
    // Going straight across on the pressed row starts a copy and shows both sides marked;
    // returning to the origin pane undoes both.
    if (quickDrag != copying) {
        copying = quickDrag;
        window.setCursorShape(copying ? kCursorDragCopy : kCursorIBeam);
        doc.markSides = static_cast<int16_t>(copying ? 3 : originSides);
        window.invalidateAll();
        window.paintNow();
        return 1;
    }
    if (copying) return 1;
    if (doc.markEnd == p && !sidesChange) return 0;
    const int32_t oldEnd = doc.markEnd;
    const int oldRow = window.rowMap.rowOfPair(oldEnd);
    const int oldSides = doc.markSides;
    doc.markEnd = doc.cursorRow = p;
    doc.markSides = static_cast<int16_t>(side == originSides ? side : 3);
    movingRow = row;
    // A change of sides affects every row from anchor to end, so repainting only the rows the end
    // passed over would not be enough.
    if (doc.markSides != oldSides) {
        window.invalidateAll();
        window.paintNow();
        return 1;
    }
    // The rows between the old and the new end; an old end scrolled out of
    // view reaches to the edge it left by.
    int from = std::min(oldRow, row);
    int to = std::max(oldRow, row);
    if (oldRow < 0) {
        const bool above = oldEnd < window.rowMap.pairAt(0);
        from = above ? 0 : row;
        to = above ? row : window.visibleRows;
    }
    const int top = window.rowsTop + from * window.rowHeight;
    // The bottom edge is exclusive, hence to + 1. With rowsTop 20, rowHeight 16 and rows 2 to 4,
    // the band runs from 52 to 100.
    const int bottom = window.rowsTop + (to + 1) * window.rowHeight;
    if (doc.splitMode == kSplitScreen && doc.markSides == originSides && originSides != kBothSides) {
        if (originSides == kLeftSide)
            window.invalidate(0, top, window.separatorX - 1, bottom);
        else
            window.invalidate(window.separatorX + 2, top, window.clientWidth, bottom);
    } else {
        window.invalidate(0, top, window.clientWidth, bottom);
    }
    return 1;
}

int MarkMode::onKey() {
    if (keyboardSides == kNoSide) return 0;  // the mode below gets the keys
    (void)keyStep(static_cast<int>(wParam));
    return 1;
}

// movingRow is the screen row of the mark's moving end and must follow it through each scroll,
// because the next key starts from the pair found there.
int MarkMode::keyStep(int key) {
    CompareDocument& doc = *window.document;
    const int32_t p = window.rowMap.pairAt(movingRow);
    if (p < 0) return 1;
    const int h = CompareDocument::hiddenMode();
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT: {
            if (doc.splitMode != kSplitScreen) return 1;
            const int want = key == VK_LEFT ? kLeftSide : kRightSide;
            const int drop = kBothSides - want;
            // The first press towards an unmarked side adds it, the second drops the opposite one.
            // From left only, Right gives both and Right again gives right only; a third press
            // changes nothing.
            if ((keyboardSides & want) == 0)
                keyboardSides |= want;
            else if (keyboardSides & drop)
                keyboardSides &= ~drop;
            else
                return 1;
            // The exclusive or leaves just the sides that were added or dropped, so an unchanged
            // pane is not repainted.
            const int changed = doc.markSides ^ keyboardSides;
            doc.markSides = static_cast<int16_t>(keyboardSides);
            if (changed & kLeftSide) window.invalidate(0, window.rowsTop, window.separatorX - 1, window.clientHeight);
            if (changed & kRightSide)
                window.invalidate(window.separatorX + 2, window.rowsTop, window.clientWidth, window.clientHeight);
            window.paintNow();
            return 1;
        }
        case VK_DOWN: {
            const int32_t next = doc.nextOfKind(p, 1, h);
            if (next < 0 || next == p) return 1;
            doc.markEnd = doc.cursorRow = next;
            if (movingRow < window.visibleRows - 1) {
                ++movingRow;
                // A shrinking mark leaves the row above; a growing one takes
                // the new row: both are repainted.
                window.invalidateRows(movingRow - 1, movingRow);
            } else {
                // On the last visible row the view moves instead of movingRow, which then stands
                // for the next pair.
                window.scrollRows(1, 0);
                window.invalidateRows(movingRow - 1, movingRow);
            }
            return 1;
        }
        case VK_UP: {
            const int32_t previous = doc.previousOfKind(p, 1, h);
            if (previous == p) return 1;
            doc.markEnd = doc.cursorRow = previous;
            if (movingRow > 0)
                --movingRow;
            else
                window.scrollRows(-1, 0);
            // After a step up, the row just left lies below the new one, so both are repainted.
            window.invalidateRows(movingRow, movingRow + 1);
            return 1;
        }
        case VK_NEXT:
        case VK_END: {
            int steps = 0;
            int32_t at = p;
            // -1 means no limit, for End. Page Down stops after a page or at the last shown row:
            // with 20 full rows and 5 left below, steps ends at 5.
            const int limit = key == VK_NEXT ? std::max(window.fullRows, 1) : -1;
            while (limit < 0 || steps < limit) {
                const int32_t next = doc.nextOfKind(at, 1, h);
                if (next < 0 || next == at) break;
                at = next;
                doc.markEnd = doc.cursorRow = at;
                ++steps;
            }
            if (steps > 0) window.scrollRows(steps, 0);
            window.invalidateAll();
            window.paintNow();
            break;
        }
        case VK_PRIOR:
        case VK_HOME: {
            int steps = 0;
            int32_t at = p;
            const int limit = key == VK_PRIOR ? std::max(window.fullRows, 1) : -1;
            // The walk also stops at pair 0 or when no earlier pair is found, so Home needs no
            // limit.
            while (at > 0 && (limit < 0 || steps < limit)) {
                const int32_t previous = doc.previousOfKind(at, 1, h);
                if (previous == at) break;
                at = previous;
                doc.markEnd = doc.cursorRow = at;
                ++steps;
            }
            if (steps > 0) window.scrollRows(-steps, 0);
            window.invalidateAll();
            window.paintNow();
            break;
        }
        default:
            return 1;
    }
    // Near either end of the rows the view scrolls less than the mark moved:
    // the moving end is found again where the paint put it.
    const int row = window.rowMap.rowOfPair(doc.markEnd);
    // A negative row means that the end is not among the rows in view; movingRow then stays as it
    // was.
    if (row >= 0) movingRow = row;
    return 1;
}

// --- DragCopyMode ---

DragCopyMode::DragCopyMode(MainWindow& window, int pressX) : InteractionMode(window) {
    CompareDocument& doc = *window.document;
    originSide = window.sideAt(pressX);
    // A drag has one source side, so a mark across both panes is narrowed to the pane that was
    // pressed.
    if (doc.markSides & (3 - originSide)) {
        doc.markSides = static_cast<int16_t>(originSide);
        window.invalidateAll();
        window.paintNow();
    }
    if (window.windowHandle() != nullptr) SetCapture(window.windowHandle());
}

// The cursor shape set here is more than a hint: filter copies on release only if it is
// kCursorDragCopy.
int DragCopyMode::onMouseMove() {
    CompareDocument& doc = *window.document;
    const int other = kBothSides - originSide;
    // Unlike in MarkMode, the row is not clamped: a pointer outside the visible rows is no place
    // to drop.
    const int32_t p = (hitRow >= 0 && hitRow < window.visibleRows) ? window.rowMap.pairAt(hitRow) : -1;
    const bool valid = !window.isDirectoryComparison() && pointerX >= 0 && pointerX < window.clientWidth &&
                       window.sideAt(pointerX) == other && p >= 0 && doc.isMarked(p);
    if (valid) {
        if (window.cursorShape != kCursorDragCopy) window.setCursorShape(kCursorDragCopy);
        if ((doc.markSides & other) == 0) {
            // Marking the other side too shows which rows the drop would replace; leaving the
            // target takes this back.
            doc.markSides = kBothSides;
            window.invalidateAll();
            window.paintNow();
        }
    } else {
        if (window.cursorShape != kCursorNoDrop) window.setCursorShape(kCursorNoDrop);
        if (doc.markSides & other) {
            doc.markSides = static_cast<int16_t>(originSide);
            window.invalidateAll();
            window.paintNow();
        }
    }
    return 1;
}

// textOfRows takes no side, so markSides is set to the source before reading and to the target
// before pasting. Without a mark, or without text, nothing is pasted.
void DragCopyMode::copyMarkedRows(MainWindow& window, int originSide, int dropSide) {
    CompareDocument& doc = *window.document;
    if (doc.markAnchor < 0) return;
    const int32_t first = doc.markLow();
    int32_t count = 0;
    // Counts marked pairs upwards from the lower end, so the direction of marking does not matter:
    // anchor 7 and end 4 give first 4 and count 4.
    for (int32_t p = first; p < doc.pairs.pairCount && doc.isMarked(p); ++p) ++count;
    doc.markSides = static_cast<int16_t>(originSide);
    DynStringPtr text = doc.textOfRows(0);
    doc.markSides = static_cast<int16_t>(dropSide);
    const int32_t before = doc.pairs.pairCount;
    if (text) (void)doc.paste(dropSide, first, count, std::move(text), doc.textIsUtf8());
    // A paste can add or remove pairs, and the window keeps its own row count, which must then
    // follow.
    if (doc.pairs.pairCount != before) window.takeOverPairCount();
}

int DragCopyMode::filter(UINT message) {
    if (message != WM_LBUTTONUP) return InteractionMode::filter(message);
    CompareDocument& doc = *window.document;
    const int drop = window.sideAt(pointerX);
    // The side is checked again at the release point, as the cursor shape only reflects the last
    // move. The mark goes whether or not a copy took place.
    if (window.cursorShape == kCursorDragCopy && drop != originSide) copyMarkedRows(window, originSide, drop);
    doc.removeMark();
    ReleaseCapture();
    window.invalidateAll();
    window.paintNow();
    return -1;
}
