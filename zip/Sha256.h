// SHA-256 (FIPS 180-4), the strongest integrity check an xz stream may
// carry. Bytes are fed in pieces; finish gives the 32-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>

class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t n);
    // The digest of everything given; the object is then spent.
    void finish(uint8_t digest[32]);

private:
    void compress(const uint8_t block[64]);

    uint32_t state_[8];
    uint8_t block_[64];
    size_t held_ = 0;      // bytes in block_
    uint64_t length_ = 0;  // bytes given so far
};
