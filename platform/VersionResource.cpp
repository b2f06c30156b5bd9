// Reading a version resource out of a PE file and looking values up in it.
//
// PE format notes (the PE/COFF specification): the DOS header holds the
// offset of the "PE\0\0" signature at 0x3C; the 20-byte COFF header follows
// it, then the optional header, whose data directory entry 2 gives the RVA
// and size of the resource section, then the section table (40 bytes per
// section) that maps RVAs to file offsets. The resource directory is a tree
// of three levels (type, name, language); each directory is a 16-byte header
// with the counts of named and id entries, then 8-byte entries whose second
// word is a subdirectory offset (high bit set) or a data entry offset, both
// relative to the start of the resource section. A data entry holds the RVA
// and size of the resource bytes.
//
// Version block notes: every node is a 16-bit length (of the node with its
// children), a 16-bit value length, in the wide layout a 16-bit type (1 for
// text, whose value length then counts characters), the NUL-terminated key,
// padding to a 4-byte boundary, the value, padding, then the children.
#include "platform/VersionResource.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint16_t kResourceTypeVersion = 16;
constexpr uint32_t kMaxSections = 96;            // the PE format's limit
constexpr uint32_t kMaxDirectoryEntries = 4096;  // far above any real file
constexpr uint32_t kMaxVersionResource = 0xFFFF; // the block's length is 16 bits
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedInfoSize = 52;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// The file offset of an RVA, through the section that holds it.
bool rvaToOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t length,
                 uint64_t& offset) {
    for (const Section& s : sections) {
        const uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress < extent) {
            const uint64_t within = uint64_t(rva) - s.virtualAddress;
            // The bytes must lie in the part of the section stored in the file.
            if (within + length > s.rawSize) return false;
            offset = uint64_t(s.rawOffset) + within;
            return true;
        }
    }
    return false;
}

// One level of the resource tree: picks the entry with the wanted id, or the
// first entry when wantedId is negative. Returns its raw second word.
bool pickDirectoryEntry(ByteSource& file, uint64_t sectionOffset, uint32_t sectionSize,
                        uint32_t directoryOffset, long wantedId, uint32_t& target) {
    uint8_t header[16];
    if (uint64_t(directoryOffset) + sizeof header > sectionSize) return false;
    if (!file.readAt(sectionOffset + directoryOffset, header, sizeof header)) return false;
    const uint32_t count = uint32_t(le16(header + 12)) + le16(header + 14);
    if (count == 0 || count > kMaxDirectoryEntries) return false;
    if (uint64_t(directoryOffset) + 16 + uint64_t(count) * 8 > sectionSize) return false;
    std::vector<uint8_t> entries(size_t(count) * 8);
    if (!file.readAt(sectionOffset + directoryOffset + 16, entries.data(),
                     static_cast<uint32_t>(entries.size())))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries.data() + size_t(i) * 8;
        const uint32_t nameWord = le32(e);
        const bool isId = (nameWord & 0x80000000u) == 0;
        if (wantedId < 0 || (isId && nameWord == uint32_t(wantedId))) {
            target = le32(e + 4);
            return true;
        }
    }
    return false;
}

bool keyEquals(const uint8_t* key, size_t keyBytes, bool wide, const char* wanted, size_t wantedLen) {
    const size_t unit = wide ? 2 : 1;
    if (keyBytes != wantedLen * unit) return false;
    for (size_t i = 0; i < wantedLen; ++i) {
        unsigned c = wide ? le16(key + 2 * i) : key[i];
        unsigned w = static_cast<unsigned char>(wanted[i]);
        if (c >= 'a' && c <= 'z') c -= 32;
        if (w >= 'a' && w <= 'z') w -= 32;
        if (c != w) return false;
    }
    return true;
}

// One node of a version block, located within [start, limit).
struct Node {
    size_t start = 0;
    size_t end = 0;         // start + the node's length
    size_t key = 0;         // offset of the key
    size_t keyBytes = 0;    // without the NUL
    size_t value = 0;       // offset of the value
    uint32_t valueLength = 0;  // as stored (characters for wide text)
    size_t children = 0;    // offset of the first child
};

size_t align4(size_t offset) { return (offset + 3) & ~size_t(3); }

