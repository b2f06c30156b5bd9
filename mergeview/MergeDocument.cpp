// The merge view's document: the merged lines by stretch, changes as undo
// steps, and saving with a backup.
#include "mergeview/MergeDocument.h"

#include <algorithm>
#include <cstring>

#include "engine/SafeWriter.h"
#include "strings/FilePath.h"

namespace {

constexpr int kMarkerSize = 7;

// Drops one LF and, only in front of it, one CR, as MergeText::content does: "a\r\n" gives "a",
// while "a\r" stays whole because a lone CR is text.
std::string stripLineEnd(const std::string& line) {
    size_t n = line.size();
    if (n > 0 && line[n - 1] == '\n') {
        --n;
        if (n > 0 && line[n - 1] == '\r') --n;
    }
    return line.substr(0, n);
}

std::string loadProblem(int status, const std::string& path) {
    switch (status) {
    case MergeText::kTooLarge: return path + ": a file of 2 GiB or more cannot be merged";
    case MergeText::kBinary: return path + ": a binary file (it holds NUL bytes) cannot be merged";
    case MergeText::kNoMemory: return path + ": not enough memory to merge it";
    default: return path + ": cannot be read (is it missing or a folder?)";
    }
}

}  // namespace

int MergeDocument::open(const MergeRequest& request, const CompareOptions& options) {
    request_ = request;
    const std::pair<MergeText*, const std::string*> inputs[] = {
        {&base_, &request.base}, {&left_, &request.left}, {&right_, &request.right}};
    for (const auto& in : inputs) {
        const int status = in.first->load(in.second->c_str(), options);
        if (status != MergeText::kLoaded) {
            errorText_ = loadProblem(status, *in.second);
            return kOpenFailed;
        }
    }
    ThreeWayMerge merge;
    // No monitor is passed, so nothing can cancel the merge and the message need only speak of
    // memory.
    if (merge.run(base_, left_, right_, true, nullptr) != ThreeWayMerge::kMerged) {
        errorText_ = "not enough memory to merge";
        return kOpenFailed;
    }
    return build(merge);
}

int MergeDocument::openTexts(const MergeRequest& request, std::string base, std::string left,
                             std::string right) {
    request_ = request;
    const CompareOptions exact;
    if (base_.setText(std::move(base), exact) != MergeText::kLoaded ||
        left_.setText(std::move(left), exact) != MergeText::kLoaded ||
        right_.setText(std::move(right), exact) != MergeText::kLoaded) {
        errorText_ = "a binary text cannot be merged";
        return kOpenFailed;
    }
    ThreeWayMerge merge;
    if (merge.run(base_, left_, right_, true, nullptr) != ThreeWayMerge::kMerged) {
        errorText_ = "not enough memory to merge";
        return kOpenFailed;
    }
    return build(merge);
}

// Makes one block for each chunk in the same order, so a block's index is also its chunk's index.
// Blocks are not added or removed afterwards; edits only change their counts, positions and open
// flags, which is why undo steps can refer to them by index.
int MergeDocument::build(ThreeWayMerge& merge) {
    labels_.left = request_.leftLabel.empty() ? request_.left : request_.leftLabel;
    labels_.base = request_.baseLabel.empty() ? request_.base : request_.baseLabel;
    labels_.right = request_.rightLabel.empty() ? request_.right : request_.rightLabel;
    // Has to be known before the loop over the chunks, since appendLines and conflictLines end
    // their lines with it.
    lineEnd_ = mergeLineEnd(base_, left_, right_);
    blocks_.clear();
    merged_.clear();
    undo_.clear();
    redo_.clear();
    undoIds_.clear();
    redoIds_.clear();
    // Number 0 stands for the text as opened; the first change gets number 1.
    changeCount_ = savedChangeCount_ = nextChange_ = 0;
    savedOnce_ = savedClean_ = false;
    markerLines_ = 0;
    // Counts over all three inputs, so a marker-like line that base, left and right share adds
    // three.
    for (const MergeText* text : {&base_, &left_, &right_}) {
        for (int32_t i = 0; i < text->lineCount(); ++i) {
            if (looksLikeMarker(text->content(i))) ++markerLines_;
        }
    }
    for (const MergeChunk& c : merge.chunks()) {
        // The block starts where merged_ now ends and is open only when it is a conflict. Its line
        // count is filled in below, and its row fields by layout() after the loop.
        Block b{c.kind, c.baseStart, c.baseEnd, c.leftStart, c.leftEnd, c.rightStart, c.rightEnd,
                c.kind == ChunkKind::Conflict, static_cast<int32_t>(merged_.size()), 0, 0, 0};
        std::vector<std::string> lines;
        switch (c.kind) {
        case ChunkKind::Unchanged:
        case ChunkKind::LeftOnly:
        case ChunkKind::BothSame: appendLines(lines, left_, c.leftStart, c.leftEnd, true); break;
        case ChunkKind::RightOnly: appendLines(lines, right_, c.rightStart, c.rightEnd, false); break;
        case ChunkKind::Conflict: lines = conflictLines(b); break;
        }
        b.mergedCount = static_cast<int32_t>(lines.size());
        for (std::string& line : lines) merged_.push_back(std::move(line));
        blocks_.push_back(b);
    }
    layout();
    snapshotOutput();
    return kOpened;
}

