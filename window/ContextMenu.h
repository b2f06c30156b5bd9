// The right-click menu of the comparison window: the usual commands for the
// row under the pointer (copy it to the other side, copy, paste, clear,
// find, open a directory row's pair, step to a difference).
#pragma once

#include <windows.h>

class MainWindow;

// Marks the row at the client point (x, y) on the side under it, unless it
// is marked there already, and opens the menu there; the chosen command is
// sent to the window. Outside the rows the menu offers what needs no row.
// The menu goes through window.prompts.contextMenu, so tests can choose.
void showRowMenu(MainWindow& window, int x, int y);

// The same from the keyboard (Shift+F10, the menu key): at the current row.
void showRowMenuAtCursor(MainWindow& window);
