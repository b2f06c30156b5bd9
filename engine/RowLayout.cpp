// Row layout by column table, and the labels and column-cut texts that the
// view, the clipboard copy and printing put in front of and around lines.
#include "engine/RowLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/LineList.h"
#include "engine/TextEncoding.h"

namespace {

// Writes into the row only below its last byte, which the terminator needs.
void put(char* row, int at, char c) {
    if (at >= 0 && at < kFormatRowBuffer - 1) row[at] = c;
}

char markerChar(int marker) { return marker ? '+' : ' '; }

DynStringPtr makeText(const char* text) { return std::make_unique<DynString>(text); }

// The text with its tabs expanded, as the view shows it.
DynString expanded(int tabSize, const char* text) {
    DynString copy(text);
    copy.expandTabs(tabSize < 1 ? 1 : tabSize);
    return copy;
}

// The label of line i (negative: no line) with its marker (-1: none), for a
// width of 0 to 10 digits (0: the marker alone). The view numbers plainly and
// leaves a label with neither line nor marker empty; the copy pads numbers
// with zeros and keeps the blank label at its full width.
void formatLabel(char (&label)[32], int32_t i, int marker, int width, bool forCopy) {
    if (width < 0) width = 0;
    if (width > 10) width = 10;
    if (width == 0) {
        label[0] = marker == -1 ? '\0' : markerChar(marker);
        label[1] = '\0';
        return;
    }
    const char c = marker == -1 ? ' ' : markerChar(marker);
    if (i >= 0) {
        std::snprintf(label, sizeof label, forCopy ? "%0*ld%c" : "%*ld%c", forCopy ? width : 0,
                      static_cast<long>(i) + 1, c);
    } else if (c == ' ' && !forCopy) {
        label[0] = '\0';
    } else {
        std::snprintf(label, sizeof label, "%*s%c", width, "", c);
    }
}

// The row of a list whose cells are UTF-8 text: laid out as formatRow does,
// but by display columns, and a cell is cut only between characters (a wide
// character that would cross the cut gives way to a blank).
DynStringPtr formatUtf8Row(LineList& list, int32_t i) {
    std::string row;
    int at = 0;  // display column where the row's text ends
    auto padTo = [&](int column) {
        for (; at < column; ++at) row += ' ';
    };
    int pos = 0;
    const ColumnSpec* column = list.columnTable(0);
    for (int c = 0; column && column[c].width != 0; ++c) {
        DynStringPtr cell = list.cellText(i, c);
        if (!cell) break;
        const int width = column[c].width < 0 ? 0 : column[c].width;
        const int nextPos = std::min(pos + width, kFormatRowBuffer - 1);
        int usable = width;
        if (!(column[c].flags & kColumnNoSeparator)) {
            ++pos;
            --usable;
        }
        if (usable < 0) usable = 0;
        const char* text = cell->str();
        const size_t length = std::strlen(text);
        const std::vector<Utf8Character> chars = utf8Characters(text, length);
        const size_t count = chars.size();
        int columns = 0;
        for (const Utf8Character& ch : chars) columns += ch.columns;
        auto bytesOf = [&](size_t k) {
            const size_t end = k + 1 < count ? chars[k + 1].offset : length;
            return std::string(text + chars[k].offset, end - chars[k].offset);
        };
        if (columns <= usable) {
            padTo(column[c].flags & kColumnRightAligned ? pos + usable - columns : pos);
            row.append(text);
            at += columns;
        } else if (column[c].flags & kColumnRightAligned) {
            // The last characters that fit, their first two columns as dots.
            size_t k = count;
            int taken = 0;
            while (k > 0 && taken + chars[k - 1].columns <= usable - 2) taken += chars[--k].columns;
            padTo(pos);
            row += usable >= 2 ? ".." : std::string(static_cast<size_t>(usable), '.');
            at += std::min(usable, 2);
            padTo(pos + usable - taken);
            for (; k < count; ++k) row += bytesOf(k);
            at += taken;
        } else {
            // The first characters that fit, the last two columns as dots.
            padTo(pos);
            int taken = 0;
            for (size_t k = 0; k < count && taken + chars[k].columns <= usable - 2; ++k) {
                row += bytesOf(k);
                taken += chars[k].columns;
            }
            at += taken;
            padTo(pos + std::max(usable - 2, 0));
            row += usable >= 2 ? ".." : std::string(static_cast<size_t>(usable), '.');
            at += std::min(usable, 2);
        }
        pos = nextPos;
        if (pos >= kFormatRowBuffer - 1) break;
    }
    padTo(pos);
    // The first column's separator blank is not part of the row.
    return makeText(row.size() > 1 ? row.c_str() + 1 : "");
}

}  // namespace

