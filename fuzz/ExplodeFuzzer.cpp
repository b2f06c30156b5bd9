// Fuzz target: imploded data. Input: a flags byte (bit 1: 8 KB dictionary,
// bit 2: three trees, bit 7: declare a compressed size above 200000), four
// bytes of uncompressed size (little-endian, kept below 4 MB), the data.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/Explode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint16_t flags = data[0] & 0x06;
    const uint32_t declared = (data[0] & 0x80) ? 300000u : static_cast<uint32_t>(size - 5);
    const uint32_t uncompressed = fuzzsupport::le32(data + 1) & 0x3FFFFF;
    fuzzsupport::DiscardIo io(data + 5, size - 5);
    if (!io.allocate()) return 0;
    io.beginMember(declared, uncompressed);
    Explode decoder(io, flags, declared);
    int status = decoder.explodeMember();
    if (status < kExplodeOk || status > kExplodeOutputFailed) __builtin_trap();
    io.flushOutput();
    if (io.written() > uncompressed) __builtin_trap();
    return 0;
}
