// MainWindow: the one top-level window. It shows one CompareDocument at a
// time as two panes under a title band (and, for directory comparisons, a
// band of column headers), owns the fonts and metrics, the geometry of bands
// and panes, the row map, the interaction modes and the stack of documents,
// and turns messages and commands into document operations.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "document/DocumentOwner.h"
#include "document/SaveQuestions.h"
#include "framework/Handle.h"
#include "framework/Window.h"
#include "framework/WindowScrollBar.h"
#include "dialogs/FindDialog.h"
#include "dialogs/HelpClient.h"
#include "strings/DynString.h"
#include "window/ModeStack.h"
#include "window/RowMap.h"

class CompareDocument;
class CompareSide;
class InteractionMode;
class LineList;
class PaintContext;
class ProgressMonitor;
class Settings;

// Pointer shapes of setCursorShape.
enum CursorShape : int {
    kCursorArrow = 0,
    kCursorSizeWE = 1,
    kCursorSizeNS = 2,
    kCursorIBeam = 3,
    kCursorDragCopy = 4,  // resource "CURSOR_DRAG"
    kCursorNoDrop = 5,    // resource "CURSOR_NO"
    kCursorWait = 6,
};

// Results of openPairAt.
enum OpenPairResult : int {
    kPairOpened = 0,
    kNothingToOpen = 1,
    kOpenFailed = 2,            // the document's error text was shown
    kOpenedButRefreshFailed = -1,
};

// A column header under the pointer (headerHit).
struct HeaderHit {
    ColumnSpec* entry = nullptr;  // the entry of the side's column table
    int index = 0;                // its index in the table
    int columnsBefore = 0;        // total width of the entries before it
    int remaining = 0;            // columns of the entry up to the pointer
    int side = 0;                 // 0 left, 1 right
    // The pointer is within 2 pixels of the right end of the column.
    // The end of the table is never a boundary: its width must stay 0.
    bool onBoundary() const { return entry != nullptr && entry->width > 0 && remaining == entry->width; }
};

// The calls to the user that tests replace: message boxes, the beep, the
// common dialogs. Each defaults to the system's own.
struct WindowPrompts {
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
    void (*beep)(UINT type) = nullptr;
    BOOL (*chooseColor)(CHOOSECOLORA* record) = nullptr;
    BOOL (*chooseFont)(CHOOSEFONTA* record) = nullptr;
    // The right-click menu: the command chosen, 0 for none; none given:
    // TrackPopupMenu.
    UINT (*contextMenu)(HWND owner, HMENU menu, POINT screen) = nullptr;
    // The Recycle Bin of the folder operations: whether the drive of path has
    // one, and moving a file or folder into it (true done).
    bool (*hasRecycleBin)(const char* path) = nullptr;
    bool (*recycle)(const char* path, bool folder) = nullptr;
};

class MainWindow : public Window, public DocumentOwner, public SaveQuestions {
public:
    // Registers the window class "TALVE" (plain class when the extended call
    // fails). False when neither registration worked; the caller ends the
    // process with status 1.
    static bool registerClass(HINSTANCE instance);

    // Builds the window: the first document takes its paths from the
    // process-wide Settings (which must be installed), the window is created
    // at the remembered placement, fonts and metrics are taken, the window is
    // shown with showCommand. When the window cannot be created
    // windowHandle() is null and the caller ends the process with status 0.
    MainWindow(HINSTANCE instance, int showCommand);
    // Removes every mode, drops the progress dialog and every document (top
    // first) and deletes the fonts; the class and its icons stay for the
    // next window. The window itself must have been destroyed already, or is
    // destroyed here first.
    ~MainWindow();

    // --- DocumentOwner ---
    std::unique_ptr<ProgressMonitor> makeProgressMonitor(int32_t stages) override;

    // --- SaveQuestions: message boxes of the window ---
    SaveReply ask(const char* text, bool withCancel) override;
    void tell(const char* text) override;

