// The fixtures of tests/archive/fixtures (made by make.py there with GNU tar,
// gzip, bzip2, xz, git and Python) and small helpers over them.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/StreamSink.h"
#include "support/TempDir.h"
#include "zip/Crc32.h"

namespace archivetest {

inline std::string fixture(const std::string& name) {
    return std::string(TALVE_SOURCE_DIR) + "/tests/archive/fixtures/" + name;
}

// The file's bytes, read through the platform (DOS paths too).
inline std::string readAll(const std::string& path) {
    std::string bytes;
    testsupport::TempDir::readFile(path, bytes);
    return bytes;
}

// One member of a tar fixture as GNU tar lists it (MEMBERS.tsv).
struct ListedMember {
    std::string fixture;
    std::string name;  // as `tar -tf` prints it
    std::string kind;  // file, dir, link, hardlink
    uint64_t size = 0;
    uint32_t crc = 0;
};

inline std::vector<ListedMember> listedMembers() {
    std::vector<ListedMember> out;
    std::ifstream in(fixture("MEMBERS.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> c;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) c.push_back(field);
        if (c.size() != 5) continue;
        out.push_back({c[0], c[1], c[2], std::stoull(c[3]), static_cast<uint32_t>(std::stoul(c[4], nullptr, 16))});
    }
    return out;
}

// Keeps what it is given (up to a bound), with its CRC-32.
class Collector : public StreamSink {
public:
    bool take(const uint8_t* data, size_t n) override {
        crc = Crc32::update(crc, data, n);
        count += n;
        if (bytes.size() < (64u << 20)) bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    std::string bytes;
    uint32_t crc = 0;
    uint64_t count = 0;
};

}  // namespace archivetest