DynStringPtr formatRow(LineList& list, int32_t i) {
    if (list.lineIsUtf8(i)) return formatUtf8Row(list, i);
    char row[kFormatRowBuffer];
    std::memset(row, ' ', sizeof row);
    int pos = 0;
    const ColumnSpec* column = list.columnTable(0);
    for (int c = 0; column && column[c].width != 0; ++c) {
        DynStringPtr cell = list.cellText(i, c);
        if (!cell) break;
        // A negative width gives the column no room rather than moving back.
        const int width = column[c].width < 0 ? 0 : column[c].width;
        const int nextPos = pos + width;
        int usable = width;
        if (!(column[c].flags & kColumnNoSeparator)) {
            ++pos;
            --usable;
        }
        if (usable < 0) usable = 0;
        const char* text = cell->str();
        const int length = static_cast<int>(std::strlen(text));
        if (column[c].flags & kColumnRightAligned) {
            if (length > usable) {
                // The last characters, their first two shown as dots.
                const char* shown = text + (length - usable);
                for (int k = 0; k < usable; ++k) put(row, pos + k, k < 2 ? '.' : shown[k]);
            } else {
                for (int k = 0; k < length; ++k) put(row, pos + usable - length + k, text[k]);
            }
        } else {
            if (length > usable) {
                for (int k = 0; k < usable; ++k) put(row, pos + k, k >= usable - 2 ? '.' : text[k]);
            } else {
                for (int k = 0; k < length; ++k) put(row, pos + k, text[k]);
            }
        }
        pos = nextPos;
        if (pos >= kFormatRowBuffer - 1) {
            pos = kFormatRowBuffer - 1;
            break;
        }
    }
    row[pos == 0 ? 1 : pos] = '\0';
    return makeText(row + 1);
}

DynStringPtr lineLabel(int32_t i, int marker, int width) {
    char label[32];
    formatLabel(label, i, marker, width, false);
    return makeText(label);
}

DynStringPtr copyLabel(int32_t i, int marker, int width, int tabSize, const char* text,
                       int32_t startColumn) {
    char label[32];
    formatLabel(label, i, marker, width, true);
    auto result = makeText(label);
    result->append(textFromColumn(tabSize, text, startColumn)->str());
    return result;
}

DynStringPtr textFromColumn(int tabSize, const char* text, int32_t startColumn) {
    if (!text || !*text) return makeText("");
    const DynString line = expanded(tabSize, text);
    if (startColumn < 0) startColumn = 0;
    if (line.length() <= startColumn) return makeText("");
    return makeText(line.str() + startColumn);
}

DynStringPtr textFromColumnUtf8(int tabSize, const char* text, int32_t startColumn) {
    if (!text || !*text) return makeText("");
    if (tabSize < 1) tabSize = 1;
    if (startColumn < 0) startColumn = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    std::string out;
    int64_t column = 0;
    bool keptLast = false;  // the character before a combining mark was kept
    size_t i = 0;
    while (i < n) {
        size_t used;
        const uint32_t cp = decodeUtf8(p + i, n - i, used);
        i += used;
        if (cp == '\t') {
            const int64_t next = column + (tabSize - column % tabSize);
            for (int64_t c = column; c < next; ++c)
                if (c >= startColumn) out += ' ';
            column = next;
            keptLast = next > startColumn;
            continue;
        }
        const int width = displayWidth(cp);
        if (width == 0) {
            if (keptLast) appendUtf8(out, cp);
            continue;
        }
        if (column >= startColumn) {
            appendUtf8(out, cp);
            keptLast = true;
        } else if (column + width > startColumn) {
            out += ' ';  // the second half of a wide character
            keptLast = false;
        } else {
            keptLast = false;
        }
        column += width;
    }
    return makeText(out.c_str());
}

DynStringPtr textFromColumn(int tabSize, const char* text, int32_t startColumn, bool utf8) {
    return utf8 ? textFromColumnUtf8(tabSize, text, startColumn) : textFromColumn(tabSize, text, startColumn);
}
