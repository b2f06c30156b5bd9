// A position in a PairList that walks its rows across blocks, and the
// insertion machinery of editing: split the chain at the cursor, append rows
// there, then re-append the old rows behind the insertion point (rejoin), so
// that every block but the last stays full.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/PairList.h"

class PairCursor {
public:
    PairCursor() = default;
    ~PairCursor();
    // Copying copies the position only (list, index, block, row); a copy never
    // carries split state, which belongs to the cursor that made the split.
    PairCursor(const PairCursor& other);
    PairCursor& operator=(const PairCursor& other);

    // Positions at row i of list (init) or of the cursor's list (seek).
    // Returns 0 when row i exists; 1 when i is negative or not below
    // pairCount (row is none; at i == pairCount the cursor stands at the end,
    // where appendRow appends); -1 when the block chain is shorter than
    // pairCount says (row is none).
    [[nodiscard]] int16_t init(PairList* rows, int32_t i);
    [[nodiscard]] int16_t seek(int32_t i);

    // The current row, or none at the end; moves to the following row, across
    // blocks. index grows by 1 for every row delivered.
    AlignedPair* next();

    // Walks on from the current row (included) to the first row whose flags
    // hold a bit of mask and returns those bits, the cursor left on that row
    // (next() delivers it). Returns 0, the cursor at the end, when no row does.
    uint8_t findFlag(uint8_t mask);

    // Prepares inserting rows before the current row. Returns 1 when no split
    // is needed because the cursor stands behind the last row of the list
    // (appendRow simply appends); 0 after a split: the cursor's block is
    // replaced by a copy filled up to the cursor, the list ends at the cursor
    // (pairCount = index), `tail` walks the old rows from the split point and
    // `oldBlocks` holds the old chain. -1 when memory is short (nothing changed).
    // Calling split again while a split is open returns 0 and does nothing.
    [[nodiscard]] int16_t split();

    // A new zero-filled row slot at the end of the list, for the caller to
    // fill; index and the list's pairCount grow by 1 and the cursor stays
    // behind the new row. Returns none when memory is short or the cursor
    // does not stand at the end of the list (after split() or at pairCount);
    // nothing changed then.
    AlignedPair* appendRow();

    // After a split: appends the old rows that followed the split point,
    // leaving out the first `skip` of them, and frees the old blocks. The
    // cursor then stands on the first re-appended row (index unchanged), or
    // at the end. Never fails: the blocks it needs were reserved by split()
    // and appendRow(). Without a split it does nothing.
    void rejoin(int32_t skip);

    // True between a split() that returned 0 and the rejoin.
    bool hasSplit() const { return tail != nullptr; }

    PairList* list = nullptr;         // the rows
    int32_t index = 0;                // index of the row next() delivers next
    PairBlock* block = nullptr;       // block of that row (at the end: the last block, or none)
    PairBlock* previousBlock = nullptr;  // the block before `block`
    AlignedPair* row = nullptr;       // that row, or none at the end
    int32_t rowsLeft = 0;             // rows of `block` after `row`
    std::unique_ptr<PairCursor> tail;     // after a split: a cursor on the old rows behind the split point
    std::unique_ptr<PairBlock> oldBlocks; // after a split: the old chain, freed by rejoin

private:
    void copyPosition(const PairCursor& other);
    // A block for the growing end of the list: a reserved one, a fully read
    // old block, or a new allocation.
    std::unique_ptr<PairBlock> takeBlock(bool rejoining);
    // Links a block from takeBlock behind the cursor's block and moves the
    // cursor into it; false when no block could be had.
    bool appendBlock(bool rejoining);

    // Blocks reserved while a split is open, one per block taken, so that
    // rejoin can always finish without allocating.
    std::unique_ptr<PairBlock> spareBlocks;
};