bool readNode(const uint8_t* block, size_t limit, size_t start, bool wide, Node& node) {
    const size_t header = wide ? 6 : 4;
    if (start + header > limit) return false;
    const size_t length = le16(block + start);
    if (length < header || start + length > limit) return false;
    node.start = start;
    node.end = start + length;
    node.valueLength = le16(block + start + 2);
    const bool text = wide && le16(block + start + 4) == 1;
    node.key = start + header;
    size_t p = node.key;
    const size_t unit = wide ? 2 : 1;
    for (;;) {
        if (p + unit > node.end) return false;  // key without its NUL
        if ((wide ? le16(block + p) : block[p]) == 0) break;
        p += unit;
    }
    node.keyBytes = p - node.key;
    node.value = align4(p + unit);
    const size_t valueBytes = text ? size_t(node.valueLength) * 2 : node.valueLength;
    if (node.value > node.end || valueBytes > node.end - node.value) {
        // A node with no room for its value: some writers pad no further.
        if (valueBytes != 0) return false;
        node.value = node.end;
    }
    node.children = std::min(align4(node.value + valueBytes), node.end);
    return true;
}

bool isWideLayout(const uint8_t* block, size_t size) {
    return size >= 8 && block[7] == 0 && block[6] != 0 && le16(block + 4) <= 1;
}

}  // namespace

bool MemoryByteSource::readAt(uint64_t offset, void* buffer, uint32_t count) {
    if (offset > size_ || count > size_ - offset) return false;
    std::memcpy(buffer, data_ + offset, count);
    return true;
}


namespace {

// NE format notes (the 16-bit executable format): the word at offset 0x24 of
// the NE header gives the resource table's offset from that header. The
// table starts with an alignment shift count, then holds one record per
// resource type (a type word with the high bit set for a numbered type, a
// count, 4 reserved bytes) each followed by its count of 12-byte name
// records (offset and length in units of 1 << shift, flags, an id word with
// the high bit set for a numbered resource, 4 more bytes); a type word of 0
// ends it. Version resources are stored in the 8-bit layout.
bool readNeVersionBlock(ByteSource& file, uint32_t neOffset, std::vector<uint8_t>& block) {
    uint8_t header[64];
    if (!file.readAt(neOffset, header, sizeof header)) return false;
    // The resource table ends where the resident-name table begins (the
    // word at 0x26); a file whose names come first has no resources.
    const uint16_t tableOffset = le16(header + 0x24);
    const uint16_t namesOffset = le16(header + 0x26);
    if (namesOffset <= tableOffset) return false;
    uint64_t at = uint64_t(neOffset) + tableOffset;
    const uint64_t tableEnd = uint64_t(neOffset) + namesOffset;
    uint8_t shiftWord[2];
    if (at + 2 > tableEnd || !file.readAt(at, shiftWord, sizeof shiftWord)) return false;
    const unsigned shift = le16(shiftWord);
    if (shift > 15) return false;
    at += 2;
    for (;;) {
        uint8_t type[8];
        if (at + 2 > tableEnd || !file.readAt(at, type, 2)) return false;
        const uint16_t typeId = le16(type);
        if (typeId == 0) return false;  // the end of the table: no version resource
        if (at + sizeof type > tableEnd || !file.readAt(at, type, sizeof type)) return false;
        const uint16_t count = le16(type + 2);
        at += sizeof type;
        if (at + uint64_t(count) * 12 > tableEnd) return false;
        if (typeId != (0x8000 | kResourceTypeVersion)) {
            at += uint64_t(count) * 12;
            continue;
        }
        if (count == 0) return false;
        std::vector<uint8_t> names(size_t(count) * 12);
        if (!file.readAt(at, names.data(), static_cast<uint32_t>(names.size()))) return false;
        // The resource numbered 1, else the first one.
        const uint8_t* chosen = names.data();
        for (uint16_t i = 0; i < count; ++i)
            if (le16(names.data() + size_t(i) * 12 + 6) == 0x8001) {
                chosen = names.data() + size_t(i) * 12;
                break;
            }
        const uint64_t dataOffset = uint64_t(le16(chosen)) << shift;
        const uint64_t stored = uint64_t(le16(chosen + 2)) << shift;
        uint8_t lengthWord[2];
        if (stored < 4 || !file.readAt(dataOffset, lengthWord, sizeof lengthWord)) return false;
        // The length units round the resource up; a file may end before the
        // rounding does, so at least the block's own length must be there.
        const uint32_t own = le16(lengthWord);
        if (own < 4 || own > stored) return false;
        // A block's length is 16 bits: bytes past that are never looked at,
        // however large the (shifted) stored length claims the resource is.
        const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(stored, kMaxVersionResource));
        std::vector<uint8_t> resource(wanted);
        if (!file.readAt(dataOffset, resource.data(), wanted)) {
            resource.resize(own);
            if (!file.readAt(dataOffset, resource.data(), own)) return false;
        }
        block = std::move(resource);
        return true;
    }
}

