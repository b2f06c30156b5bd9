// Shared helpers of the ZIP tests: temporary directories and files, an
// archive builder for small hand-made archives, and the fixture catalogue
// (MEMBERS.tsv of the shared ZIP fixtures).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zip/MemoryIo.h"
#include "zip/Crc32.h"

namespace ziptest {

inline Bytes readFileBytes(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        for (int i = 0; i < 100; ++i) {
            auto candidate = base / ("talve-zip-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                dir_ = candidate;
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !dir_.empty(); }
    // The path of a file in the directory, in the system's own form.
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Overwrite a little-endian field at an offset (corrupting a built archive).
inline void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

// One member of a hand-made archive.
struct TestMember {
    std::string name;
    uint16_t method = 0;
    Bytes data;                     // the member's stored (compressed) bytes
    uint32_t uncompressedSize = 0;  // 0xFFFFFFFF: data.size()
    uint32_t crc32 = 0;             // of the uncompressed bytes
    uint16_t flags = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    Bytes extra;
    // Streaming form: bit 3 set, sizes 0 in the local header, a data
    // descriptor after the data (with or without its signature).
    bool streamed = false;
    bool descriptorSignature = true;
    bool localSizes = false;  // streamed, yet the local header has the sizes too
};

// Builds an archive: local headers with their data, then (unless left out)
// the central directory and its end record. Offsets of every local header
// are kept for tests that corrupt fields.
class ArchiveBuilder {
public:
    ArchiveBuilder& add(TestMember m) {
        if (m.uncompressedSize == 0xFFFFFFFFu) m.uncompressedSize = static_cast<uint32_t>(m.data.size());
        members_.push_back(std::move(m));
        return *this;
    }
    ArchiveBuilder& withoutCentralDirectory() {
        central_ = false;
        return *this;
    }
    // Bytes placed before the first local header (a self-extractor's stub).
    ArchiveBuilder& withPrefix(Bytes prefix) {
        prefix_ = std::move(prefix);
        return *this;
    }

    Bytes build() {
        Bytes out = prefix_;
        Bytes central;
        offsets_.clear();
        for (const TestMember& m : members_) {
            const uint32_t offset = static_cast<uint32_t>(out.size());
            offsets_.push_back(offset);
            const uint32_t crc = m.crc32;
            const uint32_t csize = static_cast<uint32_t>(m.data.size());
            const uint16_t flags = static_cast<uint16_t>(m.flags | (m.streamed ? 0x0008 : 0));
            put32(out, 0x04034B50);
            put16(out, 20);
            put16(out, flags);
            put16(out, m.method);
            put16(out, m.time);
            put16(out, m.date);
            const bool zeroSizes = m.streamed && !m.localSizes;
            put32(out, zeroSizes ? 0 : crc);
            put32(out, zeroSizes ? 0 : csize);
            put32(out, zeroSizes ? 0 : m.uncompressedSize);
            put16(out, static_cast<uint32_t>(m.name.size()));
            put16(out, static_cast<uint32_t>(m.extra.size()));
            out.insert(out.end(), m.name.begin(), m.name.end());
            out.insert(out.end(), m.extra.begin(), m.extra.end());
            out.insert(out.end(), m.data.begin(), m.data.end());
            if (m.streamed) {
                if (m.descriptorSignature) put32(out, 0x08074B50);
                put32(out, crc);
                put32(out, csize);
                put32(out, m.uncompressedSize);
            }
            put32(central, 0x02014B50);
            put16(central, 20);
            put16(central, 20);
            put16(central, flags);
            put16(central, m.method);
            put16(central, m.time);
            put16(central, m.date);
            put32(central, crc);
            put32(central, csize);
            put32(central, m.uncompressedSize);
            put16(central, static_cast<uint32_t>(m.name.size()));
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put32(central, 0);
            put32(central, offset - static_cast<uint32_t>(prefix_.size()));
            central.insert(central.end(), m.name.begin(), m.name.end());
        }
        if (central_) {
            const uint32_t dirOffset = static_cast<uint32_t>(out.size() - prefix_.size());
            out.insert(out.end(), central.begin(), central.end());
            put32(out, 0x06054B50);
            put16(out, 0);
            put16(out, 0);
            put16(out, static_cast<uint32_t>(members_.size()));
            put16(out, static_cast<uint32_t>(members_.size()));
            put32(out, static_cast<uint32_t>(central.size()));
            put32(out, dirOffset);
            put16(out, 0);
        }
        return out;
    }

    // Offset of member i's local header in the last build.
    size_t offsetOf(size_t i) const { return offsets_.at(i); }

private:
    std::vector<TestMember> members_;
    std::vector<uint32_t> offsets_;
    Bytes prefix_;
    bool central_ = true;
};

inline TestMember stored(const std::string& name, const std::string& content) {
    TestMember m;
    m.name = name;
    m.data = bytesOf(content);
    m.uncompressedSize = static_cast<uint32_t>(content.size());
    m.crc32 = Crc32::of(content.data(), content.size());
    return m;
}

// --- the shared fixtures ---

inline std::string fixtureRoot() { return std::string(TALVE_SHARED_FIXTURES) + "/zip/"; }
inline bool haveFixtures() { return fileExists(fixtureRoot() + "MEMBERS.tsv"); }

// One row of MEMBERS.tsv.
struct FixtureMember {
    std::string archive;      // path below the fixture root
    int index = 0;            // position in the central directory
    std::string name;         // as the central directory gives it (decoded for display)
    std::string rawName;      // the stored bytes of the name
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t compressedSize = 0;    // central directory's
    uint64_t uncompressedSize = 0;  // central directory's (zip64 sizes whole)
    uint32_t crc = 0;
    uint16_t localFlags = 0;
    uint64_t localCompressedSize = 0;
    uint64_t localUncompressedSize = 0;
    std::string result;       // "verified", "directory", ...
    std::string expectedPath; // below the fixture root; empty when there is none
};

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == '\t') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

inline std::vector<FixtureMember> loadFixtureMembers() {
    std::vector<FixtureMember> rows;
    std::ifstream in(fixtureRoot() + "MEMBERS.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        auto c = splitTabs(line);
        if (c.size() < 22) continue;
        FixtureMember m;
        m.archive = c[0];
        m.index = std::stoi(c[1]);
        m.name = c[2];
        if (!c[3].empty()) {
            for (size_t i = 0; i + 1 < c[3].size(); i += 2)
                m.rawName += static_cast<char>(std::stoi(c[3].substr(i, 2), nullptr, 16));
        } else {
            m.rawName = c[2];
        }
        m.method = static_cast<uint16_t>(std::stoi(c[4]));
        m.flags = static_cast<uint16_t>(std::stoul(c[6], nullptr, 16));
        m.compressedSize = static_cast<uint32_t>(std::stoull(c[7]));
        m.uncompressedSize = std::stoull(c[8]);
        m.crc = static_cast<uint32_t>(std::stoul(c[9], nullptr, 16));
        m.localFlags = static_cast<uint16_t>(std::stoul(c[13], nullptr, 16));
        m.localCompressedSize = std::stoull(c[15]);
        m.localUncompressedSize = std::stoull(c[16]);
        m.result = c[20];
        m.expectedPath = c[21];
        rows.push_back(std::move(m));
    }
    return rows;
}

// The name in the form the archive reader lists it: backslashes for slashes.
inline std::string dosName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

}  // namespace ziptest