    // --- Window handlers ---
    int handleMessage(UINT message) override;
    int handleCommand() override;
    // Does nothing: mouse moves reach the modes through handleMessage.
    int handleMouseMove() override;
    void paint(PaintContext& context) override;

    // Paints the part `update` of the client area into dc: the screen, the
    // tests and printing share it. dc stays the caller's.
    void paintTo(HDC dc, const RECT& update);

    // --- the view: paths, refresh, layout and ranges ---

    // For a left path given: the left side is closed, takes the path, shows
    // the text as its name and the document's leftBase becomes it; then the
    // same for a right path given. No left path: nothing changes.
    void setPaths(const char* left, const char* right);
    // The first view of a new window: with a left path, setPaths and
    // refresh; without one on a first start (no settings stored yet), the
    // Select Files/Directories dialog is posted instead, and the empty
    // window says how to choose what to compare.
    void start(const char* left, const char* right, bool firstStart);
    // Reloads and compares the document under a progress dialog. A failure
    // or cancel closes the progress dialog, then says why ("<path>\n\nFile
    // not found" for a side that names nothing, else "File no longer
    // available!") and sends kCmdDirectoryComparison (back to the parent).
    // 0 done, -1 failed. The view is reset either way.
    int refresh();
    // Compares the loaded contents again (a full load when a side has none):
    // 0, or -1 when the comparison failed. The view is reset.
    int recompare();
    // The message that runs the subdirectory walk once the list is painted.
    static constexpr UINT kMsgWalkSubtrees = WM_APP + 16;
    // In a one-level directory comparison with subdirectory rows whose two
    // sides are directories, posts kMsgWalkSubtrees so that the list shows
    // first; any command before it arrives cancels it.
    void scheduleSubtreeWalk();
    // Walks the tree below each such row whose flags do not already say it
    // differs, under a progress dialog (Cancel or Esc stops it), and flags
    // the row as differing when anything below differs. Returns the number of
    // rows flagged.
    int walkSubtrees();
    bool subtreeWalkPending = false;  // a posted walk is still to run

    // Shows the document's rows from scratch: column offset 0, row count and
    // column range from the pairs, label digits, a fresh BrowseMode as the
    // only mode, scroll ranges, a full repaint at once.
    void resetView();
    // labelDigits from the line count: 0 with line numbers off, else 2 (< 100
    // lines), 3 (< 1000), 4 (<= 9999) or 5.
    void updateLabelDigits();
    // Scroll ranges and positions, bands, fullRows, visibleRows and the row
    // map's size.
    void updateRanges();
    // rowsTop and columnBandTop for a text or a directory comparison.
    void layoutHeader();
    // Records n and makes that pointer shape current if it can be loaded.
    void setCursorShape(int n);
    // kLeftSide or kRightSide: the shown side in a single view, else by x.
    int sideAt(int x) const;
    // |x - separatorX| when the view is split and that is at most 4, else -1.
    int separatorDistance(int x) const;
    // At least one side names a directory, a pattern, a ZIP archive or
    // nothing (a saved listing counts as a file).
    bool isDirectoryComparison() const;
    static bool directoryLikeDocument(const CompareDocument& doc);
    // Updates the check marks of kCmdHideMatching, kCmdLineNumbers and
    // kCmdShowInline from Options.
    void updateMenuChecks();
    // After the colour scheme changed (the Dark Theme command, the system's
    // app theme): the menu check, the frame and a repaint.
    void applyColourScheme();

    // --- messages and commands ---

