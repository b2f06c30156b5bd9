// RowMap: which pair each visible row of the view shows, and the line texts
// painted there, cached per row and side. Painting fills it; scrolling shifts
// it so that rows that stay on screen keep their texts; every hit test and
// keyboard move asks it which pair lies under a row.
#pragma once

#include <cstdint>
#include <vector>

#include "document/Sides.h"
#include "strings/DynString.h"

// Sides of a slot, as the window numbers them.
constexpr int kRowLeft = kLeftSide;
constexpr int kRowRight = kRightSide;

// One side of one visible row. The key (pair, line, flags) says what text
// holds; a slot whose key no longer matches is fetched again.
struct RowSlot {
    int32_t pair = -1;     // pair shown in this row, -1 none
    int32_t line = -1;     // the side's line index of that pair, -1 none
    uint8_t flags = 0;     // the row flags the slot was filled with
    DynStringPtr text;     // the side's line text, or none
};

class RowMap {
public:
    RowMap() = default;
    RowMap(const RowMap&) = delete;
    RowMap& operator=(const RowMap&) = delete;

    // Capacity n + 2 slots (none for n <= -2). A changed capacity rebuilds
    // every slot empty, else every slot is emptied (pair and line -1, flags
    // 0, text freed). The current slot becomes 0.
    void resize(int n, int rowsInUse);

    // Makes row r current: 0. A row outside the capacity leaves no current
    // slot (the current index becomes the capacity): -1.
    int selectSlot(int r);

    // Pair of row r (the right slot in the right file's view, else the left),
    // or -1 for a negative row, a row outside the capacity, an empty map.
    int32_t pairAt(int r) const;
    // The first row from 0 to rowsInUse (both included) that shows pair p;
    // -1 for a negative p, an empty map, or no such row.
    int rowOfPair(int32_t p) const;
    // -1 for a negative r or an empty map. Otherwise the first row from r
    // upwards that is in use and shows a pair, and 0 when none of the rows r
    // down to 1 does (row 0 itself is not tested).
    int nearestFilledRow(int r) const;

    // Rows r to rowsInUse (included: the partly visible row) show no pair
    // on either side.
    void clearFrom(int r);
    // Rows 0 to rowsInUse (included) forget the pair of the sides shown in
    // the given split mode (0 both, 1 left, 2 right), so their texts are
    // fetched again.
    void forgetSide(int splitMode);
    // The view scrolled by n displayed rows (positive: rows moved up): each
    // slot takes the contents of the slot n rows further on, vacated slots
    // are emptied. Nothing moves when |n| is not below the capacity.
    void shift(int n);

    // The current slot of the side holds exactly this key. False without a
    // current slot.
    bool matches(int side, int32_t pair, int32_t line, uint8_t flags) const;
    // The current slot of the side takes the text and key (its old text is
    // freed). Without a current slot the text is simply freed.
    void store(int side, DynStringPtr text, int32_t pair, int32_t line, uint8_t flags);
    // The current slot's text of the side, or none.
    const DynString* currentText(int side) const;

    int capacity() const { return static_cast<int>(slots_.size()); }
    int rowsInUse() const { return rowsInUse_; }
    void setRowsInUse(int rows) { rowsInUse_ = rows; }
    int splitMode() const { return splitMode_; }
    // Copied in by every paint: it chooses the slot pairAt reads.
    void setSplitMode(int mode) { splitMode_ = mode; }
    int currentSlot() const { return current_; }
    // The slot of row r and side, or none outside the capacity.
    const RowSlot* slot(int r, int side) const;

private:
    struct Row {
        RowSlot left;
        RowSlot right;
    };
    static void empty(RowSlot& s);
    RowSlot* currentSide(int side);
    const RowSlot* currentSide(int side) const;

    std::vector<Row> slots_;  // one per visible row, plus two
    int rowsInUse_ = 0;       // the view's visibleRows
    int splitMode_ = 0;
    int current_ = 0;         // 0 .. capacity; capacity means none
};
