// Which compression a file's first bytes announce: gzip (1F 8B 08), bzip2
// ("BZh1".."BZh9" followed by a block or end-of-stream signature) or xz (FD
// 37 7A 58 5A 00). A file is judged by its content, never by its name.
#pragma once

#include <cstddef>
#include <cstdint>

enum class Compression {
    None,
    Gzip,
    BZip2,
    Xz,
};

// The compression whose signature the head holds (n bytes of the file's
// start; 10 bytes are enough for every format).
Compression sniffCompression(const uint8_t* head, size_t n);

// The extensions that name a file of this compression (".gz", ".bz2",
// ".xz") and those that name a compressed tar (".tgz", ".tbz2", ".tbz",
// ".txz"): the name shown for a decompressed file drops the first kind.
bool endsWithCompressionExtension(const char* name, size_t& stemLength);
