// Builds version-information blocks in memory, in the 8-bit layout (the
// key as bytes, the fixed record at 20) or the wide layout (a type word, the
// key as 16-bit characters, the fixed record at 40), for tests of the lookup
// and of the listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sidestest {

struct FixedInfo {
    uint32_t fileMs = 0x00010002, fileLs = 0x00030004;
    uint32_t productMs = 0x00010002, productLs = 0x00030004;
    uint32_t flags = 0, os = 0x40004, type = 1, subtype = 0;
};

struct VersionNode {
    std::string key;
    std::vector<uint8_t> value;
    bool text = false;  // wide layout: a text value, whose length counts characters
    std::vector<VersionNode> children;
};

inline void putLe16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t(v >> 8);
}

inline std::vector<uint8_t> le32Bytes(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

inline std::vector<uint8_t> fixedRecord(const FixedInfo& f) {
    return le32Bytes({0xFEEF04BD, 0x00010000, f.fileMs, f.fileLs, f.productMs, f.productLs, 0x3F,
                      f.flags, f.os, f.type, f.subtype, 0, 0});
}

inline void appendNode(std::vector<uint8_t>& out, const VersionNode& node, bool wide) {
    while (out.size() % 4) out.push_back(0);
    const size_t start = out.size();
    out.resize(start + (wide ? 6 : 4), 0);
    const uint16_t valueLength =
        uint16_t(node.text && wide ? node.value.size() / 2 : node.value.size());
    putLe16(out, start + 2, valueLength);
    if (wide) putLe16(out, start + 4, node.text ? 1 : 0);
    for (char c : node.key) {
        out.push_back(uint8_t(c));
        if (wide) out.push_back(0);
    }
    out.push_back(0);
    if (wide) out.push_back(0);
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) appendNode(out, child, wide);
    putLe16(out, start, uint16_t(out.size() - start));
}

// A block with the fixed record and, when translation is not negative, a
// translation value of that language and code page 1252.
inline std::vector<uint8_t> versionBlock(const FixedInfo& fixed, bool wide, long translation = -1) {
    VersionNode root{"VS_VERSION_INFO", fixedRecord(fixed), false, {}};
    VersionNode strings{"StringFileInfo", {}, false, {}};
    VersionNode table{"040904E4", {}, false, {}};
    std::vector<uint8_t> description;
    for (char c : std::string("Fixture")) {
        description.push_back(uint8_t(c));
        if (wide) description.push_back(0);
    }
    description.push_back(0);
    if (wide) description.push_back(0);
    table.children.push_back({"FileDescription", description, true, {}});
    strings.children.push_back(table);
    root.children.push_back(strings);
    if (translation >= 0) {
        VersionNode var{"VarFileInfo", {}, false, {}};
        const uint32_t value = uint32_t(translation) | (1252u << 16);
        var.children.push_back({"Translation", le32Bytes({value}), false, {}});
        root.children.push_back(var);
    }
    std::vector<uint8_t> out;
    appendNode(out, root, wide);
    return out;
}

}  // namespace sidestest
