// The three-way merge. The two alignments come from the line matcher, read
// back from its rows: an equal row pairs a base line with a line of the
// version. Walking the base, a line that both versions keep is a fixed
// point; whatever lies between two fixed points in each input is one
// stretch, classified by comparing its three texts. This gives the same
// stretches as overlapping the two lists of changes: two changes that touch
// (one ends where the other begins, or both insert at the same place) fall
// into one stretch, because no base line kept by both lies between them.
#include "merge/ThreeWayMerge.h"

#include <string>

#include "engine/LineFilterSet.h"

#include "engine/LineMatcher.h"
#include "engine/PairList.h"

namespace {

// Lines a0..a1-1 of a and b0..b1-1 of b are the same, one for one.
bool sameRange(const MergeText& a, int32_t a0, int32_t a1, const MergeText& b, int32_t b0,
               int32_t b1) {
    if (a1 - a0 != b1 - b0) return false;
    for (int32_t k = 0; k < a1 - a0; ++k) {
        if (!sameLine(a, a0 + k, b, b0 + k)) return false;
    }
    return true;
}

bool isAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Matched pairs of the rows, checked against the texts (a pair whose hashes
// agree but whose texts do not is no match). partner[i] becomes the b line
// matched with a line aOffset + i (as an index from bOffset), or -1.
void readMatches(PairList& rows, const MergeText& a, int32_t aOffset, const MergeText& b,
                 int32_t bOffset, std::vector<int32_t>& partner) {
    for (const PairBlock* block = rows.firstBlock.get(); block; block = block->next.get()) {
        for (int16_t slot = 0; slot < block->fill; ++slot) {
            const AlignedPair& pair = block->pairs[slot];
            if ((pair.flags & kPairDiffers) || pair.left < 0 || pair.right < 0) continue;
            if (sameLine(a, aOffset + pair.left, b, bOffset + pair.right)) {
                partner[static_cast<size_t>(pair.left)] = pair.right;
            }
        }
    }
}

}  // namespace

int ThreeWayMerge::align(MergeText& base, MergeText& side, std::vector<int32_t>& partner,
                         ProgressMonitor* monitor) {
    PairList rows;
    if (compareLists(base.entries(), side.entries(), rows, monitor, 0) != 0) return kFailed;
    partner.assign(static_cast<size_t>(base.lineCount()), -1);
    readMatches(rows, base, 0, side, 0, partner);
    return kMerged;
}

void ThreeWayMerge::addChunk(const MergeChunk& chunk) {
    if (chunk.kind == ChunkKind::Unchanged && !chunks_.empty() &&
        chunks_.back().kind == ChunkKind::Unchanged) {
        MergeChunk& last = chunks_.back();
        last.baseEnd = chunk.baseEnd;
        last.leftEnd = chunk.leftEnd;
        last.rightEnd = chunk.rightEnd;
        return;
    }
    chunks_.push_back(chunk);
}

void ThreeWayMerge::classify(int32_t b0, int32_t b1, int32_t l0, int32_t l1, int32_t r0,
                             int32_t r1) {
    const bool leftSame = sameRange(*base_, b0, b1, *left_, l0, l1);
    const bool rightSame = sameRange(*base_, b0, b1, *right_, r0, r1);
    ChunkKind kind;
    if (leftSame && rightSame) {
        kind = ChunkKind::Unchanged;
    } else if (leftSame) {
        kind = ChunkKind::RightOnly;
    } else if (rightSame) {
        kind = ChunkKind::LeftOnly;
    } else if (sameRange(*left_, l0, l1, *right_, r0, r1)) {
        kind = ChunkKind::BothSame;
    } else {
        kind = ChunkKind::Conflict;
    }
    addChunk({kind, b0, b1, l0, l1, r0, r1});
}

int ThreeWayMerge::run(MergeText& base, MergeText& left, MergeText& right, bool refineConflicts,
                       ProgressMonitor* monitor) {
    chunks_.clear();
    base_ = &base;
    left_ = &left;
    right_ = &right;
    std::vector<int32_t> toLeft;
    std::vector<int32_t> toRight;
    if (align(base, left, toLeft, monitor) != kMerged ||
        align(base, right, toRight, monitor) != kMerged) {
        return kFailed;
    }
    const int32_t nb = base.lineCount();
    int32_t b = 0;
    int32_t l = 0;
    int32_t r = 0;
    for (;;) {
        // The next base line kept by both versions, or the end of the base.
        int32_t fixed = b;
        while (fixed < nb && (toLeft[static_cast<size_t>(fixed)] < 0 ||
                              toRight[static_cast<size_t>(fixed)] < 0)) {
            ++fixed;
        }
        const int32_t leftEnd = fixed < nb ? toLeft[static_cast<size_t>(fixed)] : left.lineCount();
        const int32_t rightEnd = fixed < nb ? toRight[static_cast<size_t>(fixed)] : right.lineCount();
        if (fixed > b || leftEnd > l || rightEnd > r) classify(b, fixed, l, leftEnd, r, rightEnd);
        if (fixed >= nb) break;
        addChunk({ChunkKind::Unchanged, fixed, fixed + 1, leftEnd, leftEnd + 1, rightEnd,
                  rightEnd + 1});
        b = fixed + 1;
        l = leftEnd + 1;
        r = rightEnd + 1;
    }
    if (refineConflicts) {
        if (refine(monitor) != kMerged) {
            chunks_.clear();
            return kFailed;
        }
        joinConflicts();
    }
    settleFilteredConflicts();
    return kMerged;
}

void ThreeWayMerge::settleFilteredConflicts() {
    const CompareOptions& options = left_->options();
    if (!options.filters || !options.filters->hasEnabled(FilterKind::Ignore)) return;
    FilterMatcher matcher;
    std::string message;
    if (matcher.build(*options.filters, 1, options.ignoreCase, message) != LineFilterSet::kOk) return;
    auto allIgnored = [&](const MergeText& text, int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            const std::string_view line = text.content(i);
            if (matcher.ignores(line.data(), line.size()) != FilterMatcher::kYes) return false;
        }
        return true;
    };
    for (MergeChunk& chunk : chunks_) {
        if (chunk.kind != ChunkKind::Conflict) continue;
        if (allIgnored(*base_, chunk.baseStart, chunk.baseEnd) && allIgnored(*left_, chunk.leftStart, chunk.leftEnd) &&
            allIgnored(*right_, chunk.rightStart, chunk.rightEnd))
            chunk.kind = ChunkKind::BothSame;
    }
}

