// Cutting text into lines: the two line-end rules over bytes and UTF-16
// units, fed in buffers.
#include "engine/LineSplitter.h"

#include <cstring>

#include "engine/TextEncoding.h"

namespace {

const char kCr[1] = {'\r'};

bool endsTextLine(uint32_t u) { return u == '\r' || u == '\n' || u == 0x1A || u == 0; }

// First byte at or after p that ends a line (CR, LF, Ctrl-Z, NUL), or end;
// `control` tells whether a tab or another control byte came before it, and
// `high` whether a byte above ASCII did.
// Eight bytes at a time: (w - 0x20..) & ~w & 0x80.. is nonzero exactly when
// some byte of w is below 0x20, and its lowest set bit marks the first one.
const char* findLineEnd(const char* p, const char* end, bool& control, bool& high) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    control = false;
    uint64_t seen = 0;  // the bytes passed, or-ed: their top bits tell of bytes above ASCII
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = __builtin_bswap64(w);
#endif
        const uint64_t below = (w - kOnes * 0x20) & ~w & kHigh;
        if (below == 0) {
            seen |= w;
            p += 8;
            continue;
        }
        const int at = __builtin_ctzll(below) >> 3;
        if (at > 0) seen |= w & ((1ull << (at * 8)) - 1);
        p += at;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (endsTextLine(c)) {
            high = (seen & kHigh) != 0;
            return p;
        }
        control = true;
        ++p;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        seen |= c;
        if (c >= 0x20) continue;
        if (endsTextLine(c)) break;
        control = true;
    }
    high = (seen & kHigh) != 0;
    return p;
}

}  // namespace

LineSplitter::LineSplitter(TextEncoding encoding, LineEnds ends, int64_t offset)
    : unitBytes_(encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 1),
      bigEndian_(encoding == TextEncoding::Utf16Be),
      ends_(unitBytes_ == 2 ? LineEnds::Text : ends),
      bufferOffset_(offset) {}

void LineSplitter::feed(const char* data, size_t n) {
    bufferOffset_ += end_ - buffer_;
    buffer_ = data;
    p_ = data;
    end_ = data + n;
}

int64_t LineSplitter::consumed() const { return bufferOffset_ + (p_ - buffer_); }

void LineSplitter::note(const char* lineEnd) {
    if (!firstEnd_) firstEnd_ = lineEnd;
}

void LineSplitter::begin(LinePiece& piece, int64_t at) {
    piece = LinePiece();
    piece.starts = !lineOpen_;
    if (!lineOpen_) {
        lineOpen_ = true;
        lineStart_ = at;
    }
    piece.lineStart = lineStart_;
}

bool LineSplitter::next(LinePiece& piece) {
    if (unitBytes_ == 2) return nextUnits(piece);
    return ends_ == LineEnds::LfOnly ? nextLfOnly(piece) : nextBytes(piece);
}

bool LineSplitter::nextBytes(LinePiece& piece) {
    while (p_ < end_) {
        if (afterCr_) {
            if (*p_ == '\r') {
                ++p_;
                continue;
            }
            afterCr_ = false;
            if (*p_ == '\n') {
                note("\r\n");
                ++p_;
                continue;
            }
            note("\r");
        }
        begin(piece, consumed());
        bool control;
        bool high;
        const char* stop = findLineEnd(p_, end_, control, high);
        piece.data = p_;
        piece.length = static_cast<size_t>(stop - p_);
        piece.control = control;
        piece.high = high;
        p_ = stop;
        if (stop < end_) {
            piece.ends = true;
            lineOpen_ = false;
            afterCr_ = *stop == '\r';
            if (*stop == '\n') note("\n");
            ++p_;
        }
        return true;
    }
    return false;
}

bool LineSplitter::nextLfOnly(LinePiece& piece) {
    if (p_ >= end_) return false;
    if (heldCr_) {
        // A CR cut by the last buffer's end: the line end when an LF
        // follows, else text.
        heldCr_ = false;
        if (*p_ == '\n') {
            begin(piece, consumed() - 1);
            piece.data = p_;
            piece.ends = true;
            lineOpen_ = false;
            note("\r\n");
            ++p_;
            return true;
        }
        begin(piece, consumed() - 1);
        piece.data = kCr;
        piece.length = 1;
        return true;
    }
    begin(piece, consumed());
    piece.data = p_;
    const char* lf = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
    if (lf) {
        const char* contentEnd = lf;
        if (contentEnd > p_ && contentEnd[-1] == '\r') --contentEnd;
        piece.length = static_cast<size_t>(contentEnd - p_);
        piece.ends = true;
        lineOpen_ = false;
        note(contentEnd < lf ? "\r\n" : "\n");
        p_ = lf + 1;
        return true;
    }
    const char* stop = end_;
    if (stop[-1] == '\r') {
        heldCr_ = true;
        --stop;
    }
    piece.length = static_cast<size_t>(stop - p_);
    p_ = end_;
    return true;
}

uint32_t LineSplitter::unitAt(const char* p) const {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return bigEndian_ ? ((static_cast<uint32_t>(b[0]) << 8) | b[1]) : (b[0] | (static_cast<uint32_t>(b[1]) << 8));
}

bool LineSplitter::scanUnits(const char*& p, const char* end, int64_t at, LinePiece& piece) {
    const char* const origin = p;
    while (end - p >= 2) {
        const uint32_t u = unitAt(p);
        if (afterCr_) {
            if (u == '\r') {
                p += 2;
                continue;
            }
            afterCr_ = false;
            if (u == '\n') {
                note("\r\n");
                p += 2;
                continue;
            }
            note("\r");
        }
        begin(piece, at + (p - origin));
        const char* q = p;
        while (end - q >= 2 && !endsTextLine(unitAt(q))) q += 2;
        piece.data = p;
        piece.length = static_cast<size_t>(q - p);
        p = q;
        if (end - q >= 2) {
            const uint32_t terminator = unitAt(q);
            piece.ends = true;
            lineOpen_ = false;
            afterCr_ = terminator == '\r';
            if (terminator == '\n') note("\n");
            p += 2;
        }
        return true;
    }
    return false;
}

bool LineSplitter::nextUnits(LinePiece& piece) {
    if (hasCarry_ && p_ < end_) {
        // The unit cut by the last buffer's end.
        hasCarry_ = false;
        carry_[1] = *p_++;
        const char* unit = carry_;
        if (scanUnits(unit, carry_ + 2, consumed() - 2, piece)) {
            // A piece in carry_ stays valid until the next buffer's units.
            return true;
        }
    }
    if (scanUnits(p_, end_, consumed(), piece)) return true;
    if (p_ < end_) {
        carry_[0] = *p_++;
        hasCarry_ = true;
    }
    return false;
}

bool LineSplitter::finish(LinePiece& piece) {
    if (afterCr_) note("\r");
    afterCr_ = false;
    if (hasCarry_) {
        // A last byte without its partner belongs to the last line.
        hasCarry_ = false;
        begin(piece, consumed() - 1);
        piece.data = carry_;
        piece.length = 1;
        piece.partial = true;
    } else if (heldCr_) {
        heldCr_ = false;
        begin(piece, consumed() - 1);
        piece.data = kCr;
        piece.length = 1;
    } else if (lineOpen_) {
        begin(piece, consumed());
        piece.data = end_;
    } else {
        return false;
    }
    piece.ends = true;
    piece.unterminated = true;
    lineOpen_ = false;
    return true;
}
