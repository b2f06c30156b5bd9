// The sides of a comparison as the mark, edits and the window name them,
// and the panes the window shows.
#pragma once

// Bits, so that both sides are the two together: a mark of both sides, a
// clear on both.
enum Sides : int {
    kNoSide = 0,
    kLeftSide = 1,
    kRightSide = 2,
    kBothSides = kLeftSide | kRightSide,
};

// What the view shows (CompareDocument::splitMode).
enum SplitMode : int {
    kSplitScreen = 0,  // both panes, side by side
    kLeftOnly = 1,     // the left file alone
    kRightOnly = 2,    // the right file alone
};

// The side a single-pane view shows, and the view that shows one side alone.
inline Sides sideShownBy(int splitMode) { return splitMode == kRightOnly ? kRightSide : kLeftSide; }
inline SplitMode viewOfSide(int side) { return side == kRightSide ? kRightOnly : kLeftOnly; }