    // Scrolls by delta displayed rows; force repaints everything even when
    // nothing moved.
    void scrollRows(int delta, int force);
    // New column offset with a full repaint at once.
    void setColumnOffset(int n);
    // A one-row mark on visible row `row`; sides -1 keeps the marked sides.
    // Nothing happens while nothing is shown (rowCount -1).
    void markRow(int row, int sides);
    // Opens the pair of a directory comparison's visible row as a new
    // document on top of the stack (OpenPairResult).
    int openPairAt(int row);
    // Close: the document's sides are closed (contents dropped, temporary
    // files removed), its undo state, rows and mark are dropped and the view
    // shows nothing (rowCount -1) until the next refresh; the paths stay.
    void closeShownDocument();
    // Drops the top document and shows its parent again; nothing without one.
    void returnToParent();
    // Replaces the top document by the next (or previous) differing pair of
    // its parent directory comparison.
    void openNeighbourPair(bool forward);
    // Saves the shown document's modified sides, asking with the window's
    // message boxes (CompareDocument::saveModifications; SaveAnswer).
    int askToSave();
    void copyMarked();
    void pasteMarked();
    // Nothing happens while nothing is shown (rowCount -1).
    void clearMarked();
    void centerSeparator();
    // Updates window and view after an edit changed the number of rows.
    void takeOverPairCount();
    // Brings pair `pair` into view (with a few rows of context above it when
    // it was out of view) and marks it on `side` (kLeftSide or kRightSide).
    void showPair(int32_t pair, int side);
    // 156: from the current row (else the first row shown) to the row of
    // the other end of its moved block: a moved line's partner is shown and
    // marked on its side. A beep when the row is in no moved block.
    void goToMovedPartner();

    // --- folder operations on the rows of a directory comparison
    //     (MainWindowFolders.cpp) ---

    // Copies the marked rows' files and folders of side `from` (kLeftSide or
    // kRightSide; the current row without a mark) to the other side, asking
    // before a file is replaced (the replaced file is kept as its backup).
    // Refused with a message when the other side is an archive.
    void copyEntries(int from);
    // Deletes the marked rows' files and folders of `side` after a
    // confirmation naming them (to the Recycle Bin where the drive has one).
    void deleteEntries(int side);
    // Renames the current row's file or folder of `side` (Rename dialog).
    void renameEntry(int side);
    // Makes side `target` like the other for the marked rows (a mark of
    // several rows) or the whole list: a preview, then the operations under
    // the progress dialog with Cancel.
    void synchronise(int target);
    // Refreshes after a folder operation keeping the first row shown and the
    // current row where they were.
    void reloadInPlace();
    // Appends the folder commands to a menu (the Folder menu's items, for a
    // right-click menu), enabled as the shown comparison allows.
    void appendFolderCommands(HMENU menu);

    // --- interaction ---

    // The column header under x in the column band, or an empty hit.
    HeaderHit headerHit(int x);
    // Toggles hiding of matching areas keeping visible row `row` in place,
    // and marks its pair on the side under the pointer. Nothing happens
    // while nothing is shown (rowCount -1).
    void toggleMatchingAt(int row);
    // Sort key from the header position, sort side, then recompare.
    void sortByColumn(int side, int index);
    // Puts a mode on top of the mode stack.
    void pushMode(std::unique_ptr<InteractionMode> mode);
    // Paints pending updates at once (UpdateWindow).
    void paintNow();
    // Invalidates a rectangle of the client area (without erasing).
    void invalidate(int left, int top, int right, int bottom);
    void invalidateAll();
    // Invalidates visible rows from..to (inclusive) across the width.
    void invalidateRows(int from, int to);

    // The message box of the window: its title as caption, the warning icon.
    int message(const char* text, UINT buttons);
    // Any message box of the window (through prompts.messageBox).
    int showBox(const char* text, const char* caption, UINT type);
    void beep(UINT type);

    // --- the document stack ---

    // The bottom document (the one whose paths are remembered).
    CompareDocument* bottomDocument() const;
    size_t documentDepth() const { return documents_.size(); }
    // Replaces the whole stack by a new bottom document on these paths.
    void replaceDocuments(const char* left, const char* right, const char* leftBase,
                          const char* rightBase);

    // Tests: the destroy message then saves the settings without posting the
    // quit message (only the real program may end the message loop).
    void setQuitOnDestroy(bool on) { quitOnDestroy_ = on; }
    WindowPrompts prompts;

    // --- fields ---

