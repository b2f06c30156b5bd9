// MergeWindow: the top-level window of a three-way merge. Three panes side
// by side, the left version, the merged result and the right version (the
// base in place of the result on demand), aligned stretch by stretch under a
// title band that counts the conflicts left. Conflicts are stepped through,
// each taken from the left, the right or both in either order; rows of the
// result can be replaced by pasted lines or cleared; undo and redo cover
// every change; saving writes the output with a backup.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/Handle.h"
#include "framework/Window.h"
#include "mergeview/MergeDocument.h"
#include "window/MainWindow.h"

class MergeWindow : public Window {
public:
    // The window's commands are those of resources/CommandIds.h; its menu
    // names them, and its keys reach it as those commands through the
    // accelerator table kMergeAccelerators (talve.rc), as the main window's
    // do through its own. Only the keys that move the view or the mark
    // (arrows, Page Up and Down, Escape) come as key messages.

    // Exit status of the program after a merge: the output was saved
    // without conflicts, or not (never saved, saved with conflicts left).
    static constexpr int kExitResolved = 0;
    static constexpr int kExitUnresolved = 1;
    static constexpr int kExitTrouble = 2;  // the merge could not be opened

    // Colours of the merge view (Win32 order: red in the low byte).
    static constexpr COLORREF kConflictBack = RGB(255, 176, 176);
    static constexpr COLORREF kCurrentConflictBack = RGB(255, 112, 112);
    static constexpr COLORREF kSettledBack = RGB(176, 232, 176);
    static constexpr COLORREF kCurrentSettledBack = RGB(112, 200, 112);
    static constexpr COLORREF kNoLineBack = RGB(224, 224, 224);
    static constexpr COLORREF kBandBack = RGB(192, 192, 192);
    static constexpr COLORREF kMarkBack = RGB(0, 0, 128);
    static constexpr COLORREF kMarkFore = RGB(255, 255, 255);

    // Registers the window class "TALVEMERGE"; false when that failed.
    static bool registerClass(HINSTANCE instance);

    explicit MergeWindow(HINSTANCE instance);
    ~MergeWindow();

    // Opens the merge and shows the window. False (with the reason shown in
    // a message box, no window left) when an input cannot be merged.
    bool open(const MergeRequest& request, int showCommand);

    int handleMessage(UINT message) override;
    int handleCommand() override;
    void paint(PaintContext& context) override;

    // One command of the merge view or a shared one (see Command).
    void command(int id);
    // Saves after the questions (conflicts left, output changed on disk):
    // true when the output was written.
    bool saveAsked();
    // Asks about unsaved changes: true when the window may close.
    bool mayClose();
    int exitStatus() const;

    // Tests: the destroy message then does not post the quit message.
    void setQuitOnDestroy(bool on) { quitOnDestroy_ = on; }
    WindowPrompts prompts;

    MergeDocument document;
    std::string title;
    int current = -1;         // block of the current conflict, -1 none
    bool showBase = false;    // the base in place of the merged pane
    MergePane markPane = MergePane::Merged;
    int markAnchor = -1;      // rows of the mark, -1 none
    int markCursor = -1;
    int topRow = 0;
    int columnOffset = 0;
    int rowHeight = 16;
    int charWidth = 8;
    int labelHeight = 13;
    int clientWidth = 0;
    int clientHeight = 0;
    int rowsTop = 0;          // y of the first row

    // Geometry of the panes: the left edge of pane 0..2 and the width.
    int paneLeft(int pane) const;
    int paneWidth() const;
    // The pane (0 left, 1 middle, 2 right) and row under a point; false
    // outside the rows.
    bool hit(int x, int y, int& pane, int& row) const;
    int visibleRows() const;
    void scrollTo(int row);
    // Brings a block into view with a few rows of context above it.
    void showBlock(int block);

private:
    void createFonts();
    void buildMenu();
    void updateScrollBars();
    void updateTitle();
    void changed();
    void markRows(MergePane pane, int anchor, int cursor);
    void stepConflict(bool forward);
    void take(Resolution how);
    void copyMarked();
    void pasteMarked();
    void clearMarked();
    void onKey(int key);
    void onMouseDown(int x, int y, bool extend);
    void paintRow(HDC dc, int row, int y);
    int box(const std::string& text, UINT type);
    void beep();

    FontHandle viewFont_;
    FontHandle labelFont_;
    bool quitOnDestroy_ = true;
    bool dragging_ = false;
    int digits_ = 4;
    int wheelRemainder_ = 0;
};
