// Table building in three steps: count the codes of each length and check
// the code space; sort the symbols into canonical order and size the
// sub-tables; then allocate once and replicate each code into every slot
// whose low bits it matches.
//
// A code of len bits is read from the input least significant bit first,
// with the code's first (most significant) bit first, so its slot index is
// the code with its bits reversed. A code longer than the first level
// shares its first lookupBits bits with the other codes of its group; the
// group's sub-table indexes as many further bits as its longest code needs.
#include "zip/HuffmanTable.h"

#include <new>

namespace {

uint32_t reverseBits(uint32_t code, int len) {
    uint32_t r = 0;
    for (int i = 0; i < len; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

}  // namespace

int HuffmanTable::build(const uint8_t* lengths, int n, int simpleCount, const uint16_t* base,
                        const uint8_t* extra, int lookupBits) {
    entries_.reset();
    lookupBits_ = 0;
    if (n < 0 || n > kMaxSymbols) return kHuffmanOversubscribed;

    int count[kMaxLength + 1] = {};  // count[len]: codes of that length
    for (int s = 0; s < n; ++s) {
        if (lengths[s] > kMaxLength) return kHuffmanOversubscribed;
        ++count[lengths[s]];
    }
    int minLen = 0, maxLen = 0;
    for (int len = 1; len <= kMaxLength; ++len) {
        if (count[len] == 0) continue;
        if (minLen == 0) minLen = len;
        maxLen = len;
    }
    if (maxLen == 0) return kHuffmanComplete;  // no codes at all: the empty table

    // Code space left at each length; negative means over-subscribed.
    int left = 1;
    for (int len = 1; len <= maxLen; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return kHuffmanOversubscribed;
    }

    int rootBits = lookupBits;
    if (rootBits < minLen) rootBits = minLen;
    if (rootBits > maxLen) rootBits = maxLen;

    // Symbols in canonical order and their codes (RFC 1951, 3.2.2).
    uint16_t sorted[kMaxSymbols];
    uint32_t codes[kMaxSymbols];
    int offset[kMaxLength + 2] = {};
    for (int len = 1; len <= kMaxLength; ++len) offset[len + 1] = offset[len] + count[len];
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    const int used = offset[kMaxLength + 1];
    {
        uint32_t code = 0;
        uint32_t next[kMaxLength + 1] = {};
        for (int len = 1; len <= kMaxLength; ++len) {
            code = (code + static_cast<uint32_t>(count[len - 1] * (len > 1))) << 1;
            next[len] = code;
        }
        for (int i = 0; i < used; ++i) codes[i] = next[lengths[sorted[i]]]++;
    }

    // Size the sub-tables: the codes longer than rootBits come in groups
    // sharing their first rootBits bits, each group contiguous in canonical
    // order, its longest code last.
    size_t total = size_t(1) << rootBits;
    for (int i = 0; i < used;) {
        int len = lengths[sorted[i]];
        if (len <= rootBits) {
            ++i;
            continue;
        }
        uint32_t prefix = codes[i] >> (len - rootBits);
        int j = i;
        while (j + 1 < used && (codes[j + 1] >> (lengths[sorted[j + 1]] - rootBits)) == prefix) ++j;
        total += size_t(1) << (lengths[sorted[j]] - rootBits);
        i = j + 1;
    }

    std::unique_ptr<HuffmanEntry[]> table(new (std::nothrow) HuffmanEntry[total]);
    if (!table) return kHuffmanNoMemory;
    const uint32_t rootSize = uint32_t(1) << rootBits;
    for (uint32_t i = 0; i < rootSize; ++i) table[i].bits = static_cast<uint8_t>(rootBits);

    auto entryFor = [&](int symbol) {
        HuffmanEntry e;
        if (symbol < simpleCount) {
            e.op = symbol == 256 ? kOpEndOfBlock : kOpLiteral;
            e.value = static_cast<uint32_t>(symbol);
        } else {
            e.op = extra[symbol - simpleCount];
            e.value = base[symbol - simpleCount];
        }
        return e;
    };

    uint32_t nextSub = rootSize;  // where the next sub-table starts
    uint32_t groupPrefix = ~0u;   // first rootBits bits of the current group's codes
    uint32_t groupStart = 0;      // index of the current group's sub-table
    int groupBits = 0;            // bits indexing the current group's sub-table
    for (int i = 0; i < used; ++i) {
        int len = lengths[sorted[i]];
        HuffmanEntry e = entryFor(sorted[i]);
        if (len <= rootBits) {
            e.bits = static_cast<uint8_t>(len);
            for (uint32_t slot = reverseBits(codes[i], len); slot < rootSize; slot += 1u << len)
                table[slot] = e;
            continue;
        }
        uint32_t prefix = codes[i] >> (len - rootBits);
        if (prefix != groupPrefix) {
            int j = i;
            while (j + 1 < used && (codes[j + 1] >> (lengths[sorted[j + 1]] - rootBits)) == prefix)
                ++j;
            groupPrefix = prefix;
            groupStart = nextSub;
            groupBits = lengths[sorted[j]] - rootBits;
            nextSub += 1u << groupBits;
            for (uint32_t k = 0; k < (1u << groupBits); ++k)
                table[groupStart + k].bits = static_cast<uint8_t>(groupBits);
            HuffmanEntry& link = table[reverseBits(prefix, rootBits)];
            link.op = static_cast<uint8_t>(16 + groupBits);
            link.bits = static_cast<uint8_t>(rootBits);
            link.value = groupStart;
        }
        int rest = len - rootBits;
        e.bits = static_cast<uint8_t>(rest);
        uint32_t low = codes[i] & ((1u << rest) - 1);
        for (uint32_t slot = reverseBits(low, rest); slot < (1u << groupBits); slot += 1u << rest)
            table[groupStart + slot] = e;
    }

    entries_ = std::move(table);
    lookupBits_ = rootBits;
    if (left > 0 && maxLen > 1) return kHuffmanIncomplete;
    return kHuffmanComplete;
}
