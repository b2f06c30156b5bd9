// The comparison as text, for the clipboard and for printing: the marked
// rows (or every row) that are shown, one side's line texts or both sides in
// two numbered columns.
//
// The text is built in two passes over the same rows: the first measures
// (the column widths and every line's length), the second writes into one
// buffer of exactly that size.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/ColumnSpec.h"
#include "engine/CompareDocument.h"
#include "engine/PairCursor.h"
#include "engine/Settings.h"

namespace {

// The least number of digits in a line label; with the blank that follows it, this gives the
// six-character prefix of a two-column part.
constexpr int kNumberDigits = 5;

// Appends to a buffer of fixed size; never writes past it.
class TextWriter {
public:
    TextWriter(char* buffer, size_t size) : at_(buffer), left_(size) {}
    void put(const char* text, size_t n) {
        if (n > left_) n = left_;
        std::memcpy(at_, text, n);
        at_ += n;
        left_ -= n;
    }
    void repeat(char c, size_t n) {
        if (n > left_) n = left_;
        std::memset(at_, c, n);
        at_ += n;
        left_ -= n;
    }
    void lineEnd() { put("\r\n", 2); }
    // One past the last byte written, where the caller puts the terminating NUL. A full writer
    // returns buffer + size, so the buffer must hold one byte more than the size given to the
    // constructor.
    char* end() const { return at_; }

private:
    char* at_;
    size_t left_;
};

size_t lengthOf(const DynStringPtr& text) { return text ? static_cast<size_t>(text->length()) : 0; }

}  // namespace

// Shrinks both columns until they and the two characters between them fit width; a width of 0 or
// less means no limit. Half of the excess comes off the left, the rest off the right, and what the
// right cannot give comes off the left again. With 100, 5 and 60 the excess is 47: left drops to
// 77, right to 0, and the remaining 19 bring left to 58. Neither goes below 0, and left + right +
// 2 must fit an int32_t.
void fitColumnsToWidth(int32_t& left, int32_t& right, int32_t width) {
    if (width <= 0 || left + right + 2 <= width) return;
    int32_t excess = left + right + 2 - width;
    const int32_t fromLeft = std::min(excess / 2, left);
    left -= fromLeft;
    excess -= fromLeft;
    const int32_t fromRight = std::min(excess, right);
    right -= fromRight;
    excess -= fromRight;
    left -= std::min(excess, left);
}

