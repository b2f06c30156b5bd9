// Painting of the comparison view. Every pixel of the client area is drawn
// here (the class has no background brush): bands and frame lines, path
// boxes, column headers, rows with their label cells, colours and inline
// stretches, block lines between rows, the separator, and the area below.
#include "window/ViewPainter.h"

#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "document/CompareDocument.h"
#include "engine/InlineDiff.h"
#include "engine/LineList.h"
#include "engine/PairCursor.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "framework/PaintContext.h"
#include "sides/CompareSide.h"
#include "window/MainWindow.h"
#include "window/WideLine.h"

namespace {

// The side's name in the title band.
std::string bandName(CompareSide& side) { return side.titleName(); }

LineList* contentOf(CompareDocument& doc, int side) {
    return side == kLeftSide ? doc.left.content.get() : doc.right.content.get();
}

// A side's name for the title band: a UTF-8 name (an archive member) or an
// ANSI one, with the file's encoding behind it when it is not ANSI.
std::wstring bandName(const char* name, const LineList* content) {
    // A null name is treated as an empty one, so the box is still drawn, with at most the encoding
    // in it.
    const std::string text = name ? name : "";
    // Plain ASCII passes the UTF-8 test unchanged, so only names with bytes that do not form valid
    // UTF-8 go through the ANSI code page.
    const std::string utf8 = isValidUtf8(text.data(), text.size()) ? text : ansiToUtf8(text.data(), text.size());
    std::u16string units = utf8ToUtf16(utf8.data(), utf8.size());
    // The name's control characters are shown as the placeholder, after the
    // conversion: a byte put in their place would spoil a UTF-8 name.
    for (char16_t& u : units)
        if (isControlCharacter(u)) u = static_cast<char16_t>(kControlPlaceholderChar);
    const char* encoding = content ? encodingName(content->textEncoding()) : nullptr;
    if (encoding) {
        units += u"  [";
        for (const char* c = encoding; *c; ++c) units += static_cast<char16_t>(*c);
        units += u"]";
    }
    // wchar_t is 16 bits wide on Windows, so the UTF-16 units are copied one to one and surrogate
    // pairs stay intact.
    return std::wstring(units.begin(), units.end());
}

}  // namespace

ViewPainter::ViewPainter(MainWindow& window, PaintContext& context, const RECT& update)
    : w_(window),
      pc_(context),
      dc_(context.dc()),
      update_(update),
      settings_(*settings()),
      scheme_(ColourScheme::of(*settings())),
      W_(window.clientWidth),
      S_(window.separatorX),
      L_(window.labelHeight),
      M_(window.document != nullptr ? window.document->splitMode : kSplitScreen),
      N_(window.labelDigits != 0 ? window.labelDigits * window.digitWidth + 7 : 0),
      directory_(window.isDirectoryComparison()) {}

// Fills by writing an empty text over the rectangle with the wanted background colour. That colour
// stays set in the device context afterwards, so whoever draws text next must set its own. An
// empty or inverted rectangle draws nothing.
void ViewPainter::fill(int left, int top, int right, int bottom, COLORREF colour) {
    if (right <= left || bottom <= top) return;
    RECT r{left, top, right, bottom};
    SetBkColor(dc_, colour);
    pc_.textOut(left, top, r, "", 0);
}

void ViewPainter::usePen(Pen pen) {
    static const int kColours[] = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_WINDOWTEXT, COLOR_BTNFACE};
    PenHandle& slot = pc_.pen(pen);
    if (slot.get() == nullptr) slot.setPen(PS_SOLID, scheme_.sys(kColours[pen]));
    if (slot.get() != nullptr) pc_.selectObject(slot.get());
}

// Callers treat x2 as the first pixel not drawn: they pass right + 1 where the line has to cover
// the corner at right.
void ViewPainter::hline(Pen pen, int x1, int y, int x2) {
    usePen(pen);
    pc_.horizontalLine(x1, y, x2);
}

void ViewPainter::vline(Pen pen, int x, int y1, int y2) {
    usePen(pen);
    pc_.verticalLine(x, y1, y2);
}

