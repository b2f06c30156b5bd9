// The main window's commands that run the dialogs: Select
// Files/Directories (kCmdSelectFiles), Print (kCmdPrint), Print Setup
// (kCmdPrintSetup), the two options dialogs (kCmdDirectoryOptions,
// kCmdFileOptions), Filters (kCmdFilters), About (kCmdAbout), Find
// (kCmdFind), Find Next (kCmdFindNext) and Go To Line (kCmdGoToLine). The
// help commands (kCmdDescription, kCmdHelpIndex, kCmdHelpSearch) go through
// the window's HelpClient (dialogs/HelpClient.h).
#pragma once

class MainWindow;

// kCmdSelectFiles: the Select Files/Directories dialog on copies of the
// document's remembered browse paths and its sides' paths. After OK a name
// of nothing is said so and the comparison stays; unsaved modifications are
// asked about first (askToSave; Cancel keeps the comparison); then every
// document is dropped, a new bottom document is made on the chosen sides
// (which are also its remembered paths, as setPaths makes them) and
// kCmdRefresh is sent. The names keep the letters they were chosen or typed
// with. True when the new comparison was made.
bool selectFilesCommand(MainWindow& window);
// kCmdPrint: prints the document's text (the marked rows, or all) on the printer
// chosen in the Print dialog, one page after the other, under a progress
// dialog with Cancel. The window is disabled while it prints.
void printCommand(MainWindow& window);
// kCmdPrintSetup: the Print Setup dialog on the window's print record (its print-setup
// flag added for this call only).
void printSetupCommand(MainWindow& window);
// kCmdDirectoryOptions: Directory Comparison Options on the Settings record;
// after OK with a change kCmdRecompare is sent. True when it was sent.
bool directoryOptionsCommand(MainWindow& window);
// kCmdFileOptions: File Comparison Options on copies of Options and Tabsize;
// after OK both are stored in Settings and kCmdRefresh is sent, changed or
// not.
// True after OK.
bool fileOptionsCommand(MainWindow& window);
// kCmdFilters: the Filters dialog on a copy of the settings' filters; after
// OK the list is stored in Settings and kCmdRefresh is sent. True after OK.
bool filtersCommand(MainWindow& window);
// kCmdAbout: the About box.
void aboutCommand(MainWindow& window);
// kCmdFind: the Find dialog on the window's find record; each Find Next finds in
// either side from the current row and shows the row found (showPair).
// True when something was found.
bool findCommand(MainWindow& window);
// kCmdFindNext: finds the record's text again without a dialog; with no text yet it
// opens the Find dialog. True when something was found.
bool findNextCommand(MainWindow& window);
// kCmdGoToLine: Go To Line on the focused side (the marked side, else the left): the
// row of the chosen line number is shown and marked. True after OK.
bool goToLineCommand(MainWindow& window);
