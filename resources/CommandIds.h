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
    kCmdRecompare = 117,             // internal, no menu item
    kCmdPrint = 118,
    kCmdPrintSetup = 119,
    kCmdDirectoryOptions = 121,
    kCmdFileOptions = 122,
    kCmdFonts = 123,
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
    kCmdLineNumbers = 166,
    kCmdShowInline = 167,
    kCmdDescription = 202,
    kCmdHelpIndex = 211,
    kCmdHelpSearch = 212,
    kCmdAbout = 219,
};

// Dialog resources (numbers) and the controls of the progress dialog.
enum DialogResourceId : int {
    kProgressDialog = 8,
    kProgressCaption = 181,          // the caption line
    kProgressGauge = 182,            // the gauge control
};

// Names of the resources.
inline constexpr char kResourceName[] = "TALVE";  // class, menu, accelerators, icon
inline constexpr char kCursorDrag[] = "CURSOR_DRAG";
inline constexpr char kCursorNo[] = "CURSOR_NO";
inline constexpr char kGaugeClassName[] = "Talve_Gauge";
