// Writing the HTML report. Line texts are shown with their tabs expanded, as
// the window shows them; a differing pair of lines gets the window's inline
// differences (the character rows of the token matcher).
#include "report/HtmlReport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/RowLayout.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "report/SideText.h"
#include "strings/ControlEscapes.h"

namespace {

// Code page 1252 for the bytes 0x80 .. 0x9F; the rest of the upper half is
// Latin-1. Unassigned bytes show as the replacement character.
const uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// A hexadecimal character reference is plain ASCII, so it reads the same whatever bytes stand
// around it. The longest result, eight hex digits, takes 12 characters and the terminator, which
// fits the 16 bytes.
void appendReference(std::string& out, unsigned codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", codePoint);
    out += text;
}

// The length of the valid UTF-8 sequence at p (at most n bytes), 0 if none.
size_t utf8Length(const unsigned char* p, size_t n) {
    size_t length;
    unsigned minimum;
    unsigned value;
    // The caller passes at least one byte, as p[0] is read before n is looked at. Lead bytes 0xC0
    // and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        length = 2; value = p[0] & 0x1Fu; minimum = 0x80;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        length = 3; value = p[0] & 0x0Fu; minimum = 0x800;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        length = 4; value = p[0] & 0x07u; minimum = 0x10000;
    } else {
        return 0;
    }
    // This must come before the loop: a sequence cut off by the end of the text would otherwise be
    // read past its last byte.
    if (length > n) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC the value goes 0x2, 0x82, 0x20AC,
        // which is above the minimum 0x800, so the length is 3.
        value = (value << 6) | (p[k] & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 AF gives 0x2F, an overlong form below
    // 0x800, and ED A0 80 gives the surrogate 0xD800. Both count as invalid, and the caller then
    // takes the bytes one at a time.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// "#RRGGBB" of a Win32 colour value (red in the low byte).
std::string cssColour(uint32_t colour) {
    char text[8];
    // Red is taken from the low byte and written first, so 0x00FF8040 becomes "#4080FF". The masks
    // keep each part at two digits, which with the # and the terminator fills the 8 bytes exactly.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

// A side without a time gives an empty string, so its table cell stays but is blank.
std::string timeText(const SideText& side) {
    if (!side.hasTime) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", side.time.year, side.time.month,
                  side.time.day, side.time.hour, side.time.minute, side.time.second);
    return text;
}

// A line of a side with its tabs expanded, and whether it is UTF-8 (a
// Unicode side's line) or ANSI bytes.
struct ReportLine {
    std::string text;
    bool utf8 = false;
};

// Index -1 means the side has no line in this row. It gives the same empty result as a line that
// cannot be fetched, so callers that must tell the two apart test the index themselves.
ReportLine lineOf(CompareSide& side, int32_t index, int tabSize) {
    if (index == -1) return {};
    DynStringPtr raw = side.lineText(index);
    if (!raw) return {};
    const bool utf8 = side.content && side.content->lineIsUtf8(index);
    // Expansion starts at column 0 and is told the encoding, since tab stops depend on how many
    // characters precede the tab, not how many bytes.
    DynStringPtr expanded = textFromColumn(tabSize, raw->text(), 0, utf8);
    return {expanded ? std::string(expanded->text()) : std::string(), utf8};
}

// An ANSI line as UTF-8, through the code page, for a row whose other line
// is UTF-8.
void makeUtf8(ReportLine& line) {
    // The flag guards against converting twice: text already in UTF-8 would be garbled if it went
    // through the code page again.
    if (line.utf8) return;
    line.text = ansiToUtf8(line.text.data(), line.text.size());
    line.utf8 = true;
}

// Byte offsets where the characters of UTF-8 text start, and its end.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (const Utf8Character& c : utf8Characters(text.data(), text.size())) starts.push_back(c.offset);
    // The end offset is a sentinel: character k covers the bytes from starts[k] to starts[k + 1],
    // the last one included, and the number of characters is size() - 1. Empty text gives just
    // {0}, so zero characters.
    starts.push_back(text.size());
    return starts;
}

// A side's name as UTF-8: names from the file system are ANSI, archive
// members' and those outside the code page UTF-8 already.
std::string nameText(const std::string& name) {
    // The test is on the whole name: one invalid sequence sends all of it through the code page. A
    // pure ASCII name is valid UTF-8 and stays as it is.
    return isValidUtf8(name.data(), name.size()) ? name : ansiToUtf8(name.data(), name.size());
}

}  // namespace

