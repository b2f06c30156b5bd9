// FaultPlatform: a platform for tests that passes every call to the system's
// own implementation (platform::native()) except the calls a test has chosen
// to fail.
//
//   FaultPlatform faults;
//   ScopedPlatform use(faults);                        // installed until the end of scope
//   faults.failAt(Service::RenameFile, 2);             // the 2nd rename from now fails
//   faults.failAt(Service::WriteFile, 1, Fault::Short); // the next write writes half
//   faults.failMatching(Service::OpenFile, ".BAK");    // every open of a path containing ".BAK"
//   ... run the operation ...
//   EXPECT_EQ(faults.calls(Service::RenameFile), 2);   // calls since the last reset()
//
// A failed call returns what the system returns on failure (false, -1, 0 for
// currentDirectory, a negative handle for openFile) without doing anything;
// a Short read or write transfers half the bytes asked for (rounded down).
// Header only; nothing here is thread-safe, and nothing needs to be.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace testsupport {

// Names steer clear of the Win32 macros (SetCurrentDirectory and friends), so
// the header works also after windows.h.
enum class Service {
    FileStatus,
    FindFirst,
    FindNext,
    CurrentDirectory,
    SetCurrentDir,
    RemoveFile,
    RenameFile,
    MakeDir,
    RemoveDir,
    TemporaryDirectory,
    OpenFile,
    ReadFile,
    WriteFile,
    SeekFile,
    CloseFile,
    ProfileInt,
    ProfileString,
    WriteProfile,
    VersionInfo,
    LanguageName,
    FileIdentity,
    HandleIdentity,
    FlushFile,
    FlushFolder,
    CopyOwnerMode,
    ReplaceFile,
    NameKind,
    CopyAttributes,
    RenameReplacing,
    StandardOutput,
    kCount
};

enum class Fault {
    Error,  // the call fails without effect
    Short,  // readFile / writeFile move half the bytes; other services: Error
};

class FaultPlatform : public platform::Platform {
public:
    // The nth call (1 = the next one) of service, counted from now, fails;
    // with times > 1 also the calls after it, times in a row (times <= 0:
    // every call from the nth on). Replaces an earlier plan for the service.
    void failAt(Service service, int nth, Fault fault = Fault::Error, int times = 1) {
        Plan& p = plans_[index(service)];
        p.failFrom = p.calls + nth;
        p.failCount = times;
        p.fault = fault;
    }
    // Every call of service whose path (any of its paths, for renameFile and
    // replaceFile; the file, for the profile services) contains fragment fails.
    void failMatching(Service service, const std::string& fragment,
                      Fault fault = Fault::Error) {
        Plan& p = plans_[index(service)];
        p.fragments.push_back(fragment);
        p.fault = fault;
    }
    // Forgets every plan and every call count.
    void reset() { plans_ = {}; }
    // Calls of service since construction or reset(), failed ones included.
    int calls(Service service) const { return plans_[index(service)].calls; }
    // Calls that were made to fail.
    int failures(Service service) const { return plans_[index(service)].failed; }

