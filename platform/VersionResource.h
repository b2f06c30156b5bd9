// The version resource of a program file, read without the Windows version
// API: the PE (or 16-bit NE) file's resources are walked to the version
// resource, and
// the block is laid out exactly as GetFileVersionInfoA hands it out. Also a
// VerQueryValue-style lookup over such a block, for both its 8-bit and its
// wide-character layout, and the names of the common languages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Random access to the bytes of a file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly count bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void* buffer, uint32_t count) = 0;
};

// A ByteSource over bytes in memory (tests, fuzzing).
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool readAt(uint64_t offset, void* buffer, uint32_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// The version-information block of a program file: a PE file's (type 16,
// the first name, the first language of the resource directory) or a 16-bit
// NE file's (type 16, the resource numbered 1 or else the first). A resource
// in the wide-character layout comes back as the Windows version API
// returns it: the resource bytes, the 4 bytes "FE2X", then zero bytes up to
// twice the resource size plus 4 (room the API keeps for 8-bit copies of its
// texts). A resource in the 8-bit layout comes back as stored. False, with
// the block emptied, when the file is neither, has no version resource, or
// any structure on the way is cut short or points outside the file.
bool readVersionBlock(ByteSource& file, std::vector<uint8_t>& block);

// Looks up a value in a version block, as VerQueryValue does: "\" gives the
// fixed file-information record, "\VarFileInfo\Translation" the translation
// array, "\StringFileInfo\040904b0\ProductName" a string (for a wide block
// its length counts characters and the value is wide). Keys compare without
// regard to ASCII letter case. value points into block. False when the path
// is not found or the block is malformed where the walk leads.
bool queryVersionValue(const uint8_t* block, size_t size, const char* subBlock,
                       const uint8_t** value, uint32_t* length);

// Offset of the fixed file-information record in the block (20 in the 8-bit
// layout, 40 in the wide one), or -1 when the block holds no complete record
// with its signature 0xFEEF04BD.
long fixedInfoOffset(const uint8_t* block, size_t size);

// The English name of a common language id, as the Windows version API
// names it ("English" for 0x0409, "German" for 0x0407, ...). Copies at most
// size - 1 characters and a NUL; returns the length of the full name, or 0
// for an id this table does not know (buffer then holds the empty text).
unsigned long commonLanguageName(unsigned long languageId, char* buffer, unsigned long size);

// Every language id commonLanguageName knows, for tests.
const std::vector<uint16_t>& commonLanguageIds();

}  // namespace platform
