// Directory matching.
//
// The arrangement places the secondary list's entries in two passes. First
// the partners: for each primary entry in its sorted order, the secondary
// entry of the same kind and name is found by binary search in the
// secondary's name order and appended. Then every entry without partner, in
// scan order, is inserted into that sequence: after the partner of the
// nearest primary entry that precedes it in the sort order and has a
// partner, then forward over placed entries while they do not rank after it
// and are not named like its successor in the primary.
//
// Done literally, the second pass costs a walk over both lists per entry
// without partner, which is quadratic when two large directories differ
// much. Here the placed sequence is kept in blocks that know their latest
// ranking entry, so the forward walk skips whole blocks; placed entries are
// found by name through a hash table; the successor in the sorted primary is
// found by binary search. The result is the same sequence the literal walk
// gives.
#include "sides/DirectoryMatch.h"

#include <algorithm>
#include <memory>
#include <string>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "sides/CompareSide.h"
#include "sides/ContentCompare.h"
#include "sides/DirectoryContent.h"
#include "strings/DirEntry.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

bool hasPartner(const DirEntry& entry) { return (entry.attributes & kAttrNoPartner) == 0; }

int dateRule(const DirEntry& a, const DirEntry& b) {
    if (a.date != b.date) return a.date > b.date ? -1 : 1;
    if (a.time != b.time) return a.time > b.time ? -1 : 1;
    return 0;
}

int nameRule(const DirEntry& a, const DirEntry& b) {
    const int byName = sign(std::strcmp(a.name.str(), b.name.str()));
    if (byName != 0) return byName;
    const int byExt = sign(std::strcmp(a.ext, b.ext));
    if (byExt != 0) return byExt;
    // Names shown alike (readme.txt and README.TXT as 8.3 names) stay apart
    // by the names the system knows, so each finds its own partner.
    return sign(std::strcmp(a.systemText(), b.systemText()));
}

// A pair whose times differ in the seconds alone: the cells show minutes.
bool differsInSecondsOnly(const DirEntry& a, const DirEntry& b) {
    return a.date == b.date && a.time != b.time && (a.time & 0xFFFF0000u) == (b.time & 0xFFFF0000u);
}

// A file of data: its bytes can be read. FIFOs, sockets and devices are
// listed but never opened (a FIFO would wait for a writer).
bool isFile(const DirEntry& e) {
    return (e.attributes & (kAttrDirectory | kAttrUnreadable | kAttrSpecial)) == 0;
}

// Compares two same-named files by content: the bytes of two files, the
// stored CRC-32 of two archive members, or a file against a member's CRC.
// Entries with no content to look at (listing files) fall back to date and
// size. Returns the row kind (0 equal, 1 differing), or -1 when cancelled;
// an entry that cannot be read is marked so.
int compareByContent(DirectoryContent& listA, DirEntry& a, DirectoryContent& listB, DirEntry& b,
                     ContentComparer& comparer, ProgressMonitor* monitor) {
    if (a.size != b.size) return 1;
    const bool aCrc = a.hasCrc, bCrc = b.hasCrc;
    const std::string pathA = aCrc ? std::string() : listA.systemPathOf(a);
    const std::string pathB = bCrc ? std::string() : listB.systemPathOf(b);
    int result;
    if (aCrc && bCrc) return a.crc == b.crc ? 0 : 1;
    if (aCrc && !pathB.empty()) {
        result = comparer.compareWithCrc(pathB.c_str(), b.size, a.crc, monitor);
        if (result == ContentComparer::kLeftUnreadable) result = ContentComparer::kRightUnreadable;
    } else if (bCrc && !pathA.empty()) {
        result = comparer.compareWithCrc(pathA.c_str(), a.size, b.crc, monitor);
    } else if (!pathA.empty() && !pathB.empty()) {
        result = comparer.compareFiles(pathA.c_str(), pathB.c_str(), a.size, monitor);
    } else {
        return a.time == b.time && a.date == b.date ? 0 : 1;
    }
    switch (result) {
    case ContentComparer::kSame: return 0;
    case ContentComparer::kCancelled: return -1;
    case ContentComparer::kLeftUnreadable: a.attributes |= kAttrUnreadable; return 1;
    case ContentComparer::kRightUnreadable: b.attributes |= kAttrUnreadable; return 1;
    default: return 1;
    }
}

std::string_view nameOf(const DirEntry& entry) { return std::string_view(entry.name.str()); }

void markAllWithoutPartner(DirectoryContent& list) {
    for (DirEntry* e = list.entries; e; e = e->nextEntry) e->attributes |= kAttrNoPartner;
}

