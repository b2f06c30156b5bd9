// Fuzz target: the input is cut at its first two 0x01 bytes into a base, a
// left and a right text (the first byte gives the comparison options), which
// are merged in both conflict styles. The stretches must cover every line of
// each input once and in order; a side that did not change gives the other
// side's text, both sides the same give that text, and exchanging the sides
// gives the same clean result (or conflicts again) (checked when no CR makes line ends differ).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/LineHasher.h"
#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"

namespace {

void checkCover(const ThreeWayMerge& merge, const MergeText& b, const MergeText& l, const MergeText& r) {
    int32_t nb = 0, nl = 0, nr = 0;
    for (const MergeChunk& c : merge.chunks()) {
        if (c.baseStart != nb || c.leftStart != nl || c.rightStart != nr) __builtin_trap();
        if (c.baseEnd < c.baseStart || c.leftEnd < c.leftStart || c.rightEnd < c.rightStart) __builtin_trap();
        nb = c.baseEnd;
        nl = c.leftEnd;
        nr = c.rightEnd;
    }
    if (nb != b.lineCount() || nl != l.lineCount() || nr != r.lineCount()) __builtin_trap();
}

struct Result {
    std::string text;
    int32_t conflicts;
};

Result mergeOf(const std::string& base, const std::string& left, const std::string& right, uint32_t options,
               ConflictStyle style) {
    MergeText b, l, r;
    if (b.setText(base, CompareOptions(options, 4)) != MergeText::kLoaded || l.setText(left, CompareOptions(options, 4)) != MergeText::kLoaded ||
        r.setText(right, CompareOptions(options, 4)) != MergeText::kLoaded) {
        return {std::string(), -1};
    }
    ThreeWayMerge merge;
    if (merge.run(b, l, r, style == ConflictStyle::Merge, nullptr) != ThreeWayMerge::kMerged) __builtin_trap();
    checkCover(merge, b, l, r);
    MergeOutputStats stats;
    std::string text = formatMerge(merge, b, l, r, {"L", "B", "R"}, style, &stats);
    if (stats.conflicts != merge.conflictCount()) __builtin_trap();
    return {std::move(text), stats.conflicts};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 20000) return 0;
    const uint32_t options = data[0] & (kOptIgnoreCase | kOptIgnoreBlanks | kOptIgnoreTrailing | kOptExpandTabs);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t first = input.find('\x01');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\x01', first + 1);
    if (second == std::string::npos) return 0;
    const std::string base = input.substr(0, first);
    const std::string left = input.substr(first + 1, second - first - 1);
    const std::string right = input.substr(second + 1);
    const bool plain = options == 0 && input.find('\r') == std::string::npos;
    for (ConflictStyle style : {ConflictStyle::Merge, ConflictStyle::Diff3}) {
        const Result merged = mergeOf(base, left, right, options, style);
        if (merged.conflicts < 0 || !plain) continue;
        if (left == base && (merged.conflicts != 0 || merged.text != right)) __builtin_trap();
        if (right == base && (merged.conflicts != 0 || merged.text != left)) __builtin_trap();
        if (left == right && (merged.conflicts != 0 || merged.text != left)) __builtin_trap();
        const Result swapped = mergeOf(base, right, left, options, style);
        if ((swapped.conflicts == 0) != (merged.conflicts == 0)) __builtin_trap();
        if (merged.conflicts == 0 && swapped.text != merged.text) __builtin_trap();
    }
    return 0;
}
