// Fuzz target: arbitrary bytes as shrunk data.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/Unshrink.h"

// Decodes the whole input as one member and traps when the status falls outside kUnshrinkOk to
// kUnshrinkOutputFailed; a refused allocation ends the run quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::DiscardIo io(data, size);
    if (!io.allocate()) return 0;
    io.beginMember(static_cast<uint32_t>(size), 0);
    Unshrink decoder(io);
    int status = decoder.unshrinkMember();
    if (status < kUnshrinkOk || status > kUnshrinkOutputFailed) __builtin_trap();
    io.flushOutput();
    return 0;
}
