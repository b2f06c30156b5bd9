// Fuzz target: the INI reader and writer on arbitrary file contents. The
// input is "section NUL key NUL value NUL file bytes"; the target reads that
// key, the key and section lists (also into small buffers) and the number,
// then writes the value and reads it back. When the names and the value are
// plain (one line, no blanks around them, no '=' or ']' where they would end
// the name), the value read back must be the one written, and every section
// listed before must still be listed, in the same order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

std::string nextPart(const uint8_t*& data, size_t& size) {
    size_t n = 0;
    while (n < size && data[n] != 0) ++n;
    std::string part(reinterpret_cast<const char*>(data), n);
    n = n < size ? n + 1 : n;
    data += n;
    size -= n;
    return part;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool plainName(const std::string& s, const char* stops) {
    if (s.empty() || isBlank(s.front()) || isBlank(s.back()) || s.front() == '[') return false;
    return s.find_first_of(stops) == std::string::npos;
}

// The value as the reader hands it back: without surrounding blanks and one
// pair of matching quotes.
std::string storedValue(const std::string& value) {
    size_t b = 0, e = value.size();
    while (b < e && isBlank(value[b])) ++b;
    while (e > b && isBlank(value[e - 1])) --e;
    std::string v = value.substr(b, e - b);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return v;
}

std::vector<std::string> sectionNames(const char* file) {
    std::vector<char> buffer(1 << 18);
    const unsigned long n = platform::os().profileString(nullptr, nullptr, "", buffer.data(),
                                                         static_cast<unsigned long>(buffer.size()), file);
    std::vector<std::string> names;
    for (unsigned long at = 0; at < n;) {
        names.emplace_back(buffer.data() + at);
        at += names.back().size() + 1;
    }
    return names;
}

const std::string& iniPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/talve-profile-fuzz-" + std::to_string(getpid()) + ".ini";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string section = nextPart(data, size);
    const std::string key = nextPart(data, size);
    const std::string value = nextPart(data, size);
    const char* file = iniPath().c_str();
    FILE* f = std::fopen(file, "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);

    platform::Platform& os = platform::os();
    char small[8], big[512];
    for (unsigned long room : {1ul, 2ul, 3ul, 8ul}) {
        const unsigned long n = os.profileString(section.c_str(), key.c_str(), "dflt", small, room, file);
        if (n >= room || small[n] != 0) __builtin_trap();
        const unsigned long keys = os.profileString(section.c_str(), nullptr, "", small, room, file);
        if (keys >= room || small[keys] != 0) __builtin_trap();
    }
    (void)os.profileString(section.c_str(), key.c_str(), nullptr, big, sizeof big, file);
    (void)os.profileInt(section.c_str(), key.c_str(), -7, file);
    const std::vector<std::string> before = sectionNames(file);

    if (!os.writeProfileString(section.c_str(), key.c_str(), value.c_str(), file)) __builtin_trap();
    const bool plain = plainName(section, "]\r\n") && plainName(key, "=\r\n") &&
                       value.find_first_of("\r\n") == std::string::npos;
    if (plain) {
        std::vector<char> back(value.size() + 2);
        const unsigned long n = os.profileString(section.c_str(), key.c_str(), "", back.data(),
                                                 static_cast<unsigned long>(back.size()), file);
        if (std::string(back.data(), n) != storedValue(value)) __builtin_trap();
        const std::vector<std::string> after = sectionNames(file);
        if (after.size() < before.size()) __builtin_trap();
        for (size_t i = 0; i < before.size(); ++i)
            if (after[i] != before[i]) __builtin_trap();
    }
    (void)os.writeProfileString(section.c_str(), key.c_str(), nullptr, file);
    (void)os.writeProfileString(section.c_str(), nullptr, nullptr, file);
    unlink(file);
    return 0;
}
