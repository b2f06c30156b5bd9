// Fuzz target: loads the two halves of the input as a left and a right text
// file (the first byte gives the option bits, the matching rounds and the
// start column, the second the tab size), compares them, then compares the
// first lines of the two sides character by character as the inline
// differences do. The rows must hold every line of each side once and in
// order; an equal row must pair lines (or characters) that are the same.
// Comparing again, and comparing with every range searched through the
// indexes, must give the same rows. Ranges without anchors never show more
// differing lines than the greedy pairing alone would, and the same rows
// where they show as many; the bounded minimal-difference search, cut at a
// tiny cost limit, still gives valid rows. The halves may be in any encoding (a
// BOM, UTF-8, ANSI): the lines of a Unicode side must read back as
// well-formed UTF-8, an ANSI side compared with a Unicode one through the
// code page, and the inline comparison on code points must pair only
// characters that are the same.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/MinimalDiff.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "engine/TextEncoding.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Every line of each side once, in order, and equal rows pair two lines.
template <typename SameLines>
void checkRows(PairList& rows, int32_t leftCount, int32_t rightCount, SameLines same) {
    int32_t nextLeft = 0, nextRight = 0;
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        if (!p) __builtin_trap();
        if (p->left != kNoLine && p->left != nextLeft++) __builtin_trap();
        if (p->right != kNoLine && p->right != nextRight++) __builtin_trap();
        if (p->left == kNoLine && p->right == kNoLine) __builtin_trap();
        if (!(p->flags & kPairDiffers) && (p->left == kNoLine || p->right == kNoLine || !same(p->left, p->right)))
            __builtin_trap();
    }
    if (nextLeft != leftCount || nextRight != rightCount) __builtin_trap();
}

struct Row {
    int32_t left, right;
    uint8_t flags;
    bool operator==(const Row& o) const { return left == o.left && right == o.right && flags == o.flags; }
};

int32_t differingLines(const std::vector<Row>& rows) {
    int32_t n = 0;
    for (const Row& r : rows)
        if (r.flags & kPairDiffers) n += (r.left != kNoLine) + (r.right != kNoLine);
    return n;
}

