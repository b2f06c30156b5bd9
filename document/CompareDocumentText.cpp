// The comparison as text, for the clipboard, printing and the console: the
// marked rows (or every row) that are shown, one side's line texts or both
// sides in two numbered columns.
//
// One walk writes the text through a piece buffer that is handed on
// whenever the next line would not fit, so the whole text is never held;
// the buffered form is that walk writing into one block of the exact size.
// Both sides need a first, measuring walk (the left column is padded to the
// widest left part and the separator spans the widest right part); one side
// needs it only when the whole size must be known in advance. Line labels
// and tab expansion are formatted by hand into stack buffers: the only heap
// allocation per line is the line text the side reads back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/LineList.h"
#include "engine/RowLayout.h"
#include "engine/TextEncoding.h"
#include "document/CompareDocument.h"
#include "strings/ControlEscapes.h"
#include "engine/PairCursor.h"
#include "engine/Settings.h"

namespace {

constexpr int kNumberDigits = 5;
// The longest text a DynString can hold (its length is a positive int).
constexpr uint64_t kLargestText = 0x7FFFFFFE;
// copyLabel's tab expansion leaves longer texts, and texts whose tabs
// times the tab size exceed this, as they are.
constexpr size_t kExpansionLimit = 1024;

// Where the walk's pieces go.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    // Whether the walk must call expect() with the exact size before the
    // first piece, measuring once more when it cannot tell it otherwise.
    virtual bool wantsSize() const { return false; }
    // The size of the whole text; false stops the walk.
    virtual bool expect(uint64_t total) {
        (void)total;
        return true;
    }
    // The next piece; false stops the walk.
    virtual bool write(const char* bytes, size_t count) = 0;
};

// Collects the pieces into a text that grows: the size of a text whose
// columns are display columns is not known from the columns.
class GrowingOutput : public TextOutput {
public:
    bool write(const char* bytes, size_t count) override {
        if (count > kLargestText - text_.size()) return false;
        text_.append(bytes, count);
        return true;
    }
    DynStringPtr take() { return std::make_unique<DynString>(text_.c_str()); }

private:
    std::string text_;
};

// Hands the pieces to a caller's sink.
class SinkOutput : public TextOutput {
public:
    explicit SinkOutput(const TextSink& sink) : sink_(sink) {}
    bool write(const char* bytes, size_t count) override { return sink_(bytes, count); }

private:
    const TextSink& sink_;
};

// Collects the pieces into one text of the size announced.
class BufferOutput : public TextOutput {
public:
    bool wantsSize() const override { return true; }
    bool expect(uint64_t total) override {
        if (total > kLargestText) return false;
        expected_ = static_cast<size_t>(total);
        text_ = total == 0 ? std::make_unique<DynString>("")
                           : std::make_unique<DynString>(nullptr, static_cast<int>(total));
        return true;
    }
    bool write(const char* bytes, size_t count) override {
        if (!text_ || count > expected_ - used_) return false;
        std::memcpy(text_->text() + used_, bytes, count);
        used_ += count;
        return true;
    }
    // The text, or none unless exactly the announced size arrived.
    DynStringPtr take() {
        if (!text_ || used_ != expected_) return nullptr;
        return std::move(text_);
    }

private:
    DynStringPtr text_;  // NUL-filled from construction, so it stays terminated
    size_t expected_ = 0;
    size_t used_ = 0;
};

// The piece buffer. After the output refused a piece everything is
// dropped and failed() holds.
class PieceWriter {
public:
    explicit PieceWriter(TextOutput& output)
        : output_(output), buffer_(new (std::nothrow) char[CompareDocument::kTextPiece]) {}

    bool ready() const { return buffer_ != nullptr; }
    bool failed() const { return failed_; }

