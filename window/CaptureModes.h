// The drags that hold the mouse capture until a button is released:
// scrolling columns or rows by dragging, moving the pane separator, resizing
// a header column and pressing a header cell to sort.
#pragma once

#include "window/InteractionMode.h"
#include "window/MainWindow.h"

// Right button near the separator: dragging right by a column width shows
// one column further left.
class ColumnScrollMode : public CaptureMode {
public:
    ColumnScrollMode(MainWindow& window, int pressX);
    int onMouseMove() override;

private:
    int referenceX;
};

// Right button elsewhere: the text follows the pointer row by row.
class RowScrollMode : public CaptureMode {
public:
    RowScrollMode(MainWindow& window, int pressY);
    int onMouseMove() override;
    // A release that scrolled nothing is a right click: the row's menu
    // opens where the button went up (window/ContextMenu.h).
    int filter(UINT message) override;

private:
    int referenceY;
    int rowsMoved = 0;
    bool scrolled = false;
};

// Left button near the separator: the separator follows the pointer on the
// character grid, keeping room for the line labels on both sides.
class SeparatorDragMode : public CaptureMode {
public:
    explicit SeparatorDragMode(MainWindow& window);
    int onMouseMove() override;
};

// Left button on a header column boundary: the column's width follows the
// pointer, at least one character.
class ColumnResizeMode : public CaptureMode {
public:
    ColumnResizeMode(MainWindow& window, const HeaderHit& hit, int pressX);
    int onMouseMove() override;

private:
    HeaderHit hit;
    int referenceX;
};

// Left button on a sortable header cell: the cell is drawn pressed until the
// release, which sorts by that column.
class ColumnPressMode : public CaptureMode {
public:
    ColumnPressMode(MainWindow& window, const HeaderHit& hit);
    int filter(UINT message) override;
    int onMouseMove() override { return 1; }

private:
    HeaderHit hit;
};