// Without a marked range every shown row is taken with both sides. Both passes fetch the line
// texts anew, so the sides must give the same texts each time for the measured size to hold.
// Returns null when the text would be too long for an int length.
DynStringPtr CompareDocument::textOfRows(int32_t width) {
    const bool marked = markAnchor >= 0 && (markSides & 3) != 0;
    const int sides = marked ? (markSides & 3) : 3;
    const Settings* record = settings();
    const int tabSize = record ? record->Tabsize : kDefaultTabsize;

    // Visits the rows taken, in order.
    auto forEachRow = [&](auto&& visit) {
        PairCursor cursor;
        if (cursor.init(&pairs, marked ? markLow() : 0) != 0) return;
        while (const AlignedPair* pair = cursor.next()) {
            // The walk starts at the lowest marked row, so the first unmarked row ends the range.
            // The cursor's index is already one past the row just returned.
            if (marked && !isMarked(cursor.index - 1)) break;
            if (isShown(*pair)) visit(*pair);
        }
    };

    if (sides != 3) {
        CompareSide& side = sideOf(sides);
        auto lineOf = [sides](const AlignedPair& pair) { return sides == 1 ? pair.left : pair.right; };
        // Starts at 1 for the terminating NUL. An empty line still adds its CR LF, so a final size
        // of 1 means that no row had a line on this side.
        size_t size = 1;
        forEachRow([&](const AlignedPair& pair) {
            if (lineOf(pair) != kNoLine) size += lengthOf(side.lineText(lineOf(pair))) + 2;
        });
        if (size > 0x7FFFFFFF) return nullptr;
        if (size == 1) return std::make_unique<DynString>("");
        auto text = std::make_unique<DynString>(nullptr, static_cast<int>(size - 1));
        TextWriter out(text->text(), size - 1);
        forEachRow([&](const AlignedPair& pair) {
            if (lineOf(pair) == kNoLine) return;
            const DynStringPtr line = side.lineText(lineOf(pair));
            if (line) out.put(line->str(), lengthOf(line));
            out.lineEnd();
        });
        *out.end() = '\0';
        return text;
    }

    // Both sides: "NNNNN text" parts, or six blanks where a row has no line.
    auto partOf = [&](CompareSide& side, int32_t line) {
        const DynStringPtr lineText = line == kNoLine ? nullptr : side.lineText(line);
        return copyLabel(line, -1, kNumberDigits, tabSize, lineText ? lineText->str() : nullptr, 0);
    };
    // The names head the columns, so they count towards the widths too.
    size_t widestLeft = std::strlen(left.shownName());
    size_t widestRight = std::strlen(right.shownName());
    // Left parts need no such list: each is padded or cut to columnLeft, while right parts end
    // where their text ends.
    std::vector<size_t> rightLengths;  // per row, for the second pass's size
    forEachRow([&](const AlignedPair& pair) {
        const size_t l = lengthOf(partOf(left, pair.left));
        const size_t r = lengthOf(partOf(right, pair.right));
        if (l > widestLeft) widestLeft = l;
        if (r > widestRight) widestRight = r;
        rightLengths.push_back(r);
    });

    // Keeps the sum of both widths plus 2 within int32_t for fitColumnsToWidth.
    if (widestLeft > 0x7FFFFFF || widestRight > 0x7FFFFFF) return nullptr;
    int32_t fittedLeft = static_cast<int32_t>(widestLeft);
    int32_t fittedRight = static_cast<int32_t>(widestRight);
    fitColumnsToWidth(fittedLeft, fittedRight, width);
    const size_t columnLeft = static_cast<size_t>(fittedLeft);
    const size_t columnRight = static_cast<size_t>(fittedRight);

    const size_t headerRight = std::min(std::strlen(right.shownName()), columnRight);
    // Heading, separator and NUL: columns of 10 and 8 with a right name of 5 give 19 + 22 + 1 =
    // 42.
    size_t size = (columnLeft + 2 + headerRight + 2) + (columnLeft + 1 + columnRight + 1 + 2) + 1;
    for (size_t r : rightLengths) size += columnLeft + 2 + std::min(r, columnRight) + 2;
    if (size > 0x7FFFFFFF) return nullptr;
    auto text = std::make_unique<DynString>(nullptr, static_cast<int>(size - 1));
    TextWriter out(text->text(), size - 1);

    auto writeLine = [&](const char* leftPart, const char* marker, const char* rightPart) {
        const size_t l = std::strlen(leftPart);
        out.put(leftPart, std::min(l, columnLeft));
        if (l < columnLeft) out.repeat(' ', columnLeft - l);
        out.put(marker, 1);
        out.put(" ", 1);
        out.put(rightPart, std::min(std::strlen(rightPart), columnRight));
        out.lineEnd();
    };
    writeLine(left.shownName(), "|", right.shownName());
    out.repeat('-', columnLeft);
    out.put("+", 1);
    // The extra dash covers the blank after the marker.
    out.repeat('-', columnRight + 1);
    out.lineEnd();
    forEachRow([&](const AlignedPair& pair) {
        const DynStringPtr leftPart = partOf(left, pair.left);
        const DynStringPtr rightPart = partOf(right, pair.right);
        writeLine(leftPart ? leftPart->str() : "", (pair.flags & kPairShownMask) ? "+" : "|",
                  rightPart ? rightPart->str() : "");
    });
    *out.end() = '\0';
    return text;
}
