// Occurrence counting for the line matcher: which CRC-16 values occur once,
// or more often, among the counted lines of a range, and which occur exactly
// once on each side.
#include <algorithm>
#include <memory>
#include <new>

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

// Below this many lines, packing and unpacking the 65536 values would cost
// more than the 2-bit updates save.
int32_t gBulkThreshold = 32768;

constexpr size_t kValues = 65536;

bool bulk(int32_t low, int32_t high) { return high - low >= gBulkThreshold; }

}  // namespace

void setBulkCountThreshold(int32_t lines) { gBulkThreshold = lines < 0 ? 0 : lines; }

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
    std::unique_ptr<uint8_t[]> counts;
    if (bulk(low, high)) counts.reset(new (std::nothrow) uint8_t[kValues]());
    if (counts) {
        uint8_t* c = counts.get();
        forEachEntry(list, low, high, [&](const LineEntry& e, int32_t i) {
            if (e.offset < 0) {
                allCounted = false;
                return;
            }
            const uint16_t h = crc16OfKey(e.key);
            const uint8_t v = c[h];
            if (v < 2) c[h] = static_cast<uint8_t>(v + 1);
            if (v == 0 && positions) positions[h] = i;
        });
        table->pack(c);
    } else {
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
    }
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
    // One step of the count on the values of h in both tables, however they
    // are stored.
    auto step = [&](uint16_t h, int o, int t, int32_t i, auto setOwn, auto setOther) {
        if (o == 0) {
            if (t == 1) {
                setOwn(1);
                if (positions) positions[h] = i;
                ++result;
            } else if (t == 2) {
                // h occurs more than once on the other side, so it cannot
                // be unique-common; 3 there and then 2 here record the meetings.
                setOther(3);
            } else if (t == 3) {
                setOwn(2);
            }
        } else if (o == 1 && t == 1) {
            setOwn(3);
            --result;
        }
    };
    std::unique_ptr<uint8_t[]> values;
    // A list counted against itself shares one table: only the packed form
    // sees its own updates the way the count expects.
    if (bulk(low, high) && own != other) values.reset(new (std::nothrow) uint8_t[2 * kValues]());
    if (values) {
        uint8_t* mine = values.get();
        uint8_t* theirs = mine + kValues;
        other->unpack(theirs);
        forEachEntry(list, low, high, [&](const LineEntry& e, int32_t i) {
            if (e.offset < 0) {
                allCounted = false;
                return;
            }
            const uint16_t h = crc16OfKey(e.key);
            step(h, mine[h], theirs[h], i, [&](int v) { mine[h] = static_cast<uint8_t>(v); },
                 [&](int v) { theirs[h] = static_cast<uint8_t>(v); });
        });
        own->pack(mine);
        other->pack(theirs);
    } else {
        forEachEntry(list, low, high, [&](const LineEntry& e, int32_t i) {
            if (e.offset < 0) {
                allCounted = false;
                return;
            }
            const uint16_t h = crc16OfKey(e.key);
            step(h, own->get(h), other->get(h), i, [&](int v) { own->set(h, v); }, [&](int v) { other->set(h, v); });
        });
    }
    if (survey) survey->allCounted = allCounted;
    return result;
}