    // Announces a line of n bytes, CR LF included: the piece so far is
    // handed on first when the line would not fit behind it.
    void beginLine(uint64_t n) {
        if (used_ > 0 && n > kRoom - used_) flush();
    }
    void put(const char* bytes, size_t n) {
        while (n > 0 && !failed_) {
            if (used_ == kRoom) flush();
            const size_t k = std::min(n, kRoom - used_);
            std::memcpy(buffer_.get() + used_, bytes, k);
            used_ += k;
            bytes += k;
            n -= k;
        }
    }
    void repeat(char c, uint64_t n) {
        while (n > 0 && !failed_) {
            if (used_ == kRoom) flush();
            const size_t k = static_cast<size_t>(std::min<uint64_t>(n, kRoom - used_));
            std::memset(buffer_.get() + used_, c, k);
            used_ += k;
            n -= k;
        }
    }
    void lineEnd() {
        if (kRoom - used_ < 2) flush();  // CR LF stay in one piece
        put("\r\n", 2);
    }
    // Hands on the last piece; false when the output refused any.
    bool finish() {
        flush();
        return !failed_;
    }

private:
    static constexpr size_t kRoom = CompareDocument::kTextPiece;

    void flush() {
        if (used_ > 0 && !failed_ && !output_.write(buffer_.get(), used_)) failed_ = true;
        used_ = 0;
    }

    TextOutput& output_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

// A line of a side as UTF-8 text: its own when the side is Unicode (or the
// line was kept as UTF-8), else its bytes through the ANSI code page.
std::string utf8Line(CompareSide& side, int32_t line) {
    const DynStringPtr text = side.lineText(line);
    if (!text) return std::string();
    const size_t n = static_cast<size_t>(text->length());
    if (side.content && side.content->lineIsUtf8(line)) return std::string(text->str(), n);
    return ansiToUtf8(text->str(), n);
}

// A side's name as UTF-8. Names from the file system are ANSI on Windows
// and UTF-8 on POSIX, archive member names are UTF-8, and one name can join
// both (an archive's path, then a member): each part between separators is
// kept when it is UTF-8 and read through the code page when it is not.
std::string utf8Name(const char* name) {
    const size_t n = std::strlen(name);
    if (isValidUtf8(name, n)) return std::string(name, n);
    std::string out;
    size_t start = 0;
    while (start <= n) {
        size_t end = start;
        while (end < n && name[end] != '\\' && name[end] != '/') ++end;
        const size_t length = end - start;
        out += isValidUtf8(name + start, length) ? std::string(name + start, length) : ansiToUtf8(name + start, length);
        if (end < n) out += name[end];
        start = end + 1;
    }
    return out;
}

// Whether a shown name holds UTF-8 that an ANSI text would misread.
bool nameIsUtf8(const char* name) {
    const size_t n = std::strlen(name);
    if (isUtf8Name(name, n)) return true;
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && name[end] != '\\' && name[end] != '/') ++end;
        if (isUtf8Name(name + start, end - start)) return true;
        start = end + 1;
    }
    return false;
}

// The bytes of UTF-8 text that fit in `columns` display columns.
size_t bytesInColumns(const std::string& text, uint64_t columns) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    uint64_t used = 0;
    while (i < text.size()) {
        size_t n;
        const int w = displayWidth(decodeUtf8(p + i, text.size() - i, n));
        if (used + static_cast<uint64_t>(w) > columns) break;
        used += static_cast<uint64_t>(w);
        i += n;
    }
    return i;
}

