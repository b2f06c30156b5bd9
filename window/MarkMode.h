// MarkMode: extending a mark, with the mouse (from a press on a row until
// the button is released) or with Shift and the movement keys (until Shift
// is released).
#pragma once

#include "document/Sides.h"
#include "window/InteractionMode.h"

class MarkMode : public InteractionMode {
public:
    // Mouse marking from the pressed visible row: a one-pair mark on the
    // origin sides, the mouse captured, repainted at once.
    static std::unique_ptr<MarkMode> withMouse(MainWindow& window, int originSides, int pressRow);
    // Keyboard marking from the current visible row: the key is handled at
    // once and the window repainted.
    static std::unique_ptr<MarkMode> withKeys(MainWindow& window, int currentRow, int key);

    int filter(UINT message) override;
    int onMouseMove() override;
    int onKey() override;

    int originSides = kNoSide;
    int keyboardSides = kNoSide;  // none while marking with the mouse
    int movingRow = 0;      // visible row of the moving end
    // A quick drag: the press went straight across to the other pane on its
    // own row (the mark never grew), so the release there copies the row as
    // a drag of a marked row does, instead of marking both sides.
    bool copying = false;
    bool grown = false;     // the mark reached another pair

private:
    explicit MarkMode(MainWindow& window) : InteractionMode(window) {}
    int keyStep(int key);
    void end();
};

// DragCopyMode: a press on a marked row of a marked side drags the mark to
// the other pane; releasing it over marked rows there pastes the lines.
class DragCopyMode : public InteractionMode {
public:
    // Pastes the marked rows of originSide over the same rows of the drop
    // side, as Paste does, and updates the window.
    static void copyMarkedRows(MainWindow& window, int originSide, int dropSide);

public:
    DragCopyMode(MainWindow& window, int pressX);
    int filter(UINT message) override;
    int onMouseMove() override;

    int originSide = kLeftSide;
};