// With own set, lines are copied byte for byte with the line end they have. Otherwise the line end
// is replaced: with lineEnd_ "\n", "x\r\n" becomes "x\n". A last line without a line end gets none
// in either case; mergedText adds one if more text follows.
void MergeDocument::appendLines(std::vector<std::string>& out, const MergeText& text, int32_t from,
                                int32_t to, bool own) const {
    for (int32_t i = from; i < to; ++i) {
        if (own) {
            out.emplace_back(text.whole(i));
        } else {
            std::string line(text.content(i));
            if (text.hasLineEnd(i)) line += lineEnd_;
            out.push_back(std::move(line));
        }
    }
}

// Builds the text of an unresolved conflict: two left lines and one right line give 2 + 1 + 3
// markers = 6 merged lines. The base lines are left out; they are shown only in the base pane.
std::vector<std::string> MergeDocument::conflictLines(const Block& b) const {
    std::vector<std::string> lines;
    auto marker = [&](char c, const std::string& label) {
        std::string line(static_cast<size_t>(kMarkerSize), c);
        if (!label.empty()) line += ' ' + label;
        lines.push_back(line + lineEnd_);
    };
    marker('<', labels_.left);
    appendLines(lines, left_, b.leftStart, b.leftEnd, true);
    marker('=', std::string());
    appendLines(lines, right_, b.rightStart, b.rightEnd, false);
    marker('>', labels_.right);
    return lines;
}

// Rebuilds the text from the inputs, never from merged_, so earlier edits of the block have no
// influence. For RightThenLeft, leftFirst is false and both is true: part 0 appends the right
// lines and part 1 the left ones. TakeRight stops after part 0.
std::vector<std::string> MergeDocument::resolutionLines(const Block& b, Resolution how) const {
    std::vector<std::string> lines;
    const bool leftFirst = how != Resolution::RightThenLeft && how != Resolution::TakeRight;
    const bool both = how == Resolution::LeftThenRight || how == Resolution::RightThenLeft;
    for (int part = 0; part < (both ? 2 : 1); ++part) {
        if ((part == 0) == leftFirst)
            appendLines(lines, left_, b.leftStart, b.leftEnd, true);
        else
            appendLines(lines, right_, b.rightStart, b.rightEnd, false);
    }
    return lines;
}

// Recomputes the line and row positions of the blocks from their counts, so it must run after any
// change to mergedCount. A block is as tall as its longest pane, and shorter panes pad: base 1,
// left 3, right 2 and 8 merged lines take 8 rows; once the right side is taken, merged has 2 lines
// and the block shrinks to 3 rows.
void MergeDocument::layout() {
    int32_t row = 0;
    int32_t line = 0;
    for (Block& b : blocks_) {
        b.mergedStart = line;
        line += b.mergedCount;
        b.rowStart = row;
        b.rowCount = std::max({b.baseEnd - b.baseStart, b.leftEnd - b.leftStart,
                               b.rightEnd - b.rightStart, b.mergedCount,
                               b.kind == ChunkKind::Conflict ? 1 : 0});
        row += b.rowCount;
    }
    rowCount_ = row;
}