bool readPeVersionBlock(ByteSource& file, uint32_t peOffset, std::vector<uint8_t>& block) {
    uint8_t coff[24];
    if (!file.readAt(peOffset, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
        return false;
    const uint32_t sectionCount = le16(coff + 4 + 2);
    const uint32_t optionalSize = le16(coff + 4 + 16);
    if (sectionCount == 0 || sectionCount > kMaxSections || optionalSize < 2) return false;
    std::vector<uint8_t> optional(optionalSize);
    const uint64_t optionalOffset = uint64_t(peOffset) + 24;
    if (!file.readAt(optionalOffset, optional.data(), optionalSize)) return false;

    // PE32 (magic 0x10B) keeps its directory count at 92, PE32+ (0x20B) at 108.
    const uint16_t magic = le16(optional.data());
    size_t countAt;
    if (magic == 0x10B) countAt = 92;
    else if (magic == 0x20B) countAt = 108;
    else return false;
    if (optionalSize < countAt + 4) return false;
    const uint32_t directoryCount = le32(optional.data() + countAt);
    const size_t resourceAt = countAt + 4 + 2 * 8;
    if (directoryCount < 3 || optionalSize < resourceAt + 8) return false;
    const uint32_t resourceRva = le32(optional.data() + resourceAt);
    const uint32_t resourceSize = le32(optional.data() + resourceAt + 4);
    if (resourceRva == 0 || resourceSize < 16) return false;

    std::vector<uint8_t> table(size_t(sectionCount) * 40);
    if (!file.readAt(optionalOffset + optionalSize, table.data(), static_cast<uint32_t>(table.size())))
        return false;
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = table.data() + size_t(i) * 40;
        sections.push_back({le32(s + 12), le32(s + 8), le32(s + 16), le32(s + 20)});
    }

    // The resource section as far as the file stores it: a directory size
    // larger than the stored data is cut to what is there.
    uint64_t sectionOffset = 0;
    uint32_t sectionSize = 0;
    for (const Section& s : sections) {
        if (resourceRva >= s.virtualAddress && resourceRva - s.virtualAddress < s.rawSize) {
            const uint32_t within = resourceRva - s.virtualAddress;
            sectionOffset = uint64_t(s.rawOffset) + within;
            sectionSize = std::min(resourceSize, s.rawSize - within);
            break;
        }
    }
    if (sectionSize < 16) return false;

    // Type 16, then the first name (the version resource has id 1), then the
    // first language.
    uint32_t target = 0;
    if (!pickDirectoryEntry(file, sectionOffset, sectionSize, 0, kResourceTypeVersion, target) ||
        (target & 0x80000000u) == 0)
        return false;
    if (!pickDirectoryEntry(file, sectionOffset, sectionSize, target & 0x7FFFFFFFu, -1, target) ||
        (target & 0x80000000u) == 0)
        return false;
    if (!pickDirectoryEntry(file, sectionOffset, sectionSize, target & 0x7FFFFFFFu, -1, target) ||
        (target & 0x80000000u) != 0)
        return false;

    uint8_t dataEntry[16];
    if (uint64_t(target) + sizeof dataEntry > sectionSize ||
        !file.readAt(sectionOffset + target, dataEntry, sizeof dataEntry))
        return false;
    const uint32_t dataRva = le32(dataEntry);
    const uint32_t dataSize = le32(dataEntry + 4);
    if (dataSize < 6 || dataSize > kMaxVersionResource) return false;
    uint64_t dataOffset = 0;
    if (!rvaToOffset(sections, dataRva, dataSize, dataOffset)) return false;

    std::vector<uint8_t> resource(dataSize);
    if (!file.readAt(dataOffset, resource.data(), dataSize)) return false;
    if (!isWideLayout(resource.data(), resource.size())) {
        block = std::move(resource);
        return true;
    }
    // The wide layout as the version API returns it.
    block.assign(size_t(dataSize) * 2 + 4, 0);
    std::memcpy(block.data(), resource.data(), dataSize);
    std::memcpy(block.data() + dataSize, "FE2X", 4);
    return true;
}

}  // namespace

bool readVersionBlock(ByteSource& file, std::vector<uint8_t>& block) {
    block.clear();
    uint8_t dos[64];
    if (!file.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const uint32_t headerOffset = le32(dos + 0x3C);
    uint8_t signature[2];
    if (!file.readAt(headerOffset, signature, sizeof signature)) return false;
    if (signature[0] == 'N' && signature[1] == 'E') return readNeVersionBlock(file, headerOffset, block);
    return readPeVersionBlock(file, headerOffset, block);
}

bool queryVersionValue(const uint8_t* block, size_t size, const char* subBlock,
                       const uint8_t** value, uint32_t* length) {
    if (!block || !subBlock) return false;
    const bool wide = isWideLayout(block, size);
    // The root node's own length bounds the walk (the block may carry more).
    Node node;
    if (size < 2) return false;
    const size_t rootLimit = std::min<size_t>(size, le16(block));
    if (!readNode(block, rootLimit, 0, wide, node)) return false;

    const char* p = subBlock;
    for (;;) {
        while (*p == '\\') ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != '\\') ++end;
        const size_t wantedLen = size_t(end - p);
        bool found = false;
        Node child;
        for (size_t at = node.children; at < node.end;) {
            if (!readNode(block, node.end, at, wide, child)) return false;
            if (keyEquals(block + child.key, child.keyBytes, wide, p, wantedLen)) {
                found = true;
                break;
            }
            const size_t next = align4(child.end);
            if (next <= at) return false;
            at = next;
        }
        if (!found) return false;
        node = child;
        p = end;
    }
    if (value) *value = block + node.value;
    if (length) *length = node.valueLength;
    return true;
}