void ViewPainter::paint() {
    if (w_.rowCount == -1 || w_.document == nullptr) {
        // Nothing shown: one fill of the normal background, bands included.
        int right = W_ > update_.right ? W_ : update_.right;
        int bottom = w_.clientHeight > update_.bottom ? w_.clientHeight : update_.bottom;
        fill(0, 0, right, bottom, scheme_.normalBackground);
        // A window with nothing chosen (not two empty files) says what to do.
        if (w_.document == nullptr || (!w_.document->left.content && !w_.document->right.content)) paintHint();
        return;
    }
    pc_.charAdvance = w_.charWidth;
    SetBkMode(dc_, OPAQUE);
    if (update_.top < w_.rowsTop) paintBands();
    // During a refresh (rowCount 0) the rows area is left as it is.
    if (w_.rowCount != 0) paintBelowRows(paintRows());
}

// The empty window's one line, in the middle: what to do first.
void ViewPainter::paintHint() {
    static const char kHint[] = "Press F3 to choose what to compare";
    ScopedSelect font(dc_, w_.labelFont.get());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, scheme_.normalForeground);
    RECT area{0, 0, w_.clientWidth, w_.clientHeight};
    DrawTextA(dc_, kHint, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// --- bands ---

void ViewPainter::paintBands() {
    CompareDocument& doc = *w_.document;
    SetTextColor(dc_, scheme_.sys(COLOR_BTNTEXT));
    SetBkColor(dc_, scheme_.sys(COLOR_BTNFACE));
    SetTextAlign(dc_, TA_LEFT | TA_TOP);

    hline(kShadowPen, 0, 0, W_);
    hline(kHighlightPen, 0, 1, W_);
    hline(kFacePen, 0, 2, W_);
    hline(kFacePen, 0, 3, W_);

    vline(kFacePen, 0, 4, L_ + 10);
    vline(kFacePen, 1, 4, L_ + 10);
    if (M_ == kSplitScreen) vline(kFacePen, S_, 4, L_ + 10);
    vline(kFacePen, W_ - 1, 4, L_ + 10);
    vline(kFacePen, W_ - 2, 4, L_ + 10);
    hline(kFacePen, 0, L_ + 10, W_);
    hline(kFacePen, 0, L_ + 11, W_);

    pc_.selectObject(w_.labelFont.get());
    // What the filters did goes behind the last name shown: "n lines
    // ignored by filters", a match limit reached, or a filter that could
    // not be used.
    const std::string note = doc.findings.note();
    const std::string noted = note.empty() ? std::string() : "  (" + note + ")";
    if (M_ != kRightOnly)
        paintPathBox(2, M_ == kSplitScreen ? S_ - 1 : W_ - 3,
                     (bandName(doc.left) + (M_ == kLeftOnly ? noted : "")).c_str(), contentOf(doc, kLeftSide));
    if (M_ != kLeftOnly)
        paintPathBox(M_ == kSplitScreen ? S_ + 1 : 2, W_ - 3, (bandName(doc.right) + noted).c_str(),
                     contentOf(doc, kRightSide));
    paintBandNote(M_ == kLeftOnly ? 2 : (M_ == kSplitScreen ? S_ + 1 : 2), W_ - 3);

    if (w_.isDirectoryComparison()) {
        const int T = L_ + 14;
        const int B = 2 * L_ + 18;
        hline(kShadowPen, 0, T - 2, W_);
        hline(kBlackPen, 0, T - 1, W_);
        if (M_ == kSplitScreen) {
            vline(kHighlightPen, S_ - 1, T - 2, B + 1);
            vline(kShadowPen, S_ + 1, T - 2, B + 1);
            vline(kBlackPen, S_ - 2, T, B + 1);
            vline(kBlackPen, S_ + 2, T, B + 1);
            vline(kFacePen, S_, T - 2, B + 1);
        }
        vline(kBlackPen, 0, T, B + 1);
        if (M_ != kRightOnly) paintColumnHeaders(0, 1, T, M_ == kLeftOnly ? W_ - 1 : S_ - 2, B);
        if (M_ != kLeftOnly) paintColumnHeaders(1, M_ == kRightOnly ? 1 : S_ + 3, T, W_ - 1, B);
    } else {
        hline(kShadowPen, 0, w_.rowsTop - 2, W_);
        hline(kBlackPen, 0, w_.rowsTop - 1, W_);
    }
}

// Works in place and keeps the length, so the caller must own the buffer. It suits single-byte
// text only: the placeholder byte alone is not valid UTF-8, which is why UTF-8 lines get theirs in
// WideLine.
void showControlCharacters(char* text) {
    if (!text) return;
    for (; *text; ++text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test; the
        // cast keeps accented letters from being replaced.
        const unsigned char c = static_cast<unsigned char>(*text);
        if (c < 0x20 || c == 0x7F) *text = kControlPlaceholder;
    }
}

// A sunken box from `left` to `right` (both edges drawn) holding a name.
void ViewPainter::paintPathBox(int left, int right, const char* name, const LineList* content) {
    const int top = 4;
    const int bottom = L_ + 9;
    hline(kShadowPen, left, top, right);
    vline(kShadowPen, left, top, bottom);
    hline(kHighlightPen, left, bottom, right + 1);
    vline(kHighlightPen, right, top, bottom + 1);
    SetTextColor(dc_, scheme_.sys(COLOR_BTNTEXT));
    SetBkColor(dc_, scheme_.sys(COLOR_BTNFACE));
    RECT clip{left + 1, 5, right, bottom};
    const std::wstring shown = bandName(name, content);
    pc_.textOutWide(left + 4, 7, clip, shown.data(), static_cast<int>(shown.size()), nullptr);
}

// The window's note (the difference counter, the end of the steps) at the
// right end of the last path box, over the name when the box is narrow.
void ViewPainter::paintBandNote(int left, int right) {
    const std::string& note = w_.bandNote;
    if (note.empty() || w_.rowCount < 0) return;
    const int width = pc_.textWidth(note.c_str());
    const int x = std::max(left + 4, right - 4 - width);
    RECT clip{x - 6, 5, right, L_ + 9};
    if (clip.left >= clip.right) return;
    SetTextColor(dc_, scheme_.sys(COLOR_BTNTEXT));
    SetBkColor(dc_, scheme_.sys(COLOR_BTNFACE));
    pc_.textOut(x, 7, clip, note.c_str(), PaintContext::kWholeText);
}

// The header cells of one side between left and right (edges included):
// a blank cell over the line labels, then one cell per column of the
// content's table from the horizontal offset on, the first one cut to the
// part not scrolled out.
void ViewPainter::paintColumnHeaders(int side, int left, int top, int right, int bottom) {
    // Sides are numbered 0 and 1 here, not 1 and 2 as in contentOf. An entry with width 0 ends a
    // table, so a side without one gets an end entry and shows a single blank cell.
    const ColumnSpec* table = w_.document->columnTableOf(side, 0);
    static const ColumnSpec kEnd{0, nullptr, 0};
    if (table == nullptr) table = &kEnd;
    const int cw = w_.charWidth;
    int x = left;
    int offset = w_.columnOffset;
    bool first = true;
    if (N_ != 0) {
        // The blank cell is exactly N_ wide, so the captions start where paintRows starts the
        // text.
        paintHeaderCell(x, top, x + N_ - 1, bottom, "", 0);
        x += N_;
        first = false;
    }
    while (x < right) {
        // The column reached after the offset: columns are passed while the
        // offset covers them wholly.
        const ColumnSpec* entry = table;
        // Each round searches again from the start of the table with the offset grown by the
        // columns already drawn. With widths 10 and 8 and an offset of 12, the first column is
        // passed, rest is 2 and the second gets 8 - 2 = 6 characters. The offset is then 18, both
        // are passed, and the end entry fills what remains.
        int rest = offset;
        while (entry->width > 0 && rest >= entry->width) {
            rest -= entry->width;
            ++entry;
        }
        const int width = entry->width > 0 ? entry->width - rest : 0;
        // The first cell is half a character wider when no label cell precedes it. Otherwise 6
        // characters of 8 pixels at x = 40 reach to 87, and the next cell begins at 88.
        int cellRight = first ? x + cw / 2 + width * cw - 1 : x + width * cw - 1;
        // A cell that would leave at most one pixel is stretched to the edge; ending at right - 1
        // would stop the loop with the last column unpainted.
        if (width <= 0 || cellRight >= right - 1) cellRight = right;
        paintHeaderCell(x, top, cellRight, bottom, entry->width > 0 ? entry->caption : "",
                        entry->width > 0 ? entry->flags : 0);
        offset += width;
        x = cellRight + 1;
        first = false;
        if (width <= 0) break;
    }
}

// A button-like cell with both edges drawn: raised, or sunken for a cell
// highlighted or held down.
void ViewPainter::paintHeaderCell(int left, int top, int right, int bottom, const char* caption,
                                  uint16_t flags) {
    const bool sunken = (flags & (kColumnHighlighted | kColumnDrawnPressed)) != 0;
    RECT inner{left + 1, top + 1, right - 1, bottom - 1};
    if (sunken) {
        inner.left += 1;
        inner.top += 1;
    }
    SelectObject(dc_, w_.labelFont.get());
    SetTextColor(dc_, scheme_.sys(COLOR_WINDOWTEXT));
    SetBkColor(dc_, scheme_.sys((flags & kColumnHighlighted) ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    const char* text = caption != nullptr ? caption : "";
    int x = inner.left + 2;
    if (flags & kColumnRightAligned) x = inner.right - 3 - pc_.textWidth(text);
    if (inner.right > inner.left && inner.bottom > inner.top)
        pc_.textOut(x, inner.top + 1, inner, text, PaintContext::kWholeText);
    if (sunken) {
        hline(kBlackPen, left, top, right + 1);
        vline(kBlackPen, left, top, bottom + 1);
        hline(kShadowPen, left + 1, top + 1, right);
        vline(kShadowPen, left + 1, top + 1, bottom);
        hline(kFacePen, left + 1, bottom - 1, right);
        vline(kFacePen, right - 1, top + 1, bottom);
        hline(kHighlightPen, left, bottom, right + 1);
        vline(kHighlightPen, right, top, bottom + 1);
    } else {
        hline(kHighlightPen, left, top, right);
        vline(kHighlightPen, left, top, bottom);
        hline(kShadowPen, left + 1, bottom - 1, right);
        vline(kShadowPen, right - 1, top + 1, bottom);
        hline(kBlackPen, left, bottom, right + 1);
        vline(kBlackPen, right, top, bottom + 1);
    }
}

// --- rows ---

int ViewPainter::paintRows() {
    CompareDocument& doc = *w_.document;
    PairList& pairs = doc.pairs;
    RowMap& map = w_.rowMap;
    const int cw = w_.charWidth > 0 ? w_.charWidth : 1;
    const int rh = w_.rowHeight;
    const bool showAll = (settings_.Options & kOptShowMatching) != 0;
    LineList* contents[3] = {nullptr, contentOf(doc, kLeftSide), contentOf(doc, kRightSide)};
    const bool bothDirectoryLists = contents[1] != nullptr && contents[2] != nullptr &&
                                    contents[1]->isDirectory() && contents[2]->isDirectory();
    const bool inlineWanted = (settings_.Options & kOptInlineDiffs) != 0;

    map.setSplitMode(M_);
    pc_.selectObject(w_.viewFont.get());

    // State of the previous displayed row, drawn in this paint or not.
    uint8_t prevFlags = 0;
    bool prevEmpty[3] = {false, false, false};
    int32_t prevPair = -1;
    int lastY = w_.rowsTop;

    int32_t i = doc.topRow < 0 ? 0 : doc.topRow;
    for (int j = 0; j <= w_.visibleRows; ++i) {
        if (i >= pairs.pairCount) {
            map.clearFrom(j);
            break;
        }
        const AlignedPair* pair = pairs.getPair(i);
        if (pair == nullptr) {
            map.clearFrom(j);
            break;
        }
        uint8_t flags = pair->flags;
        if (directory_ || showAll) flags &= static_cast<uint8_t>(~kPairVisible);
        if (!showAll && (flags & kPairShownMask) == 0) continue;  // hidden matching row

        map.selectSlot(j);
        const int y = w_.rowsTop + j * rh;
        lastY = y + rh;
        const int32_t lines[3] = {0, pair->left, pair->right};
        const bool drawn = y < update_.bottom && y + rh >= update_.top;

        bool empty[3] = {false, false, false};
        for (int k = kLeftSide; k <= kRightSide; ++k) {
            if (drawn && !map.matches(k, i, lines[k], flags)) {
                DynStringPtr text;
                if (lines[k] != kNoLine && contents[k] != nullptr) text = contents[k]->lineText(lines[k]);
                map.store(k, std::move(text), i, lines[k], flags);
            }
            if (map.matches(k, i, lines[k], flags))
                empty[k] = map.currentText(k) == nullptr;
            else
                empty[k] = lines[k] == kNoLine;
        }

        if (drawn) {
            const char* texts[3] = {nullptr, nullptr, nullptr};
            DynStringPtr display[3];
            DynStringPtr label[3];
            // A Unicode line is UTF-8 and drawn with the wide functions; an
            // ANSI line keeps its bytes and the ANSI functions.
            bool utf8[3] = {false, false, false};
            std::unique_ptr<WideLine> wide[3];
            for (int k = kLeftSide; k <= kRightSide; ++k) {
                const DynString* t = map.currentText(k);
                texts[k] = t != nullptr ? t->text() : nullptr;
                utf8[k] = texts[k] != nullptr && contents[k] != nullptr && contents[k]->lineIsUtf8(lines[k]);
                display[k] = textFromColumn(settings_.Tabsize, texts[k], w_.columnOffset, utf8[k]);
                if (utf8[k]) wide[k] = std::make_unique<WideLine>(display[k] ? display[k]->str() : "", cw);
                label[k] = lineLabel(lines[k], flags & (k == kLeftSide ? kPairLeftEdited : kPairRightEdited),
                                     w_.labelDigits);
            }

            // Inline stretches of a differing row with text on both sides.
            const bool inlineOn = (flags & kPairDiffers) && inlineWanted &&
                                  (bothDirectoryLists || !directory_);
            PairList tokens;
            bool segments = false;
            if (inlineOn && !empty[1] && !empty[2]) {
                // Against a Unicode line an ANSI line is compared through the
                // code page; its characters stay one column each.
                const bool unicodeRow = utf8[1] || utf8[2];
                std::string mapped[3];
                const char* compared[3] = {nullptr, texts[1], texts[2]};
                for (int k = kLeftSide; unicodeRow && k <= kRightSide; ++k) {
                    if (utf8[k]) continue;
                    mapped[k] = ansiToUtf8(texts[k], std::char_traits<char>::length(texts[k]));
                    compared[k] = mapped[k].c_str();
                }
                const CompareOptions compare = settings_.compareOptions();
                TokenList lt(settings_, compare, compared[1], w_.columnOffset, unicodeRow);
                TokenList rt(settings_, compare, compared[2], w_.columnOffset, unicodeRow);
                segments = compareTokens(lt, rt, tokens, directory_ ? 2 : 3) == 0 && tokens.pairCount > 0;
            }

            // A line of a moved block is drawn in the moved colours; one that
            // changed inside its block shows its inline differences against
            // its partner line at the other end of the move.
            const MovedLine* moved[3] = {nullptr, nullptr, nullptr};
            PairList movedTokens[3];
            bool movedSegments[3] = {false, false, false};
            for (int k = 1; k <= 2; ++k) {
                if (!(flags & kPairDiffers) || empty[k] || lines[k] < 0) continue;
                moved[k] = doc.findings.moved.lineOf(k, lines[k]);
                if (!moved[k] || !moved[k]->edited || !inlineWanted || !texts[k] || !contents[3 - k]) continue;
                DynStringPtr partner = contents[3 - k]->lineText(moved[k]->partner);
                if (!partner) continue;
                const bool partnerUtf8 = contents[3 - k]->lineIsUtf8(moved[k]->partner);
                const bool unicodeRow = utf8[k] || partnerUtf8;
                std::string own = texts[k], other = partner->str();
                if (unicodeRow && !utf8[k]) own = ansiToUtf8(own.data(), own.size());
                if (unicodeRow && !partnerUtf8) other = ansiToUtf8(other.data(), other.size());
                const CompareOptions compare = settings_.compareOptions();
                TokenList mine(settings_, compare, own.c_str(), w_.columnOffset, unicodeRow);
                TokenList theirs(settings_, compare, other.c_str(), w_.columnOffset, unicodeRow);
                movedSegments[k] = (k == 1 ? compareTokens(mine, theirs, movedTokens[k], 3)
                                           : compareTokens(theirs, mine, movedTokens[k], 3)) == 0 &&
                                   movedTokens[k].pairCount > 0;
            }

            // The inline comparison saw the real characters; the painted
            // text shows the control characters among them.
            for (int k = kLeftSide; k <= kRightSide; ++k)
                if (display[k] && !utf8[k]) showControlCharacters(display[k]->text());

            // Row separators.
            bool lined[3] = {false, false, false};
            if (j != 0) {
                bool paneLines = true;
                if (!directory_) {
                    const uint8_t a = flags & kPairShownMask;
                    const uint8_t b = prevFlags & kPairShownMask;
                    const bool sameKind = a == b || (a != 0 && b != 0);
                    bool startsBlock = !(sameKind && i == prevPair + 1);
                    if (bothDirectoryLists && !showAll) startsBlock = false;
                    if (startsBlock) {
                        const int xl = (empty[1] || prevEmpty[1]) ? 0 : N_;
                        const int xr = (empty[2] || prevEmpty[2]) ? 0 : N_;
                        if (M_ == kSplitScreen) {
                            hline(kBlackPen, xl, y, S_ - 2);
                            hline(kBlackPen, S_ + xr + 3, y, W_);
                        } else {
                            hline(kBlackPen, M_ == kLeftOnly ? xl : xr, y, W_);
                        }
                        lined[1] = lined[2] = true;
                        paneLines = false;
                    }
                }
                if (paneLines) {
                    if (M_ != kRightOnly && empty[1] != prevEmpty[1]) {
                        hline(kBlackPen, 1, y, M_ == kSplitScreen ? S_ - 2 : W_);
                        lined[1] = true;
                    }
                    if (M_ != kLeftOnly && empty[2] != prevEmpty[2]) {
                        hline(kBlackPen, M_ == kSplitScreen ? S_ + 3 : 1, y, W_);
                        lined[2] = true;
                    }
                }
            }

            vline(kBlackPen, 0, y, y + rh);

            for (int k = kLeftSide; k <= kRightSide; ++k) {
                const bool shown = k == kLeftSide ? (M_ == kLeftOnly || (M_ == kSplitScreen && update_.left < S_ - 2))
                                          : (M_ == kRightOnly || (M_ == kSplitScreen && S_ + 3 <= update_.right));
                if (!shown) continue;
                const bool marked = doc.markAnchor >= 0 && doc.isMarked(i) && (doc.markSides & k) != 0;
                Colours normal{scheme_.normalForeground, scheme_.normalBackground};
                Colours diff{scheme_.differenceForeground, scheme_.differenceBackground};
                Colours inl{scheme_.inlineForeground, scheme_.inlineBackground};
                if (flags & kPairFiltered) normal = Colours{settings_.FilteredForeground, settings_.FilteredBackground};
                if (moved[k]) diff = Colours{settings_.MovedForeground, settings_.MovedBackground};
                // The segments drawn on this side: the row's own inline
                // comparison, or a moved line's against its partner.
                PairList& sideTokens = moved[k] ? movedTokens[k] : tokens;
                const bool sideSegments = moved[k] ? movedSegments[k] : segments;
                if (marked) {
                    std::swap(normal.foreground, normal.background);
                    std::swap(diff.foreground, diff.background);
                    std::swap(inl.foreground, inl.background);
                } else if (empty[k]) {
                    normal.background = diff.background = inl.background = scheme_.sys(COLOR_INACTIVECAPTION);
                } else if (flags & editFlagOfSide(k)) {
                    // A line changed by an edit shows so until it is saved,
                    // whether the row still differs or not.
                    normal = diff = Colours{scheme_.normalForeground, scheme_.editedBackground};
                    inl.background = scheme_.editedBackground;
                }
                const int P = (k == kLeftSide || M_ == kRightOnly) ? 1 : S_ + 3;
                const int Q = (k == kRightSide || M_ != kSplitScreen) ? W_ : S_ - 2;
                const int top = y + (lined[k] ? 1 : 0);
                int textLeft = P;

                if (N_ != 0 && !empty[k]) {
                    pc_.selectObject(w_.labelFont.get());
                    SetTextColor(dc_, scheme_.sys(COLOR_WINDOWTEXT));
                    SetBkColor(dc_, scheme_.sys(COLOR_BTNFACE));
                    const char* labelText = label[k] ? label[k]->str() : "";
                    if (!marked) {
                        vline(kShadowPen, P + N_ - 2, y, y + rh);
                        hline(kShadowPen, P + 1, y + rh - 1, P + N_ - 1);
                        RECT clip{P + 1, y + 1, P + N_ - 2, y + rh - 1};
                        pc_.textOut(P + 2, y + 1, clip, labelText, PaintContext::kWholeText);
                        vline(kHighlightPen, P, y, y + rh);
                        hline(kHighlightPen, P, y, P + N_ - 1);
                    } else {
                        RECT clip{P + 1, y + 1, P + N_ - 1, y + rh};
                        pc_.textOut(P + 2, y + 1, clip, labelText, PaintContext::kWholeText);
                        vline(kShadowPen, P, y, y + rh);
                        hline(kShadowPen, P, y, P + N_);
                    }
                    vline(kBlackPen, P + N_ - 1, y, y + rh);
                    pc_.selectObject(w_.viewFont.get());
                    textLeft = P + N_;
                }

                const char* shownText = display[k] ? display[k]->str() : "";
                const WideLine* w = wide[k].get();
                auto drawText = [&](int x, const RECT& clip) {
                    if (w) pc_.textOutWide(x, y, clip, w->units.data(), static_cast<int>(w->units.size()),
                                           w->advances.data());
                    else pc_.textOut(x, y, clip, shownText, 0);
                };
                if (sideSegments) {
                    // Stretches alternate between matching and differing from
                    // column 0 on; each is the whole text clipped to its columns.
                    // Character indices become columns on a Unicode line.
                    const int X = textLeft;
                    const int U = (Q - X) / cw + 1;
                    const int length = w ? w->columns : display[k] ? display[k]->length() : 0;
                    PairCursor cursor;
                    if (cursor.init(&sideTokens, 0) != 0) continue;
                    int state = (sideTokens.getPair(0)->flags & kPairDiffers) ? 1 : 0;
                    int a = 0;
                    for (bool last = false; !last;) {
                        int b = nextChange(cursor, k, state ? 0 : 1);
                        if (b >= 0 && w) b = w->column(b);
                        if (b < 0) b = state ? length : U;
                        if (b >= U) {
                            b = U;
                            last = true;
                        }
                        if (b < a) b = a;
                        const Colours& c = state ? inl : diff;
                        int right = b * cw + X + (b > 0 ? 2 : 0);
                        if (right > Q) right = Q;
                        RECT clip{a * cw + X + (a > 0 ? 2 : 0), top, right, y + rh};
                        if (clip.right > clip.left) {
                            SetTextColor(dc_, c.foreground);
                            SetBkColor(dc_, c.background);
                            drawText(X + 2, clip);
                        }
                        a = b;
                        state = !state;
                    }
                } else {
                    const Colours& c = (flags & kPairDiffers) ? (inlineOn && !moved[k] ? inl : diff) : normal;
                    SetTextColor(dc_, c.foreground);
                    SetBkColor(dc_, c.background);
                    RECT clip{textLeft, top, Q, y + rh};
                    if (clip.right > clip.left) drawText(textLeft + 2, clip);
                }
            }

            if (M_ == kSplitScreen) {
                vline(kBlackPen, S_ - 2, y - 1, y + rh);
                vline(kBlackPen, S_ + 2, y - 1, y + rh);
                if (moved[1] || moved[2]) {
                    // The link of a moved block: the middle band in its colour.
                    SetBkColor(dc_, settings_.MovedBackground);
                    RECT band{S_ - 1, y, S_ + 2, y + rh};
                    ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &band, "", 0, nullptr);
                    hline(kBlackPen, S_ - 1, y + rh / 2, S_ + 2);
                } else {
                    vline(kHighlightPen, S_ - 1, y - 2, y + rh);
                    vline(kFacePen, S_, y - 2, y + rh);
                    vline(kShadowPen, S_ + 1, y - 2, y + rh);
                }
            }
        }

        prevFlags = flags;
        prevEmpty[1] = empty[1];
        prevEmpty[2] = empty[2];
        prevPair = i;
        ++j;
    }
    return lastY;
}

void ViewPainter::paintBelowRows(int y) {
    if (y < w_.clientHeight) fill(0, y, W_, w_.clientHeight, scheme_.sys(COLOR_INACTIVECAPTION));
    hline(kBlackPen, 0, y, W_);
}
