// The platform services on Win32, through the wide kernel functions and the
// run time's handle-based file functions in binary mode. This header keeps
// windows.h out of its users.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {

class Win32Platform : public Platform {
public:
    Win32Platform();
    ~Win32Platform() override;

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
    int duplicateStandardOutput() override;
    int openFile(const char* path, int mode) override;
    int readFile(int handle, void* buffer, unsigned count) override;
    int writeFile(int handle, const void* buffer, unsigned count) override;
    long seekFile(int handle, long offset, int origin) override;
    int64_t seekFile64(int handle, int64_t offset, int origin) override;
    int closeFile(int handle) override;
    unsigned profileInt(const char* section, const char* key, int defaultValue,
                        const char* file) override;
    unsigned long profileString(const char* section, const char* key, const char* defaultValue,
                                char* buffer, unsigned long size, const char* file) override;
    bool writeProfileString(const char* section, const char* key, const char* value,
                            const char* file) override;
    // Defined in Win32Version.cpp.
    bool versionInfo(const char* path, std::vector<uint8_t>& block) override;
    unsigned long languageName(unsigned long languageId, char* buffer,
                               unsigned long size) override;
    // Through the system's ANSI code page (CP_ACP).
    std::string ansiToUtf8(const char* text, size_t n) override;
    std::string nameFromUtf8(const char* utf8, size_t n) override;
    std::string utf8ToAnsi(const char* text, size_t n, bool& ok) override;

private:
    std::vector<void*> searches_;  // search handles by slot; nullptr = free slot
    std::vector<bool> failed_;     // by slot: the last findNext broke off on an error
    std::vector<std::wstring> folders_;  // by slot: the searched folder, ending in a separator
    // The two sides of a comparison load on threads of their own, and each
    // takes a snapshot of its file through a search.
    std::mutex searchLock_;
};

}  // namespace platform
