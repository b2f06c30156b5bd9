// Fuzz target: arbitrary bytes as a raw Deflate stream.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/Inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::DiscardIo io(data, size);
    if (!io.allocate()) return 0;
    io.beginMember(static_cast<uint32_t>(size), 0);
    Inflate decoder(io);
    int status = decoder.inflateMember();
    if (status < kInflateOk || status > kInflateOutputFailed) __builtin_trap();
    // Reached after failed decodes as well as good ones, because a status within the range does
    // not return early; the flush is thus exercised after errors too.
    io.flushOutput();
    return 0;
}
