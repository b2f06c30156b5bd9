// Fuzz target: the xz container and LZMA2 (XzDecoder over Lzma2Decoder).
// Input: one byte of output limit (its value times 256 KiB, 0 for none),
// then the .xz file. Checks the status range and that the output stays
// within the limit.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/XzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint64_t limit = data[0] == 0 ? UINT64_MAX : uint64_t(data[0]) << 18;
    fuzzsupport::DiscardIo io(data + 1, size - 1);
    if (!io.allocate()) return 0;
    io.beginMember(size - 1, UINT64_MAX);
    io.setOutputLimit(limit);
    XzDecoder decoder(io);
    const int status = decoder.decodeMember();
    if (status < kXzOk || status > kXzOutputFailed) __builtin_trap();
    io.flushOutput();
    if (io.written() > limit) __builtin_trap();
    if (status == kXzOk && io.limitReached()) __builtin_trap();
    return 0;
}
