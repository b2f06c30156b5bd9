// Numbers of the menu and accelerator commands, of the private scroll codes
// of the main window and of the dialog resources and controls. talve.rc
// spells the same numbers out (the resource compiler reads no enums); the
// resource tests check that the two agree.
#pragma once

enum CommandId : int {
    kCmdExit = 101,
    kCmdSelectFiles = 103,
    kCmdSaveModifications = 104,
    kCmdSwapSides = 105,
    kCmdDirectoryComparison = 106,   // back to the parent document
    kCmdClose = 109,
    kCmdRefresh = 110,
    kCmdNextFiles = 111,
    kCmdPreviousFiles = 112,
    kCmdCopy = 113,
    kCmdPaste = 114,
    kCmdClear = 115,
    kCmdUndo = 116,
    kCmdRedo = 120,
    kCmdRecompare = 117,             // internal, no menu item
    kCmdPrint = 118,
    kCmdPrintSetup = 119,
    kCmdDirectoryOptions = 121,
    kCmdFileOptions = 122,
    kCmdFonts = 123,
    kCmdFind = 124,
    kCmdFindNext = 125,
    kCmdGoToLine = 126,
    kCmdFilters = 127,               // Options > Filters...
    // The right-click menu's own commands (no menu bar item).
    kCmdCopyToRight = 157,           // the marked left rows over the right ones
    kCmdCopyToLeft = 158,            // the marked right rows over the left ones
    kCmdOpenRow = 159,               // a directory row's pair, as Enter opens it
    kCmdNormalForeground = 131,
    kCmdNormalBackground = 132,
    kCmdDifferenceForeground = 133,
    kCmdDifferenceBackground = 134,
    kCmdInlineForeground = 135,
    kCmdInlineBackground = 136,
    kCmdLeftFile = 141,
    kCmdRightFile = 142,
    kCmdSplitScreen = 143,
    kCmdCenterSeparator = 144,
    kCmdHideMatching = 145,
    kCmdTop = 146,                   // Ctrl+Home, no menu item
    kCmdBottom = 147,                // Ctrl+End, no menu item
    // 150..155 are also the window's private scroll codes (WM_VSCROLL for
    // 150 and 151, WM_HSCROLL for 152..155).
    kCmdNextDifference = 150,
    kCmdPreviousDifference = 151,
    kCmdLeftScroll = 152,
    kCmdRightScroll = 153,
    kCmdStartOfLine = 154,
    kCmdEndOfLine = 155,
    kCmdMovedOtherEnd = 156,         // View > Other End of Moved Block (Ctrl+M)
    kCmdLineNumbers = 166,
    kCmdShowInline = 167,
    kCmdInlineWords = 168,           // Options > View > Inline Differences by Words
    kCmdMarkMoved = 169,             // Options > View > Mark Moved Blocks
    kCmdDarkTheme = 177,             // the dark colour scheme on or off
    // The merge window's own commands; it shares the ones above that both
    // windows have (save, undo, redo, copy, paste, clear, top, bottom, start
    // of line, exit).
    kCmdNextConflict = 170,
    kCmdPreviousConflict = 171,
    kCmdTakeLeft = 172,
    kCmdTakeRight = 173,
    kCmdTakeLeftThenRight = 174,
    kCmdTakeRightThenLeft = 175,
    kCmdShowBase = 176,
    // Folder operations on the rows of a directory comparison (the Folder
    // menu); also listed by the right-click menu of a directory comparison.
    kCmdCopyEntryToRight = 230,      // the marked rows' left files and folders to the right
    kCmdCopyEntryToLeft = 231,
    kCmdDeleteLeftEntry = 232,       // the marked rows' left files and folders
    kCmdDeleteRightEntry = 233,
    kCmdRenameLeftEntry = 234,       // the current row's left file or folder
    kCmdRenameRightEntry = 235,
    kCmdMakeRightLikeLeft = 236,     // synchronise the marked rows, or all, after a preview
    kCmdMakeLeftLikeRight = 237,
    kCmdDescription = 202,
    kCmdHelpIndex = 211,
    kCmdHelpSearch = 212,
    kCmdAbout = 219,
};