long fixedInfoOffset(const uint8_t* block, size_t size) {
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!queryVersionValue(block, size, "\\", &value, &length)) return -1;
    const size_t offset = size_t(value - block);
    if (length < kFixedInfoSize || offset + kFixedInfoSize > size) return -1;
    if (le32(value) != kFixedInfoSignature) return -1;
    return static_cast<long>(offset);
}

namespace {

struct LanguageName {
    uint16_t id;
    const char* name;
};

// Sorted by id. The names the version API gives for the languages that
// program files are commonly translated into.
const LanguageName kLanguages[] = {
    {0x0000, "Language Neutral"},
    {0x0401, "Arabic"},
    {0x0402, "Bulgarian"},
    {0x0403, "Catalan"},
    {0x0404, "Chinese (Traditional)"},
    {0x0405, "Czech"},
    {0x0406, "Danish"},
    {0x0407, "German"},
    {0x0408, "Greek"},
    {0x0409, "English"},
    {0x040a, "Spanish"},
    {0x040b, "Finnish"},
    {0x040c, "French"},
    {0x040d, "Hebrew"},
    {0x040e, "Hungarian"},
    {0x040f, "Icelandic"},
    {0x0410, "Italian"},
    {0x0411, "Japanese"},
    {0x0412, "Korean"},
    {0x0413, "Dutch"},
    {0x0414, "Norwegian Bokm\xe5l"},
    {0x0415, "Polish"},
    {0x0416, "Portuguese"},
    {0x0418, "Romanian"},
    {0x0419, "Russian"},
    {0x041a, "Croatian"},
    {0x041b, "Slovak"},
    {0x041c, "Albanian"},
    {0x041d, "Swedish"},
    {0x041e, "Thai"},
    {0x041f, "Turkish"},
    {0x0420, "Urdu"},
    {0x0421, "Indonesian"},
    {0x0422, "Ukrainian"},
    {0x0423, "Belarusian"},
    {0x0424, "Slovenian"},
    {0x0425, "Estonian"},
    {0x0426, "Latvian"},
    {0x0427, "Lithuanian"},
    {0x0429, "Persian"},
    {0x042a, "Vietnamese"},
    {0x042d, "Basque"},
    {0x042f, "Macedonian"},
    {0x0436, "Afrikaans"},
    {0x0438, "Faroese"},
    {0x0439, "Hindi"},
    {0x043e, "Malay"},
    {0x0441, "Swahili"},
    {0x0456, "Galician"},
    {0x0804, "Chinese (Simplified)"},
    {0x0807, "German"},
    {0x0809, "English"},
    {0x080a, "Spanish"},
    {0x080c, "French"},
    {0x0810, "Italian"},
    {0x0813, "Dutch"},
    {0x0814, "Norwegian Nynorsk"},
    {0x0816, "Portuguese"},
    {0x0c07, "German"},
    {0x0c09, "English"},
    {0x0c0a, "Spanish"},
    {0x0c0c, "French"},
    {0x1009, "English"},
    {0x100c, "French"},
};

}  // namespace

unsigned long commonLanguageName(unsigned long languageId, char* buffer, unsigned long size) {
    if (buffer && size > 0) buffer[0] = 0;
    const LanguageName* end = kLanguages + sizeof kLanguages / sizeof kLanguages[0];
    const LanguageName* found = std::lower_bound(
        kLanguages, end, languageId,
        [](const LanguageName& entry, unsigned long id) { return entry.id < id; });
    if (found == end || found->id != languageId) return 0;
    const unsigned long length = static_cast<unsigned long>(std::strlen(found->name));
    if (buffer && size > 0) {
        const unsigned long copied = std::min(length, size - 1);
        std::memcpy(buffer, found->name, copied);
        buffer[copied] = 0;
    }
    return length;
}

const std::vector<uint16_t>& commonLanguageIds() {
    static const std::vector<uint16_t> ids = [] {
        std::vector<uint16_t> all;
        for (const LanguageName& entry : kLanguages) all.push_back(entry.id);
        return all;
    }();
    return ids;
}

}  // namespace platform
