// The record of what decides equality of lines, and its Options bits.
#include "engine/CompareOptions.h"

CompareOptions::CompareOptions(uint32_t optionBits, int32_t tabs)
    : ignoreCase((optionBits & kOptIgnoreCase) != 0),
      ignoreBlanks((optionBits & kOptIgnoreBlanks) != 0),
      ignoreTrailing((optionBits & kOptIgnoreTrailing) != 0),
      expandTabs((optionBits & kOptExpandTabs) != 0),
      tabSize(tabs) {}

uint32_t CompareOptions::bits() const {
    uint32_t value = 0;
    if (ignoreCase) value |= kOptIgnoreCase;
    if (ignoreBlanks) value |= kOptIgnoreBlanks;
    if (ignoreTrailing) value |= kOptIgnoreTrailing;
    if (expandTabs) value |= kOptExpandTabs;
    return value;
}

// A tab size other than 8 does not relax the comparison on its own, since it is not an option bit.
bool CompareOptions::relaxed() const { return bits() != 0 || filters != nullptr; }

// Tab sizes compare through stop(), so 0 and 1 are equal. Filters compare by pointer: two sets
// built separately differ even with the same content.
bool operator==(const CompareOptions& a, const CompareOptions& b) {
    return a.bits() == b.bits() && a.stop() == b.stop() && a.filters == b.filters;
}
