// The per-line records the line matcher works on: three 32-bit values per
// line (key, CRC-32, offset) in a chain of blocks of 512, and a cursor that
// walks a range of them. Text files, version listings and the token lists of
// inline differences all store their lines this way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LineList.h"

struct OccurrenceTable;

// One line as the matcher sees it.
struct LineEntry {
    // Unmatched (negative): the line's CRC-16 h as keyOfCrc16(h), -65536 to
    // -1. Matched (0 or more): the index of the partner line in the other list.
    int32_t key;
    uint32_t lineCrc;  // CRC-32 of the normalised text
    // Text line: file offset of its first byte. Token list: the token's start
    // index for its first character, -1 for the others.
    int32_t offset;
};

// The key of an empty normalised line (CRC-16 0xFFFF).
constexpr int32_t kEmptyLineKey = -65535;

// The unmatched key of a CRC-16. Negating maps every value but 0 into
// -65535..-1; a CRC-16 of 0 would become 0, which reads as "matched with line
// 0", so it is kept as -65536 instead. Keys stay negative exactly while a
// line is unmatched, and crc16OfKey recovers the value for every key.
constexpr int32_t keyOfCrc16(uint16_t crc16) {
    return crc16 == 0 ? -65536 : -static_cast<int32_t>(crc16);
}
// The CRC-16 of an unmatched key (key < 0).
constexpr uint16_t crc16OfKey(int32_t key) {
    return static_cast<uint16_t>(-key & 0xFFFF);
}

constexpr int kEntryBlockSize = 512;

struct EntryBlock {
    LineEntry entries[kEntryBlockSize];
    EntryBlock* next = nullptr;  // the chain is owned by the EntryList
    int16_t fill = 0;            // entries in use
};

class EntryList : public LineList {
public:
    EntryList();
    ~EntryList() override;

    int32_t lineCount() const override;  // entryCount

    // The offset of entry i, or -1 when i is out of range or the offset is
    // negative.
    virtual int32_t lineOffset(int32_t i) const;
    // Recomputes the keys of entries low..high-1 for a matching round: 0 when
    // it did, 1 when no such round exists. EntryList keeps its keys: 1.
    [[nodiscard]] virtual int rehash(int32_t low, int32_t high, int round);
    // True when several entries can stand for one token of the last
    // rehash, sharing its key and CRC, with an offset (>= 0) on its first
    // entry only and the others' places in it as -1, -2, ... EntryList:
    // false, every entry is a line of its own.
    virtual bool groupsEntries() const { return false; }
    // Called by the matcher before it writes keys: puts every key back to its
    // unmatched value, so that a second matching of the same lists gives the
    // result of a fresh load. EntryList restores the CRC-16s it saved the
    // first time (2 bytes per line, only once a list has been matched).
    virtual void startMatching();

    // Appends an entry with key keyOfCrc16(crc16), the CRC-32 and the offset;
    // maxWidth rises to width (unsigned). Returns 0, or 1 when no block could
    // be allocated (nothing is appended).
    int appendEntry(int32_t offset, uint32_t width, uint16_t crc16, uint32_t crc32) {
        if (!lastBlock || lastBlock->fill >= kEntryBlockSize) {
            if (!addBlock()) return 1;
        }
        LineEntry& e = lastBlock->entries[lastBlock->fill++];
        e.key = keyOfCrc16(crc16);
        e.lineCrc = crc32;
        e.offset = offset;
        ++entryCount;
        if (width > maxWidth) maxWidth = width;
        crcSaved_ = false;  // the saved CRC-16s describe the entries as they were
        return 0;
    }
    // Frees every block: no entries, maxWidth 0. The occurrence table stays.
    void clearEntries();
    // The CRC-16 of entry i's normalised text, also once the matcher has
    // written a partner index into its key; 0 out of range.
    uint16_t lineCrc16(int32_t i) const;

    // Entry i, or none when out of range. Constant time.
    LineEntry* entryAt(int32_t i) {
        if (i < 0 || i >= entryCount) return nullptr;
        return &blocks_[static_cast<size_t>(i) / kEntryBlockSize]->entries[i % kEntryBlockSize];
    }
    const LineEntry* entryAt(int32_t i) const {
        if (i < 0 || i >= entryCount) return nullptr;
        return &blocks_[static_cast<size_t>(i) / kEntryBlockSize]->entries[i % kEntryBlockSize];
    }
    // Block b of the chain, or none. Constant time.
    EntryBlock* blockAt(int32_t b) const {
        if (b < 0 || b >= blockCount) return nullptr;
        return blocks_[static_cast<size_t>(b)].get();
    }

    // The matcher's occurrence table of this list, created on first use
    // (none only when it cannot be allocated).
    OccurrenceTable* occurrenceTable();

    EntryBlock* lastBlock = nullptr;   // block that receives the next entry
    EntryBlock* firstBlock = nullptr;  // head of the chain
    // Number of blocks. 32 bits: a 16-bit count would wrap after 16 million
    // lines, which a large log file reaches.
    int32_t blockCount = 0;
    int32_t entryCount = 0;            // number of entries = number of lines
    uint32_t maxWidth = 0;             // widest line since clearEntries
    std::unique_ptr<OccurrenceTable> occurrences;

private:
    // Links a new zero-filled block behind the last; false without memory.
    bool addBlock();

    // Owns the blocks in chain order, so that entry i is found in constant
    // time and freeing a long chain needs no recursion.
    std::vector<std::unique_ptr<EntryBlock>> blocks_;
    // CRC-16 of every entry, saved by the first startMatching after a load.
    std::vector<uint16_t> savedCrc16_;
    bool crcSaved_ = false;
};

// A position in a range low..high-1 of one EntryList. Copying copies the
// position. Valid while entry is set and index < high.
struct EntryCursor {
    // entry = none, index = i; -1 for i < 0 or a missing block, 1 when i lies
    // beyond the entries, else 0 with entry set.
    int seek(int32_t i);
    // Remembers the list and seeks to low; high < 0 means the whole list
    // (low 0, high lineCount()).
    void init(EntryList* list, int32_t low, int32_t high);
    // Stop flag: -1 without entry; 1 when index >= high (no move) or the move
    // reached high or failed; 0 after a move onto a valid entry.
    int next() {
        if (entry && index < high && slot + 1 < blockFill) {
            ++slot;
            ++entry;
            return ++index >= high ? 1 : 0;
        }
        return nextSlow();
    }
    // Stop flag: -1 without entry; 1 when index <= low (no move); after a
    // move, 0 when low < index, else 1 (a failed block seek returns its code).
    int prev();
    bool valid() const { return entry != nullptr && index < high; }
    // The entry is an empty line (key kEmptyLineKey).
    bool isEmptyLine() const { return entry != nullptr && entry->key == kEmptyLineKey; }

    int nextSlow();  // next() at a block boundary or off the range

    LineEntry* entry = nullptr;  // current entry, none when off the list
    int32_t blockIndex = 0;      // block of entry
    int16_t blockFill = 0;       // fill of that block
    int16_t slot = 0;            // index of entry within its block
    int32_t low = 0;             // first index of the range
    int32_t index = 0;           // index of entry
    int32_t high = 0;            // end of the range, exclusive
    EntryList* list = nullptr;
};
