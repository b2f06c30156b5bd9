// Where a decompressed stream's bytes go, in order, as they are decoded.
#pragma once

#include <cstddef>
#include <cstdint>

class StreamSink {
public:
    virtual ~StreamSink() = default;
    // The next n bytes. False stops the decoding (the sink has what it
    // wanted, or could not take the bytes); the sink knows which.
    virtual bool take(const uint8_t* data, size_t n) = 0;
};
