// The right-click menu, built for the row it opens on.
#include "window/ContextMenu.h"

#include <algorithm>

#include "document/CompareDocument.h"
#include "resources/CommandIds.h"
#include "window/MainWindow.h"

namespace {

// The part of the text after the tab is only drawn, as a shortcut hint at the right edge. It makes
// no key work.
void add(HMENU menu, int command, const char* text, bool enabled = true) {
    AppendMenuA(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(command), text);
}

void openMenu(MainWindow& window, POINT client) {
    CompareDocument& doc = *window.document;
    const bool shown = window.rowCount > 0;
    // Rows, an anchor and at least one side are all needed. Without them the items that act on
    // marked rows are greyed.
    const bool marked = shown && doc.markAnchor >= 0 && doc.markSides != 0;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    if (window.isDirectoryComparison()) {
        add(menu, kCmdOpenRow, "&Open\tEnter", marked);
        add(menu, kCmdCopy, "&Copy\tCtrl+C", marked);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        window.appendFolderCommands(menu);
    } else {
        // markSides is a bit mask: 1 is left, 2 is right and 3 is both. Copying across needs a
        // mark on exactly the source side, so 3 greys both items.
        add(menu, kCmdCopyToRight, "Copy to &Right", marked && doc.markSides == 1 && doc.splitMode == 0);
        add(menu, kCmdCopyToLeft, "Copy to &Left", marked && doc.markSides == 2 && doc.splitMode == 0);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        add(menu, kCmdCopy, "&Copy\tCtrl+C", marked);
        add(menu, kCmdPaste, "&Paste\tCtrl+V", marked && doc.markSides != 3);
        add(menu, kCmdClear, "C&lear\tDel", marked && doc.markSides != 3);
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    add(menu, kCmdFind, "&Find...\tCtrl+F", shown);
    add(menu, kCmdNextDifference, "&Next Difference\tTab", shown);
    add(menu, kCmdPreviousDifference, "&Previous Difference\tBkSp", shown);

    POINT screen = client;
    // TrackPopupMenu places the menu in screen coordinates.
    ClientToScreen(window.windowHandle(), &screen);
    const UINT command = window.prompts.contextMenu != nullptr
                             ? window.prompts.contextMenu(window.windowHandle(), menu, screen)
                             : static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                                screen.x, screen.y, 0, window.windowHandle(),
                                                                nullptr));
    // The menu is attached to no window, so nothing else would free it. The chosen command is
    // already held as a number.
    DestroyMenu(menu);
    // 0 means the menu was closed without a choice.
    if (command == 0) return;
    // The difference steps are scroll codes of the vertical bar.
    if (command == kCmdNextDifference || command == kCmdPreviousDifference)
        SendMessageA(window.windowHandle(), WM_VSCROLL, command, 0);
    else
        SendMessageA(window.windowHandle(), WM_COMMAND, command, 0);
}

}  // namespace

// The row is marked before openMenu runs, because openMenu decides from the mark which items are
// enabled.
void showRowMenu(MainWindow& window, int x, int y) {
    if (window.document == nullptr) return;
    CompareDocument& doc = *window.document;
    if (window.rowCount > 0 && y >= window.rowsTop) {
        // With rowsTop 45 and rowHeight 16, y = 80 gives (80 - 45) / 16 = row 2.
        const int row = (y - window.rowsTop) / std::max(window.rowHeight, 1);
        const int32_t pair = window.rowMap.pairAt(row);
        if (pair >= 0) {
            const int side = window.isDirectoryComparison() ? 3 : window.sideAt(x);
            // A mark that covers the clicked side stays, so a command can act on several marked
            // rows. A mark on 3 clicked on side 1 gives 3 & 1 = 1 and is kept, while a mark on 1
            // clicked on side 2 gives 0 and is replaced.
            const bool alreadyMarked = doc.markAnchor >= 0 && doc.isMarked(pair) && (doc.markSides & side) == side;
            if (!alreadyMarked) window.markRow(row, side);
            window.paintNow();
        }
    }
    openMenu(window, POINT{x, y});
}

void showRowMenuAtCursor(MainWindow& window) {
    if (window.document == nullptr) return;
    CompareDocument& doc = *window.document;
    int row = window.rowCount > 0 && doc.markAnchor >= 0 ? window.rowMap.rowOfPair(doc.cursorRow) : -1;
    // Without a mark, or with the current row not on show, the menu opens at the top row.
    if (row < 0) row = 0;
    // The menu opens three characters into the marked pane: with charWidth 8 and separatorX 400,
    // at 424 for the right side and at 24 otherwise.
    const int x = doc.markSides == 2 && doc.splitMode == 0 ? window.separatorX + 3 * window.charWidth
                                                             : 3 * window.charWidth;
    openMenu(window, POINT{x, window.rowsTop + row * window.rowHeight + window.rowHeight / 2});
}
