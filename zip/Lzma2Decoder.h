// Decoder of LZMA2, the filter of xz streams: a sequence of chunks, each
// introduced by a control byte. 0x00 ends the data; 0x01 (with a
// dictionary reset) and 0x02 carry up to 64 KiB of uncompressed bytes that
// enter the dictionary; 0x80-0xFF carry an LZMA-coded chunk of up to 2 MiB
// of output in at most 64 KiB of input, whose bits 5-6 say what is reset
// first (nothing, the coder's state, the state and new lc/lp/pb properties,
// or all that and the dictionary). Every LZMA chunk restarts the range
// coder and must use its input exactly; the state, the probabilities and
// the dictionary carry over unless reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zip/DecoderIo.h"

// Where decoded bytes go, in order.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void take(const uint8_t* data, size_t n) = 0;
};

// Results of decode, listed once.
enum Lzma2Status : int {
    kLzma2Ok = 0,                  // the end chunk was read
    kLzma2BadData = 1,             // a bad control byte, a missing reset, bad properties, a match
                                   // before the dictionary's start or across a chunk's end, or an
                                   // LZMA chunk that does not use its input exactly
    kLzma2Truncated = 2,           // the input ended before the end chunk
    kLzma2NoMemory = 3,            // the dictionary or the probabilities could not be allocated
    kLzma2DictionaryTooLarge = 4,  // the dictionary needed is larger than kMaxDictionary
    kLzma2OutputFailed = 5,        // the output failed or reached its limit
};

class Lzma2Decoder {
public:
    // The largest history window allocated (xz's presets use up to 64 MiB).
    // The window starts small and grows with the data up to the dictionary
    // size, so a small file does not take what its header allows.
    static constexpr uint32_t kMaxDictionary = 256u << 20;

    // Reads the input from io's byte reader and gives the output to sink.
    Lzma2Decoder(DecoderIo& io, ByteSink& sink);
    ~Lzma2Decoder();
    Lzma2Decoder(const Lzma2Decoder&) = delete;
    Lzma2Decoder& operator=(const Lzma2Decoder&) = delete;

    // The dictionary size that the filter's property byte gives (0..40);
    // false for a larger value.
    static bool dictionarySize(uint8_t property, uint32_t& size);

    // Decodes chunks up to the end chunk with the dictionary that the
    // property byte gives; sizeLimit (the block's uncompressed size when it
    // is known, else UINT64_MAX) bounds the window allocated. Returns an
    // Lzma2Status; what was decoded before a failure has been given to the
    // sink.
    [[nodiscard]] int decode(uint8_t dictionaryProperty, uint64_t sizeLimit);

    // Input bytes read and output bytes produced by decode.
    uint64_t inputCount() const { return inputCount_; }
    uint64_t outputCount() const { return produced_; }

private:
    struct Probabilities;

    int input(uint32_t& value);  // one byte of the chunk headers; kLzma2Ok or kLzma2Truncated
    uint32_t chunkByte();        // one byte of an LZMA chunk's data
    uint32_t bit(uint16_t& p);
    uint32_t tree(uint16_t* probs, int bits);
    uint32_t reverseTree(uint16_t* probs, int bits);
    uint32_t directBits(int bits);
    uint32_t length(uint16_t* coder, uint32_t posState);
    uint32_t distance(uint32_t lengthValue);
    void resetState();
    bool setProperties(uint32_t packed);
    int lzmaChunk(uint32_t unpacked, uint32_t packed);
    int copyChunk(uint32_t size);
    void put(uint8_t b);
    void windowFull();
    void copyMatch(uint32_t distance, uint32_t count);
    void flush();

    DecoderIo& io_;
    ByteSink& sink_;
    uint64_t inputCount_ = 0;

    // Range coder of the current chunk.
    uint32_t range_ = 0;
    uint32_t code_ = 0;
    uint32_t chunkLeft_ = 0;  // input bytes of the chunk not yet read
    bool overrun_ = false;    // the chunk's input or the stream ended under the coder
    bool streamEnded_ = false;  // the stream itself ended

    // Coder state, kept between chunks.
    std::unique_ptr<Probabilities> probs_;
    std::unique_ptr<uint16_t[]> literals_;  // 0x300 << 4 probabilities (lc + lp <= 4)
    uint32_t lc_ = 0, lp_ = 0, pb_ = 0;
    uint32_t state_ = 0;
    uint32_t rep_[4] = {0, 0, 0, 0};  // distances minus 1

    // The dictionary: a circular window, filled since the last reset.
    std::unique_ptr<uint8_t[]> dictionary_;
    uint32_t limit_ = 0;      // the dictionary's size: the window grows up to it
    uint32_t capacity_ = 0;   // bytes of dictionary_ now
    bool noMemory_ = false;   // the window could not grow
    uint32_t position_ = 0;   // next byte to write
    uint32_t flushed_ = 0;    // dictionary_[flushed_, position_) not yet given to the sink
    uint64_t filled_ = 0;     // bytes since the dictionary reset
    uint64_t produced_ = 0;   // bytes decoded in all
};