// Appends to out without clearing it. Both kinds of quote are escaped too, so the result fits
// element text and quoted attribute values alike.
void appendHtmlEscaped(std::string& out, const char* bytes, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length;) {
        const unsigned char c = p[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&#39;";
        } else if (c < 0x20) {
            // Control bytes are shown as their visible symbols from the Control Pictures block,
            // which keeps the order of the codes: a tab, 0x09, becomes &#x2409;. Written raw, they
            // would act as white space or be invalid in the page.
            appendReference(out, 0x2400u + c);
        } else if (c == 0x7F) {
            appendReference(out, 0x2421u);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Validity decides how an upper-half byte is read. A valid sequence is taken whole;
            // otherwise only this one byte is consumed and the next is judged afresh. So 0xE9
            // followed by a space becomes &#xE9; and the space is kept.
            const size_t n = utf8Length(p + i, length - i);
            if (n > 0) {
                // A C1 or bidirectional control would act on the page (an
                // override turns the text around): it is shown as its escape.
                size_t used = 0;
                const uint32_t cp = decodeUtf8(p + i, n, used);
                if (isEscapedCodePoint(cp)) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(cp));
                    out += escape;
                } else {
                    out.append(bytes + i, n);
                }
                // The whole sequence is consumed here, so the loop's own single step at the bottom
                // has to be skipped.
                i += n;
                continue;
            }
            appendReference(out, c < 0xA0 ? kCp1252High[c - 0x80] : c);
        }
        ++i;
    }
}

HtmlReport::HtmlReport(const Settings& settings, const TextSink& sink) : settings_(settings), sink_(sink) {}

