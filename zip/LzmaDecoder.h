// Decoder of compression method 14: LZMA as ZIP stores it (ZIP format note,
// 5.8): a 2-byte encoder version, a 2-byte length of the properties (5), the
// properties (lc, lp and pb packed in one byte, then the 32-bit dictionary
// size) and the range-coded LZMA data. General purpose bit 1 says that the
// data ends with an end marker; otherwise it ends when the uncompressed size
// has been produced. Either way decoding stops at the declared size.
#pragma once

#include <cstdint>
#include <memory>

#include "zip/DecoderIo.h"

// Results of decodeMember, listed once.
enum LzmaStatus : int {
    kLzmaOk = 0,              // the declared size was produced, or the end marker was read
    kLzmaBadHeader = 1,       // a properties length other than 5, or lc/lp/pb out of range
    kLzmaBadDictionary = 2,   // the dictionary needed is larger than kMaxDictionary
    kLzmaBadData = 3,         // the range coder's first byte is not 0, or a match reaches
                              // before the first byte or beyond the dictionary
    kLzmaTruncated = 4,       // the compressed bytes ran out first
    kLzmaNoMemory = 5,        // the dictionary or the probabilities could not be allocated
    kLzmaOutputFailed = 6,    // writing the output failed
};

class LzmaDecoder {
public:
    // The largest dictionary (history window) allocated: a member needs
    // min(dictionary size, uncompressed size), at least 4096 bytes.
    static constexpr uint32_t kMaxDictionary = 128u << 20;

    // io must have been allocated and begun for the member; size is the
    // member's uncompressed size. An end marker is accepted whether or not
    // general purpose bit 1 announces it (a marker where the size says the
    // data goes on gives fewer bytes, which the size check of the
    // extraction reports).
    LzmaDecoder(DecoderIo& io, uint64_t size);
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    // Reads the header and decodes. Whatever was decoded before a failure
    // is output. Returns an LzmaStatus.
    [[nodiscard]] int decodeMember();

    // True when the data ended with an end marker.
    bool sawEndMarker() const { return sawEndMarker_; }

private:
    struct Probabilities;

    uint32_t byte();
    uint32_t bit(uint16_t& p);
    uint32_t tree(uint16_t* probs, int bits);
    uint32_t reverseTree(uint16_t* probs, int bits);
    uint32_t directBits(int bits);
    uint32_t length(uint16_t* coder, uint32_t posState);
    uint32_t distance(uint32_t lengthValue);
    void put(uint8_t b);
    void flush();

    DecoderIo& io_;
    uint64_t size_;
    bool sawEndMarker_ = false;
    bool truncated_ = false;  // the input ended; the symbol being decoded is void
    uint32_t range_ = 0xFFFFFFFFu;
    uint32_t code_ = 0;

    std::unique_ptr<Probabilities> probs_;
    std::unique_ptr<uint16_t[]> literals_;
    std::unique_ptr<uint8_t[]> dictionary_;
    uint32_t capacity_ = 0;   // bytes of dictionary_
    uint32_t position_ = 0;   // next byte to write, 0 <= position_ < capacity_
    uint32_t flushed_ = 0;    // dictionary_[flushed_, position_) is not output yet
    uint64_t produced_ = 0;   // bytes decoded so far
};
