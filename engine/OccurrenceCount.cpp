// Occurrence counting for the line matcher: which CRC-16 values occur once,
// or more often, among the counted lines of a range, and which occur exactly
// once on each side.
#include <algorithm>

#include "engine/EntryList.h"
#include "engine/LineMatcher.h"
#include "engine/OccurrenceCount.h"
#include "engine/OccurrenceTable.h"

namespace {

// Calls f(entry, index) on entries low..high-1 block by block.
template <typename F>
void forEachEntry(EntryList& list, int32_t low, int32_t high, F f) {
    if (low < 0) low = 0;
    if (high > list.lineCount()) high = list.lineCount();
    while (low < high) {
        const EntryBlock* block = list.blockAt(low / kEntryBlockSize);
        const int first = low % kEntryBlockSize;
        const int end = std::min<int32_t>(block->fill, first + (high - low));
        if (end <= first) break;  // a short block can only be the last
        const int32_t base = low - first;
        for (int s = first; s < end; ++s) f(block->entries[s], base + s);
        low += end - first;
    }
}

}  // namespace

OccurrenceTable* countOccurrences(EntryList& list, int32_t low, int32_t high) {
    return countOccurrences(list, low, high, nullptr);
}

int32_t countUniqueCommon(EntryList& list, int32_t low, int32_t high, OccurrenceTable* other) {
    return countUniqueCommon(list, low, high, other, nullptr);
}

OccurrenceTable* countOccurrences(EntryList& list, int32_t low, int32_t high, CountSurvey* survey) {
    OccurrenceTable* table = list.occurrenceTable();
    if (!table) return nullptr;
    table->clear();
    int32_t* positions = survey ? survey->positions : nullptr;
    bool allCounted = true;
    forEachEntry(list, low, high, [&](const LineEntry& e, int32_t i) {
        if (e.offset < 0) {  // only a token's first character counts
            allCounted = false;
            return;
        }
        const uint16_t h = crc16OfKey(e.key);
        const int v = table->get(h);
        if (v < 2) table->set(h, v + 1);
        if (v == 0 && positions) positions[h] = i;
    });
    if (survey) survey->allCounted = allCounted;
    return table;
}

int32_t countUniqueCommon(EntryList& list, int32_t low, int32_t high, OccurrenceTable* other,
                          CountSurvey* survey) {
    OccurrenceTable* own = list.occurrenceTable();
    if (!own || !other) return 0;
    own->clear();
    int32_t* positions = survey ? survey->positions : nullptr;
    bool allCounted = true;
    int32_t result = 0;
    forEachEntry(list, low, high, [&](const LineEntry& e, int32_t i) {
        if (e.offset < 0) {
            allCounted = false;
            return;
        }
        const uint16_t h = crc16OfKey(e.key);
        const int o = own->get(h);
        const int t = other->get(h);
        if (o == 0) {
            if (t == 1) {
                own->set(h, 1);
                if (positions) positions[h] = i;
                ++result;
            } else if (t == 2) {
                // h occurs more than once on the other side, so it cannot
                // be unique-common; 3 there and then 2 here record the meetings.
                other->set(h, 3);
            } else if (t == 3) {
                own->set(h, 2);
            }
        } else if (o == 1 && t == 1) {
            own->set(h, 3);
            --result;
        }
    });
    if (survey) survey->allCounted = allCounted;
    return result;
}
