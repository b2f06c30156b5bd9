// The visible-row table of the view: lookups, scrolling and the key-matched
// text cache.
#include "window/RowMap.h"

#include <utility>

void RowMap::empty(RowSlot& s) {
    s.pair = -1;
    s.line = -1;
    s.flags = 0;
    s.text.reset();
}

void RowMap::resize(int n, int rowsInUse) {
    size_t capacity = n <= -2 ? 0 : static_cast<size_t>(n) + 2;
    if (capacity != slots_.size()) {
        std::vector<Row> fresh(capacity);
        slots_.swap(fresh);
    } else {
        for (Row& row : slots_) {
            empty(row.left);
            empty(row.right);
        }
    }
    rowsInUse_ = rowsInUse;
    current_ = 0;
}

int RowMap::selectSlot(int r) {
    if (r >= 0 && r < capacity()) {
        current_ = r;
        return 0;
    }
    current_ = capacity();
    return -1;
}

int32_t RowMap::pairAt(int r) const {
    if (r < 0 || r >= capacity()) return -1;
    const Row& row = slots_[static_cast<size_t>(r)];
    return splitMode_ == 2 ? row.right.pair : row.left.pair;
}

int RowMap::rowOfPair(int32_t p) const {
    if (p < 0 || slots_.empty()) return -1;
    for (int r = 0; r <= rowsInUse_ && r < capacity(); ++r)
        if (pairAt(r) == p) return r;
    return -1;
}

int RowMap::nearestFilledRow(int r) const {
    if (r < 0 || slots_.empty()) return -1;
    for (int row = r; row >= 1; --row)
        if (row < rowsInUse_ && pairAt(row) >= 0) return row;
    return 0;
}

// The paint fills one row past those in use (the partly visible one), so
// that row is cleared too: a pair left there from an earlier paint would
// answer hit tests below the last row shown.
void RowMap::clearFrom(int r) {
    if (r < 0) r = 0;
    for (int row = r; row <= rowsInUse_ && row < capacity(); ++row) {
        slots_[static_cast<size_t>(row)].left.pair = -1;
        slots_[static_cast<size_t>(row)].right.pair = -1;
    }
}

// The right side is shown in split screen and in the right file's view, so
// both forget the right slots; the left is shown in split screen and alone.
void RowMap::forgetSide(int splitMode) {
    for (int row = 0; row <= rowsInUse_ && row < capacity(); ++row) {
        if (splitMode != kRightOnly) slots_[static_cast<size_t>(row)].left.pair = -1;
        if (splitMode != kLeftOnly) slots_[static_cast<size_t>(row)].right.pair = -1;
    }
}

void RowMap::shift(int n) {
    const int cap = capacity();
    if (n == 0 || n >= cap || -n >= cap) return;
    if (n > 0) {
        for (int i = 0; i + n < cap; ++i) slots_[i] = std::move(slots_[i + n]);
        for (int i = cap - n; i < cap; ++i) {
            empty(slots_[i].left);
            empty(slots_[i].right);
        }
    } else {
        for (int i = cap - 1; i + n >= 0; --i) slots_[i] = std::move(slots_[i + n]);
        for (int i = 0; i < -n; ++i) {
            empty(slots_[i].left);
            empty(slots_[i].right);
        }
    }
}

RowSlot* RowMap::currentSide(int side) {
    if (current_ < 0 || current_ >= capacity()) return nullptr;
    Row& row = slots_[static_cast<size_t>(current_)];
    return side == kRowRight ? &row.right : &row.left;
}

const RowSlot* RowMap::currentSide(int side) const {
    if (current_ < 0 || current_ >= capacity()) return nullptr;
    const Row& row = slots_[static_cast<size_t>(current_)];
    return side == kRowRight ? &row.right : &row.left;
}

bool RowMap::matches(int side, int32_t pair, int32_t line, uint8_t flags) const {
    const RowSlot* s = currentSide(side);
    return s != nullptr && s->pair == pair && s->line == line && s->flags == flags;
}

void RowMap::store(int side, DynStringPtr text, int32_t pair, int32_t line, uint8_t flags) {
    RowSlot* s = currentSide(side);
    if (s == nullptr) return;  // text freed on return
    s->text = std::move(text);
    s->pair = pair;
    s->line = line;
    s->flags = flags;
}

const DynString* RowMap::currentText(int side) const {
    const RowSlot* s = currentSide(side);
    return s == nullptr ? nullptr : s->text.get();
}

const RowSlot* RowMap::slot(int r, int side) const {
    if (r < 0 || r >= capacity()) return nullptr;
    const Row& row = slots_[static_cast<size_t>(r)];
    return side == kRowRight ? &row.right : &row.left;
}
