// Private-profile (INI) services on POSIX: our own reader and writer with the
// semantics of the Windows profile functions. Section and key names match
// case-insensitively and around-blanks are ignored; values lose surrounding
// blanks and one pair of matching quotes; writing changes only the line
// concerned and keeps every other line of the file byte for byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/PosixPlatform.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

// One INI file as lines, with what each line is.
struct IniFile {
    struct Line {
        std::string raw;      // without its line end
        std::string end;      // its own line end ("\n", "\r\n", "\r" for a last line cut
                              // after its CR), empty for new lines and an unended last line
        bool isSection = false;
        bool isKey = false;
        std::string name;     // section or key name, trimmed
        std::string value;    // key value, trimmed, quotes removed
    };
    std::vector<Line> lines;
    std::string eol = "\r\n";  // line end of new lines (the file's first one)
    bool finalEol = true;      // the last line ended with a line end

    static Line parseLine(const std::string& raw) {
        Line line;
        line.raw = raw;
        const std::string t = trim(raw);
        if (!t.empty() && t[0] == '[') {
            line.isSection = true;
            const size_t close = t.find(']');
            line.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!t.empty()) {
            line.isKey = true;
            const size_t eq = t.find('=');
            line.name = trim(t.substr(0, eq));
            if (eq != std::string::npos) {
                std::string v = trim(t.substr(eq + 1));
                if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
                    v = v.substr(1, v.size() - 2);
                line.value = v;
            }
        }
        return line;
    }

    bool load(const std::string& path) {
        lines.clear();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        std::string data;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            data.append(chunk, static_cast<size_t>(n));
        }
        close(fd);
        size_t start = 0;
        bool eolChosen = false;
        while (start < data.size()) {
            size_t end = data.find('\n', start);
            const bool terminated = end != std::string::npos;
            if (!terminated) end = data.size();
            std::string raw = data.substr(start, end - start);
            const bool cr = !raw.empty() && raw.back() == '\r';
            if (cr) raw.pop_back();
            if (terminated && !eolChosen) {
                eol = cr ? "\r\n" : "\n";
                eolChosen = true;
            }
            finalEol = terminated;
            lines.push_back(parseLine(raw));
            if (terminated) lines.back().end = cr ? "\r\n" : "\n";
            else if (cr) lines.back().end = "\r";  // a last line cut after its CR
            start = end + 1;
        }
        return true;
    }

    bool save(const std::string& path) const {
        std::string data;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A line read from the file keeps its own line end, so that a file
            // with mixed line ends is rewritten unchanged around the edit.
            // A last line that ended in a lone CR is completed to CR LF when
            // lines follow it, so that it reads back as the same line.
            const bool ended = i + 1 < lines.size() || finalEol;
            data += lines[i].raw;
            if (lines[i].end == "\r") data += ended ? "\r\n" : "\r";
            else if (!lines[i].end.empty()) data += lines[i].end;
            else if (ended) data += eol;
        }
        // Written beside the file and renamed over it, so that a write that
        // fails part-way (a full disk) leaves the old settings whole.
        std::string temp = path + ".XXXXXX";
        const int fd = mkstemp(&temp[0]);
        if (fd < 0) return false;
        struct stat old;
        fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
        size_t done = 0;
        bool ok = true;
        while (done < data.size()) {
            const ssize_t n = write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (close(fd) != 0) ok = false;
        if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
        if (!ok) unlink(temp.c_str());
        return ok;
    }

    // Index of the first section line named section, or -1.
    long findSection(const char* section) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].isSection && sameName(lines[i].name, section)) return static_cast<long>(i);
        return -1;
    }
    // One past the last line of the section that starts at index s.
    size_t sectionEnd(long s) const {
        size_t i = static_cast<size_t>(s) + 1;
        while (i < lines.size() && !lines[i].isSection) ++i;
        return i;
    }
    long findKey(long s, const char* key) const {
        const size_t end = sectionEnd(s);
        for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i)
            if (lines[i].isKey && sameName(lines[i].name, key)) return static_cast<long>(i);
        return -1;
    }
};

