// The three-way merge: a base and two versions of it, left and right, merged
// line by line. Both versions are aligned with the base by the line matcher;
// a base line that both alignments keep is a fixed point, and the stretches
// between fixed points are compared: unchanged, changed on one side only
// (that side is taken), changed the same way on both sides (taken once), or
// changed differently on the two sides, a conflict.
//
// When conflicts are refined (the plain conflict style), each conflict is
// split where its two sides share lines, so that only the lines that really
// differ stay in conflict, and conflicts that end up close together (at most
// three lines apart, or apart only by lines without a letter or digit) are
// joined into one, which reads better than a string of small ones.
//
// With line filters among the comparison options, a conflict whose every
// line (base, left and right) a line filter matches is no conflict: the
// filters say its changes do not count, and the left text is taken as for a
// change made the same way on both sides.
#pragma once

#include <cstdint>
#include <vector>

#include "merge/MergeText.h"

class ProgressMonitor;

enum class ChunkKind : uint8_t {
    Unchanged,  // all three agree; the left text is taken
    LeftOnly,   // only the left side changed; its text is taken
    RightOnly,  // only the right side changed; its text is taken
    BothSame,   // both sides changed the same way; the left text is taken
    Conflict,   // both sides changed differently; both texts are kept
};

// One stretch of the merge, with its lines in each input (start inclusive,
// end exclusive). The stretches follow each other without gaps in each input.
// A refined conflict's pieces share out the base lines: the first piece holds
// the conflict's whole base range, the others an empty range at its end.
struct MergeChunk {
    ChunkKind kind;
    int32_t baseStart, baseEnd;
    int32_t leftStart, leftEnd;
    int32_t rightStart, rightEnd;
};

enum class RowSource : uint8_t { Base, Left, Right };

// One row of the merged result: which input's line it shows.
struct MergedRow {
    RowSource source;
    int32_t line;   // the line's index in that input
    int32_t chunk;  // index of the chunk the row belongs to
};

class ThreeWayMerge {
public:
    static constexpr int kMerged = 0;
    static constexpr int kFailed = -1;  // cancelled by the monitor, or out of memory

    // Merges the three texts; they must have been split with the same
    // comparison options. refine: refine and join conflicts as above.
    // Returns kMerged with chunks() filled, or kFailed with no chunks.
    [[nodiscard]] int run(MergeText& base, MergeText& left, MergeText& right, bool refine,
                          ProgressMonitor* monitor);

    const std::vector<MergeChunk>& chunks() const { return chunks_; }
    int32_t conflictCount() const;

    // The rows of the result in order: for every chunk the lines of the side
    // whose text it takes; for a conflict the left lines, then the base
    // lines, then the right lines.
    std::vector<MergedRow> rows() const;

private:
    int align(MergeText& base, MergeText& side, std::vector<int32_t>& partner,
              ProgressMonitor* monitor);
    void addChunk(const MergeChunk& chunk);
    void classify(int32_t b0, int32_t b1, int32_t l0, int32_t l1, int32_t r0, int32_t r1);
    int refine(ProgressMonitor* monitor);
    void joinConflicts();
    void settleFilteredConflicts();

    const MergeText* base_ = nullptr;
    const MergeText* left_ = nullptr;
    const MergeText* right_ = nullptr;
    std::vector<MergeChunk> chunks_;
};
