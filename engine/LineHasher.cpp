// Checksums eight bytes at a time ("slicing"): table k maps a byte to its
// effect on the register after k further zero bytes, so eight lookups fold
// eight bytes at once and give exactly the byte-by-byte values.
#include "engine/LineHasher.h"

#include <array>
#include <cstring>

#include "engine/LineFilterSet.h"
#include "engine/TextEncoding.h"

namespace {

// Hashes a line into a CRC-16 and a CRC-32 of its normalised text, with case, blanks and tabs
// treated as options_ asks, and keeps its column and width along the way. A line may come in
// pieces through feed, feedUtf8 or feedCodePoint; pending_ holds blanks not yet known to be inside
// the line, and carry_ a UTF-8 sequence cut by the end of a piece. With substitutions the pieces
// gather in line_, and applySubstitutions sends the finished text through the same methods. reset
// comes before a line and finishUtf8 after its last UTF-8 piece.
template <typename T, T Poly>
struct SliceTables {
    std::array<std::array<T, 256>, 8> t{};
    constexpr SliceTables() {
        // The register shifts right, so the low bit is tested first. For i = 0x80 seven shifts
        // bring the bit down to 1 and the eighth step leaves Poly itself, so t[0][0x80] is Poly.
        for (unsigned i = 0; i < 256; ++i) {
            T c = static_cast<T>(i);
            for (int k = 0; k < 8; ++k) c = static_cast<T>((c & 1) ? (c >> 1) ^ Poly : (c >> 1));
            t[0][i] = c;
        }
        // Slice k is slice k - 1 pushed through one more zero byte. t[0] must be complete first,
        // since the inner lookup can hit any of its entries.
        for (unsigned i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = static_cast<T>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};

constexpr SliceTables<uint16_t, 0x8408> kCrc16Tables;
constexpr SliceTables<uint32_t, 0xEDB88320u> kCrc32Tables;

// memcpy reads from an address of any alignment, and the swap puts p[0] in the low byte on
// big-endian machines too: 01 02 03 04 loads as 0x04030201.
inline uint32_t load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline uint16_t step16(uint16_t c, unsigned char b) {
    return static_cast<uint16_t>(kCrc16Tables.t[0][(c ^ b) & 0xFF] ^ (c >> 8));
}
inline uint32_t step32(uint32_t c, unsigned char b) {
    return kCrc32Tables.t[0][(c ^ b) & 0xFF] ^ (c >> 8);
}

// Blanks for hashing pending spaces in pieces.
constexpr int kSpaces = 64;
const char kSpaceRun[kSpaces + 1] = "                                                                ";

}  // namespace

// The two registers do not affect each other, so the CRC-32 half is run and dropped, and its start
// value has no influence on the result.
uint16_t crc16Update(uint16_t crc, const void* data, size_t n) {
    uint32_t unused = kCrc32Initial;
    crcUpdate(crc, unused, data, n);
    return crc;
}

uint32_t crc32Update(uint32_t crc, const void* data, size_t n) {
    const auto& t = kCrc32Tables.t;
    const auto* p = static_cast<const unsigned char*>(data);
    while (n >= 8) {
        // The register covers only the first four bytes. p[0] has seven bytes behind it in the
        // block and uses t[7]; p[7] has none and uses t[0].
        const uint32_t lo = load32(p) ^ crc;
        const uint32_t hi = load32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) crc = step32(crc, *p++);
    return crc;
}

// The upper four bytes of each eight feed both registers unchanged, so one
// table of both results per slice serves them with a single lookup.
struct BothTables {
    // The CRC-32 sits in bits 0 to 31 and the CRC-16 in bits 32 to 47. XOR carries nothing across,
    // so the halves stay apart when lookups are combined.
    std::array<std::array<uint64_t, 256>, 4> t{};
    constexpr BothTables() {
        for (int k = 0; k < 4; ++k)
            for (unsigned i = 0; i < 256; ++i)
                t[k][i] = kCrc32Tables.t[k][i] | (static_cast<uint64_t>(kCrc16Tables.t[k][i]) << 32);
    }
};
constexpr BothTables kBothTables;

void crcUpdate(uint16_t& crc16, uint32_t& crc32, const void* data, size_t n) {
    const auto& s = kCrc16Tables.t;
    const auto& t = kCrc32Tables.t;
    const auto& u = kBothTables.t;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c16 = crc16;
    uint32_t c32 = crc32;
    while (n >= 8) {
        const uint32_t w0 = load32(p);
        const uint32_t hi = load32(p + 4);
        // The first four bytes are mixed with a different register for each checksum, so their
        // table indexes differ and they need separate lookups.
        const uint32_t a = w0 ^ c16;
        const uint32_t b = w0 ^ c32;
        const uint64_t both = u[3][hi & 0xFF] ^ u[2][(hi >> 8) & 0xFF] ^ u[1][(hi >> 16) & 0xFF] ^ u[0][hi >> 24];
        c16 = static_cast<uint32_t>(both >> 32) ^ s[7][a & 0xFF] ^ s[6][(a >> 8) & 0xFF] ^
              s[5][(a >> 16) & 0xFF] ^ s[4][a >> 24];
        c32 = static_cast<uint32_t>(both) ^ t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^
              t[4][b >> 24];
        p += 8;
        n -= 8;
    }
    // Fewer than eight bytes remain, so the steps of 4, 2 and 1 run at most once each: a rest of 7
    // takes all three.
    if (n >= 4) {
        const uint32_t w0 = load32(p);
        const uint32_t a = w0 ^ c16;
        const uint32_t b = w0 ^ c32;
        c16 = s[3][a & 0xFF] ^ s[2][(a >> 8) & 0xFF] ^ s[1][(a >> 16) & 0xFF] ^ s[0][a >> 24];
        c32 = t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
        p += 4;
        n -= 4;
    }
    if (n >= 2) {
        const uint32_t w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
        const uint32_t a = w ^ c16;
        const uint32_t b = w ^ c32;
        // Two bytes use up the 16-bit register, but only the lower half of the 32-bit one, whose
        // upper half moves down.
        c16 = s[1][a & 0xFF] ^ s[0][(a >> 8) & 0xFF];
        c32 = (c32 >> 16) ^ t[1][b & 0xFF] ^ t[0][(b >> 8) & 0xFF];
        p += 2;
        n -= 2;
    }
    if (n) {
        c16 = step16(static_cast<uint16_t>(c16), *p);
        c32 = step32(c32, *p);
    }
    crc16 = static_cast<uint16_t>(c16);
    crc32 = c32;
}

LineHasher::LineHasher(const CompareOptions& options, int side)
    : options_(options.bits()), tabSize_(static_cast<uint64_t>(options.stop())) {
    if (!options.filters || !options.filters->hasEnabled(FilterKind::Substitute)) return;
    std::unique_ptr<FilterMatcher> matcher(new (std::nothrow) FilterMatcher);
    if (!matcher) return;
    LineFilterSet substitutions;
    // With a side other than 1 or 2 only substitutions for both sides are kept, so build can then
    // be told side 1 without letting in one meant for the left alone.
    const uint8_t wanted = side == 1 ? kFilterLeft : side == 2 ? kFilterRight : kFilterBoth;
    for (const Filter& f : options.filters->filters)
        if (f.kind == FilterKind::Substitute && (f.sides & wanted) == wanted) substitutions.filters.push_back(f);
    if (matcher->build(substitutions, side == 2 ? 2 : 1, options.ignoreCase, filterError_) != LineFilterSet::kOk)
        return;
    // An empty matcher is not kept: if the enabled substitutions are all for the other side,
    // filter_ stays null.
    if (matcher->hasSubstitutions()) filter_ = std::move(matcher);
}

LineHasher::~LineHasher() = default;

int32_t LineHasher::limitLines() const { return filter_ ? filter_->limitLines() : 0; }

void LineHasher::applySubstitutions() {
    settled_ = true;
    // While replaying_ is set the feeds below hash; otherwise they would append the text to line_
    // again.
    replaying_ = true;
    const char* text = line_.data();
    size_t n = line_.size();
    // The expressions see UTF-8; an ANSI line with bytes above ASCII goes
    // through the code page, and its result back, so that a line the
    // substitutions leave alone hashes exactly as without them.
    std::string mapped;
    bool viaCodePage = false;
    if (!lineUtf8_) {
        size_t k = 0;
        while (k < n && static_cast<unsigned char>(text[k]) < 0x80) ++k;
        if (k < n) {
            mapped = ansiToUtf8(text, n);
            text = mapped.data();
            n = mapped.size();
            viaCodePage = true;
        }
    }
    // text points into line_ or mapped, so neither may change before this call is done. kNo and
    // kLimit both end in hashing line_ itself, not its UTF-8 copy.
    const int changed = filter_->substitute(text, n, substituted_);
    if (changed == FilterMatcher::kYes && viaCodePage) {
        bool ok = true;
        const std::string back = utf8ToAnsi(substituted_.data(), substituted_.size(), ok);
        feed(back.data(), back.size());
    } else if (changed == FilterMatcher::kYes) {
        if (lineUtf8_) {
            feedUtf8(substituted_.data(), substituted_.size());
            finishUtf8();
        } else {
            feed(substituted_.data(), substituted_.size());
        }
    } else if (lineUtf8_) {
        feedUtf8(line_.data(), line_.size());
        finishUtf8();
    } else {
        feed(line_.data(), line_.size());
    }
    replaying_ = false;
}

// filter_ is left alone, so its counts of limited searches run on from line to line. Blanks still
// pending are dropped here, so they cannot leak into the next line.
void LineHasher::reset() {
    line_.clear();
    lineUtf8_ = false;
    settled_ = false;
    crc16_ = kCrc16Initial;
    crc32_ = kCrc32Initial;
    column_ = 0;
    width_ = 0;
    pending_ = 0;
    carryLength_ = 0;
}

void LineHasher::flushPending() {
    while (pending_ > 0) {
        const size_t k = pending_ > kSpaces ? kSpaces : static_cast<size_t>(pending_);
        crcUpdate(crc16_, crc32_, kSpaceRun, k);
        pending_ -= k;
    }
}

void LineHasher::hashBytes(const char* p, size_t n) {
    // Returning before the flush matters: an empty piece does not prove that the pending blanks
    // are inside the line.
    if (n == 0) return;
    flushPending();
    crcUpdate(crc16_, crc32_, p, n);
}

void LineHasher::tab() {
    // tabSize_ must not be 0. With 8, column 3 advances by 5 and column 8 by a full 8.
    const uint64_t advance = tabSize_ - column_ % tabSize_;  // 1..tabSize
    column_ += advance;
    if (options_ & kOptExpandTabs) {
        // The tab becomes blanks: behind "a" with a tab size of 8 it adds 7, so the line hashes
        // like one with seven spaces there.
        pending_ += advance;
        if (!(options_ & kOptIgnoreTrailing)) {
            flushPending();
            width_ = column_;
        }
    } else {
        static const char kTab = '\t';
        hashBytes(&kTab, 1);
    }
}

void LineHasher::feed(const char* bytes, size_t n) {
    if (buffering()) {
        line_.append(bytes, n);
        return;
    }
    if (options_ & (kOptIgnoreCase | kOptIgnoreBlanks)) {
        feedGeneral(bytes, n);
        return;
    }
    // Without folding or dropping, the normalised text is the line's own
    // bytes between tabs, so stretches are hashed straight from the buffer.
    const char* p = bytes;
    const char* end = bytes + n;
    while (p < end) {
        const char* t = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
        const char* stop = t ? t : end;
        feedPlain(p, static_cast<size_t>(stop - p));
        if (!t) break;
        tab();
        p = t + 1;
    }
}

void LineHasher::feedPlain(const char* p, size_t length) {
    if (buffering()) {
        line_.append(p, length);
        return;
    }
    if (length == 0) return;
    if (options_ & kOptIgnoreTrailing) {
        // Spaces behind the stretch's last other byte stay pending.
        const char* last = p + length;
        while (last > p && last[-1] == ' ') --last;
        const size_t kept = static_cast<size_t>(last - p);
        if (kept > 0) {
            // This must run before the new blanks join pending_, since it first writes the older
            // ones. "ab  " from column 0 hashes "ab", sets width_ to 2 and leaves 2 pending with
            // column_ at 4; a following "c" then writes both blanks and moves width_ to 5.
            hashBytes(p, kept);
            width_ = column_ + kept;
        }
        pending_ += length - kept;
    } else {
        hashBytes(p, length);
        width_ = column_ + length;
    }
    column_ += length;
}

void LineHasher::feedGeneral(const char* bytes, size_t n) {
    // Normalised bytes are collected and hashed in pieces.
    char staged[256];
    size_t count = 0;
    auto emit = [&](char c) {
        if (pending_ > 0 && count > 0) {
            crcUpdate(crc16_, crc32_, staged, count);
            count = 0;
        }
        flushPending();
        staged[count++] = c;
        if (count == sizeof staged) {
            crcUpdate(crc16_, crc32_, staged, count);
            count = 0;
        }
    };
    const bool fold = (options_ & kOptIgnoreCase) != 0;
    const bool dropBlanks = (options_ & kOptIgnoreBlanks) != 0;
    for (size_t k = 0; k < n; ++k) {
        char c = bytes[k];
        if (c == ' ' || c == '\t') {
            if (dropBlanks) {
                // Dropped blanks still move the column, so later tab stops fall where they would
                // with the blanks kept; width_ waits for the next character.
                column_ += c == ' ' ? 1 : tabSize_ - column_ % tabSize_;
                continue;
            }
            // Pending blanks and tab bytes must follow the staged bytes.
            if (count > 0) {
                crcUpdate(crc16_, crc32_, staged, count);
                count = 0;
            }
            if (c == '\t') {
                tab();
            } else if (options_ & kOptIgnoreTrailing) {
                ++column_;
                ++pending_;
            } else {
                static const char kSpace = ' ';
                hashBytes(&kSpace, 1);
                width_ = ++column_;
            }
            continue;
        }
        if (fold && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        emit(c);
        width_ = ++column_;
    }
    // staged is local, so it is emptied here, while pending blanks live on to the next piece.
    if (count > 0) crcUpdate(crc16_, crc32_, staged, count);
}

void LineHasher::feedCodePoint(uint32_t cp) {
    if (buffering()) {
        const uint32_t c = cp > 0x10FFFF ? kReplacementChar : cp;
        if (c < 0x80) {
            line_ += static_cast<char>(c);
        } else if (c < 0x800) {
            line_ += static_cast<char>(0xC0 | (c >> 6));
            line_ += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            line_ += static_cast<char>(0xE0 | (c >> 12));
            line_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            line_ += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            line_ += static_cast<char>(0xF0 | (c >> 18));
            line_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            line_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            line_ += static_cast<char>(0x80 | (c & 0x3F));
        }
        // One code point fed this way makes the whole gathered line replay as UTF-8.
        lineUtf8_ = true;
        return;
    }
    if (isUnicodeBlank(cp)) {
        if (options_ & kOptIgnoreBlanks) {
            ++column_;
            return;
        }
        if (options_ & kOptIgnoreTrailing) {
            ++column_;
            // pending_ is just a count, so a Unicode blank that turns out to be inside the line is
            // hashed as a plain space.
            ++pending_;
            return;
        }
    }
    if (options_ & kOptIgnoreCase) cp = foldCase(cp);
    if (cp < 0x80) {  // the Kelvin sign folds to K, for instance
        const char c = static_cast<char>(cp);
        feed(&c, 1);
        return;
    }
    char bytes[4];
    size_t n;
    if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    hashBytes(bytes, n);
    // Columns follow the display width, not the two to four bytes hashed.
    column_ += static_cast<uint64_t>(displayWidth(cp));
    width_ = column_;
}

void LineHasher::feedUtf8(const char* bytes, size_t n) {
    if (buffering()) {
        // Ill-formed bytes stay as they are: the expressions pass over them,
        // and the hashing below turns them into U+FFFD.
        line_.append(bytes, n);
        lineUtf8_ = true;
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    // Complete a sequence begun in the previous piece.
    while (carryLength_ > 0 && i < n) {
        // With E2 carried over and 82 AC arriving, the first pass is still incomplete and the
        // second yields U+20AC. The wait ends at four bytes, the longest a sequence can be.
        carry_[carryLength_++] = p[i++];
        size_t used;
        bool incomplete;
        const uint32_t cp = decodeUtf8(carry_, carryLength_, used, &incomplete);
        if (incomplete && carryLength_ < 4) continue;
        feedCodePoint(cp);
        // Bytes of the carry that the sequence did not take are looked at again.
        const size_t rest = carryLength_ - used;
        carryLength_ = 0;
        // If the decoder takes only the first byte of E2 41, rest is 1 and i steps back, so 41 is
        // read again below as "A".
        i -= rest;
    }
    while (i < n) {
        size_t run = i;
        while (run < n && p[run] < 0x80) ++run;
        if (run > i) feed(bytes + i, run - i);
        i = run;
        if (i >= n) break;
        size_t used;
        bool incomplete;
        const uint32_t cp = decodeUtf8(p + i, n - i, used, &incomplete);
        // A cut sequence leaves at most three bytes, kept until the next piece or finishUtf8.
        if (incomplete) {
            std::memcpy(carry_, p + i, n - i);
            carryLength_ = n - i;
            return;
        }
        feedCodePoint(cp);
        i += used;
    }
}

void LineHasher::finishUtf8() {
    if (buffering()) return;  // the line is finished when it is hashed
    if (carryLength_ == 0) return;
    carryLength_ = 0;
    // A sequence cut off by the line's end counts as one replacement character, however many of
    // its bytes had come.
    feedCodePoint(kReplacementChar);
}
