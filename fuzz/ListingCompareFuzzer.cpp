// Fuzz target: reads the two halves of the input as saved directory
// listings and pairs their entries as a directory comparison does. Byte 0
// gives the sort mode (bits 0-1) and the directory options (bits 2-5: 0x01,
// 0x02, 0x04, 0x08; bit 6: 0x20, the right list primary). Every entry must
// be in its list's orders exactly once; the rows must show each list's
// lines in order, each at most once (exactly once unless rows are left out),
// and an equal row must pair entries that are the same under the options.
#include <cstddef>
#include <cstdint>
#include <set>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"
#include "sides/ListingReader.h"

namespace {

void readListing(const char* path, DirectoryContent& list) {
    ListingReader reader(path, nullptr);
    if (reader.openRead() != 0) __builtin_trap();
    while (std::unique_ptr<DirEntry> entry = reader.nextListedEntry()) list.appendEntry(std::move(entry));
}

void checkOrders(const DirectoryContent& list) {
    if (list.entryCount == 0) return;
    for (const std::unique_ptr<DirEntry*[]>* order : {&list.order, &list.byName}) {
        if (!*order) continue;
        std::set<const DirEntry*> seen;
        for (int32_t i = 0; i < list.entryCount; ++i)
            if (!(*order)[i] || !seen.insert((*order)[i]).second) __builtin_trap();
        for (const DirEntry* e = list.entries; e; e = e->nextEntry)
            if (!seen.count(e)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 32 * 1024) return 0;
    Settings settings;
    settings.SortMode = 1 + (data[0] & 3);
    settings.DirOptions = static_cast<uint16_t>(((data[0] >> 2) & 0x0F) | ((data[0] & 0x40) ? kDirSortRight : 0));
    ++data;
    --size;

    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    const size_t half = size / 2;
    files.addFile("left.dir", data, half);
    files.addFile("right.dir", data + half, size - half);
    DirectoryContent left, right;
    readListing("left.dir", left);
    readListing("right.dir", right);

    PairList rows;
    if (compareDirectories(left, right, rows, settings, nullptr) != 0) __builtin_trap();
    checkOrders(left);
    checkOrders(right);
    const bool everyLine = (settings.DirOptions & (kDirIgnoreSubdirs | kDirIgnoreSingles)) == 0;
    const bool ignoreDate = settings.DirOptions & kDirIgnoreDates, ignoreSize = settings.DirOptions & kDirIgnoreSizes;
    int32_t nextLeft = 0, nextRight = 0;
    for (int32_t r = 0; r < rows.pairCount; ++r) {
        const AlignedPair* p = rows.getPair(r);
        if (p->left == kNoLine && p->right == kNoLine) __builtin_trap();
        if (p->left != kNoLine) {
            if (p->left < nextLeft || p->left >= left.entryCount || (everyLine && p->left != nextLeft)) __builtin_trap();
            nextLeft = p->left + 1;
        }
        if (p->right != kNoLine) {
            if (p->right < nextRight || p->right >= right.entryCount || (everyLine && p->right != nextRight))
                __builtin_trap();
            nextRight = p->right + 1;
        }
        if (!(p->flags & kPairDiffers)) {
            const DirEntry* a = left.entryAt(p->left);
            const DirEntry* b = right.entryAt(p->right);
            if (!a || !b || !sameEntry(*a, *b, ignoreDate, ignoreSize)) __builtin_trap();
        }
    }
    if (everyLine && (nextLeft != left.entryCount || nextRight != right.entryCount)) __builtin_trap();
    return 0;
}