std::unique_ptr<DirEntry*[]> chainArray(const DirectoryContent& list) {
    auto array = std::make_unique<DirEntry*[]>(size_t(list.entryCount));
    int32_t i = 0;
    for (DirEntry* e = list.entries; e && i < list.entryCount; e = e->nextEntry) array[i++] = e;
    return array;
}

// The secondary's order while entries without partner are inserted into it:
// a sequence in blocks of at most kMaxBlock entries. Each block remembers an
// entry that ranks last within it under the mode, so that a search for the
// first entry ranking after a given one passes over whole blocks.
class PlacedSequence {
public:
    struct Position {
        size_t block;  // ordinal of the block; blocks_.size() is the end
        size_t index;  // within the block
    };

    PlacedSequence(DirEntry* const* initial, size_t count, int mode) : mode_(mode) {
        for (size_t at = 0; at < count || blocks_.empty(); at += kInitialBlock) {
            auto block = std::make_unique<Block>();
            const size_t end = std::min(count, at + kInitialBlock);
            block->items.assign(initial + std::min(at, count), initial + end);
            blocks_.push_back(std::move(block));
        }
        for (size_t b = 0; b < blocks_.size(); ++b) {
            blocks_[b]->ordinal = b;
            refreshTop(*blocks_[b]);
            for (DirEntry* e : blocks_[b]->items) noteEntry(e, blocks_[b].get());
        }
    }

    Position start() const { return {0, 0}; }

    // The position of the first placed entry with this name, or none.
    bool firstNamed(std::string_view name, Position& first) const {
        auto found = byName_.find(name);
        if (found == byName_.end()) return false;
        bool any = false;
        for (const DirEntry* e : found->second) {
            const Position p = positionOf(e);
            if (!any || before(p, first)) first = p;
            any = true;
        }
        return any;
    }

    // The first position at or after from holding an entry with this name;
    // the end when there is none.
    Position firstNamedFrom(std::string_view name, Position from) const {
        Position best = endPosition();
        auto found = byName_.find(name);
        if (found == byName_.end()) return best;
        for (const DirEntry* e : found->second) {
            const Position p = positionOf(e);
            if (!before(p, from) && before(p, best)) best = p;
        }
        return best;
    }

    // The first position at or after from whose entry ranks after e
    // (compareEntries(e, entry) < 0); the end when there is none.
    Position firstRankingAfter(const DirEntry& e, Position from) const {
        for (size_t b = from.block; b < blocks_.size(); ++b) {
            const Block& block = *blocks_[b];
            const size_t first = b == from.block ? from.index : 0;
            if (first >= block.items.size()) continue;
            if (first == 0 && (!block.top || compareEntries(e, *block.top, mode_) >= 0)) continue;
            for (size_t i = first; i < block.items.size(); ++i)
                if (compareEntries(e, *block.items[i], mode_) < 0) return {b, i};
        }
        return endPosition();
    }

    // The position after p (the first position when p is the first one is
    // handled by the caller).
    Position after(Position p) const {
        ++p.index;
        return p;
    }

    bool isFirst(Position p) const { return normal(p).block == 0 && normal(p).index == 0; }

    void insert(Position at, DirEntry* e) {
        at = normal(at);
        if (at.block == blocks_.size()) {
            at.block = blocks_.size() - 1;
            at.index = blocks_.back()->items.size();
        }
        Block& block = *blocks_[at.block];
        block.items.insert(block.items.begin() + static_cast<long>(at.index), e);
        if (!block.top || compareEntries(*e, *block.top, mode_) > 0) block.top = e;
        noteEntry(e, &block);
        if (block.items.size() > kMaxBlock) split(at.block);
    }

    void copyTo(DirEntry** out) const {
        for (const auto& block : blocks_)
            for (DirEntry* e : block->items) *out++ = e;
    }

private:
    static constexpr size_t kInitialBlock = 256;
    static constexpr size_t kMaxBlock = 512;

    struct Block {
        std::vector<DirEntry*> items;
        const DirEntry* top = nullptr;  // ranks last in items, none when empty
        size_t ordinal = 0;             // index in blocks_
    };

    Position endPosition() const { return {blocks_.size(), 0}; }

    // A position past the end of its block names the start of the next.
    Position normal(Position p) const {
        while (p.block < blocks_.size() && p.index >= blocks_[p.block]->items.size()) {
            ++p.block;
            p.index = 0;
        }
        if (p.block >= blocks_.size()) return endPosition();
        return p;
    }

    bool before(Position a, Position b) const {
        a = normal(a);
        b = normal(b);
        return a.block != b.block ? a.block < b.block : a.index < b.index;
    }

