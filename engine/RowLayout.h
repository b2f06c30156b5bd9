// Column layouts of list rows and the small text helpers that label lines
// for the view, the clipboard copy and printing. All results are new texts
// owned by the caller.
#pragma once

#include <cstdint>

#include "strings/DynString.h"

class LineList;

// One column of a row layout. A table of them ends with a width of 0.
struct ColumnSpec {
    int32_t width;        // column width in characters; 0 ends the table
    const char* caption;  // column header text (not used by formatRow)
    uint16_t flags;       // kColumn* bits
};

constexpr uint16_t kColumnSortable = 0x01;      // the header sorts the list when pressed
constexpr uint16_t kColumnHighlighted = 0x02;   // the header cell is drawn sunken and highlighted
constexpr uint16_t kColumnDrawnPressed = 0x04;  // the header cell is drawn pressed
constexpr uint16_t kColumnRightAligned = 0x08;  // the cell is right-aligned
constexpr uint16_t kColumnNoSeparator = 0x10;   // no separator blank in front
constexpr uint16_t kColumnUserSized = 0x20;     // the user dragged the width; fitting leaves it

// Size of the row that formatRow builds, terminator included.
constexpr int kFormatRowBuffer = 300;

// Row i of a list laid out by its columnTable(0), each column filled from
// cellText(i, column): a separator blank in front of each column without
// kColumnNoSeparator, right-aligned cells padded on the left, cells longer
// than their room cut with their first (right-aligned) or last (left-aligned)
// two shown characters replaced by ".". Formatting stops at the first column
// without a cell text. The separator of the first column is not part of the
// result. Never writes past its 300-byte row, whatever the widths: a column
// reaching beyond the row is cut at its end. Always returns a text (possibly
// empty).
DynStringPtr formatRow(LineList& list, int32_t i);

// The label painted in front of a line: marker nonzero gives "+", 0 a blank,
// -1 no marker. With a nonzero width (at most 10): for i >= 0 the number
// i + 1 and the marker character ("%ld%c", -1 giving a blank); for i < 0 the
// empty text when the character is a blank, else width blanks and the
// character. With width 0 the marker character alone, or empty for -1.
DynStringPtr lineLabel(int32_t i, int marker, int width);

// The label of a copied or printed line, followed by the line's text with
// its tabs expanded to stops every tabSize columns, from startColumn on.
// Label: with a nonzero width, i + 1 zero-padded to width digits and the
// marker character (a blank for -1) for i >= 0, width blanks and the
// character for i < 0; with width 0 the character alone, nothing for -1.
// A text that is none or empty, or not longer than startColumn, gives the
// label alone. A tabSize below 1 is taken as 1.
DynStringPtr copyLabel(int32_t i, int marker, int width, int tabSize, const char* text,
                       int32_t startColumn);

// The text with tabs expanded (stops every tabSize columns, below 1 taken as
// 1) from startColumn on; empty when the text is none, empty or not longer
// than startColumn.
DynStringPtr textFromColumn(int tabSize, const char* text, int32_t startColumn);
// The same for UTF-8 text, in display columns: a tab advances to the next
// stop, a wide character takes two columns and a combining mark none (it
// stays with the character before it). A wide character cut by startColumn
// leaves a blank for its second column.
DynStringPtr textFromColumnUtf8(int tabSize, const char* text, int32_t startColumn);
// textFromColumn or textFromColumnUtf8.
DynStringPtr textFromColumn(int tabSize, const char* text, int32_t startColumn, bool utf8);
