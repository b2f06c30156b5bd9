// Editing the aligned rows: paste and clear, applying and restoring windows
// of rows, and any number of undo and redo steps.
//
// An edit replaces a window of rows. Before it changes anything it saves the
// rows the window holds (an EditStep on the undo stack); undo saves the
// window as it is now, copies the saved rows back over it and keeps the rows
// it replaced as a step on the redo stack, and redo does the same the other
// way. A new edit drops the redo steps. Inserted line texts live in the
// side's content and are referred to by negative ids, so saving rows is
// copying plain records; a text leaves the store only when neither the rows
// nor any step name it any more.
#include <algorithm>
#include <new>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/PairCursor.h"
#include "engine/TextContent.h"

namespace {

int32_t& lineOfSide(AlignedPair& pair, int side) { return side == kLeftSide ? pair.left : pair.right; }

}  // namespace

int CompareDocument::paste(int side, int32_t row, int32_t count, DynStringPtr text, bool utf8) {
    if (side != kLeftSide && side != kRightSide) return kEditNotPossible;
    CompareSide& target = sideOf(side);
    if (!target.content || target.content->isDirectory()) return kEditNotPossible;
    auto* lines = dynamic_cast<FileLineList*>(target.content.get());
    if (!lines) return kEditNotPossible;
    if (row < 0 || row > pairs.pairCount) return kEditNotPossible;
    if (count < 0) count = 0;

    if (undoGeneration_ != pairs.generation) discardUndo();

    // Lines end at CR or CR LF; a lone LF belongs to its line, and a line
    // end at the very end starts no empty line. The adopted text is cut into
    // lines in place.
    PairList incoming;
    bool stopped = false;
    bool anyLine = false;
    char* p = text ? text->text() : nullptr;
    while (p && *p) {
        anyLine = true;
        char* const start = p;
        while (*p && *p != '\r') ++p;
        char* const end = p;
        if (*p == '\r') {
            ++p;
            if (*p == '\n') ++p;
        }
        *end = '\0';
        const int32_t id = lines->addInsertedLine(start, utf8);
        if (id > kFirstInsertedLine) {
            stopped = true;
            break;
        }
        const int16_t appended = side == kLeftSide ? incoming.appendPair(id, kNoLine) : incoming.appendPair(kNoLine, id);
        if (appended != 0) {
            (void)target.removeInsertedLine(id);
            stopped = true;
            break;
        }
    }
    // A text none of whose lines could be kept changes nothing: the edit
    // must not turn into clearing the rows.
    if (anyLine && incoming.pairCount == 0)
        return dynamic_cast<TextContent*>(lines) ? kEditStopped : kEditNotPossible;

    auto forgetUnplaced = [&](int32_t from) {
        PairCursor walk;
        if (walk.init(&incoming, from) != 0) return;
        while (AlignedPair* pair = walk.next()) (void)target.removeInsertedLine(lineOfSide(*pair, side));
    };

    const int32_t n = incoming.pairCount;
    const int32_t m = std::max(n, count);
    std::unique_ptr<PairList> saved = saveRows(row, m);
    if (!saved) {
        forgetUnplaced(0);
        return kEditStopped;
    }
    recordStep(std::move(saved), row, 0);
    EditStep& step = undoSteps.back();
    step.count = applyRows(side, row, count, incoming);
    if (editStopped_) {
        forgetUnplaced(rowsPlaced_);
        // The saved window must match the rows the edit really placed, or an
        // undo would bring back rows that were never replaced.
        step.rows->truncate(std::max(rowsPlaced_, count));
        return kEditStopped;
    }
    return stopped ? kEditStopped : kEditDone;
}

void CompareDocument::recordStep(std::unique_ptr<PairList> saved, int32_t row, int32_t count) {
    // A new edit makes the undone steps unreachable.
    std::vector<EditStep> dropped;
    dropped.swap(redoSteps);
    releaseLines(dropped);
    undoSteps.push_back(EditStep{std::move(saved), row, count});
    undoGeneration_ = pairs.generation;
}

int32_t CompareDocument::applyRows(int side, int32_t start, int32_t count, PairList& newRows) {
    editStopped_ = false;
    rowsPlaced_ = 0;
    PairCursor cursor;
    if (cursor.init(&pairs, start) < 0) {
        editStopped_ = newRows.pairCount > 0;
        return 0;
    }
    const uint8_t changed = static_cast<uint8_t>(kPairDiffers | editFlagOfSide(side));
    int32_t i = 0;
    PairCursor source;
    (void)source.init(&newRows, 0);
    while (AlignedPair* incoming = source.next()) {
        AlignedPair* taken = nullptr;
        if (!cursor.hasSplit() && cursor.row && (i < count || lineOfSide(*cursor.row, side) == kNoLine)) {
            taken = cursor.next();
            i += 1;
        } else {
            // Insert in front of the next row; at the end of the rows this
            // simply appends.
            if (cursor.split() < 0 || !(taken = cursor.appendRow())) {
                editStopped_ = true;
                break;
            }
            taken->left = kNoLine;
            taken->right = kNoLine;
            taken->flags = 0;
            i += 2;
        }
        lineOfSide(*taken, side) = lineOfSide(*incoming, side);
        taken->flags |= changed;
        ++rowsPlaced_;
    }
    if (cursor.hasSplit()) {
        cursor.rejoin(0);
    } else {
        // Fewer new lines than rows: the rest of the window loses its line.
        while (i < count && cursor.row) {
            AlignedPair* pair = cursor.next();
            lineOfSide(*pair, side) = kNoLine;
            pair->flags |= changed;
            ++i;
        }
    }
    return i;
}

