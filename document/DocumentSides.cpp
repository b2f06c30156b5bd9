// The operations of a comparison document that work through its sides:
// loading and comparing, opening the pair of a row as a new document, and
// the questions the view asks of the side contents.
#include <memory>
#include <new>
#include <string>

#include "engine/RowLayout.h"
#include "document/CompareDocument.h"
#include "document/DocumentOwner.h"
#include "engine/LineList.h"
#include "engine/LineMatcher.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "sides/CompareSide.h"
#include "sides/SideLoading.h"

namespace {

// The process-wide settings, or the built-in defaults where none were
// installed (tests, tools).
const Settings& currentSettings() {
    if (const Settings* installed = settings()) return *installed;
    static const Settings defaults;
    return defaults;
}

}  // namespace

int CompareDocument::reloadAndCompare(ProgressMonitor* monitor) {
    errorText.assign("");
    failedSide = 0;
    try {
        return loadAndCompare(monitor);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

int CompareDocument::loadAndCompare(ProgressMonitor* monitor) {
    // The undo rows describe the old comparison, and their inserted lines
    // live in the old contents.
    discardUndo();
    const Settings& record = currentSettings();
    if (monitor) monitor->expectStages(3);
    // A side that fails to open may have let its content go: the rows of
    // the last comparison would then name lines that are no longer there.
    if (const int failed = openSides(left, right, record, monitor); failed != 0) {
        CompareSide& side = failed == 1 ? left : right;
        pairs.clear();
        findings.clear();
        failedSide = static_cast<int16_t>(failed);
        errorText.assign(side.errorText.str());
        return -1;
    }
    // The matcher says so when its indexes did not fit: the same message as
    // memory that ran out anywhere else.
    const int compared = compareSides(left, right, pairs, record, monitor, &findings);
    return compared == kMatchNoMemory ? outOfMemory() : compared;
}

int CompareDocument::outOfMemory() {
    // Whatever was built is let go, temporary files included, so that the
    // process has its memory back; the comparison is left empty.
    pairs.clear();
    discardUndo();
    closeSides();
    const std::string text = std::string("Not enough memory to compare ") + left.shownName() + " and " +
                             right.shownName();
    errorText.assign(text.c_str());
    return -1;
}

int CompareDocument::compareAgain() {
    discardUndo();
    if (!left.content || !right.content) return reloadAndCompare(nullptr);
    errorText.assign("");
    try {
        std::unique_ptr<ProgressMonitor> monitor = owner ? owner->makeProgressMonitor(1) : nullptr;
        const int compared = compareSides(left, right, pairs, currentSettings(), monitor.get(), &findings);
        return compared == kMatchNoMemory ? outOfMemory() : compared;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

void CompareDocument::closeSides() {
    (void)left.closeAndRemoveTemporary();
    left.releaseContent();
    (void)right.closeAndRemoveTemporary();
    right.releaseContent();
}

std::unique_ptr<CompareDocument> CompareDocument::openPair(int32_t row,
                                                           std::unique_ptr<ProgressMonitor>& monitor) {
    errorText.assign("");
    const AlignedPair* pair = pairs.getPair(row);
    if (!pair) return nullptr;
    DynStringPtr leftName = left.content ? left.content->itemName(pair->left) : nullptr;
    DynStringPtr rightName = right.content ? right.content->itemName(pair->right) : nullptr;
    if (row == cursorRow) {
        if (!(markSides & kLeftSide)) leftName.reset();
        if (!(markSides & kRightSide)) rightName.reset();
    }
    if (!leftName && !rightName) {
        // The window shows this text, so a row with nothing to open says so.
        errorText.assign("Nothing to open");
        return nullptr;
    }

    if (!monitor && owner) monitor = owner->makeProgressMonitor(2);
    if (monitor) monitor->expectStages(2);

    auto opened = std::make_unique<CompareDocument>(owner);
    CompareSide* failed = nullptr;
    if (opened->left.openEntry(std::move(leftName), left, monitor.get()) != CompareSide::kOk)
        failed = &opened->left;
    else if (opened->right.openEntry(std::move(rightName), right, monitor.get()) != CompareSide::kOk)
        failed = &opened->right;
    if (failed) {
        if (failed->errorText.length() > 0)
            errorText.assign(failed->errorText.str());
        else
            errorText.assignJoin(failed->shownName(), "\n\n", "Cannot be opened");
        opened.reset();
        monitor.reset();
        return nullptr;
    }
    markAnchor = markEnd = cursorRow = row;
    return opened;
}

DynStringPtr CompareDocument::itemNameOf(int32_t row, int side) {
    CompareSide& which = side == 0 ? left : right;
    if (!which.content) return nullptr;
    return which.content->itemName(pairs.pairSide(row, side == 0 ? 0 : 1));
}

ColumnSpec* CompareDocument::columnTableOf(int side, int layout) {
    static ColumnSpec kEmptyTable[1] = {{0, "", 0}};
    CompareSide& which = side == 0 ? left : right;
    if (!which.content) return kEmptyTable;
    return which.content->columnTable(layout);
}
