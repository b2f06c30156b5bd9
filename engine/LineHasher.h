// The two checksums of a line's normalised text, and the normaliser that
// turns a line's bytes into that text as the comparison options ask:
// case folded, blanks ignored, trailing blanks ignored, tabs expanded.
//
// CRC-16: reflected, polynomial 0x1021, initial 0xFFFF, no final XOR
// (catalogued as CRC-16/MCRF4XX). CRC-32: reflected, polynomial 0x04C11DB7,
// initial 0xFFFFFFFF, no final XOR (CRC-32/JAMCRC). Both are updated byte by
// byte as crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8); the code computes the
// same values eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>
#include <string>

#include "engine/CompareOptions.h"

class FilterMatcher;

constexpr uint16_t kCrc16Initial = 0xFFFF;
constexpr uint32_t kCrc32Initial = 0xFFFFFFFF;

uint16_t crc16Update(uint16_t crc, const void* data, size_t n);
uint32_t crc32Update(uint32_t crc, const void* data, size_t n);
// Both over the same bytes in one pass.
void crcUpdate(uint16_t& crc16, uint32_t& crc32, const void* data, size_t n);

// Normalises and hashes one line fed in pieces (a line may span read
// chunks), by the CompareOptions (bits as in CompareOptions.h). Bytes are the
// line's own, without terminator. Every comparison hashes its lines here, so
// what makes two lines equal is decided in this one class.
//  - 0x10 ignore spaces: a space or tab only advances the column (a tab to
//    the next stop); every other byte is hashed and sets the width.
//  - otherwise a space is hashed and sets the width; with 0x20 it is held
//    back as a pending blank, hashed only when a later byte is hashed.
//  - a tab advances to the next multiple of the tab size; with 0x40 the
//    columns become pending blanks (hashed at once and setting the width
//    unless 0x20 holds them back); without 0x40 the tab byte is hashed and
//    the width stays.
//  - 0x08 folds a to z to upper case (no other byte).
// Pending blanks left at the end of the line are never hashed.
//
// A line of a Unicode side is fed as UTF-8 (feedUtf8): ASCII bytes follow
// the rules above; every other character is one unit of the text: the
// Unicode space separators are blanks like the space, 0x08 applies simple
// case folding, and a character advances the column by its display width
// (0 for a combining mark, 2 for a wide one). Its UTF-8 bytes are hashed, so
// an ASCII line hashes the same on an ANSI and on a Unicode side.
//
// Substitution filters (CompareOptions::filters) apply before all of that:
// with some enabled for the side, the pieces of a line are collected, and
// the first question for a checksum or the width applies the substitutions
// to the whole line (as UTF-8; an ANSI line through the code page and back)
// and hashes the result by the rules above. A substitution that stops at its
// match limit leaves the line as it is (limitLines counts them).
class LineHasher {
public:
    // A tab size below 1 counts as 1: a tab then advances one column.
    // side: 1 left, 2 right, for substitutions of one side only; 0 takes
    // only the substitutions of both sides.
    explicit LineHasher(const CompareOptions& options, int side = 0);
    ~LineHasher();
    LineHasher(const LineHasher&) = delete;
    LineHasher& operator=(const LineHasher&) = delete;

    void reset();
    void feed(const char* bytes, size_t n);
    // feed for bytes without a tab, when neither 0x08 nor 0x10 is set.
    void feedPlain(const char* bytes, size_t n);
    // UTF-8 bytes of a line, cut anywhere: a sequence cut by the end of the
    // piece is completed by the next one. Ill-formed bytes count as U+FFFD.
    void feedUtf8(const char* bytes, size_t n);
    // One character above ASCII.
    void feedCodePoint(uint32_t cp);
    // Ends a line fed as UTF-8: a sequence still incomplete counts as U+FFFD.
    void finishUtf8();

    uint16_t crc16() {
        settle();
        return crc16_;
    }
    uint32_t crc32() {
        settle();
        return crc32_;
    }
    // Display width in columns: the column after the last byte that set it;
    // saturates at 0xFFFFFFFF.
    uint32_t width() {
        settle();
        return width_ > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(width_);
    }
    // Substitutions apply to this hasher's lines.
    bool substituting() const { return filter_ != nullptr; }
    // Lines left as they were because a substitution stopped at its limit.
    int32_t limitLines() const;
    // Why the filters could not be used (a bad pattern: then none applies),
    // else empty.
    const std::string& filterError() const { return filterError_; }

private:
    void flushPending();
    void hashBytes(const char* p, size_t n);
    void tab();
    void feedGeneral(const char* p, size_t n);
    bool buffering() const { return filter_ != nullptr && !replaying_; }
    void settle() {
        if (filter_ && !settled_) applySubstitutions();
    }
    void applySubstitutions();

    uint32_t options_;  // the options as bits, tested per byte
    uint64_t tabSize_;
    uint16_t crc16_ = kCrc16Initial;
    uint32_t crc32_ = kCrc32Initial;
    uint64_t column_ = 0;
    uint64_t width_ = 0;
    uint64_t pending_ = 0;  // blanks held back until a byte is hashed
    unsigned char carry_[4] = {};  // the start of a UTF-8 sequence cut by a piece's end
    size_t carryLength_ = 0;       // 0..3

    std::unique_ptr<FilterMatcher> filter_;  // none without substitutions for the side
    std::string filterError_;
    std::string line_;         // the line's bytes as fed, while substitutions apply
    std::string substituted_;  // the line after the substitutions
    bool lineUtf8_ = false;    // line_ was fed as UTF-8
    bool settled_ = false;     // line_ has been substituted and hashed
    bool replaying_ = false;   // feeding the substituted line through the rules
};
