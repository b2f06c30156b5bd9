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

private:
    explicit MarkMode(MainWindow& window) : InteractionMode(window) {}
    int keyStep(int key);
    void end();
};

// DragCopyMode: a press on a marked row of a marked side drags the mark to
// the other pane; releasing it over marked rows there pastes the lines.
class DragCopyMode : public InteractionMode {
public:
    DragCopyMode(MainWindow& window, int pressX);
    int filter(UINT message) override;
    int onMouseMove() override;

    int originSide = kLeftSide;
};
