// Searching the rows: the next row whose line holds a text, and the row of a
// line number. Lines are read from the sides as the view reads them, one at
// a time, so a search never holds a file's text.
#include <cstring>

#include "document/CompareDocument.h"
#include "engine/PairCursor.h"

namespace {

char folded(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `needle` (length n, not empty) occurs in `text`.
bool holds(const char* text, const char* needle, size_t n, bool matchCase) {
    if (matchCase) return std::strstr(text, needle) != nullptr;
    for (const char* start = text; *start; ++start) {
        size_t k = 0;
        while (k < n && start[k] && folded(start[k]) == folded(needle[k])) ++k;
        if (k == n) return true;
    }
    return false;
}

}  // namespace

CompareDocument::SearchHit CompareDocument::findText(const SearchRequest& request, int32_t from) {
    SearchHit hit;
    const size_t n = request.text ? std::strlen(request.text) : 0;
    const int32_t rows = pairs.pairCount;
    if (n == 0 || rows <= 0) return hit;
    if (from < -1 || from >= rows) from = -1;
    // Row k of the search order: the rows after `from` (or before it, going
    // up), round the end, and `from` itself last.
    const int32_t start = from < 0 ? (request.forward ? rows - 1 : 0) : from;
    for (int32_t k = 1; k <= rows; ++k) {
        const int32_t row = request.forward ? (start + k) % rows : ((start - k) % rows + rows) % rows;
        const AlignedPair* pair = pairs.getPair(row);
        if (pair == nullptr || !isShown(*pair)) continue;
        for (int side : {kLeftSide, kRightSide}) {
            const int32_t line = side == kLeftSide ? pair->left : pair->right;
            if (line == kNoLine) continue;
            const DynStringPtr text = (side == kLeftSide ? left : right).lineText(line);
            if (text && holds(text->str(), request.text, n, request.matchCase)) {
                hit.row = row;
                hit.side = side;
                return hit;
            }
        }
    }
    return hit;
}

int32_t CompareDocument::rowOfLine(int side, int32_t line) {
    if ((side != kLeftSide && side != kRightSide) || line < 0) return -1;
    PairCursor cursor;
    if (cursor.init(&pairs, 0) != 0) return -1;
    int32_t row = 0;
    int32_t below = -1;
    while (const AlignedPair* pair = cursor.next()) {
        const int32_t own = side == kLeftSide ? pair->left : pair->right;
        // Inserted lines have negative ids and no line number of the file.
        if (own >= line && isShown(*pair)) {
            if (own == line) return row;
            if (below < 0) below = row;
        }
        ++row;
    }
    return below;
}
