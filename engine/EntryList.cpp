// Line entries in blocks of 512 and the cursor over a range of them.
#include "engine/EntryList.h"

#include <new>

#include "engine/OccurrenceTable.h"

EntryList::EntryList() = default;

EntryList::~EntryList() { clearEntries(); }

int32_t EntryList::lineCount() const { return entryCount; }

int32_t EntryList::lineOffset(int32_t i) const {
    const LineEntry* e = entryAt(i);
    // Token lists store -1, -2, ... here; all of them are reported as -1.
    if (!e || e->offset < 0) return -1;
    return e->offset;
}

int EntryList::rehash(int32_t, int32_t, int) { return 1; }

void EntryList::startMatching() {
    // A matched entry's key holds its partner's index, so the CRC-16s are
    // kept aside the first time; later matchings start from them.
    if (!crcSaved_) {
        savedCrc16_.resize(static_cast<size_t>(entryCount));
        for (int32_t b = 0; b < blockCount; ++b) {
            const EntryBlock& block = *blocks_[b];
            for (int s = 0; s < block.fill; ++s)
                savedCrc16_[static_cast<size_t>(b) * kEntryBlockSize + s] = crc16OfKey(block.entries[s].key);
        }
        // The keys were only read in this pass, so there is nothing to put back yet.
        crcSaved_ = true;
        return;
    }
    // Entry s of block b is saved at b * 512 + s: block 1, slot 3 restores from element 515.
    for (int32_t b = 0; b < blockCount; ++b) {
        EntryBlock& block = *blocks_[b];
        for (int s = 0; s < block.fill; ++s)
            block.entries[s].key = keyOfCrc16(savedCrc16_[static_cast<size_t>(b) * kEntryBlockSize + s]);
    }
}

bool EntryList::addBlock() {
    std::unique_ptr<EntryBlock> block(new (std::nothrow) EntryBlock());
    if (!block) return false;
    EntryBlock* raw = block.get();
    blocks_.push_back(std::move(block));
    if (lastBlock) lastBlock->next = raw;
    else firstBlock = raw;
    lastBlock = raw;
    ++blockCount;
    return true;
}

void EntryList::clearEntries() {
    while (!blocks_.empty()) {
        blocks_.pop_back();
        --blockCount;
    }
    blocks_.shrink_to_fit();
    savedCrc16_.clear();
    savedCrc16_.shrink_to_fit();
    // The next startMatching must save the new entries' CRC-16s instead of restoring the old ones.
    crcSaved_ = false;
    firstBlock = nullptr;
    lastBlock = nullptr;
    blockCount = 0;
    entryCount = 0;
    maxWidth = 0;
}

// A failed allocation leaves the pointer empty, so a later call tries again.
OccurrenceTable* EntryList::occurrenceTable() {
    if (!occurrences) occurrences.reset(new (std::nothrow) OccurrenceTable());
    return occurrences.get();
}

// Index 1030 gives block 2, slot 6. On failure entry stays null and index holds i, but blockIndex,
// blockFill and slot keep their former values.
int EntryCursor::seek(int32_t i) {
    entry = nullptr;
    index = i;
    if (i < 0 || !list) return -1;
    const int32_t b = i / kEntryBlockSize;
    if (b >= list->blockCount) return 1;
    EntryBlock* block = list->blockAt(b);
    if (!block) return -1;
    blockIndex = b;
    blockFill = block->fill;
    slot = static_cast<int16_t>(i % kEntryBlockSize);
    // The last block may be partly filled: with a fill of 10, slot 10 is already beyond the
    // entries.
    if (slot >= blockFill) return 1;
    entry = &block->entries[slot];
    return 0;
}

void EntryCursor::init(EntryList* l, int32_t lo, int32_t hi) {
    list = l;
    (void)seek(lo);
    if (hi < 0) {
        lo = 0;
        hi = l ? l->lineCount() : 0;
    }
    low = lo;
    high = hi;
}

// Crossing from index 511 to 512 seeks to slot 0 of the next block. When the list ends there,
// entry becomes null, and a further call returns -1 instead of 1.
int EntryCursor::nextSlow() {
    if (!entry) return -1;
    if (index >= high) return 1;
    if (slot + 1 < blockFill) {
        ++slot;
        ++entry;
        ++index;
    } else if (seek(index + 1) != 0) {
        return 1;
    }
    return index >= high ? 1 : 0;
}

int EntryCursor::prev() {
    if (!entry) return -1;
    if (index <= low) return 1;
    if (slot > 0) {
        --slot;
        --entry;
        --index;
    } else {
        const int r = seek(index - 1);
        if (r != 0) return r;
    }
    // Arriving at low returns 1 although that entry is valid: with low 5, a step from 6 to 5 stops
    // there, and the caller still has entry 5 to handle.
    return low < index ? 0 : 1;
}

uint16_t EntryList::lineCrc16(int32_t i) const {
    const LineEntry* e = entryAt(i);
    if (!e) return 0;
    // The saved value comes first because the key may hold a partner index by now. Without it,
    // only a negative key still yields the CRC-16.
    if (crcSaved_ && static_cast<size_t>(i) < savedCrc16_.size()) return savedCrc16_[static_cast<size_t>(i)];
    return e->key < 0 ? crc16OfKey(e->key) : 0;
}
