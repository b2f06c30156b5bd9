// The aligned rows: block allocation, appending with the visibility rules,
// and row lookup through the remembered block.
#include "engine/PairList.h"

#include <new>

namespace {
// Block allocations still allowed before they fail; negative: no limit.
long allocationsLeft = -1;
}  // namespace

void setBlockAllocationLimit(long count) { allocationsLeft = count; }

PairBlock::~PairBlock() {
    // Each pass empties a block's next before destroying that block, so the destructor run by
    // reset finds no successor and returns at once.
    std::unique_ptr<PairBlock> rest = std::move(next);
    while (rest) {
        std::unique_ptr<PairBlock> after = std::move(rest->next);
        rest.reset();
        rest = std::move(after);
    }
}

std::unique_ptr<PairBlock> PairBlock::allocate() {
    if (allocationsLeft == 0) return nullptr;
    // Value-initialisation zero-fills the rows, the links and the fill count.
    std::unique_ptr<PairBlock> block(new (std::nothrow) PairBlock());
    // Only a successful allocation uses up the allowance. At 0 it stays at 0 and each call fails;
    // a negative value is never changed.
    if (block && allocationsLeft > 0) --allocationsLeft;
    return block;
}

PairList::PairList() = default;

PairList::~PairList() { clear(); }

void PairList::clear() {
    firstBlock.reset();  // the block destructor frees the chain without recursion
    currentBlock = nullptr;
    currentPair = nullptr;
    currentSlot = 0;
    currentBase = 0;
    pairCount = 0;
    maxWidth = 0;
    ++generation;
}

void PairList::truncate(int32_t rows) {
    if (rows < 0) rows = 0;
    if (rows >= pairCount) return;
    // The remembered row may lie in a block that is freed below, so it is dropped before the chain
    // is cut.
    forgetCurrent();
    pairCount = rows;
    if (rows == 0) {
        firstBlock.reset();
        return;
    }
    PairBlock* block = firstBlock.get();
    for (int32_t n = (rows - 1) / kPairBlockRows; n > 0 && block; --n) block = block->next.get();
    if (!block) return;
    // Counting from rows - 1 keeps an exact multiple in its full block: 2048 rows end in block 1
    // with fill 1024, while 2049 end in block 2 with fill 1.
    block->fill = static_cast<int16_t>(rows - (rows - 1) / kPairBlockRows * kPairBlockRows);
    block->next.reset();
}

PairBlock* PairList::lastBlock() const {
    PairBlock* block = firstBlock.get();
    while (block && block->next) block = block->next.get();
    return block;
}

void PairList::forgetCurrent() {
    currentBlock = nullptr;
    currentPair = nullptr;
    currentSlot = 0;
    currentBase = 0;
}

int16_t PairList::appendPair(int32_t left, int32_t right) {
    PairBlock* block = currentBlock;
    // getPair may have moved currentBlock back into the chain. A block with a successor must not
    // receive rows, so the real end is looked up; during a plain build this walk is not needed.
    if (!block || block->next) block = lastBlock();
    if (!block || block->fill >= kPairBlockRows) {
        std::unique_ptr<PairBlock> fresh = PairBlock::allocate();
        if (!fresh) return 1;
        fresh->previous = block;
        PairBlock* added = fresh.get();
        if (block)
            block->next = std::move(fresh);
        else
            firstBlock = std::move(fresh);
        block = added;
    }
    currentBlock = block;
    // currentBase is not updated here, and getPair trusts it only while currentPair is set.
    currentPair = nullptr;  // getPair's memory is about another row now

    AlignedPair& pair = block->pairs[block->fill];
    ++block->fill;
    ++pairCount;
    pair.left = left;
    pair.right = right;
    pair.flags = rowKind ? static_cast<uint8_t>(rowKind | kPairVisible) : 0;

    if (contextLeft > 0) {
        --contextLeft;
        pair.flags |= kPairVisible;
    }
    if (rowKind == lastKind) return 0;
    lastKind = rowKind;
    if (rowKind) {
        // A differing stretch begins: the equal rows just before it become
        // its leading context, up to a row that is visible already.
        PairBlock* walk = block;
        // The walk starts at the new row's own slot, so the first decrement reaches the row before
        // it. From slot 0 it goes on at slot 1023 of the previous block.
        int slot = block->fill - 1;
        for (int32_t n = 0; n < contextRows; ++n) {
            if (--slot < 0) {
                walk = walk->previous;
                if (!walk) break;
                slot = walk->fill - 1;
                if (slot < 0) break;
            }
            AlignedPair& before = walk->pairs[slot];
            if (before.flags & kPairShownMask) break;
            before.flags |= kPairVisible;
        }
        contextLeft = 0;
    } else {
        // With contextRows 3 this row is flagged here and contextLeft becomes 2 for the next two
        // rows. With 0 it becomes -1, which flags nothing.
        contextLeft = contextRows - 1;
        if (contextLeft >= 0) pair.flags |= kPairVisible;
    }
    return 0;
}

AlignedPair* PairList::getPair(int32_t i) {
    if (i < 0 || i >= pairCount) return nullptr;
    // Row 2500 has base 2048 and slot 452, so a remembered base of 1024, 2048 or 3072 finds its
    // block without a walk from the head.
    const int32_t base = i - i % kPairBlockRows;
    PairBlock* block = nullptr;
    if (currentPair && currentBlock) {
        if (base == currentBase)
            block = currentBlock;
        else if (base == currentBase + kPairBlockRows)
            block = currentBlock->next.get();
        else if (base == currentBase - kPairBlockRows)
            block = currentBlock->previous;
    }
    if (!block) {
        block = firstBlock.get();
        for (int32_t n = i / kPairBlockRows; n > 0 && block; --n) block = block->next.get();
    }
    const int slot = i - base;
    if (!block || slot >= block->fill) return nullptr;
    currentBlock = block;
    currentPair = &block->pairs[slot];
    currentSlot = static_cast<uint16_t>(slot);
    currentBase = base;
    return currentPair;
}

// A result of kNoLine does not tell a missing row from a row with no line on that side.
int32_t PairList::pairSide(int32_t i, int side) {
    const AlignedPair* pair = getPair(i);
    if (!pair) return kNoLine;
    return side == 0 ? pair->left : pair->right;
}

bool PairList::anyFlag(uint8_t mask) const {
    for (const PairBlock* block = firstBlock.get(); block; block = block->next.get())
        for (int slot = 0; slot < block->fill; ++slot)
            if (block->pairs[slot].flags & mask) return true;
    return false;
}
