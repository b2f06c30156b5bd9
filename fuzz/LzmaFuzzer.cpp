// Fuzz target: LZMA data as ZIP stores it (method 14). Input: three bytes
// of uncompressed size (little-endian, so below 16 MB), then the member's
// data (version, properties length, properties, range-coded data).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/LzmaDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t uncompressed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16;
    fuzzsupport::DiscardIo io(data + 3, size - 3);
    if (!io.allocate()) return 0;
    io.beginMember(size - 3, uncompressed);
    LzmaDecoder decoder(io, uncompressed);
    int status = decoder.decodeMember();
    if (status < kLzmaOk || status > kLzmaOutputFailed) __builtin_trap();
    io.flushOutput();
    if (io.written() > uncompressed) __builtin_trap();
    if (status == kLzmaOk && !decoder.sawEndMarker() && io.written() != uncompressed) __builtin_trap();
    return 0;
}