void HtmlReport::add(const std::string& text) {
    if (!ok_) return;  // the sink refused (or the user stopped): nothing more is made
    buffer_ += text;
    // The size is checked after appending, so the sink can get blocks larger than 65536 bytes.
    // What stays below the limit waits for a later add or for flush.
    if (buffer_.size() >= 65536) {
        if (ok_) ok_ = sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void HtmlReport::addEscaped(const char* bytes, size_t length) {
    // A line of hundreds of megabytes goes out in pieces, so that the sink
    // is asked (and may stop the page) as it goes; a piece never ends
    // inside a UTF-8 sequence, which would change how its bytes read.
    constexpr size_t kPiece = size_t(1) << 20;
    std::string text;
    // Testing ok_ here saves escaping the remaining pieces once the sink has refused, as add would
    // drop them anyway.
    while (length > 0 && ok_) {
        size_t piece = length;
        if (piece > kPiece) {
            piece = kPiece;
            // bytes[piece] is the first byte of the next piece, and it exists because piece is
            // below length here. While it is a continuation byte the cut moves back. Three steps
            // are enough, since a sequence has at most three such bytes; the limit also stops the
            // search in text that is not UTF-8.
            for (int back = 0; back < 3 && (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80; ++back)
                --piece;
        }
        text.clear();
        appendHtmlEscaped(text, bytes, piece);
        add(text);
        bytes += piece;
        length -= piece;
    }
}

// Must be called first and once: it opens the body that the sections are written into and that end
// closes. The colours are read from the settings here, so the style sheet holds them for the whole
// page.
void HtmlReport::begin(const std::string& leftName, const std::string& rightName) {
    const Settings& s = settings_;
    add("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Talve: ");
    addEscaped(leftName.data(), leftName.size());
    add(" | ");
    addEscaped(rightName.data(), rightName.size());
    // The row colours rely on selector weight: "tr.d td.t" overrides the plain "td.t", and "tr.d
    // td.t.m" overrides both, so the moved colours show only inside a differing row. pre-wrap
    // keeps the runs of spaces that expanded tabs leave, which HTML would otherwise collapse.
    add("</title>\n<style>\n"
        "body{margin:8px;font-family:sans-serif;font-size:14px;color:#000;background:#fff}\n"
        "h1{font-size:18px;margin:4px 0 8px}h2{font-size:16px;margin:16px 0 6px}\n"
        "table.sides{border-collapse:collapse;margin-bottom:8px}\n"
        "table.sides th{text-align:left;padding:1px 8px 1px 0}table.sides td{padding:1px 12px 1px 0}\n"
        "table.rows{border-collapse:collapse;table-layout:fixed;width:100%;"
        "font-family:\"Courier New\",Courier,monospace;font-size:12px;line-height:1.25}\n"
        "table.rows col.n{width:4.2em}\n"
        "table.rows td{padding:0 4px;vertical-align:top}\n"
        "td.n{text-align:right;color:#777;border-right:1px solid #ccc}\n"
        "td.t{white-space:pre-wrap;overflow-wrap:anywhere;word-break:break-all;color:" +
        cssColour(s.NormForeground) + ";background:" + cssColour(s.NormBackground) +
        "}\n"
        "tr.d td.t{color:" + cssColour(s.DiffForeground) + ";background:" + cssColour(s.DiffBackground) +
        "}\n"
        "tr.f td.t{color:" + cssColour(s.FilteredForeground) + ";background:" +
        cssColour(s.FilteredBackground) + "}\n"
        "tr.d td.t.m{color:" + cssColour(s.MovedForeground) + ";background:" + cssColour(s.MovedBackground) + "}\n"
        "span.i{color:" + cssColour(s.InlineForeground) + ";background:" + cssColour(s.InlineBackground) +
        "}\n"
        "tr.gap td{text-align:center;font-style:italic;color:#555;background:#eee;"
        "font-family:sans-serif;padding:2px}\n"
        "table.rows th{text-align:left;font-family:sans-serif;background:#ddd;padding:2px 4px;"
        "overflow-wrap:anywhere}\n"
        "a{color:inherit}\n"
        "</style>\n</head>\n<body>\n");
}

void HtmlReport::heading(const std::string& text) {
    add("<h2>");
    // The name is brought to UTF-8 before escaping, because the escaper reads stray upper-half
    // bytes as code page 1252, which need not be the system's code page.
    const std::string shown = nameText(text);
    addEscaped(shown.data(), shown.size());
    add("</h2>\n");
}

void HtmlReport::sidesTable(const std::string& leftName, const SideText& left,
                            const std::string& rightName, const SideText& right) {
    add("<table class=\"sides\">\n<tr><th>Left</th><td>");
    const std::string l = nameText(leftName), r = nameText(rightName);
    addEscaped(l.data(), l.size());
    add("</td><td>" + timeText(left) + "</td></tr>\n<tr><th>Right</th><td>");
    addEscaped(r.data(), r.size());
    add("</td><td>" + timeText(right) + "</td></tr>\n</table>\n");
}

// The result has one entry per pair. With matching rows switched on all entries are true;
// otherwise a row is shown if it differs or lies within kContextRows of one that does.
std::vector<bool> HtmlReport::shownRows(CompareDocument& document) const {
    const int32_t n = document.pairs.pairCount;
    const bool hide = (settings_.Options & kOptShowMatching) == 0;
    std::vector<bool> shown(static_cast<size_t>(n), !hide);
    if (!hide) return shown;
    for (int32_t i = 0; i < n; ++i) {
        if ((document.pairs.getPair(i)->flags & kPairDiffers) == 0) continue;
        // The range is clamped to the list at both ends. If kContextRows were 3, a difference at
        // row 8 of 10 would show rows 5 to 9. Ranges of close differences may overlap, which only
        // sets the same entries again.
        const int32_t low = i - kContextRows < 0 ? 0 : i - kContextRows;
        const int32_t high = i + kContextRows >= n ? n - 1 : i + kContextRows;
        for (int32_t k = low; k <= high; ++k) shown[static_cast<size_t>(k)] = true;
    }
    return shown;
}

void HtmlReport::gapRow(int32_t hidden, const char* what) {
    // The cell spans all four columns, the number and text columns of both sides; this has to
    // follow the colgroup if columns are added.
    add("<tr class=\"gap\"><td colspan=\"4\">" + std::to_string(hidden) + " matching " + what +
        (hidden == 1 ? "" : "s") + "</td></tr>\n");
}

void HtmlReport::addLineText(const char* bytes, size_t length, bool utf8) {
    if (utf8) {
        addEscaped(bytes, length);
        return;
    }
    // Conversion comes before escaping: ANSI bytes given straight to the escaper could happen to
    // form a valid UTF-8 sequence and be read as a different character.
    const std::string text = ansiToUtf8(bytes, length);
    addEscaped(text.data(), text.size());
}

// Writes one side's two cells. The text must be non-null and end with a zero, and marks may be
// null, which means the line is written without inline spans.
void HtmlReport::lineCell(int32_t index, const char* text, bool utf8, const std::vector<bool>* marks, bool moved) {
    // A missing line still writes both cells, as leaving them out would shift the other side's
    // cells into the wrong columns.
    if (index == -1) {
        add("<td class=\"n\"></td><td class=\"t\"></td>");
        return;
    }
    // Indexes count from 0 and the shown numbers from 1. A negative index other than -1 still gets
    // its text, but with an empty number cell.
    add("<td class=\"n\">" + (index >= 0 ? std::to_string(index + 1) : std::string()) +
        (moved ? "</td><td class=\"t m\">" : "</td><td class=\"t\">"));
    const size_t length = std::char_traits<char>::length(text);
    if (marks == nullptr) {
        addLineText(text, length, utf8);
    } else {
        // Stretches of differing characters become one span each. The marks
        // are by character: a UTF-8 line's by code point, an ANSI line's by
        // byte.
        const std::vector<size_t> starts = utf8 ? characterStarts(text) : std::vector<size_t>();
        // Positions in this loop are characters, turned into bytes only by byteOf. For "xéy" in
        // UTF-8 the starts are 0, 1, 3, 4 and the count is 3, so a mark on character 1 wraps bytes
        // 1 up to 3.
        const size_t count = utf8 ? starts.size() - 1 : length;
        auto byteOf = [&](size_t k) { return utf8 ? starts[k] : k; };
        // Positions past the end of the marks count as unmarked, so a shorter vector is allowed.
        auto markedAt = [&](size_t k) { return k < marks->size() && (*marks)[k]; };
        size_t at = 0;
        while (at < count) {
            const bool marked = markedAt(at);
            // A stretch has at least one character, so the loop always advances. Unmarked
            // stretches are gathered in the same way and written without a span.
            size_t end = at + 1;
            while (end < count && markedAt(end) == marked) ++end;
            if (marked) add("<span class=\"i\">");
            addLineText(text + byteOf(at), byteOf(end) - byteOf(at), utf8);
            if (marked) add("</span>");
            at = end;
        }
    }
    add("</td>");
}

void HtmlReport::fileSection(CompareDocument& document, const std::string& leftName, const SideText& left,
                             const std::string& rightName, const SideText& right, const std::string& id) {
    // The id is what the links of directoryTable point to, so it must equal the anchor given there
    // for the same entry. An empty id writes no section element, here or at the end.
    if (!id.empty()) add("<section id=\"" + id + "\">\n");
    sidesTable(leftName, left, rightName, right);
    add("<table class=\"rows\"><colgroup><col class=\"n\"><col><col class=\"n\"><col></colgroup>\n");
    const int tabSize = settings_.Tabsize;
    // A page is read without the window's toggle at hand: the differing
    // characters are always marked.
    const bool inlineOn = true;
    const std::vector<bool> shown = shownRows(document);
    int32_t hidden = 0;
    // A refusal by the sink is kept in ok_ and ends the loop at the next row. The closing tags
    // added after it are then dropped by add.
    for (int32_t i = 0; i < document.pairs.pairCount && ok_; ++i) {
        if (!shown[static_cast<size_t>(i)]) {
            ++hidden;
            continue;
        }
        // The count of skipped rows is held back until a shown row follows, so each run of hidden
        // rows gives a single gap row. A run that reaches the end of the list is written after the
        // loop.
        if (hidden > 0) gapRow(hidden, "line");
        hidden = 0;
        const AlignedPair pair = *document.pairs.getPair(i);
        const bool differs = (pair.flags & kPairDiffers) != 0;
        ReportLine l = lineOf(document.left, pair.left, tabSize);
        ReportLine r = lineOf(document.right, pair.right, tabSize);
        // Against a UTF-8 line an ANSI line is compared through the code
        // page, by characters, as the window compares it.
        const bool unicodeRow = l.utf8 || r.utf8;
        // If one line is UTF-8 the other is converted as well, so that both are compared and
        // marked by code point. A missing side is just an empty line here, and converting it
        // leaves it empty.
        if (unicodeRow) {
            makeUtf8(l);
            makeUtf8(r);
        }
        std::vector<bool> lm, rm;
        bool marks = false;
        if (!goOn()) break;  // the sink is asked before the costly steps of each row
        // Inline marks need a line on both sides. A row with one side missing is shown as
        // differing in the row's colours alone.
        if (differs && inlineOn && pair.left != -1 && pair.right != -1) {
            const CompareOptions compare = settings_.compareOptions();
            TokenList lt(settings_, compare, l.text.c_str(), 0, unicodeRow);
            // Building a token list can take long for a long line, so the sink is asked again
            // after each one. Leaving the loop here drops the current row whole, before its
            // opening tag is written.
            if (!goOn()) break;
            TokenList rt(settings_, compare, r.text.c_str(), 0, unicodeRow);
            if (!goOn()) break;
            PairList chars;
            // A non-zero result leaves marks false: the row is still written as differing, only
            // without inline spans.
            if (compareTokens(lt, rt, chars, 3) == 0 && goOn()) {
                // One entry per character, in the unit that lineCell counts in: code points for a
                // Unicode row, bytes otherwise. The two must agree, or the spans would fall on the
                // wrong characters.
                lm.assign(unicodeRow ? characterStarts(l.text).size() - 1 : l.text.size(), false);
                rm.assign(unicodeRow ? characterStarts(r.text).size() - 1 : r.text.size(), false);
                for (int32_t k = 0; k < chars.pairCount; ++k) {
                    const AlignedPair* c = chars.getPair(k);
                    if ((c->flags & kPairDiffers) == 0) continue;
                    // A differing pair may have a character on one side only, so each index is
                    // tested on its own. The upper bound keeps an index beyond the text from
                    // writing outside the vector.
                    if (c->left >= 0 && static_cast<size_t>(c->left) < lm.size()) lm[static_cast<size_t>(c->left)] = true;
                    if (c->right >= 0 && static_cast<size_t>(c->right) < rm.size()) rm[static_cast<size_t>(c->right)] = true;
                }
                marks = true;
            }
        }
        // The differing class is tested first, so a pair that has both flags is shown as
        // differing, not as filtered.
        add(differs ? "<tr class=\"d\">" : (pair.flags & kPairFiltered) ? "<tr class=\"f\">" : "<tr>");
        // The mark vector is passed only if the comparison succeeded. The moved flag is looked up
        // only for differing rows, in line with the style sheet; side 1 is the left and side 2 the
        // right.
        lineCell(pair.left, l.text.c_str(), l.utf8, marks ? &lm : nullptr,
                 differs && document.findings.moved.lineOf(1, pair.left));
        lineCell(pair.right, r.text.c_str(), r.utf8, marks ? &rm : nullptr,
                 differs && document.findings.moved.lineOf(2, pair.right));
        add("</tr>\n");
    }
    if (hidden > 0) gapRow(hidden, "line");
    add("</table>\n");
    if (!id.empty()) add("</section>\n");
}

// Pairs here are directory entries, one per row. anchorOf takes the pair's index, not an entry
// index of either side, and an empty function or an empty result leaves the row without a link.
void HtmlReport::directoryTable(CompareDocument& document, const std::string& leftName,
                                const std::string& rightName,
                                const std::function<std::string(int32_t)>& anchorOf) {
    SideText none;
    sidesTable(leftName, none, rightName, none);
    add("<table class=\"rows\"><colgroup><col class=\"n\"><col><col class=\"n\"><col></colgroup>\n");
    const std::vector<bool> shown = shownRows(document);
    int32_t hidden = 0;
    for (int32_t i = 0; i < document.pairs.pairCount; ++i) {
        if (!shown[static_cast<size_t>(i)]) {
            ++hidden;
            continue;
        }
        if (hidden > 0) gapRow(hidden, "entry");
        hidden = 0;
        const AlignedPair pair = *document.pairs.getPair(i);
        const bool differs = (pair.flags & kPairDiffers) != 0;
        const std::string anchor = anchorOf ? anchorOf(i) : std::string();
        add(differs ? "<tr class=\"d\">" : "<tr>");
        // Both sides of a row get the same anchor, so either name leads to the same section.
        for (int side = 0; side < 2; ++side) {
            const int32_t index = side == 0 ? pair.left : pair.right;
            const ReportLine line = lineOf(side == 0 ? document.left : document.right, index, settings_.Tabsize);
            if (index == -1) {
                add("<td class=\"n\"></td><td class=\"t\"></td>");
                continue;
            }
            add("<td class=\"n\">" + std::to_string(index + 1) + "</td><td class=\"t\">");
            if (!anchor.empty()) add("<a href=\"#" + anchor + "\">");
            addLineText(line.text.data(), line.text.size(), line.utf8);
            if (!anchor.empty()) add("</a>");
            add("</td>");
        }
        add("</tr>\n");
    }
    if (hidden > 0) gapRow(hidden, "entry");
    add("</table>\n");
}

// Must be the last call, since it closes the body and passes on what is still buffered. The result
// is false if the sink refused at any time, not just now.
bool HtmlReport::end() {
    add("</body>\n</html>\n");
    return flush();
}

bool HtmlReport::goOn() {
    // A call with length 0 hands over no data and only asks whether to go on; the buffered text
    // stays where it is. Once ok_ is false the sink is not asked again.
    if (ok_) ok_ = sink_(buffer_.data(), 0);
    return ok_;
}

bool HtmlReport::flush() {
    // An empty buffer is not passed on, because a zero length is how goOn asks its question. The
    // buffer is emptied even after a refusal, as its text will not be written any more.
    if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok_;
}