// One side's part of a two-column line: "NNNNN " and the line's text with
// its tabs expanded, or six blanks where the row has no line. In a Unicode
// text the text is UTF-8 and lengths are display columns.
class LinePart {
public:
    // With escapeControls a line's control characters are written as their
    // escapes (ControlEscapes.h), counted in its length.
    LinePart(bool unicode, bool escapeControls) : unicode_(unicode), escape_(escapeControls) {}
    // Reads line of side; with measureOnly the expansion is only counted.
    void load(CompareSide& side, int32_t line, int tabSize, bool measureOnly) {
        labelLength_ = static_cast<size_t>(formatCopyLabel(label_, line, -1, kNumberDigits));
        if (unicode_) {
            const std::string text = line == kNoLine ? std::string() : utf8Line(side, line);
            DynStringPtr expanded = textFromColumnUtf8(tabSize, text.c_str(), 0);
            wide_ = expanded ? expanded->str() : "";
            if (escape_ && holdsControlsUtf8(wide_.data(), wide_.size()))
                wide_ = escapedControlsUtf8(wide_.data(), wide_.size());
            textLength_ = displayColumns(wide_.data(), wide_.size());
            return;
        }
        line_ = line == kNoLine ? nullptr : side.lineText(line);
        text_ = line_ ? line_->str() : "";
        const size_t length = line_ ? static_cast<size_t>(line_->length()) : 0;
        if (escape_ && holdsControls(text_, length)) {
            // Rare: the line is expanded and escaped whole, also to be measured.
            DynStringPtr expanded = textFromColumn(tabSize, text_, 0);
            const char* plain = expanded ? expanded->str() : "";
            escaped_ = escapedControls(plain, std::strlen(plain));
            text_ = escaped_.c_str();
            textLength_ = escaped_.size();
            return;
        }
        const char* expanded =
            expandCopyTabs(text_, length, tabSize, measureOnly ? nullptr : scratch_, textLength_);
        if (expanded) text_ = expanded;
    }
    uint64_t length() const { return labelLength_ + textLength_; }
    // Writes at most limit columns of the part.
    void write(PieceWriter& out, uint64_t limit) const {
        const size_t label = static_cast<size_t>(std::min<uint64_t>(labelLength_, limit));
        out.put(label_, label);
        if (unicode_) {
            const uint64_t room = limit - label;
            const size_t bytes = bytesInColumns(wide_, room);
            out.put(wide_.data(), bytes);
            // A wide character that does not fit leaves its column blank.
            const uint64_t shown = displayColumns(wide_.data(), bytes);
            if (shown < room && shown < textLength_) out.repeat(' ', std::min<uint64_t>(room, textLength_) - shown);
            return;
        }
        out.put(text_, static_cast<size_t>(std::min<uint64_t>(textLength_, limit - label)));
    }

private:
    bool unicode_;
    bool escape_;
    char label_[kCopyLabelRoom];
    size_t labelLength_ = 0;
    DynStringPtr line_;
    const char* text_ = "";
    size_t textLength_ = 0;
    std::string wide_;  // the expanded UTF-8 text of a Unicode part
    std::string escaped_;  // an ANSI line with its controls escaped
    char scratch_[kCopyTabRoom];
};

// The width rule on 64-bit values, so that no sum can overflow.
void fitColumns(int64_t& left, int64_t& right, int64_t width) {
    if (width <= 0 || left + right + 2 <= width) return;
    int64_t excess = left + right + 2 - width;
    const int64_t fromLeft = std::min(excess / 2, left);
    left -= fromLeft;
    excess -= fromLeft;
    const int64_t fromRight = std::min(excess, right);
    right -= fromRight;
    excess -= fromRight;
    left -= std::min(excess, left);
}

// The existing cut marker of row formatting: the last two shown characters
// of a cut text become dots.
constexpr char kCutMarker[] = "..";
// The rule for the padded left column (see writeRows): when a left part is
// wider than kPathologicalPart, the column is at most kPaddingFactor times
// the mean left part, but never below kNarrowestLimit.
constexpr uint64_t kPathologicalPart = 1024;
constexpr uint64_t kPaddingFactor = 8;
constexpr uint64_t kNarrowestLimit = 80;