    Position positionOf(const DirEntry* e) const {
        const Block* block = blockOf_.at(e);
        const auto& items = block->items;
        const size_t index = size_t(std::find(items.begin(), items.end(), e) - items.begin());
        return {block->ordinal, index};
    }

    void noteEntry(DirEntry* e, Block* block) {
        blockOf_[e] = block;
        auto& named = byName_[nameOf(*e)];
        if (std::find(named.begin(), named.end(), e) == named.end()) named.push_back(e);
    }

    void refreshTop(Block& block) {
        block.top = nullptr;
        for (const DirEntry* e : block.items)
            if (!block.top || compareEntries(*e, *block.top, mode_) > 0) block.top = e;
    }

    void split(size_t b) {
        auto tail = std::make_unique<Block>();
        Block& head = *blocks_[b];
        const size_t half = head.items.size() / 2;
        tail->items.assign(head.items.begin() + static_cast<long>(half), head.items.end());
        head.items.resize(half);
        refreshTop(head);
        refreshTop(*tail);
        for (DirEntry* e : tail->items) blockOf_[e] = tail.get();
        blocks_.insert(blocks_.begin() + static_cast<long>(b + 1), std::move(tail));
        for (size_t k = b + 1; k < blocks_.size(); ++k) blocks_[k]->ordinal = k;
    }

    int mode_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::unordered_map<const DirEntry*, Block*> blockOf_;
    std::unordered_map<std::string_view, std::vector<DirEntry*>> byName_;
};

// For each name, the last position of the order that holds an entry of that
// name: answers "is an entry with this name at position j or later?".
class LastPositions {
public:
    LastPositions(DirEntry* const* order, int32_t count) {
        last_.reserve(size_t(count));
        for (int32_t k = 0; k < count; ++k) last_[nameOf(*order[k])] = k;
    }
    bool foundFrom(const DirEntry& entry, int32_t from) const {
        auto found = last_.find(nameOf(entry));
        return found != last_.end() && found->second >= from;
    }

private:
    std::unordered_map<std::string_view, int32_t> last_;
};

}  // namespace

int compareEntries(const DirEntry& a, const DirEntry& b, int mode) {
    const bool aDir = (a.attributes & kAttrDirectory) != 0;
    const bool bDir = (b.attributes & kAttrDirectory) != 0;
    if (aDir != bDir) return aDir ? -1 : 1;
    switch (mode) {
    case kSortExtension: {
        const int byExt = sign(std::strcmp(a.ext, b.ext));
        return byExt != 0 ? byExt : nameRule(a, b);
    }
    case kSortDate:
        return dateRule(a, b);
    case kSortSize:
        // Compared as unsigned sizes: the difference of two sizes 2 GiB or
        // more apart does not fit a signed 32-bit value, and an ordering
        // that is not transitive would break the sort.
        if (a.size != b.size) return a.size > b.size ? -1 : 1;
        return dateRule(a, b);
    default:
        return nameRule(a, b);
    }
}

bool sameName(const DirEntry& a, const DirEntry* b) {
    return b != nullptr && std::strcmp(a.name.str(), b->name.str()) == 0;
}

bool sameEntry(const DirEntry& a, const DirEntry& b, bool ignoreDate, bool ignoreSize) {
    return (ignoreDate || (a.time == b.time && a.date == b.date)) &&
           (ignoreSize || a.size == b.size) && a.name.compare(b.name) == 0;
}

void sortList(DirectoryContent& list, int mode) {
    if (list.entryCount <= 0) return;
    if (!list.order) list.order = chainArray(list);
    markAllWithoutPartner(list);
    if (list.sortMode == mode) return;
    list.sortMode = mode;
    std::sort(list.order.get(), list.order.get() + list.entryCount,
              [mode](const DirEntry* a, const DirEntry* b) { return compareEntries(*a, *b, mode) < 0; });
}

