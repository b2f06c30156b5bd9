// Walking and splitting a PairList.
//
// Inserting rows in the middle of the chain would leave a block that is not
// full in front of others and break "row i lives in block i / 1024". So an
// insertion detaches the chain at the cursor (split), appends the new rows
// behind the rows in front of it, and then re-appends the detached rows
// (rejoin), skipping some of them when rows are to be removed.
//
// rejoin must not fail half-way, or the detached rows would be lost. Its new
// blocks come from one block reserved by split and from detached blocks that
// the tail has read completely. Counting rows from the start of the detached
// block: when the writer needs a block it has written W = 1024 m rows, the
// reader has passed W - k + skip rows (k rows inserted), so at least
// m - ceil(k / 1024) detached blocks are free again, while the insertion
// itself allocated ceil((p + k) / 1024) blocks (p rows in front of the
// cursor in its block); with the reserved block that always covers the need.
#include "engine/PairCursor.h"

#include <cstring>
#include <new>

PairCursor::~PairCursor() { rejoin(0); }

PairCursor::PairCursor(const PairCursor& other) { copyPosition(other); }

PairCursor& PairCursor::operator=(const PairCursor& other) {
    if (this != &other) {
        rejoin(0);
        copyPosition(other);
    }
    return *this;
}

void PairCursor::copyPosition(const PairCursor& other) {
    list = other.list;
    index = other.index;
    block = other.block;
    previousBlock = other.previousBlock;
    row = other.row;
    rowsLeft = other.rowsLeft;
}

int16_t PairCursor::init(PairList* rows, int32_t i) {
    rejoin(0);
    list = rows;
    return seek(i);
}

int16_t PairCursor::seek(int32_t i) {
    index = i;
    row = nullptr;
    rowsLeft = 0;
    block = nullptr;
    previousBlock = nullptr;
    if (!list) return -1;
    if (i < 0 || i > list->pairCount) return 1;
    if (i == list->pairCount) {
        // The end: appendRow continues the last block.
        block = list->lastBlock();
        previousBlock = block ? block->previous : nullptr;
        return 1;
    }
    PairBlock* walk = list->firstBlock.get();
    for (int32_t n = i / kPairBlockRows; n > 0 && walk; --n) walk = walk->next.get();
    const int slot = i % kPairBlockRows;
    if (!walk || slot >= walk->fill) return -1;
    block = walk;
    previousBlock = walk->previous;
    row = &walk->pairs[slot];
    rowsLeft = walk->fill - slot - 1;
    return 0;
}

AlignedPair* PairCursor::next() {
    AlignedPair* current = row;
    if (!current) return nullptr;
    ++index;
    if (rowsLeft > 0) {
        ++row;
        --rowsLeft;
    } else {
        PairBlock* following = block->next.get();
        if (following && following->fill > 0) {
            previousBlock = block;
            block = following;
            row = &following->pairs[0];
            rowsLeft = following->fill - 1;
        } else {
            row = nullptr;  // the end; block stays the last one
            rowsLeft = 0;
        }
    }
    return current;
}

uint8_t PairCursor::findFlag(uint8_t mask) {
    while (row) {
        const uint8_t bits = row->flags & mask;
        if (bits) return bits;
        next();
    }
    return 0;
}

int16_t PairCursor::split() {
    if (tail) return 0;
    if (!list) return -1;
    if (!row) return 1;

    const int slot = static_cast<int>(row - block->pairs);
    std::unique_ptr<PairBlock> spare = PairBlock::allocate();
    if (!spare) return -1;
    std::unique_ptr<PairBlock> copy;
    if (slot > 0) {
        copy = PairBlock::allocate();
        if (!copy) return -1;
        std::memcpy(copy->pairs, block->pairs, sizeof(AlignedPair) * slot);
        copy->fill = static_cast<int16_t>(slot);
        copy->previous = block->previous;
    }
    std::unique_ptr<PairCursor> rest(new (std::nothrow) PairCursor());
    if (!rest) return -1;
    rest->list = list;
    rest->index = index;
    rest->block = block;
    rest->previousBlock = block->previous;
    rest->row = row;
    rest->rowsLeft = rowsLeft;

    // Detach the cursor's block and everything behind it.
    PairBlock* before = block->previous;
    std::unique_ptr<PairBlock>& link = before ? before->next : list->firstBlock;
    oldBlocks = std::move(link);
    if (copy) {
        block = copy.get();
        link = std::move(copy);
    } else {
        block = before;  // the list now ends with the (full) block in front
    }
    previousBlock = block ? block->previous : nullptr;
    row = nullptr;
    rowsLeft = 0;
    tail = std::move(rest);
    spareBlocks = std::move(spare);
    list->pairCount = index;
    list->forgetCurrent();
    return 0;
}

std::unique_ptr<PairBlock> PairCursor::takeBlock(bool rejoining) {
    if (rejoining) {
        if (spareBlocks) return std::move(spareBlocks);
        // The head of the detached chain is free once the tail has left it.
        if (oldBlocks && tail && oldBlocks.get() != tail->block) {
            std::unique_ptr<PairBlock> reused = std::move(oldBlocks);
            oldBlocks = std::move(reused->next);
            std::memset(reused->pairs, 0, sizeof(reused->pairs));
            reused->previous = nullptr;
            reused->fill = 0;
            return reused;
        }
    }
    return PairBlock::allocate();
}

bool PairCursor::appendBlock(bool rejoining) {
    std::unique_ptr<PairBlock> fresh = takeBlock(rejoining);
    if (!fresh) return false;
    fresh->previous = block;
    PairBlock* added = fresh.get();
    if (block)
        block->next = std::move(fresh);
    else
        list->firstBlock = std::move(fresh);
    previousBlock = block;
    block = added;
    return true;
}

AlignedPair* PairCursor::appendRow() {
    // Only at the end of the list: behind it the block links would be wrong.
    if (!list || row || index != list->pairCount) return nullptr;
    if ((!block || block->fill >= kPairBlockRows) && !appendBlock(false)) return nullptr;
    AlignedPair* slot = &block->pairs[block->fill];
    ++block->fill;
    *slot = AlignedPair{0, 0, 0};
    ++index;
    ++list->pairCount;
    list->forgetCurrent();
    return slot;
}

void PairCursor::rejoin(int32_t skip) {
    if (!tail) return;
    const int32_t resume = index;
    for (int32_t n = 0; n < skip && tail->row; ++n) tail->next();
    while (const AlignedPair* source = tail->next()) {
        // Copy first: taking a block may recycle the one the row lives in.
        const AlignedPair value = *source;
        if ((!block || block->fill >= kPairBlockRows) && !appendBlock(true))
            break;  // cannot happen, see the top of the file
        block->pairs[block->fill] = value;
        ++block->fill;
        ++index;
        ++list->pairCount;
    }
    tail.reset();
    oldBlocks.reset();
    spareBlocks.reset();
    list->forgetCurrent();
    (void)seek(resume);
}
