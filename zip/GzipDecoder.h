// Decoder of gzip files (RFC 1952): one or more members, each a header (the
// bytes 1F 8B, method 8, flags, time, extra flags, system; then as the
// flags say an extra field, a name, a comment and a header CRC), a Deflate
// stream (Inflate) and a trailer with the CRC-32 and the length modulo 2^32
// of the member's output, both checked. Members follow one another without
// padding, and their outputs are one file; zero bytes after the last member
// are ignored, as gzip ignores them, and so is anything else that does not
// start a member (gzip's "trailing garbage").
#pragma once

#include "zip/DecoderIo.h"

// Results of decodeMember, listed once.
enum GzipStatus : int {
    kGzipOk = 0,
    kGzipBadHeader = 1,     // not 1F 8B, a method other than 8, reserved flags, a header CRC mismatch
    kGzipBadData = 2,       // the Deflate data is damaged
    kGzipBadCrc = 3,        // a member's CRC-32 or length does not match its output
    kGzipTruncated = 4,     // the input ended inside a member
    kGzipNoMemory = 5,
    kGzipOutputFailed = 6,  // writing failed or reached the output limit
};

class GzipDecoder {
public:
    // io must have been allocated and begun over the whole file.
    explicit GzipDecoder(DecoderIo& io);

    // Decodes every member. Returns a GzipStatus.
    [[nodiscard]] int decodeMember();

    // Members decoded so far.
    int members() const { return members_; }

private:
    int header(int first);

    DecoderIo& io_;
    int members_ = 0;
};
