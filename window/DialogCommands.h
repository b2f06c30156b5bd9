// The main window's commands that run the dialogs: Select
// Files/Directories (103), Print (118), Print Setup (119), the two options
// dialogs (121, 122), Filters (127), About (219), Find (124), Find Next (125) and Go To
// Line (126). The help commands (202, 211, 212) go
// through the window's HelpClient (dialogs/HelpClient.h).
#pragma once

class MainWindow;

// 103: the Select Files/Directories dialog on copies of the document's
// remembered browse paths and its sides' paths. After OK every document is
// dropped, a new bottom document is made on the chosen sides (which are also
// its remembered paths, as setPaths makes them) and command 110 (Refresh) is
// sent; unsaved modifications are not asked about. True after OK.
bool selectFilesCommand(MainWindow& window);
// 118: prints the document's text (the marked rows, or all) on the printer
// chosen in the Print dialog, one page after the other, under a progress
// dialog with Cancel. The window is disabled while it prints.
void printCommand(MainWindow& window);
// 119: the Print Setup dialog on the window's print record (its print-setup
// flag added for this call only).
void printSetupCommand(MainWindow& window);
// 121: Directory Comparison Options on the Settings record; after OK with a
// change command 117 (recompare) is sent. True when it was sent.
bool directoryOptionsCommand(MainWindow& window);
// 122: File Comparison Options on copies of Options and Tabsize; after OK
// both are stored in Settings and command 110 is sent, changed or not.
// True after OK.
bool fileOptionsCommand(MainWindow& window);
// 127: the Filters dialog on a copy of the settings' filters; after OK the
// list is stored in Settings and command 110 is sent. True after OK.
bool filtersCommand(MainWindow& window);
// 219: the About box.
void aboutCommand(MainWindow& window);
// 124: the Find dialog on the window's find record; each Find Next finds in
// either side from the current row and shows the row found (showPair).
// True when something was found.
bool findCommand(MainWindow& window);
// 125: finds the record's text again without a dialog; with no text yet it
// opens the Find dialog. True when something was found.
bool findNextCommand(MainWindow& window);
// 126: Go To Line on the focused side (the marked side, else the left): the
// row of the chosen line number is shown and marked. True after OK.
bool goToLineCommand(MainWindow& window);
