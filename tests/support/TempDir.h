// TempDir: a fresh directory under the platform's temporary directory for one
// test, removed with everything in it when the object goes. Paths are in the
// core's DOS form (backslashes), so the same test code runs on every system.
//
//   TempDir dir;
//   ASSERT_TRUE(dir.ok());
//   ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "one\r\ntwo\r\n"));
//   FilePath path(dir.file("A.TXT").c_str());
//
// Everything goes through platform::native(), never through an installed
// fault-injecting platform, so fixtures are made and removed reliably.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "platform/Platform.h"

namespace testsupport {

class TempDir {
public:
    TempDir() {
        char base[1024];
        if (!sys().temporaryDirectory(base, sizeof base)) return;
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[64];
            std::snprintf(name, sizeof name, "talve-test-%08x%04x\\",
                          static_cast<unsigned>(random()),
                          static_cast<unsigned>(std::time(nullptr) & 0xFFFF));
            const std::string candidate = std::string(base) + name;
            if (sys().makeDirectory(candidate.substr(0, candidate.size() - 1).c_str())) {
                path_ = candidate;
                return;
            }
        }
    }
    ~TempDir() {
        if (!path_.empty()) removeTree(path_.substr(0, path_.size() - 1));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    // The directory, ending in a backslash.
    const std::string& path() const { return path_; }
    // A name inside the directory ("SUB\\X.TXT" for deeper ones).
    std::string file(const std::string& name) const { return path_ + name; }
    // Makes a subdirectory (name relative to this directory).
    bool makeDir(const std::string& name) const {
        return sys().makeDirectory(file(name).c_str());
    }

    // Replaces the file's content by bytes (creating it).
    static bool writeFile(const std::string& path, const std::string& bytes) {
        platform::Platform& os = sys();
        os.removeFile(path.c_str());
        const int h = os.openFile(path.c_str(), platform::kOpenReadWrite);
        if (h <= 0) return false;
        bool ok = true;
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 60000));
            ok = os.writeFile(h, bytes.data() + done, chunk) == static_cast<int>(chunk);
            done += chunk;
        }
        return os.closeFile(h) == 0 && ok;
    }
    // The file's whole content; false when it cannot be read.
    static bool readFile(const std::string& path, std::string& bytes) {
        platform::Platform& os = sys();
        bytes.clear();
        const int h = os.openFile(path.c_str(), platform::kOpenRead);
        if (h <= 0) return false;
        char chunk[4096];
        int n;
        while ((n = os.readFile(h, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
        return os.closeFile(h) == 0 && n == 0;
    }
    static std::string readAll(const std::string& path) {
        std::string bytes;
        return readFile(path, bytes) ? bytes : std::string("<unreadable>");
    }
    static bool exists(const std::string& path) {
        platform::FileStatus status;
        return sys().fileStatus(path.c_str(), status);
    }

private:
    static platform::Platform& sys() { return platform::native(); }

    static void removeTree(const std::string& dir) {
        platform::FoundItem item;
        const std::string pattern = dir + "\\*";
        const long search = sys().findFirst(pattern.c_str(), item);
        if (search >= 0) {
            do {
                const std::string name = item.name;
                if (name == "." || name == "..") continue;
                const std::string child = dir + "\\" + name;
                if (item.isDirectory)
                    removeTree(child);
                else
                    sys().removeFile(child.c_str());
            } while (sys().findNext(search, item));
            sys().findClose(search);
        }
        sys().removeDirectory(dir.c_str());
    }

    std::string path_;  // ends in a backslash; empty when creation failed
};

}  // namespace testsupport