// Copies a list of NUL-terminated names ending in an extra NUL, as the
// profile functions enumerate sections or keys. Returns the count without
// the final NUL; size - 2 when cut.
unsigned long copyNameList(const std::vector<std::string>& names, char* buffer, unsigned long size) {
    if (size < 2) {
        if (size == 1) buffer[0] = 0;
        return 0;
    }
    unsigned long at = 0;
    for (const std::string& name : names) {
        for (size_t k = 0; k <= name.size(); ++k) {
            if (at + 1 >= size) {
                // Cut: end the last name and the list within the buffer.
                buffer[size - 2] = 0;
                buffer[size - 1] = 0;
                return size - 2;
            }
            buffer[at++] = k < name.size() ? name[k] : 0;
        }
    }
    buffer[at] = 0;
    return at;
}

bool makeDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string PosixPlatform::profilePath(const char* file) {
    if (!file) return std::string();
    if (std::strchr(file, '\\') || std::strchr(file, '/')) {
        std::string sys;
        return systemPath(file, sys) ? sys : std::string();
    }
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    if (base.back() != '/') base += '/';
    return base + file;
}

unsigned long PosixPlatform::profileString(const char* section, const char* key,
                                           const char* defaultValue, char* buffer,
                                           unsigned long size, const char* file) {
    if (!buffer || size == 0) return 0;
    IniFile ini;
    const std::string path = profilePath(file);
    const bool loaded = !path.empty() && ini.load(path);

    if (!section) {
        std::vector<std::string> names;
        for (const IniFile::Line& l : ini.lines)
            if (l.isSection) names.push_back(l.name);
        return copyNameList(names, buffer, size);
    }
    const long s = loaded ? ini.findSection(section) : -1;
    if (!key) {
        std::vector<std::string> names;
        if (s >= 0) {
            const size_t end = ini.sectionEnd(s);
            for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i)
                if (ini.lines[i].isKey) names.push_back(ini.lines[i].name);
        }
        return copyNameList(names, buffer, size);
    }

    std::string value;
    const long k = s >= 0 ? ini.findKey(s, key) : -1;
    if (k >= 0) {
        value = ini.lines[static_cast<size_t>(k)].value;
    } else {
        // The default loses its trailing blanks, as with the Windows functions.
        value = defaultValue ? defaultValue : "";
        while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    size_t n = value.size();
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<unsigned long>(n);
}

unsigned PosixPlatform::profileInt(const char* section, const char* key, int defaultValue,
                                   const char* file) {
    if (!section || !key) return static_cast<unsigned>(defaultValue);
    char text[64];
    // A marker default tells a missing key from one whose value is text.
    const unsigned long n = profileString(section, key, "", text, sizeof text, file);
    if (n == 0) return static_cast<unsigned>(defaultValue);
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    unsigned value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    return negative ? 0u - value : value;
}

bool PosixPlatform::writeProfileString(const char* section, const char* key, const char* value,
                                       const char* file) {
    if (!section) return false;
    const std::string path = profilePath(file);
    if (path.empty()) return false;
    IniFile ini;
    const bool existed = ini.load(path);
    long s = existed ? ini.findSection(section) : -1;

    if (!key) {
        // Removes the whole section.
        if (s < 0) return true;
        ini.lines.erase(ini.lines.begin() + s, ini.lines.begin() + static_cast<long>(ini.sectionEnd(s)));
        return ini.save(path);
    }
    if (!value) {
        const long k = s >= 0 ? ini.findKey(s, key) : -1;
        if (k < 0) return true;
        ini.lines.erase(ini.lines.begin() + k);
        return ini.save(path);
    }

    const IniFile::Line line = IniFile::parseLine(std::string(key) + "=" + value);
    if (s < 0) {
        ini.lines.push_back(IniFile::parseLine(std::string("[") + section + "]"));
        ini.lines.push_back(line);
    } else {
        const long k = ini.findKey(s, key);
        if (k >= 0) {
            const std::string end = ini.lines[static_cast<size_t>(k)].end;
            ini.lines[static_cast<size_t>(k)] = line;
            ini.lines[static_cast<size_t>(k)].end = end;
        } else {
            // After the section's last non-blank line.
            size_t at = ini.sectionEnd(s);
            while (at > static_cast<size_t>(s) + 1 && trim(ini.lines[at - 1].raw).empty()) --at;
            ini.lines.insert(ini.lines.begin() + static_cast<long>(at), line);
        }
    }
    ini.finalEol = true;
    if (!existed) {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash)))
            return false;
    }
    return ini.save(path);
}

}  // namespace platform