int32_t CompareDocument::restoreRows(int32_t start, int32_t count, PairList& rows) {
    PairCursor cursor;
    if (cursor.init(&pairs, start) < 0) return 0;
    int32_t written = 0;
    int32_t overwritten = 0;
    PairCursor source;
    (void)source.init(&rows, 0);
    while (const AlignedPair* saved = source.next()) {
        if (overwritten < count && cursor.row && !cursor.hasSplit()) {
            *cursor.next() = *saved;
            ++overwritten;
        } else {
            AlignedPair* slot = nullptr;
            if (cursor.split() < 0 || !(slot = cursor.appendRow())) break;
            *slot = *saved;
        }
        ++written;
    }
    if (cursor.hasSplit()) {
        cursor.rejoin(0);
    } else if (overwritten < count && cursor.row) {
        // The window had more rows than were saved: drop the surplus.
        if (cursor.split() == 0) cursor.rejoin(count - overwritten);
    }
    return written;
}

std::unique_ptr<PairList> CompareDocument::saveRows(int32_t start, int32_t count) {
    std::unique_ptr<PairList> copy(new (std::nothrow) PairList());
    if (!copy) return nullptr;
    PairCursor from;
    if (from.init(&pairs, start) != 0) return copy;
    PairCursor to;
    (void)to.init(copy.get(), 0);
    for (int32_t n = 0; n < count; ++n) {
        const AlignedPair* pair = from.next();
        if (!pair) break;
        AlignedPair* slot = to.appendRow();
        if (!slot) return nullptr;
        *slot = *pair;
    }
    return copy;
}

int16_t CompareDocument::undo() { return replayStep(undoSteps, redoSteps); }

int16_t CompareDocument::redo() { return replayStep(redoSteps, undoSteps); }

int16_t CompareDocument::replayStep(std::vector<EditStep>& from, std::vector<EditStep>& to) {
    if (from.empty()) return 0;
    if (undoGeneration_ != pairs.generation) {
        // The rows were compared anew since the edits; the saved rows belong
        // to the old comparison and must never be applied to these.
        discardUndo();
        return 0;
    }
    EditStep& step = from.back();
    std::unique_ptr<PairList> current = saveRows(step.row, step.count);
    if (!current) return 0;
    const int32_t restored = restoreRows(step.row, step.count, *step.rows);
    EditStep reverse{std::move(current), step.row, restored};
    from.pop_back();
    to.push_back(std::move(reverse));
    return 1;
}

void CompareDocument::discardUndo() {
    std::vector<EditStep> dropped;
    dropped.swap(undoSteps);
    for (EditStep& step : redoSteps) dropped.push_back(std::move(step));
    redoSteps.clear();
    releaseLines(dropped);
}

void CompareDocument::releaseLines(std::vector<EditStep>& dropped) {
    for (int side : {kLeftSide, kRightSide}) {
        auto* text = dynamic_cast<TextContent*>(sideOf(side).content.get());
        if (!text) continue;
        std::vector<int32_t> ids;
        for (EditStep& step : dropped) {
            PairCursor walk;
            if (step.rows && walk.init(step.rows.get(), 0) == 0)
                while (AlignedPair* pair = walk.next())
                    if (lineOfSide(*pair, side) <= kFirstInsertedLine) ids.push_back(lineOfSide(*pair, side));
        }
        if (ids.empty()) continue;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::vector<bool> referenced(ids.size(), false);
        auto markReferenced = [&](PairList* rows) {
            PairCursor walk;
            if (!rows || walk.init(rows, 0) != 0) return;
            while (AlignedPair* pair = walk.next()) {
                const int32_t line = lineOfSide(*pair, side);
                if (line > kFirstInsertedLine) continue;
                const auto found = std::lower_bound(ids.begin(), ids.end(), line);
                if (found != ids.end() && *found == line) referenced[found - ids.begin()] = true;
            }
        };
        markReferenced(&pairs);
        for (EditStep& step : undoSteps) markReferenced(step.rows.get());
        for (EditStep& step : redoSteps) markReferenced(step.rows.get());
        for (size_t k = 0; k < ids.size(); ++k)
            if (!referenced[k]) (void)text->removeInsertedLine(ids[k]);
    }
}

void CompareDocument::clearMarked() {
    if ((markSides & kBothSides) && markAnchor >= 0) {
        if (undoGeneration_ != pairs.generation) discardUndo();
        // The step's window runs over every row of the mark, shown or not;
        // the clear changes lines only, never the number of rows.
        const int32_t first = markLow();
        const int32_t count = std::min(markHigh(), pairs.pairCount - 1) - first + 1;
        std::unique_ptr<PairList> saved = count > 0 ? saveRows(first, count) : nullptr;
        const bool recorded = saved != nullptr;
        if (!recorded) discardUndo();
        bool changed = false;
        MarkedPairs marked(*this);
        while (AlignedPair* pair = marked.next()) {
            for (int side : {kLeftSide, kRightSide}) {
                if (!(markSides & side)) continue;
                int32_t& line = lineOfSide(*pair, side);
                if (line == kNoLine) continue;
                // Without a step nothing names the line any more.
                if (!recorded && line <= kFirstInsertedLine) (void)sideOf(side).removeInsertedLine(line);
                line = kNoLine;
                pair->flags |= editFlagOfSide(side);
                changed = true;
            }
        }
        if (recorded && changed) recordStep(std::move(saved), first, count);
    }
    removeMark();
}