// Dialog resources (numbers) and the controls of the progress dialog.
enum DialogResourceId : int {
    kSelectFilesDialog = 1,
    kAboutDialog = 2,
    kFileOptionsDialog = 3,
    kDirOptionsDialog = 4,
    kFindDialog = 5,
    kGoToLineDialog = 6,
    kFiltersDialog = 7,
    kProgressDialog = 8,
    kSyncPreviewDialog = 9,
    kRenameDialog = 10,
    kProgressCaption = 181,          // the caption line
    kProgressGauge = 182,            // the gauge control
};

// Controls of the Select Files/Directories dialog (1).
enum SelectFilesControlId : int {
    kSelRightEntry = 17,
    kSelLeftPath = 18,               // directory of the left directory list
    kSelRightPath = 19,
    kSelLeftDirs = 20,               // subdirectories and drives
    kSelRightDirs = 21,
    kSelLeftEntry = 22,
    kSelLeftFiles = 23,
    kSelRightFiles = 24,
    kSelLeftFilesPath = 25,          // hidden: directory of the left file list
    kSelLeftBrowse = 26,             // "L&eft..."
    kSelRightBrowse = 27,            // "R&ight..."
    kSelLeftListCommand = 28,        // sent by a double click in a left list
    kSelRightListCommand = 29,
    kSelRightFilesPath = 30,         // hidden: directory of the right file list
    kSelRightFromLeft = 31,          // "R &= L"
    kSelBackup = 108,                // "*.&BAK"
};

// Controls of the File Comparison Options dialog (3).
enum FileOptionsControlId : int {
    kFileOptTrailing = 160,          // Options 0x20
    kFileOptSpaces = 161,            // Options 0x10
    kFileOptTabs = 162,              // Options 0x40
    kFileOptCase = 163,              // Options 0x08
    kFileOptTabsize = 164,
    kFileOptTabsizeLabel = 165,
};

// Controls of the Directory Comparison Options dialog (4).
enum DirOptionsControlId : int {
    kDirOptSortDate = 191,
    kDirOptSortName = 192,
    kDirOptSortExt = 193,
    kDirOptSortSize = 194,
    kDirOptSortGroup = 195,
    kDirOptIgnoreSize = 196,
    kDirOptIgnoreDate = 197,
    kDirOptIgnoreSubdirs = 198,
    kDirOptIgnoreSingles = 199,      // also the id of the "Ignore:" group box
    kDirOptSortLeft = 240,
    kDirOptSortRight = 241,
    kDirOptShortNames = 245,
    kDirOptLongNames = 246,
    kDirOptContents = 247,       // "Compare &contents"
    kDirOptWholeTree = 248,      // "Include subdirectories (whole tree)"
    kDirOptGitignore = 249,      // "Leave out what .&gitignore excludes"
    kDirOptExclude = 250,        // the exclusion patterns
    kDirOptExcludeLabel = 251,
};

// Controls of the Find dialog (5).
enum FindControlId : int {
    kFindText = 250,
    kFindMatchCase = 251,
    kFindUp = 252,
    kFindDown = 253,
    kFindNextButton = 254,
};

// Controls of the Go To Line dialog (6).
enum GoToLineControlId : int {
    kGoToLineNumber = 260,
    kGoToLineLabel = 261,
};

// Controls of the Filters dialog (7).
enum FiltersControlId : int {
    kFiltersText = 270,              // the filters, one a line
    kFiltersHelp = 271,
};

// Controls of the synchronisation preview (9) and the Rename dialog (10).
enum FolderDialogControlId : int {
    kSyncSummary = 300,              // "Make the right side like the left: 3 copied, ..."
    kSyncList = 301,                 // one line per action
    kRenameLabel = 310,
    kRenameName = 311,
};

// Lines of the About box (2).
enum AboutControlId : int {
    kAboutLine5 = 171,
    kAboutLine3 = 172,
    kAboutTitle = 173,
    kAboutLine4 = 174,
    kAboutVersion = 175,
};

// Names of the resources.
inline constexpr char kResourceName[] = "TALVE";  // class, menu, accelerators, icon
inline constexpr char kMergeAccelerators[] = "MERGE";  // the merge window's keys
inline constexpr char kCursorDrag[] = "CURSOR_DRAG";
inline constexpr char kCursorNo[] = "CURSOR_NO";
inline constexpr char kGaugeClassName[] = "Talve_Gauge";