int arrangeAgainst(DirectoryContent& secondary, DirectoryContent& primary, ProgressMonitor* monitor) {
    DirectoryContent& S = secondary;
    DirectoryContent& P = primary;
    int32_t counter = 0;
    auto stepCancelled = [&]() { return monitor && monitor->step(S.entryCount, ++counter) != 0; };

    if (S.entryCount > 0) {
        markAllWithoutPartner(S);
        if (!S.byName) {
            if (!S.order) S.order = std::make_unique<DirEntry*[]>(size_t(S.entryCount));
            S.byName = chainArray(S);
            std::sort(S.byName.get(), S.byName.get() + S.entryCount,
                      [](const DirEntry* a, const DirEntry* b) {
                          return compareEntries(*a, *b, kSortName) < 0;
                      });
        }
    }

    // Partners, in the primary's order. Several entries of the same kind and
    // name (a hand-made listing) pair one to one: each takes the first of its
    // equals in the name order that is still free.
    const int32_t primaryCount = P.order ? P.entryCount : 0;
    int32_t placed = 0;
    if (S.entryCount > 0) {
        DirEntry** first = S.byName.get();
        DirEntry** last = first + S.entryCount;
        for (int32_t k = 0; k < primaryCount; ++k) {
            DirEntry* p = P.order[k];
            auto range = std::equal_range(first, last, p, [](const DirEntry* a, const DirEntry* b) {
                return compareEntries(*a, *b, kSortName) < 0;
            });
            DirEntry** free = std::find_if(range.first, range.second,
                                           [](const DirEntry* e) { return !hasPartner(*e); });
            if (free == range.second) continue;
            p->attributes &= uint16_t(~kAttrNoPartner);
            (*free)->attributes &= uint16_t(~kAttrNoPartner);
            S.order[placed++] = *free;
            if (stepCancelled()) return -1;
        }
    }

    const int mode = P.sortMode;
    S.sortMode = -1;
    if (placed == S.entryCount) return 0;

    // For each primary position, the nearest position at or before it whose
    // entry has a partner (-1 when none).
    std::vector<int32_t> previousPartnered(static_cast<size_t>(primaryCount));
    for (int32_t k = 0, last = -1; k < primaryCount; ++k) {
        if (hasPartner(*P.order[k])) last = k;
        previousPartnered[size_t(k)] = last;
    }
    const bool primarySorted = P.sortMode != -1;

    PlacedSequence sequence(S.order.get(), size_t(placed), mode);
    for (DirEntry* e = S.entries; e; e = e->nextEntry) {
        if (hasPartner(*e)) continue;
        // k: the primary entries that do not come after e.
        int32_t k;
        if (primarySorted) {
            DirEntry** begin = P.order.get();
            k = int32_t(std::upper_bound(begin, begin + primaryCount, e,
                                         [mode](const DirEntry* x, const DirEntry* y) {
                                             return compareEntries(*x, *y, mode) < 0;
                                         }) -
                        begin);
        } else {
            k = 0;
            while (k < primaryCount && compareEntries(*e, *P.order[k], mode) >= 0) ++k;
        }
        const DirEntry* successor = k < primaryCount ? P.order[k] : nullptr;

        // After the first placed entry named like the nearest preceding
        // primary entry with a partner.
        PlacedSequence::Position from = sequence.start();
        for (int32_t q = k > 0 ? previousPartnered[size_t(k - 1)] : -1; q >= 0;
             q = q > 0 ? previousPartnered[size_t(q - 1)] : -1) {
            PlacedSequence::Position named{0, 0};
            if (sequence.firstNamed(nameOf(*P.order[q]), named)) {
                if (!sequence.isFirst(named)) from = sequence.after(named);
                break;
            }
        }

        PlacedSequence::Position at = sequence.firstRankingAfter(*e, from);
        if (successor) {
            const PlacedSequence::Position partner = sequence.firstNamedFrom(nameOf(*successor), from);
            if (partner.block < at.block || (partner.block == at.block && partner.index < at.index))
                at = partner;
        }
        sequence.insert(at, e);
        if (stepCancelled()) return -1;
    }
    sequence.copyTo(S.order.get());
    return 0;
}

