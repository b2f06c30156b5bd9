// Fuzz target: reduced data. Input: a byte choosing the factor (1..4), four
// bytes of uncompressed size (little-endian, kept below 4 MB), the data.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "zip/Unreduce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int factor = 1 + data[0] % 4;
    const uint32_t uncompressed = fuzzsupport::le32(data + 1) & 0x3FFFFF;
    fuzzsupport::DiscardIo io(data + 5, size - 5);
    if (!io.allocate()) return 0;
    io.beginMember(static_cast<uint32_t>(size - 5), uncompressed);
    Unreduce decoder(io, factor);
    int status = decoder.unreduceMember();
    if (status < kUnreduceOk || status > kUnreduceOutputFailed) __builtin_trap();
    io.flushOutput();
    if (io.written() > uncompressed) __builtin_trap();
    return 0;
}
