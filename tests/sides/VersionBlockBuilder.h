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

// A 16-bit (NE) program file holding block as its version resource (type
// 16, number 1) behind a resource of another type, with offsets and lengths
// in units of 1 << shift. The file ends right after the block, so the last
// unit may be cut short.
inline std::string neProgram(const std::vector<uint8_t>& block, unsigned shift = 4) {
    std::string file(64, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    file[0x3C] = 64;
    std::string ne(64, '\0');
    ne[0] = 'N';
    ne[1] = 'E';
    ne[0x24] = 64;        // resource table right after the header
    ne[0x32] = char(shift);
    ne[0x36] = 2;         // Windows
    const size_t unit = size_t(1) << shift;
    const size_t dataStart = 512;
    auto word = [](std::string& out, size_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    std::string table;
    word(table, shift);
    word(table, 0x8006);  // a string table, one resource
    word(table, 1);
    table.append(4, '\0');
    word(table, dataStart / unit + 8);
    word(table, 1);
    word(table, 0x30);
    word(table, 0x8001);
    table.append(4, '\0');
    word(table, 0x8010);  // the version resource
    word(table, 1);
    table.append(4, '\0');
    word(table, dataStart / unit);
    word(table, (block.size() + unit - 1) / unit);
    word(table, 0x30);
    word(table, 0x8001);
    table.append(4, '\0');
    word(table, 0);
    // The resident-name table, empty, follows the resource table and bounds
    // it; the module-reference and imported-name tables are empty too.
    const size_t names = 64 + table.size();
    ne[0x26] = char(names & 0xFF);
    ne[0x27] = char(names >> 8);
    ne[0x28] = ne[0x2A] = char((names + 1) & 0xFF);
    ne[0x29] = ne[0x2B] = char((names + 1) >> 8);
    table += '\0';
    file += ne + table;
    file.resize(dataStart, '\0');
    file.append(reinterpret_cast<const char*>(block.data()), block.size());
    return file;
}

}  // namespace sidestest