// Writes the text of document's rows to output: 0 done, -1 stopped by the
// output or without memory for the piece buffer. A columnLimit above 0 cuts
// each side's part of a two-column line to that many characters, marking
// the cut.
int writeRows(CompareDocument& document, int32_t width, TextOutput& output, int32_t columnLimit = 0,
              bool escapeControls = false, bool boundPadding = false) {
    PieceWriter out(output);
    if (!out.ready()) return -1;
    const bool marked = document.markAnchor >= 0 && (document.markSides & kBothSides) != 0;
    const int sides = marked ? (document.markSides & kBothSides) : kBothSides;
    const Settings* record = settings();
    const int tabSize = record ? record->Tabsize : kDefaultTabsize;
    const bool unicode = sides == 3 ? document.rowsTextIsUtf8() : document.textIsUtf8();

    // Visits the rows taken, in order, until visit returns false.
    auto forEachRow = [&](auto&& visit) {
        PairCursor cursor;
        if (cursor.init(&document.pairs, marked ? document.markLow() : 0) != 0) return;
        while (const AlignedPair* pair = cursor.next()) {
            if (marked && !document.isMarked(cursor.index - 1)) break;
            if (CompareDocument::isShown(*pair) && !visit(*pair)) break;
        }
    };

    if (sides != kBothSides) {
        CompareSide& side = sides == kLeftSide ? document.left : document.right;
        auto lineOf = [sides](const AlignedPair& pair) { return sides == kLeftSide ? pair.left : pair.right; };
        if (output.wantsSize()) {
            uint64_t total = 0;
            forEachRow([&](const AlignedPair& pair) {
                if (lineOf(pair) == kNoLine) return true;
                const DynStringPtr line = side.lineText(lineOf(pair));
                total += (line ? static_cast<uint64_t>(line->length()) : 0) + 2;
                return true;
            });
            if (!output.expect(total)) return -1;
        }
        forEachRow([&](const AlignedPair& pair) {
            if (lineOf(pair) == kNoLine) return true;
            if (unicode) {
                const std::string line = utf8Line(side, lineOf(pair));
                out.beginLine(uint64_t{line.size()} + 2);
                out.put(line.data(), line.size());
                out.lineEnd();
                return !out.failed();
            }
            const DynStringPtr line = side.lineText(lineOf(pair));
            const size_t length = line ? static_cast<size_t>(line->length()) : 0;
            out.beginLine(uint64_t{length} + 2);
            if (line) out.put(line->str(), length);
            out.lineEnd();
            return !out.failed();
        });
        return out.finish() ? 0 : -1;
    }

    // Both sides. The parts live outside the walks: each holds a scratch
    // buffer for the tab expansion.
    auto left = std::make_unique<LinePart>(unicode, escapeControls);
    auto right = std::make_unique<LinePart>(unicode, escapeControls);
    auto shownName = [unicode, escapeControls](const std::string& name) {
        std::string text = unicode ? utf8Name(name.c_str()) : name;
        if (!escapeControls) return text;
        return unicode ? escapedControlsUtf8(text.data(), text.size()) : escapedControls(text.data(), text.size());
    };
    const std::string leftShown = shownName(document.left.titleName());
    const std::string rightShown = shownName(document.right.titleName());
    const char* leftName = leftShown.c_str();
    const char* rightName = rightShown.c_str();
    // Lengths of the names in columns.
    auto nameLength = [unicode](const char* name) -> uint64_t {
        return unicode ? displayColumns(name, std::strlen(name)) : std::strlen(name);
    };
    uint64_t widestLeft = nameLength(leftName);
    uint64_t widestRight = nameLength(rightName);
    uint64_t rightTotal = 0;  // the right parts' lengths, uncut
    uint64_t leftTotal = 0;   // the left parts' lengths, uncut
    uint64_t rows = 0;
    forEachRow([&](const AlignedPair& pair) {
        left->load(document.left, pair.left, tabSize, true);
        right->load(document.right, pair.right, tabSize, true);
        widestLeft = std::max(widestLeft, left->length());
        widestRight = std::max(widestRight, right->length());
        rightTotal += right->length();
        leftTotal += left->length();
        ++rows;
        return true;
    });

    int64_t fittedLeft = static_cast<int64_t>(widestLeft);
    int64_t fittedRight = static_cast<int64_t>(widestRight);
    fitColumns(fittedLeft, fittedRight, width);
    if (columnLimit > 0) {
        fittedLeft = std::min<int64_t>(fittedLeft, columnLimit);
        fittedRight = std::min<int64_t>(fittedRight, columnLimit);
    }
    // cutLeft and cutRight: the most of a part that is written.
    const uint64_t cutLeft = static_cast<uint64_t>(fittedLeft);
    const uint64_t columnRight = static_cast<uint64_t>(fittedRight);
    // Every row pads its left part to the left column. That is the widest
    // left part, unless the caller bounds the padding and a left part is
    // over kPathologicalPart characters (a
    // minified script, a binary file read as text): then a few wide lines
    // among many short ones would multiply the text, and the column is at
    // most kPaddingFactor times the mean left part (never below
    // kNarrowestLimit), a wider left part being written whole (up to its
    // cut) with the marker right behind it. So padding adds at most that
    // multiple of the left parts' bytes plus kNarrowestLimit a row, or
    // kPathologicalPart a row, and no part is ever cut to keep the columns.
    uint64_t columnLeft = cutLeft;
    if (boundPadding && widestLeft > kPathologicalPart) {
        const uint64_t mean = rows > 0 ? leftTotal / rows : 0;
        columnLeft = std::min<uint64_t>(cutLeft, std::max<uint64_t>(kNarrowestLimit, mean * kPaddingFactor));
    }
    // Only the column limit marks its cuts: a width keeps its plain cut.
    const bool markCuts = columnLimit > 0 && static_cast<uint64_t>(columnLimit) >= sizeof kCutMarker;

    if (output.wantsSize()) {
        uint64_t rowsTotal = rows * (columnLeft + 4) + rightTotal;
        if (columnRight < widestRight || columnLeft < cutLeft) {
            // Cut right parts, or left parts past the column: the row
            // lengths need one more walk.
            rowsTotal = 0;
            forEachRow([&](const AlignedPair& pair) {
                left->load(document.left, pair.left, tabSize, true);
                right->load(document.right, pair.right, tabSize, true);
                rowsTotal += std::max(std::min(left->length(), cutLeft), columnLeft) + 2 +
                             std::min(right->length(), columnRight) + 2;
                return true;
            });
        }
        const uint64_t header = std::max(std::min<uint64_t>(nameLength(leftName), cutLeft), columnLeft) + 2 +
                                std::min<uint64_t>(std::strlen(rightName), columnRight) + 2;
        const uint64_t separator = columnLeft + 1 + columnRight + 1 + 2;
        if (!output.expect(header + separator + rowsTotal)) return -1;
    }

    auto writeLine = [&](auto&& writeLeft, uint64_t leftLength, const char* marker, auto&& writeRight,
                         uint64_t rightLength) {
        const uint64_t shownLeft = std::min(leftLength, cutLeft);
        const uint64_t shownRight = std::min(rightLength, columnRight);
        out.beginLine(std::max(shownLeft, columnLeft) + 2 + shownRight + 2);
        writeLeft(cutLeft);
        if (shownLeft < columnLeft) out.repeat(' ', columnLeft - shownLeft);
        out.put(marker, 1);
        out.put(" ", 1);
        writeRight(shownRight);
        out.lineEnd();
    };
    auto nameWriter = [&](const char* name) {
        return [&out, name, unicode](uint64_t limit) {
            if (unicode) {
                out.put(name, bytesInColumns(name, limit));
                return;
            }
            out.put(name, static_cast<size_t>(std::min<uint64_t>(std::strlen(name), limit)));
        };
    };
    writeLine(nameWriter(leftName), nameLength(leftName), "|", nameWriter(rightName), nameLength(rightName));
    out.beginLine(columnLeft + 1 + columnRight + 1 + 2);
    out.repeat('-', columnLeft);
    out.put("+", 1);
    out.repeat('-', columnRight + 1);
    out.lineEnd();
    forEachRow([&](const AlignedPair& pair) {
        left->load(document.left, pair.left, tabSize, false);
        right->load(document.right, pair.right, tabSize, false);
        auto partWriter = [&](const LinePart& part) {
            return [&out, &part, markCuts](uint64_t limit) {
                if (markCuts && part.length() > limit) {
                    const uint64_t marker = sizeof kCutMarker - 1;
                    part.write(out, limit - marker);
                    out.put(kCutMarker, marker);
                } else {
                    part.write(out, limit);
                }
            };
        };
        const char* marker = (pair.flags & kPairShownMask) ? "+" : "|";
        if (pair.flags & kPairFiltered) marker = "~";
        if (document.markMovedRows && (pair.flags & kPairDiffers) &&
            (document.findings.moved.lineOf(1, pair.left) || document.findings.moved.lineOf(2, pair.right)))
            marker = "M";
        writeLine(partWriter(*left), left->length(), marker, partWriter(*right), right->length());
        return !out.failed();
    });
    return out.finish() ? 0 : -1;
}

}  // namespace

