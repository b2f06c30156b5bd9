// The aligned result of a comparison: rows of (left line, right line, flags)
// kept in a chain of zero-filled blocks of 1024 rows. The matcher and the
// directory pairing append rows; navigation, painting, editing and saving
// read them.
#pragma once

#include <cstdint>
#include <memory>

// Row flags.
constexpr uint8_t kPairDiffers = 0x01;      // the row differs
// The row belongs to a difference whose every line a line filter matches:
// its lines differ, but it does not count as a difference (kPairDiffers is
// clear). Writers of patches and merges still treat its lines as changed.
constexpr uint8_t kPairFiltered = 0x02;
constexpr uint8_t kPairLeftEdited = 0x04;   // the left line was set or cleared by an edit
constexpr uint8_t kPairRightEdited = 0x10;  // the right line was set or cleared by an edit
constexpr uint8_t kPairVisible = 0x40;      // kept visible when matching areas are hidden
// A row is shown with matching areas hidden when its flags hold one of these.
constexpr uint8_t kPairShownMask = kPairDiffers | kPairVisible;

// Line index values of a row side.
constexpr int32_t kNoLine = -1;             // no line on that side
constexpr int32_t kFirstInsertedLine = -2;  // -2 and below name lines inserted by an edit

// The edit flag of a side: 1 (left) gives 0x04, 2 (right) gives 0x10.
constexpr uint8_t editFlagOfSide(int side) { return side == 1 ? kPairLeftEdited : kPairRightEdited; }

struct AlignedPair {
    int32_t left;   // left line index, kNoLine, or an inserted line (<= -2)
    int32_t right;  // the same for the right
    uint8_t flags;  // kPair* bits
};

constexpr int kPairBlockRows = 1024;

// One block of the chain. Every block but the last one is full, so row i
// lives in block i / 1024 at slot i % 1024: the editing operations keep that
// true by re-appending the rows behind an insertion point (PairCursor).
struct PairBlock {
    AlignedPair pairs[kPairBlockRows];
    std::unique_ptr<PairBlock> next;  // owns the rest of the chain
    PairBlock* previous;              // not owned; none for the first block
    int16_t fill;                     // rows used, 0..1024

    // Frees the successors one by one, so a long chain never recurses.
    ~PairBlock();

    // A zero-filled block, or none when memory is short. Allocation goes
    // through one place so that tests can make it fail (setBlockAllocationLimit).
    static std::unique_ptr<PairBlock> allocate();
};

// Test seam: after `count` more successful block allocations every further
// one fails, until called again with a negative count (no limit, the default).
void setBlockAllocationLimit(long count);

class PairList {
public:
    PairList();
    ~PairList();
    PairList(const PairList&) = delete;
    PairList& operator=(const PairList&) = delete;

    // Frees every block; pairCount and maxWidth become 0 and generation
    // grows by one. rowKind, contextRows, lastKind and contextLeft keep their
    // values.
    void clear();

    // Keeps the first `rows` rows and frees the blocks behind them; nothing
    // happens when the list is not longer. Allocates nothing.
    void truncate(int32_t rows);

    // Appends a row, flagged by the rules below; rows are appended only while
    // the list is built from empty. Returns 0, or 1 when no block could be
    // allocated (the row is not added).
    //  - the row starts with rowKind | 0x40 when rowKind is set, else 0;
    //  - while contextLeft > 0 it drops by one and the row gets 0x40;
    //  - when the kind changes to differing, up to contextRows rows before it
    //    get 0x40 (stopping at a row already visible); when it changes to
    //    equal, contextLeft = contextRows - 1 and, if that is >= 0, the row
    //    gets 0x40.
    // So the contextRows equal rows on each side of a differing stretch stay
    // visible when matching areas are hidden.
    [[nodiscard]] int16_t appendPair(int32_t left, int32_t right);

    // The row i, or none when i is negative or not below pairCount. Remembers
    // the row in currentBlock, currentPair and currentSlot; fetching a row in
    // the remembered block or a neighbour of it does not walk the chain.
    AlignedPair* getPair(int32_t i);
    // The row's left (side 0) or right (side 1) line, -1 when there is no row i.
    int32_t pairSide(int32_t i, int side);
    // True when some row's flags hold a bit of mask.
    bool anyFlag(uint8_t mask) const;

    // The last block of the chain, or none when the list is empty.
    PairBlock* lastBlock() const;
    // Forgets the row remembered by getPair; the editing operations call it
    // whenever they relink blocks.
    void forgetCurrent();

    std::unique_ptr<PairBlock> firstBlock;  // head of the chain, owns it
    PairBlock* currentBlock = nullptr;      // building: the block receiving rows; else the block of getPair's row
    AlignedPair* currentPair = nullptr;     // the row last fetched by getPair
    uint16_t currentSlot = 0;               // its slot in currentBlock
    int32_t pairCount = 0;                  // number of rows
    int32_t maxWidth = 0;                   // widest line of the two sides, in columns
    uint8_t rowKind = 0;                    // kind given to appended rows: 1 differing, 0 equal
    int32_t contextRows = 0;                // equal rows kept visible around a differing stretch
    uint8_t lastKind = 0;                   // rowKind of the previous append
    int32_t contextLeft = 0;                // equal rows after a differing stretch still to flag visible
    uint32_t generation = 0;                // grows with every clear(): a new comparison's rows

private:
    int32_t currentBase = 0;  // index of the first row of currentBlock (valid while currentPair is set)
};
