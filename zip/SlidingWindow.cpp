// Window copies and flushes.
#include "zip/SlidingWindow.h"

#include <cstring>

#include "zip/DecoderIo.h"

// Called only with position_ == size_, so the whole window is sent. The bytes stay in memory as
// history for later copies.
void SlidingWindow::flush() {
    io_.putBytes(memory_, position_);
    position_ = 0;
    wrapped_ = true;
}

void SlidingWindow::flushRest() {
    if (position_ > 0) io_.putBytes(memory_, position_);
    position_ = 0;
}

void SlidingWindow::copy(uint32_t distance, uint32_t length) {
    // The unsigned difference may wrap; masking by the power-of-two size corrects it. Position 10,
    // distance 20 and size 4096 give source 4086.
    uint32_t source = (position_ - distance) & (size_ - 1);
    while (length > 0) {
        uint32_t piece = length;
        if (piece > size_ - source) piece = size_ - source;
        if (piece > size_ - position_) piece = size_ - position_;
        if (!wrapped_ && source >= position_) {
            // Until the first flush, [position_, size_) has never been
            // written: those bytes lie before the member's start.
            std::memset(memory_ + position_, 0, piece);
        } else if (source + piece <= position_ || position_ + piece <= source) {
            std::memcpy(memory_ + position_, memory_ + source, piece);
        } else {
            // Ascending order matters: at distance 1, each byte read is the one just written.
            for (uint32_t i = 0; i < piece; ++i) memory_[position_ + i] = memory_[source + i];
        }
        position_ += piece;
        source += piece;
        length -= piece;
        if (source == size_) source = 0;
        // Flushing here resets position_ before the next piece, so every piece has at least one
        // byte.
        if (position_ == size_) flush();
    }
}
