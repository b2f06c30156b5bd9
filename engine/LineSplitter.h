// LineSplitter: the one place that cuts text into lines. The text is fed in
// buffers (a file read in chunks, or a whole text at once); next() hands out
// the pieces of lines in them, and a line may span buffers. Used by the
// loader (FileLineList), quick compare and the merge's inputs (MergeText).
//
// Two rules for where a line ends:
//  - LineEnds::Text, the rule of every two-file comparison: a line ends at
//    CR, LF, Ctrl-Z or NUL; the CRs right behind a CR and the first LF after
//    them belong to its line end. So CR LF, CR CR LF, LF, a lone CR and
//    Ctrl-Z each end one line, and LF CR ends two.
//  - LineEnds::LfOnly, the rule of the three-way merge (as git merges): only
//    LF ends a line, and one CR right before the LF belongs to the line end;
//    any other CR is text.
// A text that ends inside a line has that line as its last (finish()); the
// end of the text right after a line end starts no line.
//
// Units: a byte text (ANSI, UTF-8) is cut at bytes; a UTF-16 text at its
// two-byte units in the encoding's byte order (the line ends are the units
// CR, LF, Ctrl-Z and NUL, with the Text rule; LfOnly is for byte texts). A
// unit cut by a buffer's end is completed by the next buffer; a last byte
// without its partner is handed out by finish() as a partial piece.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TextEncoding : uint8_t;

enum class LineEnds : uint8_t {
    Text,    // CR, LF, Ctrl-Z, NUL; CR (CR...) LF is one line end
    LfOnly,  // LF, with one CR before it
};

// A stretch of one line, without line-end bytes.
struct LinePiece {
    const char* data = nullptr;  // in the buffer fed, or in the splitter (a unit or CR cut by a buffer's end)
    size_t length = 0;           // bytes, whole units (but see partial)
    int64_t lineStart = 0;       // offset in the text of the line's first byte
    bool starts = false;         // the first piece of its line
    bool ends = false;           // the line ends behind the piece
    bool unterminated = false;   // ends: the text ended without a line end (finish())
    bool partial = false;        // UTF-16: the piece is a last byte without its partner
    // Byte texts with the Text rule: whether a control byte that ends no
    // line (a tab, say) and whether a byte above ASCII is in the piece.
    // Otherwise both are true (not looked at).
    bool control = true;
    bool high = true;
};

class LineSplitter {
public:
    // offset: where the first byte fed lies in the text (behind a byte order
    // mark, for instance); line starts are counted from the text's start.
    explicit LineSplitter(TextEncoding encoding, LineEnds ends = LineEnds::Text, int64_t offset = 0);

    // The next bytes of the text; the previous buffer must be used up
    // (next() returned false). The bytes must stay valid until then.
    void feed(const char* data, size_t n);
    // The next piece of the bytes fed: false when they are used up. A piece
    // may be empty (an empty line, or a line end right at the buffer's start).
    bool next(LinePiece& piece);
    // The text has ended: true with the piece that ends its last line when
    // the text ended inside one (its bytes possibly none, `unterminated`;
    // `partial` for a lone last byte of UTF-16), false otherwise.
    bool finish(LinePiece& piece);

    // Offset in the text of the first byte not yet handed out or skipped.
    int64_t consumed() const;
    // The first line end met: "\r\n", "\n" or "\r", or nullptr while none is
    // known (a Ctrl-Z or NUL is not noted; a CR is known as "\r" or "\r\n"
    // by the unit after it, or by finish()).
    const char* firstLineEnd() const { return firstEnd_; }
    // A line has begun and not ended.
    bool lineOpen() const { return lineOpen_; }

private:
    bool nextBytes(LinePiece& piece);
    bool nextLfOnly(LinePiece& piece);
    bool nextUnits(LinePiece& piece);
    // Cuts units from [p, end), p's offset in the text being at; advances p.
    bool scanUnits(const char*& p, const char* end, int64_t at, LinePiece& piece);
    uint32_t unitAt(const char* p) const;
    void begin(LinePiece& piece, int64_t at);
    void note(const char* lineEnd);

    uint8_t unitBytes_;
    bool bigEndian_;
    LineEnds ends_;
    const char* buffer_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    int64_t bufferOffset_;         // offset of buffer_[0]
    bool lineOpen_ = false;
    int64_t lineStart_ = 0;
    bool afterCr_ = false;         // Text: skipping the CRs and one LF behind a CR
    bool heldCr_ = false;          // LfOnly: a CR at a buffer's end, text or line end
    bool hasCarry_ = false;        // UTF-16: the first byte of a unit cut by a buffer's end
    char carry_[2] = {};
    const char* firstEnd_ = nullptr;
};