// Splits every conflict where its two sides share lines, as the matcher
// aligns the left text of the conflict with its right text.
int ThreeWayMerge::refine(ProgressMonitor* monitor) {
    std::vector<MergeChunk> refined;
    refined.reserve(chunks_.size());
    for (const MergeChunk& chunk : chunks_) {
        if (chunk.kind != ChunkKind::Conflict) {
            refined.push_back(chunk);
            continue;
        }
        EntryList leftLines;
        EntryList rightLines;
        if (!left_->fillEntries(leftLines, chunk.leftStart, chunk.leftEnd) ||
            !right_->fillEntries(rightLines, chunk.rightStart, chunk.rightEnd)) {
            return kFailed;
        }
        PairList rows;
        if (compareLists(leftLines, rightLines, rows, monitor, 0) != 0) return kFailed;
        std::vector<int32_t> partner(static_cast<size_t>(chunk.leftEnd - chunk.leftStart), -1);
        readMatches(rows, *left_, chunk.leftStart, *right_, chunk.rightStart, partner);

        // Walk the left lines: a run of matched lines is shared, everything
        // between two runs is a smaller conflict.
        const size_t first = refined.size();
        int32_t l = chunk.leftStart;
        int32_t r = chunk.rightStart;
        auto piece = [&](ChunkKind kind, int32_t lEnd, int32_t rEnd) {
            const bool isFirst = refined.size() == first;
            refined.push_back({kind, isFirst ? chunk.baseStart : chunk.baseEnd, chunk.baseEnd, l,
                               lEnd, r, rEnd});
            l = lEnd;
            r = rEnd;
        };
        for (int32_t i = chunk.leftStart; i < chunk.leftEnd; ++i) {
            const int32_t p = partner[static_cast<size_t>(i - chunk.leftStart)];
            if (p < 0) continue;
            const int32_t j = chunk.rightStart + p;
            if (i > l || j > r) piece(ChunkKind::Conflict, i, j);
            if (refined.size() > first && refined.back().kind == ChunkKind::BothSame) {
                refined.back().leftEnd = i + 1;
                refined.back().rightEnd = j + 1;
                l = i + 1;
                r = j + 1;
            } else {
                piece(ChunkKind::BothSame, i + 1, j + 1);
            }
        }
        if (chunk.leftEnd > l || chunk.rightEnd > r) piece(ChunkKind::Conflict, chunk.leftEnd, chunk.rightEnd);
    }
    chunks_.swap(refined);
    return kMerged;
}