// Relies on rowStart never decreasing. With starts 0, 4, 4, 9, row 5 finds the block at index 3 as
// the first one past it, so index 2 is the answer and the empty block 1 is passed over. It returns
// 0 even when there are no blocks, so callers check the row against rowCount_ first.
int32_t MergeDocument::blockOfRow(int32_t row) const {
    // The last block starting at or before the row that has rows.
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                               [](int32_t r, const Block& b) { return r < b.rowStart; });
    int32_t index = static_cast<int32_t>(it - blocks_.begin()) - 1;
    while (index > 0 && blocks_[static_cast<size_t>(index)].rowCount == 0) --index;
    return std::max(index, 0);
}

const MergeText& MergeDocument::input(MergePane pane) const {
    return pane == MergePane::Left ? left_ : pane == MergePane::Right ? right_ : base_;
}

// Returns false for a row outside the document or one where the pane only pads; an empty line
// returns true with empty text, so the two can be told apart.
bool MergeDocument::cellText(MergePane pane, int32_t row, std::string& text) const {
    text.clear();
    if (row < 0 || row >= rowCount_) return false;
    const Block& b = blocks_[static_cast<size_t>(blockOfRow(row))];
    const int32_t k = row - b.rowStart;
    if (pane == MergePane::Merged) {
        if (k >= b.mergedCount) return false;
        text = stripLineEnd(merged_[static_cast<size_t>(b.mergedStart + k)]);
        return true;
    }
    const int32_t start = pane == MergePane::Left ? b.leftStart : pane == MergePane::Right ? b.rightStart : b.baseStart;
    const int32_t end = pane == MergePane::Left ? b.leftEnd : pane == MergePane::Right ? b.rightEnd : b.baseEnd;
    if (start + k >= end) return false;
    text.assign(input(pane).content(start + k));
    return true;
}

// Line numbers count from 1, which leaves 0 free to mean that the pane has no line on this row.
// Numbers in the merged pane shift as edits add or remove lines above.
int32_t MergeDocument::cellLine(MergePane pane, int32_t row) const {
    if (row < 0 || row >= rowCount_) return 0;
    const Block& b = blocks_[static_cast<size_t>(blockOfRow(row))];
    const int32_t k = row - b.rowStart;
    switch (pane) {
    case MergePane::Merged: return k < b.mergedCount ? b.mergedStart + k + 1 : 0;
    case MergePane::Left: return b.leftStart + k < b.leftEnd ? b.leftStart + k + 1 : 0;
    case MergePane::Right: return b.rightStart + k < b.rightEnd ? b.rightStart + k + 1 : 0;
    case MergePane::Base: return b.baseStart + k < b.baseEnd ? b.baseStart + k + 1 : 0;
    }
    return 0;
}

// Measured in bytes, not characters. Merged lines are counted with their line end, so the result
// can be up to two more than the visible text; it is capped at 1048576.
int32_t MergeDocument::widestLine() const {
    size_t widest = 0;
    for (const MergeText* text : {&base_, &left_, &right_}) {
        for (int32_t i = 0; i < text->lineCount(); ++i) widest = std::max(widest, text->content(i).size());
    }
    for (const std::string& line : merged_) widest = std::max(widest, line.size());
    return static_cast<int32_t>(std::min<size_t>(widest, 1u << 20));
}

int32_t MergeDocument::openConflicts() const {
    return static_cast<int32_t>(std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.open; }));
}

// Counts by kind, which resolving does not change, so this total stays the same while
// openConflicts() falls.
int32_t MergeDocument::conflictCount() const {
    return static_cast<int32_t>(std::count_if(blocks_.begin(), blocks_.end(),
                                              [](const Block& b) { return b.kind == ChunkKind::Conflict; }));
}

// Searches after from, so -1 starts at block 0. Resolved conflicts are found too, because the kind
// is tested and not the open flag.
int32_t MergeDocument::nextConflict(int32_t from) const {
    for (size_t i = static_cast<size_t>(std::max(from + 1, 0)); i < blocks_.size(); ++i) {
        if (blocks_[i].kind == ChunkKind::Conflict) return static_cast<int32_t>(i);
    }
    return -1;
}

// A negative from starts at the last block. From block 0 nothing lies before, and the answer is
// -1; the search does not wrap around.
int32_t MergeDocument::previousConflict(int32_t from) const {
    int32_t i = from < 0 ? static_cast<int32_t>(blocks_.size()) - 1 : from - 1;
    for (; i >= 0; --i) {
        if (blocks_[static_cast<size_t>(i)].kind == ChunkKind::Conflict) return i;
    }
    return -1;
}