std::vector<Row> rowsOf(PairList& rows) {
    std::vector<Row> out;
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        out.push_back(Row{p->left, p->right, p->flags});
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 64 * 1024) return 0;
    const uint32_t options = data[0] & (kOptIgnoreCase | kOptIgnoreBlanks | kOptIgnoreTrailing | kOptExpandTabs);
    const int rounds = data[0] & 0x03;  // 0: as many as the lists offer
    const int32_t tabSize = static_cast<int8_t>(data[1]);
    const int32_t column = data[0] >> 6;  // where the inline texts start
    data += 2;
    size -= 2;

    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    const size_t half = size / 2;
    files.addFile("left.txt", data, half);
    files.addFile("right.txt", data + half, size - half);

    TextContent left, right;
    if (left.loadFile("left.txt", CompareOptions(options, tabSize), nullptr) != FileLineList::kLoaded ||
        right.loadFile("right.txt", CompareOptions(options, tabSize), nullptr) != FileLineList::kLoaded)
        __builtin_trap();
    if (left.hashLike(right, nullptr) != FileLineList::kLoaded || right.hashLike(left, nullptr) != FileLineList::kLoaded)
        __builtin_trap();
    for (TextContent* side : {&left, &right}) {
        if (!side->encoding.isUnicode()) continue;
        for (int32_t i = 0; i < side->lineCount() && i < 64; ++i) {
            DynStringPtr line = side->lineText(i);
            if (!line || !isValidUtf8(line->str(), static_cast<size_t>(line->length()))) __builtin_trap();
        }
    }
    PairList rows;
    if (compareLists(left, right, rows, nullptr, rounds) != 0) __builtin_trap();
    checkRows(rows, left.lineCount(), right.lineCount(), [&](int32_t a, int32_t b) {
        return left.entryAt(a)->lineCrc == right.entryAt(b)->lineCrc;
    });
    const std::vector<Row> first = rowsOf(rows);
    PairList again;
    if (compareLists(left, right, again, nullptr, rounds) != 0 || !(rowsOf(again) == first)) __builtin_trap();
    setMatcherIndexThreshold(0);
    PairList indexed;
    const int status = compareLists(left, right, indexed, nullptr, rounds);
    setMatcherIndexThreshold(48);
    if (status != 0 || !(rowsOf(indexed) == first)) __builtin_trap();
    setMatcherMinimalStep(false);
    PairList greedy;
    const int greedyStatus = compareLists(left, right, greedy, nullptr, rounds);
    setMatcherMinimalStep(true);
    if (greedyStatus != 0) __builtin_trap();
    const std::vector<Row> greedyRows = rowsOf(greedy);
    if (differingLines(first) > differingLines(greedyRows)) __builtin_trap();
    if (differingLines(first) == differingLines(greedyRows) && !(first == greedyRows)) __builtin_trap();
    setCommonLinesCostFloor(2);
    PairList bounded;
    const int boundedStatus = compareLists(left, right, bounded, nullptr, rounds);
    setCommonLinesCostFloor(0);
    if (boundedStatus != 0) __builtin_trap();
    checkRows(bounded, left.lineCount(), right.lineCount(), [&](int32_t a, int32_t b) {
        return left.entryAt(a)->lineCrc == right.entryAt(b)->lineCrc;
    });

    DynStringPtr a = left.lineText(0), b = right.lineText(0);
    if (left.lineCount() > 0 && !a) __builtin_trap();
    if (right.lineCount() > 0 && !b) __builtin_trap();
    TokenList ta(tabSize, options, a ? a->str() : "", column), tb(tabSize, options, b ? b->str() : "", column);
    PairList chars;
    if (compareTokens(ta, tb, chars, rounds ? rounds : 3) != 0) __builtin_trap();
    const bool fold = options & kOptIgnoreCase;
    PairList charsAgain;
    if (compareTokens(ta, tb, charsAgain, rounds ? rounds : 3) != 0 || !(rowsOf(charsAgain) == rowsOf(chars)))
        __builtin_trap();
    checkRows(chars, ta.lineCount(), tb.lineCount(), [&](int32_t i, int32_t j) {
        int x = static_cast<unsigned char>(ta.text.str()[i]), y = static_cast<unsigned char>(tb.text.str()[j]);
        if (fold) {
            x = std::toupper(x);
            y = std::toupper(y);
        }
        return x == y;
    });

    // The same first lines as UTF-8 on code points.
    const std::string ua = a ? (left.lineIsUtf8(0) ? std::string(a->str()) : ansiToUtf8(a->str(), static_cast<size_t>(a->length()))) : "";
    const std::string ub = b ? (right.lineIsUtf8(0) ? std::string(b->str()) : ansiToUtf8(b->str(), static_cast<size_t>(b->length()))) : "";
    TokenList wa(tabSize, options, ua.c_str(), column, true), wb(tabSize, options, ub.c_str(), column, true);
    PairList points;
    if (compareTokens(wa, wb, points, rounds ? rounds : 3) != 0) __builtin_trap();
    auto codePoints = [](const DynString& text) {
        std::vector<uint32_t> out;
        const auto* p = reinterpret_cast<const unsigned char*>(text.str());
        const size_t n = static_cast<size_t>(text.length() > 0 ? text.length() : 0);
        for (size_t i = 0; i < n;) {
            size_t used;
            out.push_back(decodeUtf8(p + i, n - i, used));
            i += used;
        }
        return out;
    };
    const std::vector<uint32_t> pa = codePoints(wa.text), pb = codePoints(wb.text);
    if (pa.size() != static_cast<size_t>(wa.lineCount()) || pb.size() != static_cast<size_t>(wb.lineCount()))
        __builtin_trap();
    checkRows(points, wa.lineCount(), wb.lineCount(), [&](int32_t i, int32_t j) {
        const uint32_t x = pa[static_cast<size_t>(i)], y = pb[static_cast<size_t>(j)];
        return fold ? foldCase(x) == foldCase(y) : x == y;
    });
    return 0;
}