int formatCopyLabel(char* label, int32_t i, int marker, int width) {
    if (width < 0) width = 0;
    if (width > 10) width = 10;
    if (width == 0) {
        if (marker == -1) return 0;
        label[0] = marker ? '+' : ' ';
        return 1;
    }
    const char c = marker == -1 || marker == 0 ? ' ' : '+';
    if (i < 0) {
        std::memset(label, ' ', static_cast<size_t>(width));
        label[width] = c;
        return width + 1;
    }
    // i + 1 in decimal, at least width digits with leading zeros.
    char digits[10];
    int n = 0;
    uint32_t value = static_cast<uint32_t>(i) + 1;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int at = 0;
    while (at < width - n) label[at++] = '0';
    while (n > 0) label[at++] = digits[--n];
    label[at++] = c;
    return at;
}

const char* expandCopyTabs(const char* text, size_t length, int tabSize, char* scratch,
                           size_t& expandedLength) {
    expandedLength = length;
    if (length == 0 || length > kExpansionLimit) return text;
    const uint64_t tab = tabSize < 1 ? 1 : static_cast<uint64_t>(tabSize);
    size_t tabs = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\t', length - (p - text))));
         ++p)
        ++tabs;
    if (tabs == 0 || tabs * tab > kExpansionLimit) return text;
    // At most 1024 other characters and 1024 blanks: the scratch holds them.
    size_t column = 0;
    for (size_t k = 0; k < length; ++k) {
        if (text[k] == '\t') {
            const size_t blanks = static_cast<size_t>(tab - column % tab);
            if (scratch) std::memset(scratch + column, ' ', blanks);
            column += blanks;
        } else {
            if (scratch) scratch[column] = text[k];
            ++column;
        }
    }
    expandedLength = column;
    return scratch;
}

