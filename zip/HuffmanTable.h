// Two-level decoding tables for prefix codes given by their code lengths,
// as Deflate (RFC 1951, 3.2.2) and Implode define them. The first level is
// indexed by the next `lookupBits` input bits (least significant bit first);
// an entry whose code is longer links to a sub-table indexed by the bits
// that follow.
//
// Canonical codes: codes are assigned in order of length and, within one
// length, of symbol, each the previous code plus one, shifted left when the
// length grows. Implode's Shannon-Fano codes are the ones' complement of
// these, so its decoder looks codes up with the complemented input bits.
#pragma once

#include <cstdint>
#include <memory>

// Operations of a table entry.
enum HuffmanOp : uint8_t {
    // 0..13: a base (length or distance) followed by this many extra bits
    kOpEndOfBlock = 15,  // Deflate's end-of-block symbol 256
    kOpLiteral = 16,     // value is a literal byte (or, for small alphabets, the symbol)
    // 17..32: a link to a sub-table indexed by (op - 16) further bits
    kOpInvalid = 99,     // no code reaches this slot
};

struct HuffmanEntry {
    uint8_t op = kOpInvalid;  // see HuffmanOp
    uint8_t bits = 0;         // input bits this entry's code uses at its level
    uint32_t value = 0;       // literal, base, or index of the linked sub-table
};

// Results of build, listed once.
enum HuffmanStatus : int {
    kHuffmanComplete = 0,        // every code of the code space is used (or there are no codes)
    kHuffmanIncomplete = 1,      // code space is left over (not reported for a single 1-bit code)
    kHuffmanOversubscribed = 2,  // more codes than the code space holds, or a length above 16
    kHuffmanNoMemory = 3,        // the table could not be allocated
};

class HuffmanTable {
public:
    static constexpr int kMaxSymbols = 288;
    static constexpr int kMaxLength = 16;

    HuffmanTable() = default;
    HuffmanTable(const HuffmanTable&) = delete;
    HuffmanTable& operator=(const HuffmanTable&) = delete;

    // Builds the table for n symbols (n <= 288) with the given code lengths
    // (0 = symbol unused, 1..16). Symbols below simpleCount are simple
    // values: a literal (op 16, value = symbol) when below 256, end of block
    // when 256. Symbol s >= simpleCount has value base[s - simpleCount] and
    // op extra[s - simpleCount] (its extra bits, or kOpInvalid for a symbol
    // the format does not assign). lookupBits is raised to the shortest code
    // length and lowered to the longest one.
    //
    // Returns a HuffmanStatus. With kHuffmanComplete or kHuffmanIncomplete
    // the table is usable (unused slots decode as kOpInvalid); with every
    // length 0 the table is empty (lookupBits() 0, empty() true) and the
    // status is kHuffmanComplete. After kHuffmanOversubscribed or
    // kHuffmanNoMemory the table is empty.
    [[nodiscard]] int build(const uint8_t* lengths, int n, int simpleCount,
                            const uint16_t* base, const uint8_t* extra, int lookupBits);

    bool empty() const { return !entries_; }
    int lookupBits() const { return lookupBits_; }
    // The first-level entry for the next lookupBits() input bits.
    const HuffmanEntry& root(uint32_t bits) const { return entries_[bits]; }
    // The entry of a sub-table: link is a first-level entry with a link op.
    const HuffmanEntry& sub(const HuffmanEntry& link, uint32_t bits) const {
        return entries_[link.value + bits];
    }

private:
    // One allocation holds the first level and, after it, every sub-table,
    // so that the whole table goes away at once.
    std::unique_ptr<HuffmanEntry[]> entries_;
    int lookupBits_ = 0;
};