int compareDirectories(DirectoryContent& left, DirectoryContent& right, PairList& rows,
                       const Settings& settings, ProgressMonitor* monitor) {
    const uint16_t options = settings.DirOptions;
    const bool filtering = settings.filters.hasEnabled();
    const bool rightPrimary = (options & kDirSortRight) != 0;
    DirectoryContent& P = rightPrimary ? right : left;
    DirectoryContent& S = rightPrimary ? left : right;

    rows.clear();
    rows.maxWidth = std::max(rows.maxWidth, int32_t(40));
    if (monitor) {
        monitor->expectStages(3);
        monitor->setCaption("Sorting the entries");
    }
    sortList(P, settings.SortMode);
    if (monitor) monitor->setCaption("Pairing the entries");
    if (arrangeAgainst(S, P, monitor) < 0) return -1;
    if (monitor) monitor->setCaption("Comparing the entries");

    const int32_t nP = P.order ? P.lineCount() : 0;
    const int32_t nS = S.order ? S.lineCount() : 0;
    const LastPositions aheadInP(P.order.get(), nP);
    const LastPositions aheadInS(S.order.get(), nS);
    // With contents compared, dates are shown but not compared.
    const bool byContent = (options & kDirCompareContents) != 0;
    const bool ignoreDate = (options & kDirIgnoreDates) != 0 || byContent;
    const bool ignoreSize = (options & kDirIgnoreSizes) != 0;
    std::unique_ptr<ContentComparer> comparer;
    if (byContent) comparer = std::make_unique<ContentComparer>();
    bool secondsShown = false;
    for (DirEntry* e = P.entries; e; e = e->nextEntry) e->attributes &= uint16_t(~kAttrShowSeconds);
    for (DirEntry* e = S.entries; e; e = e->nextEntry) e->attributes &= uint16_t(~kAttrShowSeconds);

    int32_t i = 0, j = 0;
    for (;;) {
        DirEntry* a = nullptr;
        DirEntry* b = nullptr;
        if (i >= 0) {
            if (i < nP) a = P.order[i];
            else i = -1;
        }
        if (j >= 0) {
            if (j < nS) b = S.order[j];
            else j = -1;
        }
        if (i < 0 && j < 0) break;

        int32_t li = i, lj = j;
        rows.rowKind = 1;
        if (a && b) {
            if (sameName(*a, b)) {
                if ((a->attributes | b->attributes) & kAttrUnreadable) {
                    rows.rowKind = 1;
                } else if ((a->attributes ^ b->attributes) & kAttrSpecial) {
                    rows.rowKind = 1;  // a FIFO against a file, a socket against a device
                } else if (byContent && (a->attributes & kAttrSpecial)) {
                    rows.rowKind = 0;  // two of a kind, with no bytes to compare
                } else if (byContent && isFile(*a) && isFile(*b)) {
                    int kind = compareByContent(P, *a, S, *b, *comparer, monitor);
                    if (kind < 0) return -1;
                    // Files whose bytes differ may still be the same text
                    // under the filters.
                    if (kind == 1 && filtering && !a->hasCrc && !b->hasCrc &&
                        !((a->attributes | b->attributes) & kAttrUnreadable)) {
                        const std::string pathA = P.systemPathOf(*a), pathB = S.systemPathOf(*b);
                        if (!pathA.empty() && !pathB.empty())
                            kind = filteredTextsDiffer(pathA.c_str(), pathB.c_str(), settings);
                    }
                    rows.rowKind = uint8_t(kind);
                } else if (sameEntry(*a, *b, ignoreDate, ignoreSize)) {
                    rows.rowKind = 0;
                } else if (!ignoreDate && differsInSecondsOnly(*a, *b) && (ignoreSize || a->size == b->size)) {
                    a->attributes |= kAttrShowSeconds;
                    b->attributes |= kAttrShowSeconds;
                    secondsShown = true;
                }
            } else if (hasPartner(*a)) {
                if (aheadInS.foundFrom(*a, j)) li = -1;
            } else if (hasPartner(*b)) {
                if (aheadInP.foundFrom(*b, i)) lj = -1;
            } else if (compareEntries(*a, *b, P.sortMode) > 0) {
                li = -1;
            } else {
                lj = -1;
            }
        }
        if (monitor && monitor->step(nP + nS, i + j) != 0) return -1;
        if (li != -1) ++i;
        if (lj != -1) ++j;

        const bool withDirectory = (li != -1 && (a->attributes & kAttrDirectory)) ||
                                   (lj != -1 && (b->attributes & kAttrDirectory));
        const bool single = li == -1 || lj == -1;
        if ((options & kDirIgnoreSubdirs) && withDirectory) continue;
        if ((options & kDirIgnoreSingles) && single) continue;
        const int16_t stored = rightPrimary ? rows.appendPair(lj, li) : rows.appendPair(li, lj);
        if (stored != 0) return -1;
    }
    if (monitor && monitor->step(1, 1) != 0) return -1;
    // Seconds take three more characters in the Date column of both lists.
    const int32_t dateWidth = secondsShown ? kDateWidthWithSeconds : kDateWidth;
    left.columns[3].width = dateWidth;
    right.columns[3].width = dateWidth;
    left.fitNameColumn();
    right.fitNameColumn();
    int32_t rowWidth = 0;
    for (const DirectoryContent* list : {&left, &right}) {
        int32_t width = 0;
        for (int c = 0; c < 4; ++c) width += list->columns[c].width + 1;
        rowWidth = std::max(rowWidth, width);
    }
    rows.maxWidth = std::max(rows.maxWidth, std::max(int32_t(40), rowWidth));
    return 0;
}
