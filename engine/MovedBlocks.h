// Moved blocks: runs of lines that the comparison shows deleted in one place
// and inserted in another. They are found after matching, on the aligned
// rows as they stand, and change nothing in them: a moved block is a way of
// showing the same alignment.
//
// A left line is "changed" when its row differs, a right line the same. A
// moved block on the left is a run of consecutive changed left lines that is
// found, line for line the same (by the comparison's checksums, so filters
// and options count), as a run of consecutive changed right lines; the right
// side's blocks are found the same way the other way round, so a block
// deleted once and inserted twice marks both insertions. Two such runs with
// at most kMaxEditGap changed lines between them on each side are one block:
// the lines in between were edited (paired in order with the other side's,
// shown with their inline differences against the partner), inserted or
// deleted inside the moved block.
// A block holds at least kMinLines identical lines, kMinLines - 1 of them in
// one run, and kMinAlnum letters or digits, so that runs of braces and
// blank lines, and single lines that happen to recur, are not moves.
#pragma once

#include <cstdint>
#include <vector>

class EntryList;
class PairList;

// The partner of a line inserted inside a moved block: none.
constexpr int32_t kNoPartner = -1;

struct MovedLine {
    int32_t line;     // the line on its side
    int32_t partner;  // the line it corresponds to on the other side, or kNoPartner
    int32_t block;    // index into MovedBlocks::blocks
    bool edited;      // the partner's text differs (a line inside the block that changed)
};

struct MovedBlock {
    int side;           // 1: left lines, moved to right; 2: right lines, moved from left
    int32_t first;      // first line on its side
    int32_t last;       // last line on its side
    int32_t otherFirst; // the partner range on the other side
    int32_t otherLast;
};

class MovedBlocks {
public:
    static constexpr int32_t kMinLines = 3;
    static constexpr int32_t kMinAlnum = 20;
    static constexpr int32_t kMaxEditGap = 2;
    // A line whose text occurs more often than this among the changed lines
    // of the other side does not start a block: the search stays linear.
    static constexpr int32_t kMaxCandidates = 64;

    // Finds the blocks of rows over the two lists (text lists whose entries
    // the rows index; the letters and digits are counted on their texts).
    // Lines inserted by edits never move. Replaces what was found before.
    void find(PairList& rows, EntryList& left, EntryList& right);
    void clear();

    bool empty() const { return blocks.empty(); }
    // The moved line record of line on side (1 left, 2 right), or none.
    const MovedLine* lineOf(int side, int32_t line) const;

    std::vector<MovedBlock> blocks;
    std::vector<MovedLine> leftLines;   // by line
    std::vector<MovedLine> rightLines;  // by line
};
