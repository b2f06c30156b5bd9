// Helpers of the fuzz targets: an in-memory file system behind the
// platform seam (so that ZipArchive and ZipExtractor run unchanged on the
// fuzzer's bytes without touching the disk), and a decoder input that
// discards the output after counting it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/VersionResource.h"
#include "tests/support/FaultPlatform.h"
#include "zip/DecoderIo.h"

namespace fuzzsupport {

// Files live in memory; writes to a file opened for writing are counted,
// not kept, so a decompression bomb costs time but no memory. Every other
// service is the system's (through FaultPlatform, which delegates).
class MemoryFiles : public testsupport::FaultPlatform {
public:
    void addFile(const std::string& path, const uint8_t* data, size_t size) {
        files_[path].assign(data, data + size);
    }
    size_t bytesWritten() const { return written_; }

    // Optional parts of a whole file system, for the targets that write
    // files and read them back: writes kept, directories (the temporary
    // directory "T:\" among them), deletion, and files that read like a
    // pipe (no size, no seek).
    void keepWrites() { keep_ = true; }
    void markSpecial(const std::string& path) { special_.insert(path); }
    size_t fileCount() const { return files_.size(); }
    // Files whose path starts with prefix.
    size_t filesUnder(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& file : files_) n += file.first.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    bool fileStatus(const char* path, platform::FileStatus& status) override {
        if (keep_ && directories_.count(path)) {
            status = platform::FileStatus{};
            status.isDirectory = true;
            return true;
        }
        auto it = files_.find(path);
        if (it == files_.end()) return false;
        status = platform::FileStatus{};
        status.isSpecial = special_.count(path) != 0;
        status.size = status.isSpecial ? 0 : it->second.size();
        return true;
    }
    bool temporaryDirectory(char* buffer, unsigned long size) override {
        if (!keep_) return FaultPlatform::temporaryDirectory(buffer, size);
        if (size < 4) return false;
        std::memcpy(buffer, "T:\\", 4);
        return true;
    }
    bool makeDirectory(const char* path) override {
        if (!keep_) return FaultPlatform::makeDirectory(path);
        return directories_.insert(path).second;
    }
    bool removeDirectory(const char* path) override {
        if (!keep_) return FaultPlatform::removeDirectory(path);
        return directories_.erase(path) != 0;
    }
    bool removeFile(const char* path) override {
        if (!keep_) return FaultPlatform::removeFile(path);
        return files_.erase(path) != 0;
    }
    // The version block as the platforms read it: our reader over the bytes.
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override {
        block.clear();
        auto it = files_.find(path);
        if (it == files_.end()) return false;
        platform::MemoryByteSource source(it->second.data(), it->second.size());
        return platform::readVersionBlock(source, block);
    }
    unsigned long languageName(unsigned long id, char* buffer, unsigned long size) override {
        return platform::commonLanguageName(id, buffer, size);
    }
    int openFile(const char* path, int mode) override {
        auto it = files_.find(path);
        // Creating a new file fails when anything has the name.
        if (mode == platform::kOpenCreateNew && it != files_.end()) return -1;
        if (it == files_.end()) {
            if (mode != platform::kOpenReadWrite && mode != platform::kOpenCreateNew) return -1;
            it = files_.emplace(path, std::vector<uint8_t>()).first;
        }
        int handle = nextHandle_++;
        open_[handle] = Open{&it->second, 0, mode != platform::kOpenRead, special_.count(path) != 0};
        return handle;
    }
    int readFile(int handle, void* buffer, unsigned count) override {
        auto it = open_.find(handle);
        if (it == open_.end()) return -1;
        Open& f = it->second;
        size_t size = f.data->size();
        size_t n = f.position < size ? std::min<size_t>(count, size - f.position) : 0;
        if (n) std::memcpy(buffer, f.data->data() + f.position, n);
        f.position += n;
        return static_cast<int>(n);
    }
    int writeFile(int handle, const void* bytes, unsigned count) override {
        auto it = open_.find(handle);
        if (it == open_.end() || !it->second.writable) return -1;
        written_ += count;
        if (keep_) {
            Open& f = it->second;
            if (f.data->size() < f.position + count) f.data->resize(f.position + count);
            std::memcpy(f.data->data() + f.position, bytes, count);
            f.position += count;
        }
        return static_cast<int>(count);
    }
    long seekFile(int handle, long offset, int origin) override {
        auto it = open_.find(handle);
        if (it == open_.end()) return -1;
        Open& f = it->second;
        if (f.special) return -1;
        long base = origin == platform::kSeekSet ? 0
                    : origin == platform::kSeekCur ? static_cast<long>(f.position)
                                                   : static_cast<long>(f.data->size());
        long to = base + offset;
        if (to < 0) return -1;
        f.position = static_cast<size_t>(to);
        return to;
    }
    int closeFile(int handle) override { return open_.erase(handle) ? 0 : -1; }
    // A search for one stored file's exact name (no wildcards): what loaders
    // ask for when they take a snapshot of the file's date and size.
    long findFirst(const char* pattern, platform::FoundItem& item) override {
        auto it = files_.find(pattern);
        if (it == files_.end()) return -1;
        item = platform::FoundItem{};
        std::snprintf(item.name, sizeof item.name, "%s", it->first.c_str());
        item.size = it->second.size();
        return 1;
    }
    bool findNext(long, platform::FoundItem&) override { return false; }
    void findClose(long) override {}
    // A stored file's identity: the address of its bytes names it.
    bool fileIdentity(const char* path, platform::FileIdentity& identity) override {
        auto it = files_.find(path);
        if (it == files_.end()) return false;
        identity = identityOf(it->second);
        return true;
    }
    bool handleIdentity(int handle, platform::FileIdentity& identity) override {
        auto it = open_.find(handle);
        if (it == open_.end()) return false;
        identity = identityOf(*it->second.data);
        return true;
    }

private:
    static platform::FileIdentity identityOf(const std::vector<uint8_t>& data) {
        platform::FileIdentity identity;
        identity.device = 1;
        identity.index = reinterpret_cast<uintptr_t>(&data);
        identity.size = data.size();
        return identity;
    }
    struct Open {
        std::vector<uint8_t>* data;
        size_t position;
        bool writable;
        bool special;  // reads like a pipe: no seek
    };
    std::map<std::string, std::vector<uint8_t>> files_;
    std::set<std::string> directories_;
    std::set<std::string> special_;
    bool keep_ = false;
    std::map<int, Open> open_;
    int nextHandle_ = 3;
    size_t written_ = 0;
};

// Decoder input from the fuzzer's bytes; output counted and dropped.
class DiscardIo : public DecoderIo {
public:
    DiscardIo(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t written() const { return written_; }

protected:
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        size_t n = std::min<size_t>(static_cast<size_t>(count), size_ - at_);
        if (n) std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }
    bool writeOutput(const uint8_t*, int32_t count) override {
        written_ += static_cast<size_t>(count);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    size_t written_ = 0;
};

inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace fuzzsupport