// A conflict that is already resolved or edited can be resolved again: whatever merged lines the
// block holds now are replaced as one undo step.
bool MergeDocument::resolve(int32_t block, Resolution how) {
    if (block < 0 || block >= static_cast<int32_t>(blocks_.size())) return false;
    const Block& b = blocks_[static_cast<size_t>(block)];
    if (b.kind != ChunkKind::Conflict) return false;
    change(b.mergedStart, b.mergedCount, resolutionLines(b, how), block, block, block, false, block);
    return true;
}

// Both rows are inclusive and may lie in different blocks. The new lines come without line ends
// and all go to the first block; the other blocks only lose lines.
bool MergeDocument::replaceRows(int32_t first, int32_t last, const std::vector<std::string>& lines) {
    if (first < 0 || last < first || last >= rowCount_) return false;
    const int32_t firstBlock = blockOfRow(first);
    const int32_t lastBlock = blockOfRow(last);
    // The merged lines on the rows: from the first row's line (or the end of
    // its block's lines when it pads) to the last row's line.
    const Block& fb = blocks_[static_cast<size_t>(firstBlock)];
    const Block& lb = blocks_[static_cast<size_t>(lastBlock)];
    // Rows beyond a block's merged lines are clamped to its end. With mergedStart 10, rowStart 12
    // and mergedCount 2, rows 13 to 15 give at = 10 + 1 = 11 and end = 10 + 2 = 12, so one line is
    // replaced.
    const int32_t at = fb.mergedStart + std::min(first - fb.rowStart, fb.mergedCount);
    const int32_t end = lb.mergedStart + std::min(last - lb.rowStart + 1, lb.mergedCount);
    // Clearing rows that show no merged line changes nothing.
    if (end <= at && lines.empty()) return false;
    std::vector<std::string> ended;
    ended.reserve(lines.size());
    for (const std::string& line : lines) ended.push_back(line + lineEnd_);
    change(at, std::max(end - at, 0), std::move(ended), firstBlock, lastBlock, firstBlock, true, -1);
    return true;
}

// Every edit goes through here. The step records the removed and inserted lines and, for blocks
// first to last, the counts and open flags before and after, so apply can run it either way
// without working anything out again. The anchor block receives the inserted lines; settle names a
// block to close, or -1.
void MergeDocument::change(int32_t at, int32_t removedCount, std::vector<std::string> lines,
                           int32_t first, int32_t last, int32_t anchor, bool settleTouched,
                           int32_t settle) {
    Step step;
    step.at = at;
    // Copied before apply erases these lines, since undo has no other source for them.
    step.removed.assign(merged_.begin() + at, merged_.begin() + at + removedCount);
    step.inserted = std::move(lines);
    step.firstBlock = first;
    for (int32_t i = first; i <= last; ++i) {
        const Block& b = blocks_[static_cast<size_t>(i)];
        step.countsBefore.push_back(b.mergedCount);
        step.openBefore.push_back(b.open ? 1 : 0);
        // Lines of this block inside the replaced range go; the anchor gets the new ones.
        const int32_t lo = std::max(b.mergedStart, at);
        const int32_t hi = std::min(b.mergedStart + b.mergedCount, at + removedCount);
        int32_t count = b.mergedCount - std::max(hi - lo, 0);
        if (i == anchor) count += static_cast<int32_t>(step.inserted.size());
        step.countsAfter.push_back(count);
        bool open = b.open;
        if (i == settle) open = false;
        // A typed edit settles a conflict that loses lines or receives the new ones. A block that
        // is spanned but loses nothing keeps its flag.
        if (settleTouched && (hi > lo || i == anchor)) open = false;
        step.openAfter.push_back(open ? 1 : 0);
    }
    apply(step, true);
    undo_.push_back(std::move(step));
    // Numbers are not reused after an undo. If change 2 was saved, then undone, and a new edit
    // made, that edit is 3, so it cannot be mistaken for the saved state.
    undoIds_.push_back(++nextChange_);
    changeCount_ = nextChange_;
    // Undone steps hold positions and counts for a text that this change has replaced, so they can
    // no longer be applied.
    redo_.clear();
    redoIds_.clear();
}