    DynString title;                  // window title; caption of the message boxes
    FontHandle viewFont;              // font of the rows, from the Settings font record
    FontHandle labelFont;             // "MS Sans Serif" 8 pt: path boxes, headers, labels
    int digitWidth = 0;               // width of "8" in labelFont
    int charWidth = 8;                // (average + maximum character width) / 2 of viewFont
    int rowHeight = 16;               // height + external leading of viewFont
    int fontHeight = 16;              // height of viewFont
    int clientWidth = 0;              // from the last size message
    int separatorX = 0;               // centre line of the pane separator
    int usableHeight = 0;             // clientHeight rounded down to fontHeight
    int clientHeight = 0;             // from the last size message
    int fullRows = 0;                 // rows that fit wholly
    int rowsTop = 0;                  // y of the first row
    int columnBandTop = 0;            // lower edge of the title band above a column band, else 0
    int labelHeight = 13;             // height + external leading of labelFont
    int cursorShape = kCursorArrow;   // pointer shape last set
    CompareDocument* document = nullptr;     // the document shown: the top of the stack
    std::unique_ptr<ProgressMonitor> progress;  // kept open from opening a pair to its refresh
    int maxTopRow = 0;                // max(rowCount - 1, 0)
    int rowCount = -1;                // pairs of the document; -1 when nothing is shown
    int columnRange = 0;              // widest line in columns
    int visibleRows = 0;              // min(rowCount, rows that fit, partly)
    int columnOffset = 0;             // horizontal scroll offset in text columns
    int16_t labelDigits = 0;          // digits of the line labels; 0 with numbers off
    RowMap rowMap;                    // the visible rows
    WindowScrollBar verticalBar;
    WindowScrollBar horizontalBar;
    ModeStack modes;                  // the interaction modes; BrowseMode at the bottom
    HelpClient help{this};            // the help this window started, ended with it
    PRINTDLGA printSetup{};           // reused by Print and Print Setup
    FindRecord findRecord;            // the last Find request, for Find Next
    // What the title band says at its right end: how many differences there
    // are, which one the last step showed, or that the steps reached an end.
    std::string bandNote;
    // bandNote after a reset: "12 differences", "1 difference" or "no
    // differences"; a step: "difference 3 of 12"; past the last or the first:
    // "no more differences (12 of 12)", "no earlier difference (1 of 12)".
    void noteDifference(int32_t pair, int stepEnd);

private:
    friend class ViewPainter;

    void createFonts(HDC dc);
    void takeViewFontMetrics(HDC dc);
    void onSize();
    void onMove();
    // Records the window's place and size (its window rectangle, unless it
    // is maximised or minimised) and whether it is maximised in Settings.
    void rememberPlacement();
    void onFocusCheck();
    // Why the last refresh failed, as its message says it.
    DynString loadFailureText();
    void onHorizontalScroll(int code, int thumb);
    void onVerticalScroll(int code, int thumb);
    // A wheel turn of delta (WHEEL_DELTA a notch; positive scrolls up, or
    // left when sideways) scrolls by the system's wheel lines a notch.
    void onWheel(bool sideways, int delta);
    // Files dropped from the shell: two become the new left and right, one
    // replaces the side it was dropped on; the saving prompt comes first.
    void onDropFiles(HDROP drop);
    void onCommand(int command);
    void toggleHideMatching();
    void chooseViewFont();
    // The colour dialog titled `title` on one of the six colours.
    void chooseColour(uint32_t& colour, const char* title);
    void setSplitMode(int mode);
    void setMenuCheck(int command, bool checked);
    std::unique_ptr<CompareDocument> takeTopDocument();

    std::vector<std::unique_ptr<CompareDocument>> documents_;  // the stack, bottom first
    bool quitOnDestroy_ = true;
    // Rows of context above a difference that Next/Previous Difference shows.
    static constexpr int kDifferenceContextRows = 3;
    int differenceRow_ = 0;    // visible row of the difference the last step showed, else 0
    int wheelRemainderY_ = 0;  // wheel delta short of a notch, per direction
    int wheelRemainderX_ = 0;
};

// Whether the window's focus check is running (its message boxes take and
// give back the focus; kill-focus then keeps the sources open).
bool focusCheckRunning();