// Joins two conflicts when only shared text lies between them (no change
// of one side) and that text is at most three lines long or holds no letter
// or digit.
void ThreeWayMerge::joinConflicts() {
    std::vector<MergeChunk> joined;
    joined.reserve(chunks_.size());
    size_t i = 0;
    while (i < chunks_.size()) {
        MergeChunk chunk = chunks_[i++];
        if (chunk.kind == ChunkKind::Conflict) {
            for (;;) {
                size_t next = i;
                int32_t gapLines = 0;
                bool gapAlnum = false;
                while (next < chunks_.size() && (chunks_[next].kind == ChunkKind::Unchanged ||
                                                 chunks_[next].kind == ChunkKind::BothSame)) {
                    const MergeChunk& gap = chunks_[next];
                    gapLines += gap.leftEnd - gap.leftStart;
                    for (int32_t k = gap.leftStart; k < gap.leftEnd && !gapAlnum; ++k) {
                        for (char c : left_->content(k)) {
                            if (isAlnum(static_cast<unsigned char>(c))) {
                                gapAlnum = true;
                                break;
                            }
                        }
                    }
                    ++next;
                }
                if (next >= chunks_.size() || chunks_[next].kind != ChunkKind::Conflict) break;
                if (gapLines > 3 && gapAlnum) break;
                const MergeChunk& end = chunks_[next];
                chunk.baseEnd = end.baseEnd;
                chunk.leftEnd = end.leftEnd;
                chunk.rightEnd = end.rightEnd;
                i = next + 1;
            }
        }
        joined.push_back(chunk);
    }
    chunks_.swap(joined);
}

int32_t ThreeWayMerge::conflictCount() const {
    int32_t n = 0;
    for (const MergeChunk& chunk : chunks_) {
        if (chunk.kind == ChunkKind::Conflict) ++n;
    }
    return n;
}

std::vector<MergedRow> ThreeWayMerge::rows() const {
    std::vector<MergedRow> result;
    for (size_t c = 0; c < chunks_.size(); ++c) {
        const MergeChunk& chunk = chunks_[c];
        const int32_t index = static_cast<int32_t>(c);
        auto add = [&](RowSource source, int32_t from, int32_t to) {
            for (int32_t k = from; k < to; ++k) result.push_back({source, k, index});
        };
        switch (chunk.kind) {
        case ChunkKind::RightOnly:
            add(RowSource::Right, chunk.rightStart, chunk.rightEnd);
            break;
        case ChunkKind::Conflict:
            add(RowSource::Left, chunk.leftStart, chunk.leftEnd);
            add(RowSource::Base, chunk.baseStart, chunk.baseEnd);
            add(RowSource::Right, chunk.rightStart, chunk.rightEnd);
            break;
        default:
            add(RowSource::Left, chunk.leftStart, chunk.leftEnd);
            break;
        }
    }
    return result;
}