// Replaces one set of lines by the other at the same position, then restores the matching counts
// and flags. The positions fit only if merged_ is exactly as the step left it or found it, so
// steps must be applied in stack order.
void MergeDocument::apply(const Step& step, bool forward) {
    const std::vector<std::string>& out = forward ? step.removed : step.inserted;
    const std::vector<std::string>& in = forward ? step.inserted : step.removed;
    merged_.erase(merged_.begin() + step.at, merged_.begin() + step.at + static_cast<int32_t>(out.size()));
    merged_.insert(merged_.begin() + step.at, in.begin(), in.end());
    const std::vector<int32_t>& counts = forward ? step.countsAfter : step.countsBefore;
    const std::vector<uint8_t>& open = forward ? step.openAfter : step.openBefore;
    for (size_t k = 0; k < counts.size(); ++k) {
        Block& b = blocks_[static_cast<size_t>(step.firstBlock) + k];
        b.mergedCount = counts[k];
        b.open = open[k] != 0;
    }
    layout();
}

bool MergeDocument::undo() {
    if (undo_.empty()) return false;
    apply(undo_.back(), false);
    redo_.push_back(std::move(undo_.back()));
    redoIds_.push_back(undoIds_.back());
    undo_.pop_back();
    undoIds_.pop_back();
    // The state is now the one the step below produced, or the opened text when no step is left.
    changeCount_ = undoIds_.empty() ? 0 : undoIds_.back();
    return true;
}

bool MergeDocument::redo() {
    if (redo_.empty()) return false;
    apply(redo_.back(), true);
    undo_.push_back(std::move(redo_.back()));
    // The step keeps its old number, so redoing back to the saved state gives the saved number
    // again.
    undoIds_.push_back(redoIds_.back());
    redo_.pop_back();
    redoIds_.pop_back();
    changeCount_ = undoIds_.back();
    return true;
}

// The range is clipped to the document and padding rows are skipped, so fewer lines than rows may
// result. Each line ends in CR LF, whatever line end the merge itself uses.
std::string MergeDocument::copyRows(MergePane pane, int32_t first, int32_t last) const {
    std::string text;
    std::string line;
    for (int32_t row = std::max(first, 0); row <= last && row < rowCount_; ++row) {
        if (cellText(pane, row, line)) text += line + "\r\n";
    }
    return text;
}

std::string MergeDocument::mergedText() const {
    std::string text;
    size_t size = 0;
    for (const std::string& line : merged_) size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : merged_) {
        // An input's last line may lack a line end yet be followed by a marker or another block's
        // text; without this the two would run together. The very last line is left as it is.
        if (!text.empty() && text.back() != '\n') text += lineEnd_;
        text += line;
    }
    return text;
}

// Remembers the state of the output file for outputChangedOnDisk. With no output named it counts
// as not existing.
void MergeDocument::snapshotOutput() {
    outputIdentity_ = platform::FileIdentity();
    outputExisted_ = !request_.output.empty() && platform::os().fileIdentity(request_.output.c_str(), outputIdentity_);
}

bool MergeDocument::outputChangedOnDisk() const {
    platform::FileIdentity now;
    const bool exists = platform::os().fileIdentity(request_.output.c_str(), now);
    // A file that has appeared or vanished since the snapshot counts as changed, whatever it
    // holds.
    if (exists != outputExisted_) return true;
    return exists && !platform::sameContent(now, outputIdentity_);
}

int MergeDocument::save() {
    const std::string& path = request_.output;
    if (path.empty()) {
        errorText_ = "no output file was named";
        return kSaveFailed;
    }
    // Saved as a side is (SafeWriter): the old text becomes the backup, and
    // the inputs of the merge are never written over or taken as the backup.
    SafeWriter writer(path);
    writer.keep(request_.base.c_str());
    writer.keep(request_.left.c_str());
    writer.keep(request_.right.c_str());
    if (writer.writeWhole(mergedText()) != SafeWriter::kDone) {
        errorText_ = writer.errorText();
        return kSaveFailed;
    }
    // Only a successful write gets here, so after a failure the saved state and the snapshot still
    // describe the previous save.
    backupName_ = writer.backupName();
    savedChangeCount_ = changeCount_;
    savedOnce_ = true;
    // Fixed at the time of saving; undoing a resolution later reopens the conflict but does not
    // alter this flag.
    savedClean_ = openConflicts() == 0;
    // Taken again after the write, or the document's own save would be reported as a change made
    // on disk.
    snapshotOutput();
    return kSaveDone;
}
