// InteractionMode: the base of the main window's mouse and keyboard modes.
// Every message to the window is offered to the top mode of the window's
// ModeStack; a mode handles it, passes it to the mode below, or handles it
// and ends. Before a mode sees a message its pointer fields are refreshed.
// CaptureMode is the base of the drags that hold the mouse capture.
#pragma once

#include <windows.h>

#include "window/ModeStack.h"

class MainWindow;
class CompareDocument;

// hitRow values above the rows.
constexpr int kHitTopEdge = -4;     // y <= 0
constexpr int kHitColumnBand = -2;  // the column band of a directory comparison
constexpr int kHitTitleBand = -1;   // the title band

class InteractionMode : public StackedMode {
public:
    explicit InteractionMode(MainWindow& window);
    ~InteractionMode() override = default;

    // Refreshes the fields, calls filter, and for a message filter left
    // alone, onCommand (WM_COMMAND) or onMouseMove (WM_MOUSEMOVE).
    int handle(const ModeMessage& message) override;

    // The base dispatch: key downs to onEnter, onEscape or onKey, button
    // presses to onLeftDown, onLeftDoubleClick and onRightDown; 0 for
    // everything else. Results: 0 not handled, 1 handled, -1 handled and
    // the mode ends.
    virtual int filter(UINT message);
    virtual int onCommand() { return 0; }
    virtual int onMouseMove() { return 0; }
    virtual int onLeftDown() { return 0; }
    virtual int onLeftDoubleClick() { return 0; }
    virtual int onRightDown() { return 0; }
    virtual int onKey() { return 0; }
    virtual int onEnter() { return 0; }
    virtual int onEscape() { return 0; }

    int pointerX = 0;  // x of the last message (signed low word)
    int pointerY = 0;  // y of the last message minus rowsTop
    int hitRow = 0;    // visible row under the pointer, or a kHit* band code

protected:
    // Fills the pointer fields from lParam as a message would.
    void refreshFields(WPARAM w, LPARAM l);

    MainWindow& window;
    CompareDocument* document;  // the document shown when the mode was made
    int rowsTop = 0;
    int rowHeight = 0;
    int charWidth = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A drag that holds the mouse capture with a pointer shape of its own until
// a button is released.
class CaptureMode : public InteractionMode {
public:
    CaptureMode(MainWindow& window, int shape);
    // Button presses are swallowed; a release sets the arrow, releases the
    // capture and ends the mode; the rest goes to the base dispatch.
    int filter(UINT message) override;
};
