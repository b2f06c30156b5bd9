// The platform services on POSIX systems. Path texts arrive in the core's DOS
// form: every backslash becomes a slash at the system call, a drive letter
// names nothing, wildcards follow the Windows rules, INI files are read and
// written by our own parser with the Windows profile semantics.
#pragma once

#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "platform/Platform.h"

namespace platform {

class PosixPlatform : public Platform {
public:
    PosixPlatform();
    ~PosixPlatform() override;

    bool fileStatus(const char* path, FileStatus& status) override;
    long findFirst(const char* pattern, FoundItem& item) override;
    bool findNext(long search, FoundItem& item) override;
    void findClose(long search) override;
    bool findFailed(long search) override;
    unsigned long currentDirectory(char* buffer, unsigned long size) override;
    bool setCurrentDirectory(const char* path) override;
    bool removeFile(const char* path) override;
    bool renameFile(const char* from, const char* to) override;
    bool makeDirectory(const char* path) override;
    bool removeDirectory(const char* path) override;
    bool temporaryDirectory(char* buffer, unsigned long size) override;
    bool fileIdentity(const char* path, FileIdentity& identity) override;
    bool handleIdentity(int handle, FileIdentity& identity) override;
    bool flushFile(int handle) override;
    bool flushFolderOf(const char* path) override;
    bool copyOwnerAndMode(const char* from, int handle) override;
    bool copyLastWrite(const char* from, int handle) override;
    bool replaceFile(const char* target, const char* replacement, const char* backup) override;
    NameKind nameKind(const char* path) override;
    bool copyExtendedAttributes(const char* from, int handle) override;
    bool renameReplacing(const char* from, const char* to) override;
    bool giveNewFileMode(int handle) override;
    int duplicateStandardOutput() override;
    int openFile(const char* path, int mode) override;
    int readFile(int handle, void* buffer, unsigned count) override;
    int writeFile(int handle, const void* buffer, unsigned count) override;
    long seekFile(int handle, long offset, int origin) override;
    int64_t seekFile64(int handle, int64_t offset, int origin) override;
    int closeFile(int handle) override;
    int openStream(const char* path) override;
    int readStream(int handle, void* buffer, unsigned count, int milliseconds) override;
    unsigned profileInt(const char* section, const char* key, int defaultValue,
                        const char* file) override;
    unsigned long profileString(const char* section, const char* key, const char* defaultValue,
                                char* buffer, unsigned long size, const char* file) override;
    bool writeProfileString(const char* section, const char* key, const char* value,
                            const char* file) override;
    // Defined in PosixVersion.cpp.
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override;
    unsigned long languageName(unsigned long languageId, char* buffer,
                               unsigned long size) override;

    // The system path for a DOS path text: backslashes become slashes.
    // False for none and for a text with a drive letter, which names nothing
    // here.
    static bool systemPath(const char* path, std::string& out);
    // Where a profile file name points: a name without any separator lives in
    // $XDG_CONFIG_HOME, else ~/.config; any other text is a path.
    static std::string profilePath(const char* file);

private:
    struct Search;
    bool nextMatch(Search& search, FoundItem& item);
    std::vector<std::unique_ptr<Search>> searches_;  // slot = search handle
    // The two sides of a comparison load on threads of their own, and each
    // takes a snapshot of its file through a search.
    std::mutex searchLock_;
};

}  // namespace platform
