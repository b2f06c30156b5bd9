// Fuzz target: arbitrary bytes as a bzip2 stream (method 12). A stream
// decoded without failure must have passed its CRCs, so decoding it again
// gives the same number of bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/BZip2Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::DiscardIo io(data, size);
    if (!io.allocate()) return 0;
    io.beginMember(size, 0);
    BZip2Decoder decoder(io);
    int status = decoder.decodeMember();
    if (status < kBZip2Ok || status > kBZip2Randomised) __builtin_trap();
    io.flushOutput();
    if (status == kBZip2Ok) {
        fuzzsupport::DiscardIo again(data, size);
        if (!again.allocate()) return 0;
        again.beginMember(size, 0);
        BZip2Decoder second(again);
        if (second.decodeMember() != kBZip2Ok) __builtin_trap();
        again.flushOutput();
        if (again.written() != io.written()) __builtin_trap();
    }
    return 0;
}
