// The comparison document: construction, paths, the mark, navigation over
// the aligned rows, and the change check. Editing and the comparison as
// text are in DocumentEditing.cpp; the operations that open, load and
// compare the sides are with the sides.
#include "document/CompareDocument.h"

#include "engine/PairCursor.h"

#include <utility>

#include "engine/LineList.h"
#include "engine/Settings.h"

CompareDocument::CompareDocument(DocumentOwner* documentOwner) : owner(documentOwner) {}

CompareDocument::~CompareDocument() {
    // Before the sides go: dropping the undo state removes inserted lines
    // from the edit side's content.
    discardUndo();
}

namespace {

// The side closes and takes text as its path and shown name.
void nameSide(CompareSide& side, const char* text) {
    (void)side.closeAndRemoveTemporary();
    side.releaseContent();
    const CompareSide named(text);
    side.assignFrom(named);
    side.displayName.assign(text);
}

}  // namespace

void CompareDocument::takePathsFromSettings(const Settings& record) {
    discardUndo();
    leftBase.parse(record.LeftPath.str());
    rightBase.parse(record.RightPath.str());
    nameSide(left, record.LeftFile.str());
    nameSide(right, record.RightFile.str());
}

void CompareDocument::setSidePath(int side, const char* text) {
    // The undo rows would name lines of the content released here.
    discardUndo();
    nameSide(side == 0 ? left : right, text);
    (side == 0 ? leftBase : rightBase).parse(text);
}

void CompareDocument::swapSides() {
    discardUndo();
    // assignFrom hands no temporary file over, so the ownership of the
    // extracted files travels with the paths here.
    const int16_t leftTemporary = left.isTemporary;
    const int16_t rightTemporary = right.isTemporary;
    const CompareSide formerLeft(left);
    left.assignFrom(right);
    right.assignFrom(formerLeft);
    left.isTemporary = rightTemporary;
    right.isTemporary = leftTemporary;
    std::swap(leftBase, rightBase);
}

int16_t CompareDocument::checkChanges(int* changedSide) {
    if (changedSide) *changedSide = 0;
    const int leftState = left.reopen();
    if (leftState != 0) {
        if (changedSide) *changedSide = 1;
        return static_cast<int16_t>(leftState);
    }
    const int rightState = right.reopen();
    if (rightState != 0 && changedSide) *changedSide = 2;
    return static_cast<int16_t>(rightState);
}

int32_t CompareDocument::maxLineCount() const {
    const int32_t l = left.lineCount();
    const int32_t r = right.lineCount();
    return l > r ? l : r;
}

void CompareDocument::clampTopRow(int32_t limit) {
    if (topRow > limit) topRow = limit;
}

bool CompareDocument::matchingHidden() {
    const Settings* record = settings();
    return record && !(record->Options & kOptShowMatching);
}

bool CompareDocument::isShown(const AlignedPair& pair) {
    return (pair.flags & kPairShownMask) || !matchingHidden();
}

bool CompareDocument::isMarked(int32_t i) const {
    if (i < 0) return markAnchor >= 0;
    return markLow() <= i && i <= markHigh();
}

void CompareDocument::normaliseMark() {
    if (markEnd < markAnchor) std::swap(markAnchor, markEnd);
}

void CompareDocument::removeMark() {
    markAnchor = -1;
    markEnd = -1;
    markSides = kNoSide;
}

// --- navigation ---

namespace {

bool isDiffering(const AlignedPair& pair) { return pair.flags & kPairDiffers; }

// Whether the row is of the kind that mode seeks (every row for mode 0).
bool isSought(const AlignedPair& pair, int mode) {
    if (mode > 0) return isDiffering(pair);
    if (mode < 0) return !isDiffering(pair);
    return true;
}

// Whether the row is of the kind that mode passes over (none for mode 0).
bool isPassedOver(const AlignedPair& pair, int mode) {
    if (mode == 0) return false;
    return !isSought(pair, mode);
}

}  // namespace

