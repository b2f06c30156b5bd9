// Finding moved blocks. For each direction (left lines found on the right,
// then right lines found on the left) the changed lines of the other side
// are indexed by their checksums; the changed lines of this side are walked
// in order, and each line not yet in a run starts the longest run of equal
// consecutive changed lines that one of its candidates gives. Runs that
// follow each other at the same distance with a short equal gap on both
// sides are joined, the gap lines becoming edited lines of the block. A run
// is kept when it is long enough in lines and in letters and digits.
#include "engine/MovedBlocks.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "engine/EntryList.h"
#include "engine/PairList.h"

namespace {

struct Side {
    EntryList* list;
    std::vector<uint8_t> changed;  // per line: its row differs

    uint64_t key(int32_t i) const {
        const LineEntry* e = list->entryAt(i);
        return (static_cast<uint64_t>(e ? e->lineCrc : 0) << 16) | list->lineCrc16(i);
    }
    bool isChanged(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(changed.size()) && changed[i]; }
};

struct Run {
    int32_t from;  // first line on this side
    int32_t to;    // first line on the other side
    int32_t length;
};

int32_t alnumCount(EntryList& list, int32_t line) {
    const DynStringPtr text = list.lineText(line);
    if (!text) return 0;
    int32_t count = 0;
    for (const char* p = text->str(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A character above ASCII counts once, at its first byte.
        if (c < 0x80 ? std::isalnum(c) != 0 : c >= 0xC0) ++count;
    }
    return count;
}

// The blocks of `from`'s changed lines found on `to`.
void findDirection(const Side& from, const Side& to, int side, MovedBlocks& out,
                   std::vector<MovedLine>& lines) {
    std::unordered_map<uint64_t, std::vector<int32_t>> where;
    const int32_t nTo = static_cast<int32_t>(to.changed.size());
    for (int32_t j = 0; j < nTo; ++j)
        if (to.changed[j]) where[to.key(j)].push_back(j);
    if (where.empty()) return;

    std::vector<Run> runs;
    const int32_t nFrom = static_cast<int32_t>(from.changed.size());
    for (int32_t i = 0; i < nFrom;) {
        if (!from.changed[i]) {
            ++i;
            continue;
        }
        const auto found = where.find(from.key(i));
        int32_t best = 0, bestTo = -1;
        if (found != where.end() && static_cast<int32_t>(found->second.size()) <= MovedBlocks::kMaxCandidates) {
            for (const int32_t j : found->second) {
                int32_t k = 1;
                while (from.isChanged(i + k) && to.isChanged(j + k) && from.key(i + k) == to.key(j + k)) ++k;
                if (k > best) best = k, bestTo = j;
            }
        }
        if (best == 0) {
            ++i;
            continue;
        }
        runs.push_back({i, bestTo, best});
        i += best;
    }

    for (size_t r = 0; r < runs.size();) {
        // Join the runs that continue this one across short gaps: lines
        // edited, inserted or deleted inside the moved block.
        size_t last = r;
        int32_t same = runs[r].length;
        int32_t longest = runs[r].length;
        while (last + 1 < runs.size()) {
            const Run& a = runs[last];
            const Run& b = runs[last + 1];
            const int32_t gapFrom = b.from - (a.from + a.length);
            const int32_t gapTo = b.to - (a.to + a.length);
            if (gapFrom < 0 || gapTo < 0 || gapFrom > MovedBlocks::kMaxEditGap || gapTo > MovedBlocks::kMaxEditGap)
                break;
            bool changedGap = true;
            for (int32_t g = 0; g < gapFrom && changedGap; ++g) changedGap = from.isChanged(a.from + a.length + g);
            for (int32_t g = 0; g < gapTo && changedGap; ++g) changedGap = to.isChanged(a.to + a.length + g);
            if (!changedGap) break;
            same += b.length;
            longest = std::max(longest, b.length);
            ++last;
        }
        const int32_t first = runs[r].from;
        const int32_t end = runs[last].from + runs[last].length;
        // Single lines joined across gaps are no block: one run must hold
        // most of the minimum.
        if (same >= MovedBlocks::kMinLines && longest >= MovedBlocks::kMinLines - 1) {
            int32_t alnum = 0;
            for (int32_t i = first; i < end && alnum < MovedBlocks::kMinAlnum; ++i)
                alnum += alnumCount(*from.list, i);
            if (alnum >= MovedBlocks::kMinAlnum) {
                const int32_t block = static_cast<int32_t>(out.blocks.size());
                out.blocks.push_back({side, first, end - 1, runs[r].to, runs[last].to + runs[last].length - 1});
                for (size_t k = r; k <= last; ++k) {
                    const Run& run = runs[k];
                    for (int32_t t = 0; t < run.length; ++t) lines.push_back({run.from + t, run.to + t, block, false});
                    if (k == last) break;
                    // The gap behind the run: its lines pair in order with the
                    // other side's gap lines, as edited lines; lines beyond the
                    // shorter gap have no partner.
                    const Run& next = runs[k + 1];
                    const int32_t gapFrom = next.from - (run.from + run.length);
                    const int32_t gapTo = next.to - (run.to + run.length);
                    for (int32_t g = 0; g < gapFrom; ++g)
                        lines.push_back({run.from + run.length + g, g < gapTo ? run.to + run.length + g : kNoPartner,
                                         block, true});
                }
            }
        }
        r = last + 1;
    }
}

}  // namespace

void MovedBlocks::clear() {
    blocks.clear();
    leftLines.clear();
    rightLines.clear();
}

void MovedBlocks::find(PairList& rows, EntryList& left, EntryList& right) {
    clear();
    Side l{&left, std::vector<uint8_t>(static_cast<size_t>(std::max<int32_t>(left.lineCount(), 0)), 0)};
    Side r{&right, std::vector<uint8_t>(static_cast<size_t>(std::max<int32_t>(right.lineCount(), 0)), 0)};
    bool any = false;
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        if (!(p->flags & kPairDiffers)) continue;
        if (p->left >= 0 && p->left < static_cast<int32_t>(l.changed.size())) l.changed[p->left] = 1, any = true;
        if (p->right >= 0 && p->right < static_cast<int32_t>(r.changed.size())) r.changed[p->right] = 1, any = true;
    }
    if (!any) return;
    findDirection(l, r, 1, *this, leftLines);
    findDirection(r, l, 2, *this, rightLines);
}

const MovedLine* MovedBlocks::lineOf(int side, int32_t line) const {
    const std::vector<MovedLine>& v = side == 1 ? leftLines : rightLines;
    const auto at = std::lower_bound(v.begin(), v.end(), line,
                                     [](const MovedLine& m, int32_t value) { return m.line < value; });
    return at != v.end() && at->line == line ? &*at : nullptr;
}
