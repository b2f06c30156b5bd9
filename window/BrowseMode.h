// BrowseMode: the mode at the bottom of the stack. It turns clicks and keys
// into marking, opening, scrolling and commands, gives pointer feedback, and
// starts the short-lived modes of drags and keyboard marking.
#pragma once

#include "framework/KeyBinding.h"
#include "window/InteractionMode.h"

// Keys the accelerators do not cover, in the order they are searched.
extern const KeyBinding kBrowseKeys[];

class BrowseMode : public InteractionMode {
public:
    explicit BrowseMode(MainWindow& window) : InteractionMode(window) {}

    // Button releases are swallowed; the rest goes to the base dispatch.
    int filter(UINT message) override;
    // Pointer feedback; always 1.
    int onMouseMove() override;
    int onLeftDown() override;
    int onLeftDoubleClick() override;
    int onRightDown() override;
    int onKey() override;
    int onEnter() override;
    int onEscape() override;

private:
    // Left and Right with a current row: switch or split the view.
    void switchSide(int side, int cur);
};
