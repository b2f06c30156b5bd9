// Walking the file rows of a directory comparison.
#include "report/TreeWalk.h"

#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/DirectoryContent.h"

namespace {

// Whether the row's entry on a side, when it has one, is a file whose bytes
// can be read: FIFOs, sockets and devices are never opened (a FIFO would
// wait for a writer), and a link that leads nowhere cannot be.
bool readableOrAbsent(CompareDocument& directory, int32_t row, int side) {
    auto* list = dynamic_cast<DirectoryContent*>((side == 0 ? directory.left : directory.right).content.get());
    const DirEntry* entry = list ? list->entryAt(directory.pairs.pairSide(row, side)) : nullptr;
    return !entry || (entry->attributes & (kAttrSpecial | kAttrUnreadable)) == 0;
}

}  // namespace

std::string itemPathPart(const std::string& item) {
    std::string part;
    size_t start = 0;
    bool first = true;
    while (start <= item.size()) {
        size_t end = item.find_first_of("\\/", start);
        if (end == std::string::npos) end = item.size();
        const std::string component = item.substr(start, end - start);
        const bool drive = first && component.size() == 2 && component[1] == ':';
        first = false;
        if (!component.empty() && component != "." && component != ".." && !drive) {
            if (!part.empty()) part += '/';
            part += platform::unescapeText(component.c_str());
        }
        start = end + 1;
    }
    return part;
}

int walkFilePairs(CompareDocument& directory, const std::function<bool(TreeEntry&)>& visit,
                  std::string& error) {
    const int32_t rows = directory.pairs.pairCount;
    for (int32_t row = 0; row < rows; ++row) {
        DynStringPtr leftName = directory.itemNameOf(row, 0);
        DynStringPtr rightName = directory.itemNameOf(row, 1);
        TreeEntry entry;
        entry.row = row;
        if (leftName) entry.leftItem = leftName->text();
        if (rightName) entry.rightItem = rightName->text();
        if (entry.leftItem.empty() && entry.rightItem.empty()) continue;
        const std::string& either = entry.leftItem.empty() ? entry.rightItem : entry.leftItem;
        if (either.back() == '\\') continue;  // a subdirectory
        // A row that is no pair of files is in the listing (and its exit
        // status) but has no text to report.
        if (!readableOrAbsent(directory, row, 0) || !readableOrAbsent(directory, row, 1)) continue;

        directory.markSides = 3;
        directory.markAnchor = directory.markEnd = directory.cursorRow = row;
        std::unique_ptr<ProgressMonitor> monitor;
        std::unique_ptr<CompareDocument> pair = directory.openPair(row, monitor);
        directory.removeMark();
        if (!pair) {
            error = "cannot open " + either;
            if (!directory.errorText.equals("")) error += std::string(": ") + directory.errorText.str();
            return -1;
        }
        pair->parent = &directory;
        if (pair->reloadAndCompare(nullptr) != 0) {
            error = "cannot read " + either;
            return -1;
        }
        entry.pair = pair.get();
        const bool hasLeft = !entry.leftItem.empty();
        const bool hasRight = !entry.rightItem.empty();
        if ((hasLeft && entry.left.load(pair->left) != SideText::kLoaded) ||
            (hasRight && entry.right.load(pair->right) != SideText::kLoaded)) {
            error = "cannot read " + either;
            return -1;
        }
        entry.differs = !(hasLeft && hasRight) || pair->pairs.anyFlag(kPairDiffers);
        if (!visit(entry)) return 1;
    }
    return 0;
}
