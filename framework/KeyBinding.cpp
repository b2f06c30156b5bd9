// Matching of key-table entries against a key and the modifiers held down.
#include "framework/KeyBinding.h"

const KeyBinding* findKeyBinding(const KeyBinding* table, uint32_t key,
                                 unsigned modifiersDown) {
    if (!table) return nullptr;
    for (const KeyBinding* entry = table; entry->key != 0; ++entry) {
        if (entry->key != key) continue;
        const unsigned required = entry->modifiers & (kShiftRequired | kCtrlRequired);
        if ((modifiersDown & required) == required) return entry;
    }
    return nullptr;
}
