// Occurrence counting for the line matcher: which CRC-16 values occur once,
// or more often, among the counted lines of a range, and which occur exactly
// once on each side.
#include "engine/EntryList.h"
#include "engine/LineMatcher.h"
#include "engine/OccurrenceTable.h"

OccurrenceTable* countOccurrences(EntryList& list, int32_t low, int32_t high) {
    OccurrenceTable* table = list.occurrenceTable();
    if (!table) return nullptr;
    table->clear();
    EntryCursor c;
    c.init(&list, low, high);
    for (; c.valid(); c.next()) {
        const LineEntry& e = *c.entry;
        if (e.offset < 0) continue;  // only a token's first character counts
        const uint16_t h = crc16OfKey(e.key);
        const int v = table->get(h);
        if (v < 2) table->set(h, v + 1);
    }
    return table;
}

int32_t countUniqueCommon(EntryList& list, int32_t low, int32_t high, OccurrenceTable* other) {
    OccurrenceTable* own = list.occurrenceTable();
    if (!own || !other) return 0;
    own->clear();
    int32_t result = 0;
    EntryCursor c;
    c.init(&list, low, high);
    for (; c.valid(); c.next()) {
        const LineEntry& e = *c.entry;
        if (e.offset < 0) continue;
        const uint16_t h = crc16OfKey(e.key);
        const int o = own->get(h);
        const int t = other->get(h);
        if (o == 0) {
            if (t == 1) {
                own->set(h, 1);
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
    }
    return result;
}
