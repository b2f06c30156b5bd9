// Helpers of the sides tests: small ZIP archives written by the test, a
// progress monitor that records what it is told and can cancel, the
// version-resource fixtures the test build makes, and directory entries
// made from plain values.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/ProgressMonitor.h"
#include "strings/DirEntry.h"
#include "support/TempDir.h"
#include "zip/Crc32.h"

namespace sidestest {

// A ZIP archive of stored members, written in the usual order: local
// headers with their data, the central directory, its end record.
class ZipBuilder {
public:
    // A member with its bytes; a name ending in '/' is a directory entry.
    // method is written as given (0 stored; others make members that the
    // extractor refuses or decodes as that method).
    ZipBuilder& add(const std::string& name, const std::string& data = std::string(),
                    uint16_t dosTime = 0x7000, uint16_t dosDate = 0x2C6F, uint16_t method = 0) {
        members_.push_back({name, data, dosTime, dosDate, method, 0});
        return *this;
    }
    // The last member's general purpose flags (both headers).
    ZipBuilder& flags(uint16_t value) {
        members_.back().flags = value;
        return *this;
    }
    // A CRC other than the data's for the last member (both headers).
    ZipBuilder& wrongCrc() {
        members_.back().crcXor = 0x80000000u;
        return *this;
    }
    std::string bytes() {
        std::string out;
        for (Member& m : members_) {
            m.offset = static_cast<uint32_t>(out.size());
            const uint32_t crc = Crc32::of(m.data.data(), m.data.size()) ^ m.crcXor;
            put32(out, 0x04034B50);
            put16(out, 20);
            put16(out, m.flags);
            put16(out, m.method);
            put16(out, m.time);
            put16(out, m.date);
            put32(out, crc);
            put32(out, static_cast<uint32_t>(m.data.size()));
            put32(out, static_cast<uint32_t>(m.data.size()));
            put16(out, static_cast<uint16_t>(m.name.size()));
            put16(out, 0);
            out += m.name;
            out += m.data;
        }
        const uint32_t directoryStart = static_cast<uint32_t>(out.size());
        for (const Member& m : members_) {
            put32(out, 0x02014B50);
            put16(out, 20);
            put16(out, 20);
            put16(out, m.flags);
            put16(out, m.method);
            put16(out, m.time);
            put16(out, m.date);
            put32(out, Crc32::of(m.data.data(), m.data.size()) ^ m.crcXor);
            put32(out, static_cast<uint32_t>(m.data.size()));
            put32(out, static_cast<uint32_t>(m.data.size()));
            put16(out, static_cast<uint16_t>(m.name.size()));
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put32(out, m.offset);
            out += m.name;
        }
        const uint32_t directorySize = static_cast<uint32_t>(out.size()) - directoryStart;
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<uint16_t>(members_.size()));
        put16(out, static_cast<uint16_t>(members_.size()));
        put32(out, directorySize);
        put32(out, directoryStart);
        put16(out, 0);
        return out;
    }
    bool writeTo(const std::string& path) { return testsupport::TempDir::writeFile(path, bytes()); }

private:
    struct Member {
        std::string name, data;
        uint16_t time, date, method;
        uint32_t offset;
        uint16_t flags = 0;
        uint32_t crcXor = 0;
    };
    static void put16(std::string& out, uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    static void put32(std::string& out, uint32_t v) {
        put16(out, static_cast<uint16_t>(v & 0xFFFF));
        put16(out, static_cast<uint16_t>(v >> 16));
    }
    std::vector<Member> members_;
};

// Records captions and steps; answers nonzero from the cancelAt-th step on
// (0: never).
class RecordingMonitor : public ProgressMonitor {
public:
    explicit RecordingMonitor(int32_t stages = 1, int cancelAt = 0)
        : ProgressMonitor(stages), cancelAt_(cancelAt) {}
    void setCaption(const char* text) override {
        captions.push_back(text ? text : "");
        beginStage();
    }
    int pollCancel() override { return cancelled_ ? 1 : 0; }
    int step(int32_t total, int32_t done) override {
        steps.push_back({total, done});
        if (cancelAt_ > 0 && static_cast<int>(steps.size()) >= cancelAt_) cancelled_ = true;
        return pollCancel();
    }
    struct Step {
        int32_t total, done;
    };
    std::vector<std::string> captions;
    std::vector<Step> steps;

private:
    int cancelAt_;
    bool cancelled_ = false;
};

// A version fixture that the test build makes, in DOS form relative to the
// test's working directory; empty when it was not built.
inline std::string versionFixture(const std::string& name) {
    const std::string path = "versions\\" + name;
    return testsupport::TempDir::exists(path) ? path : std::string();
}

#define SKIP_WITHOUT_FIXTURE(path)                                                     \
    do {                                                                               \
        if ((path).empty()) GTEST_SKIP() << "version fixtures were not built (cross tools missing)"; \
    } while (0)

// A file entry with a plain date and time.
inline std::unique_ptr<DirEntry> fileEntry(const char* name, uint32_t size = 0, int year = 1996,
                                           int month = 3, int day = 15, int hour = 14,
                                           int minute = 5) {
    return std::make_unique<DirEntry>(uint16_t(0), DirEntry::packTime(hour, minute, 0),
                                      DirEntry::packDate(year, month, day), size, name);
}

inline std::unique_ptr<DirEntry> dirEntry(const char* name, int year = 1996, int month = 3,
                                          int day = 15) {
    return std::make_unique<DirEntry>(kAttrDirectory, DirEntry::packTime(0, 0, 0),
                                      DirEntry::packDate(year, month, day), 0u, name);
}

}  // namespace sidestest