    bool fileStatus(const char* path, platform::FileStatus& status) override {
        if (hit(Service::FileStatus, path)) return false;
        return sys().fileStatus(path, status);
    }
    long findFirst(const char* pattern, platform::FoundItem& item) override {
        if (hit(Service::FindFirst, pattern)) return -1;
        return sys().findFirst(pattern, item);
    }
    // An injected FindNext failure is an error end of the search, which
    // findFailed then reports, as the system would.
    bool findNext(long search, platform::FoundItem& item) override {
        if (hit(Service::FindNext, nullptr)) {
            failedSearches_.insert(search);
            return false;
        }
        return sys().findNext(search, item);
    }
    bool findFailed(long search) override {
        return failedSearches_.count(search) != 0 || sys().findFailed(search);
    }
    void findClose(long search) override {
        failedSearches_.erase(search);
        sys().findClose(search);
    }
    unsigned long currentDirectory(char* buffer, unsigned long size) override {
        if (hit(Service::CurrentDirectory, nullptr)) return 0;
        return sys().currentDirectory(buffer, size);
    }
    bool setCurrentDirectory(const char* path) override {
        if (hit(Service::SetCurrentDir, path)) return false;
        return sys().setCurrentDirectory(path);
    }
    bool removeFile(const char* path) override {
        if (hit(Service::RemoveFile, path)) return false;
        return sys().removeFile(path);
    }
    bool renameFile(const char* from, const char* to) override {
        if (hit(Service::RenameFile, from, to)) return false;
        return sys().renameFile(from, to);
    }
    bool makeDirectory(const char* path) override {
        if (hit(Service::MakeDir, path)) return false;
        return sys().makeDirectory(path);
    }
    bool removeDirectory(const char* path) override {
        if (hit(Service::RemoveDir, path)) return false;
        return sys().removeDirectory(path);
    }
    bool temporaryDirectory(char* buffer, unsigned long size) override {
        if (hit(Service::TemporaryDirectory, nullptr)) return false;
        return sys().temporaryDirectory(buffer, size);
    }
    bool fileIdentity(const char* path, platform::FileIdentity& identity) override {
        if (hit(Service::FileIdentity, path)) return false;
        return sys().fileIdentity(path, identity);
    }
    bool handleIdentity(int handle, platform::FileIdentity& identity) override {
        if (hit(Service::HandleIdentity, nullptr)) return false;
        return sys().handleIdentity(handle, identity);
    }
    bool flushFile(int handle) override {
        if (hit(Service::FlushFile, nullptr)) return false;
        return sys().flushFile(handle);
    }
    bool flushFolderOf(const char* path) override {
        if (hit(Service::FlushFolder, path)) return false;
        return sys().flushFolderOf(path);
    }
    bool copyOwnerAndMode(const char* from, int handle) override {
        if (hit(Service::CopyOwnerMode, from)) return false;
        return sys().copyOwnerAndMode(from, handle);
    }
    bool copyLastWrite(const char* from, int handle) override { return sys().copyLastWrite(from, handle); }
    bool replaceFile(const char* target, const char* replacement, const char* backup) override {
        if (hit(Service::ReplaceFile, target, replacement, backup)) return false;
        return sys().replaceFile(target, replacement, backup);
    }
    platform::NameKind nameKind(const char* path) override {
        // A failed look finds nothing: the name seems free.
        if (hit(Service::NameKind, path)) return platform::NameKind::Free;
        return sys().nameKind(path);
    }
    bool copyExtendedAttributes(const char* from, int handle) override {
        if (hit(Service::CopyAttributes, from)) return false;
        return sys().copyExtendedAttributes(from, handle);
    }
    bool renameReplacing(const char* from, const char* to) override {
        if (hit(Service::RenameReplacing, from, to)) return false;
        return sys().renameReplacing(from, to);
    }
    int duplicateStandardOutput() override {
        if (hit(Service::StandardOutput, nullptr)) return -1;
        return sys().duplicateStandardOutput();
    }
    int openFile(const char* path, int mode) override {
        if (hit(Service::OpenFile, path)) return -1;
        return sys().openFile(path, mode);
    }
    int readFile(int handle, void* buffer, unsigned count) override {
        if (hit(Service::ReadFile, nullptr)) {
            if (lastFault_ == Fault::Short) return sys().readFile(handle, buffer, count / 2);
            return -1;
        }
        return sys().readFile(handle, buffer, count);
    }
    int writeFile(int handle, const void* buffer, unsigned count) override {
        if (hit(Service::WriteFile, nullptr)) {
            if (lastFault_ == Fault::Short) return sys().writeFile(handle, buffer, count / 2);
            return -1;
        }
        return sys().writeFile(handle, buffer, count);
    }
    long seekFile(int handle, long offset, int origin) override {
        if (hit(Service::SeekFile, nullptr)) return -1;
        return sys().seekFile(handle, offset, origin);
    }
    int64_t seekFile64(int handle, int64_t offset, int origin) override {
        if (hit(Service::SeekFile, nullptr)) return -1;
        return sys().seekFile64(handle, offset, origin);
    }
    int closeFile(int handle) override {
        // A failed close still releases the handle, as on the real systems,
        // so that injected faults leak nothing.
        if (hit(Service::CloseFile, nullptr)) {
            (void)sys().closeFile(handle);
            return -1;
        }
        return sys().closeFile(handle);
    }
    unsigned profileInt(const char* section, const char* key, int defaultValue,
                        const char* file) override {
        if (hit(Service::ProfileInt, file)) return static_cast<unsigned>(defaultValue);
        return sys().profileInt(section, key, defaultValue, file);
    }
    unsigned long profileString(const char* section, const char* key, const char* defaultValue,
                                char* buffer, unsigned long size, const char* file) override {
        if (hit(Service::ProfileString, file)) {
            if (buffer && size > 0) buffer[0] = 0;
            return 0;
        }
        return sys().profileString(section, key, defaultValue, buffer, size, file);
    }
    bool writeProfileString(const char* section, const char* key, const char* value,
                            const char* file) override {
        if (hit(Service::WriteProfile, file)) return false;
        return sys().writeProfileString(section, key, value, file);
    }
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override {
        if (hit(Service::VersionInfo, path)) return false;
        return sys().versionInfo(path, block);
    }
    unsigned long languageName(unsigned long languageId, char* buffer,
                               unsigned long size) override {
        if (hit(Service::LanguageName, nullptr)) return 0;
        return sys().languageName(languageId, buffer, size);
    }

private:
    struct Plan {
        int calls = 0;
        int failed = 0;
        int failFrom = 0;   // 1-based call number of the first failing call; 0 = none
        int failCount = 0;  // calls failing from failFrom on; <= 0 = all
        Fault fault = Fault::Error;
        std::vector<std::string> fragments;
    };

    static size_t index(Service s) { return static_cast<size_t>(s); }
    static platform::Platform& sys() { return platform::native(); }

    static bool contains(const char* text, const std::string& fragment) {
        return text && std::string(text).find(fragment) != std::string::npos;
    }

    // Counts the call and tells whether it is to fail.
    bool hit(Service service, const char* path, const char* path2 = nullptr,
             const char* path3 = nullptr) {
        Plan& p = plans_[index(service)];
        ++p.calls;
        bool fail = false;
        if (p.failFrom > 0 && p.calls >= p.failFrom &&
            (p.failCount <= 0 || p.calls < p.failFrom + p.failCount))
            fail = true;
        for (const std::string& f : p.fragments)
            if (contains(path, f) || contains(path2, f) || contains(path3, f)) fail = true;
        if (fail) {
            ++p.failed;
            lastFault_ = p.fault;
        }
        return fail;
    }

    std::array<Plan, static_cast<size_t>(Service::kCount)> plans_{};
    Fault lastFault_ = Fault::Error;
    std::set<long> failedSearches_;  // searches ended by an injected FindNext failure
};

// Installs a platform for the lifetime of the object and restores the one
// that was installed before.
class ScopedPlatform {
public:
    explicit ScopedPlatform(platform::Platform& replacement)
        : previous_(platform::install(&replacement)) {}
    ~ScopedPlatform() { platform::install(previous_); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    platform::Platform* previous_;
};

}  // namespace testsupport