int32_t CompareDocument::nextOfKind(int32_t start, int32_t count, int mode) {
    if (start < 0) start = 0;
    const AlignedPair* first = pairs.getPair(start);
    if (!first) return start;
    const bool startSought = isSought(*first, mode);
    if (count == 0 && (mode == 0 || startSought)) return start;
    if (count > 0 && isPassedOver(*first, mode)) ++count;

    int32_t result = start;
    if (!pairs.getPair(start + 1)) return -1;
    bool previousSought = startSought;
    for (int32_t i = start + 1;; ++i) {
        const AlignedPair* pair = pairs.getPair(i);
        if (!pair) break;
        const bool sought = isSought(*pair, mode);
        const bool stretchStart = !previousSought;
        previousSought = sought;
        if (!sought) continue;
        result = i;
        if (count > 0) {
            if (--count == 0) return result;
        } else if (count == 0) {
            return result;
        } else if (stretchStart) {
            return result;
        }
    }
    return count == 0 ? -1 : result;
}

CompareDocument::DifferencePlace CompareDocument::differencePlace(int32_t pair) {
    DifferencePlace place;
    PairCursor cursor;
    if (cursor.init(&pairs, 0) != 0) return place;
    bool previousSought = false;
    while (const AlignedPair* row = cursor.next()) {
        const int32_t i = cursor.index - 1;
        const bool sought = isSought(*row, 1);
        if (sought && !previousSought) {
            ++place.count;
            if (i <= pair) place.number = place.count;
        }
        previousSought = sought;
    }
    return place;
}

int32_t CompareDocument::previousOfKind(int32_t start, int32_t count, int mode) {
    if (start == 0) return 0;
    if (count == 0) {
        const AlignedPair* at = pairs.getPair(start);
        if (mode == 0 || !at || isSought(*at, mode)) return start;
    }
    int32_t result = start;
    if (!pairs.getPair(start - 1)) return 0;
    for (int32_t i = start - 1; i >= 0; --i) {
        const AlignedPair* pair = pairs.getPair(i);
        if (!pair) break;
        if (!isSought(*pair, mode)) continue;
        result = i;
        if (i == 0) break;
        if (count > 0) {
            if (--count == 0) break;
        } else if (count == 0) {
            break;
        } else {
            const AlignedPair* before = pairs.getPair(i - 1);
            if (before && isPassedOver(*before, mode)) break;
        }
    }
    return result;
}

int32_t CompareDocument::distanceOfKind(int32_t from, int32_t to, int mode) {
    const AlignedPair* origin = pairs.getPair(from);
    if (!origin) return 0;
    const int32_t d = from <= to ? 1 : -1;
    int32_t count = (d == 1 && isPassedOver(*origin, mode)) ? -1 : 0;
    for (int32_t i = from; i != to;) {
        i += d;
        const AlignedPair* pair = pairs.getPair(i);
        if (!pair) break;
        if (!isPassedOver(*pair, mode)) count += d;
    }
    return count == -d ? 0 : count;
}

int32_t CompareDocument::distanceFromTop(int32_t row) {
    return distanceOfKind(topRow, row, matchingHidden() ? 1 : 0);
}

// --- the marked rows that are shown ---

MarkedPairs::MarkedPairs(CompareDocument& document)
    : document_(document), nextIndex_(document.isMarked(-1) ? document.markLow() : -1) {}

AlignedPair* MarkedPairs::next() {
    while (nextIndex_ >= 0 && document_.isMarked(nextIndex_)) {
        const int32_t i = nextIndex_++;
        AlignedPair* pair = document_.pairs.getPair(i);
        if (!pair) break;
        if (!CompareDocument::isShown(*pair)) continue;
        index_ = i;
        return pair;
    }
    nextIndex_ = -1;
    return nullptr;
}
