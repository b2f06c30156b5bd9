// Key tables: entries that turn a virtual key, with an optional Shift or
// Ctrl requirement, into a message sent to a window (Window::dispatchKey).
// The matching rule is kept free of windows.h so that it can be checked on
// its own.
#pragma once

#include <cstdint>

struct KeyBinding {
    uint32_t key;       // virtual-key code; 0 ends a table
    uint32_t message;   // message sent to the window
    uint16_t wParam;    // parameter sent with it (lParam is 0)
    uint8_t modifiers;  // kShiftRequired | kCtrlRequired, or 0
    uint8_t reserved;
};

// Modifier requirement bits of KeyBinding::modifiers, and the modifier
// state handed to findKeyBinding (same bits: which keys are down).
enum KeyModifier : uint8_t {
    kShiftRequired = 0x01,
    kCtrlRequired = 0x02,
};

// The first entry of `table` (ended by key 0) whose key equals `key` and
// whose required modifiers are all in `modifiersDown`; nullptr when none.
// An entry without requirement bits matches whatever modifiers are down,
// and modifiers down that an entry does not require never block it.
// A null table gives nullptr.
const KeyBinding* findKeyBinding(const KeyBinding* table, uint32_t key,
                                 unsigned modifiersDown);
