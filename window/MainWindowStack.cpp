// The main window's stack of documents: opening a pair of a directory
// comparison on top, closing the shown one, going back to the parent, the
// next and previous differing pair, and files dropped from the shell.
#include <shlobj.h>

#include <string>

#include "document/CompareDocument.h"
#include "engine/ProgressMonitor.h"
#include "platform/win32/WideText.h"
#include "window/BrowseMode.h"
#include "window/MainWindow.h"

int MainWindow::openPairAt(int row) {
    if (row >= visibleRows) return kNothingToOpen;
    const int32_t p = rowMap.pairAt(row);
    if (p < 0 || p >= rowCount) return kNothingToOpen;
    CompareDocument* parent = document;
    std::unique_ptr<CompareDocument> opened = parent->openPair(p, progress);
    if (!opened) {
        progress.reset();
        showBox(parent->errorText.str(), "Error", MB_OK | MB_ICONWARNING);
        return kOpenFailed;
    }
    opened->parent = parent;
    documents_.push_back(std::move(opened));
    document = documents_.back().get();
    CompareDocument* shown = document;
    if (refresh() != 0) {
        // A failed refresh returns to the parent by itself (kCmdDirectoryComparison);
        // only a document that is still on top is dropped here.
        if (document == shown) returnToParent();
        return kOpenedButRefreshFailed;
    }
    if (isDirectoryComparison()) markRow(0, kBothSides);
    return kPairOpened;
}

void MainWindow::closeShownDocument() {
    CompareDocument& d = *document;
    modes.clear();
    // The undo rows name inserted lines of the contents that go now.
    d.discardUndo();
    d.closeSides();
    // The rows, the mark and the row map describe the closed comparison; a
    // click or a key must find none of them until the next refresh.
    d.pairs.clear();
    d.pairs.maxWidth = 0;
    d.removeMark();
    d.topRow = 0;
    rowCount = -1;
    columnOffset = 0;
    columnRange = 0;
    rowMap.clearFrom(0);
    modes.push(std::make_unique<BrowseMode>(*this));
    updateRanges();
    invalidateAll();
}

void MainWindow::returnToParent() {
    if (document == nullptr || document->parent == nullptr) return;
    CompareDocument* parent = document->parent;
    modes.clear();
    std::unique_ptr<CompareDocument> top = takeTopDocument();
    top.reset();
    document = parent;
    if (parent->left.content && parent->right.content) {
        if (parent->markAnchor >= 0) {
            const int32_t distance = parent->distanceFromTop(parent->cursorRow);
            if (distance < 0 || distance >= fullRows) parent->topRow = parent->cursorRow;
        }
        resetView();
    } else {
        (void)refresh();
    }
}

void MainWindow::openNeighbourPair(bool forward) {
    CompareDocument* parent = document->parent;
    if (parent == nullptr || !parent->left.content || !parent->right.content) return;
    if (!directoryLikeDocument(*parent)) return;
    const int32_t start = parent->markAnchor >= 0 ? parent->cursorRow : -1;
    int32_t found = -1;
    for (int32_t p = forward ? start + 1 : start - 1; p >= 0 && p < parent->pairs.pairCount;
         p += forward ? 1 : -1) {
        const AlignedPair* row = parent->pairs.getPair(p);
        if (row == nullptr) break;
        if (row->left >= 0 && row->right >= 0 && (row->flags & kPairShownMask) != 0) {
            found = p;
            break;
        }
    }
    if (found < 0) return;
    std::unique_ptr<CompareDocument> opened = parent->openPair(found, progress);
    if (!opened) {
        progress.reset();
        return;
    }
    opened->parent = parent;
    modes.clear();
    takeTopDocument().reset();
    documents_.push_back(std::move(opened));
    document = documents_.back().get();
    CompareDocument* shown = document;
    if (refresh() != 0 && document == shown) returnToParent();
}

// --- dropped files ---

namespace {

// Whether a WM_DROPFILES handle is a drop block that names at least one
// file: a memory block holding a DROPFILES whose list lies inside the block,
// starts with a name and ends in two NULs. The shell's functions trust the
// block (an empty list is miscounted, a bad offset read beyond it), so a
// handle posted by another program is checked here first.
bool dropNamesFiles(HDROP drop) {
    if (drop == nullptr) return false;
    const SIZE_T size = GlobalSize(drop);
    if (size < sizeof(DROPFILES)) return false;
    const auto* block = static_cast<const unsigned char*>(GlobalLock(drop));
    if (block == nullptr) return false;
    const auto* header = reinterpret_cast<const DROPFILES*>(block);
    bool named = false;
    if (header->pFiles >= sizeof(DROPFILES) && header->pFiles < size) {
        const size_t unit = header->fWide ? 2 : 1;
        const size_t units = (size - header->pFiles) / unit;
        auto at = [&](size_t k) {
            const unsigned char* p = block + header->pFiles + k * unit;
            return unit == 2 ? static_cast<unsigned>(p[0] | (p[1] << 8)) : static_cast<unsigned>(p[0]);
        };
        if (units >= 2 && at(0) != 0) {
            for (size_t k = 1; k < units && !named; ++k) named = at(k) == 0 && at(k - 1) == 0;
        }
    }
    GlobalUnlock(drop);
    return named;
}

}  // namespace

void MainWindow::onDropFiles(HDROP drop) {
    // Any process can post WM_DROPFILES with any handle: only a handle that
    // names files is read further (DragQueryPoint trusts the block it is
    // given) and given back, and one that is no drop block is left alone.
    if (!dropNamesFiles(drop)) {
        if (drop != nullptr && GlobalSize(drop) >= sizeof(DROPFILES)) DragFinish(drop);
        return;
    }
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    POINT at{};
    const bool inClient = DragQueryPoint(drop, &at) != FALSE;
    // Read wide, so that a name outside the ANSI code page arrives whole.
    auto nameOf = [drop](UINT index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring wide(length + 1, L'\0');
        const UINT copied = length > 0 ? DragQueryFileW(drop, index, &wide[0], length + 1) : 0;
        return DynString(platform::narrowText(wide.data(), copied).c_str());
    };
    DynString first = count > 0 ? nameOf(0) : DynString();
    DynString second = count > 1 ? nameOf(1) : DynString();
    DragFinish(drop);
    if (document == nullptr) return;
    if (askToSave() == kSaveCancelled) return;
    if (count >= 2) {
        replaceDocuments(first.str(), second.str(), nullptr, nullptr);
    } else {
        // One item replaces the side of the pane it was dropped on; the
        // other side keeps what it compares.
        const int side = inClient ? sideAt(at.x) : kLeftSide;
        DynString left(side == kLeftSide ? first.str() : document->left.path.str());
        DynString right(side == kRightSide ? first.str() : document->right.path.str());
        replaceDocuments(left.str(), right.str(), nullptr, nullptr);
    }
    (void)refresh();
}