void fitColumnsToWidth(int32_t& left, int32_t& right, int32_t width) {
    int64_t l = left;
    int64_t r = right;
    fitColumns(l, r, width);
    left = static_cast<int32_t>(l);
    right = static_cast<int32_t>(r);
}

bool CompareDocument::textIsUtf8() const {
    auto unicodeSide = [](const CompareSide& side) { return side.content && side.content->holdsUtf8Lines(); };
    return unicodeSide(left) || unicodeSide(right);
}

bool CompareDocument::rowsTextIsUtf8() {
    return textIsUtf8() || nameIsUtf8(left.titleName().c_str()) || nameIsUtf8(right.titleName().c_str());
}

DynStringPtr CompareDocument::textOfRows(int32_t width, int32_t columnLimit) {
    if (rowsTextIsUtf8()) {
        GrowingOutput grown;
        if (writeRows(*this, width, grown, columnLimit) != 0) return nullptr;
        return grown.take();
    }
    BufferOutput output;
    if (writeRows(*this, width, output, columnLimit) != 0) return nullptr;
    return output.take();
}

int CompareDocument::textOfRows(int32_t width, const TextSink& sink, int32_t columnLimit, bool escapeControls,
                                bool boundPadding) {
    if (!sink) return -1;
    SinkOutput output(sink);
    return writeRows(*this, width, output, columnLimit, escapeControls, boundPadding);
}
