// Fuzz target: arbitrary bytes as a Deflate64 stream (method 9).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/Inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::DiscardIo io(data, size);
    if (!io.allocate()) return 0;
    io.beginMember(size, 0);
    Inflate decoder(io, true);
    int status = decoder.inflateMember();
    // Malformed data may make the decode fail, so every status from kInflateOk through
    // kInflateOutputFailed is accepted; only a value outside that range traps.
    if (status < kInflateOk || status > kInflateOutputFailed) __builtin_trap();
    io.flushOutput();
    return 0;
}
