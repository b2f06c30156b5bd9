// The platform services on Win32: the ANSI kernel functions for status,
// search, directories, delete, rename and profiles; the run time's
// handle-based file functions in binary mode for file I/O.
#include "platform/win32/Win32Platform.h"

#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

namespace platform {

namespace {

LocalTime localTimeOf(const FILETIME& utc) {
    LocalTime lt;
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return lt;
    lt.year = st.wYear;
    lt.month = st.wMonth;
    lt.day = st.wDay;
    lt.hour = st.wHour;
    lt.minute = st.wMinute;
    lt.second = st.wSecond;
    return lt;
}

bool isZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

void fillItem(const WIN32_FIND_DATAA& data, FoundItem& item) {
    item = FoundItem();
    copyCut(item.name, sizeof item.name, data.cFileName);
    copyCut(item.shortName, sizeof item.shortName, data.cAlternateFileName);
    item.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A long name with characters outside the ANSI code page arrives with
    // '?' in their place and names nothing; its short name, when the volume
    // keeps one, still opens the file.
    if (std::strchr(data.cFileName, '?') && data.cAlternateFileName[0])
        copyCut(item.systemName, sizeof item.systemName, data.cAlternateFileName);
    item.hasLastWrite = !isZero(data.ftLastWriteTime);
    item.lastWrite = localTimeOf(data.ftLastWriteTime);
    item.creation = localTimeOf(data.ftCreationTime);
    item.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool identityOf(HANDLE h, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    identity = FileIdentity();
    identity.device = info.dwVolumeSerialNumber;
    identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    identity.size = identity.isDirectory
                        ? 0
                        : (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    identity.links = info.nNumberOfLinks;
    identity.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

HANDLE osHandle(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

// The attributes a replaced file keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

Win32Platform::Win32Platform() = default;

Win32Platform::~Win32Platform() {
    for (void* h : searches_)
        if (h) FindClose(static_cast<HANDLE>(h));
}

bool Win32Platform::fileStatus(const char* path, FileStatus& status) {
    if (!path || !*path) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    status = FileStatus();
    status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.size = status.isDirectory
                      ? 0
                      : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.lastWrite = localTimeOf(data.ftLastWriteTime);
    return true;
}

long Win32Platform::findFirst(const char* pattern, FoundItem& item) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (!pattern || !*pattern) return -1;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return -1;
    fillItem(data, item);
    // Search handles are kept in slots so that the value handed out is a
    // small non-negative number whatever the handle's bits are.
    failed_.resize(searches_.size());
    for (size_t i = 0; i < searches_.size(); ++i) {
        if (!searches_[i]) {
            searches_[i] = h;
            failed_[i] = false;
            return static_cast<long>(i);
        }
    }
    searches_.push_back(h);
    failed_.push_back(false);
    return static_cast<long>(searches_.size() - 1);
}

bool Win32Platform::findNext(long search, FoundItem& item) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return false;
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(static_cast<HANDLE>(searches_[search]), &data)) {
        failed_[static_cast<size_t>(search)] = GetLastError() != ERROR_NO_MORE_FILES;
        return false;
    }
    fillItem(data, item);
    return true;
}

bool Win32Platform::findFailed(long search) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return false;
    return failed_[static_cast<size_t>(search)];
}

void Win32Platform::findClose(long search) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return;
    FindClose(static_cast<HANDLE>(searches_[search]));
    searches_[search] = nullptr;
}

unsigned long Win32Platform::currentDirectory(char* buffer, unsigned long size) {
    return GetCurrentDirectoryA(size, buffer);
}

bool Win32Platform::setCurrentDirectory(const char* path) {
    return path && *path && SetCurrentDirectoryA(path);
}

bool Win32Platform::removeFile(const char* path) { return path && *path && DeleteFileA(path); }

bool Win32Platform::renameFile(const char* from, const char* to) {
    return from && to && *from && *to && MoveFileA(from, to);
}

bool Win32Platform::makeDirectory(const char* path) {
    return path && *path && CreateDirectoryA(path, nullptr);
}

bool Win32Platform::removeDirectory(const char* path) {
    return path && *path && RemoveDirectoryA(path);
}

bool Win32Platform::temporaryDirectory(char* buffer, unsigned long size) {
    const DWORD n = GetTempPathA(size, buffer);
    return n > 0 && n < size;
}

bool Win32Platform::fileIdentity(const char* path, FileIdentity& identity) {
    if (!path || !*path) return false;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Opened for its attributes only, and shared every way, so that no
    // other program's open is disturbed; a link is followed to its target.
    HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = identityOf(h, identity);
    CloseHandle(h);
    if (ok) identity.isSymbolicLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return ok;
}

bool Win32Platform::handleIdentity(int handle, FileIdentity& identity) {
    const HANDLE h = osHandle(handle);
    return h != INVALID_HANDLE_VALUE && identityOf(h, identity);
}

bool Win32Platform::flushFile(int handle) {
    const HANDLE h = osHandle(handle);
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

// Windows offers no flush of a folder; its file systems keep renames in
// their own journal.
bool Win32Platform::flushFolderOf(const char* path) { return path && *path; }

// ReplaceFile carries the attributes over; there is no POSIX mode here.
bool Win32Platform::copyOwnerAndMode(const char* from, int handle) {
    return from && *from && osHandle(handle) != INVALID_HANDLE_VALUE;
}

bool Win32Platform::replaceFile(const char* target, const char* replacement, const char* backup) {
    if (!target || !replacement || !backup || !*target || !*replacement || !*backup) return false;
    const DWORD attributes = GetFileAttributesA(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (GetFileAttributesA(backup) != INVALID_FILE_ATTRIBUTES) return false;
    // ReplaceFile refuses a read-only target: the attribute is lifted for
    // the replacement and given back to both files afterwards.
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesA(target, attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (!ReplaceFileA(target, replacement, backup, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)) {
        // A failure after the old file was moved aside leaves the target's
        // name empty: the old file goes back.
        if (GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesA(backup) != INVALID_FILE_ATTRIBUTES)
            (void)MoveFileA(backup, target);
        if (readOnly) (void)SetFileAttributesA(target, attributes);
        return false;
    }
    const DWORD kept = attributes & kKeptAttributes;
    (void)SetFileAttributesA(target, kept ? kept : FILE_ATTRIBUTE_NORMAL);
    if (readOnly) (void)SetFileAttributesA(backup, attributes);
    return true;
}

int Win32Platform::openFile(const char* path, int mode) {
    if (!path || !*path) return -1;
    if (mode == kOpenCreateNew) {
        // CREATE_NEW fails when anything has the name, a link included.
        HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return -1;
        const int created = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDWR | O_BINARY);
        if (created < 0) {
            CloseHandle(h);
            DeleteFileA(path);
            return -1;
        }
        if (created == 0) {
            const int moved = _dup(created);
            _close(created);
            return moved;
        }
        return created;
    }
    int flags = O_BINARY;
    switch (mode) {
    case kOpenRead: flags |= O_RDONLY; break;
    case kOpenReadWrite: flags |= O_RDWR | O_CREAT; break;
    case kOpenAppend: flags |= O_RDWR | O_APPEND; break;
    case kOpenRewrite: flags |= O_RDWR | O_TRUNC; break;
    default: return -1;
    }
    const int fd = _open(path, flags, _S_IREAD | _S_IWRITE);
    if (fd == 0) {
        // Handles are always above 0: 0 means "closed" to the streams.
        const int moved = _dup(fd);
        _close(fd);
        return moved;
    }
    return fd;
}

int Win32Platform::readFile(int handle, void* buffer, unsigned count) {
    return _read(handle, buffer, count);
}

int Win32Platform::writeFile(int handle, const void* buffer, unsigned count) {
    return _write(handle, buffer, count);
}

long Win32Platform::seekFile(int handle, long offset, int origin) {
    int whence = SEEK_SET;
    if (origin == kSeekCur) whence = SEEK_CUR;
    else if (origin == kSeekEnd) whence = SEEK_END;
    else if (origin != kSeekSet) return -1;
    return _lseek(handle, offset, whence);
}

int Win32Platform::closeFile(int handle) { return _close(handle) == 0 ? 0 : -1; }

unsigned Win32Platform::profileInt(const char* section, const char* key, int defaultValue,
                                   const char* file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

unsigned long Win32Platform::profileString(const char* section, const char* key,
                                           const char* defaultValue, char* buffer,
                                           unsigned long size, const char* file) {
    if (!buffer || size == 0) return 0;
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, file);
}

bool Win32Platform::writeProfileString(const char* section, const char* key, const char* value,
                                       const char* file) {
    return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

namespace {

std::wstring toWide(UINT codePage, const char* text, size_t n) {
    if (n == 0 || n > 0x3FFFFFFF) return std::wstring();
    const int count = MultiByteToWideChar(codePage, 0, text, static_cast<int>(n), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text, static_cast<int>(n), &wide[0], count);
    return wide;
}

}  // namespace

std::string Win32Platform::ansiToUtf8(const char* text, size_t n) {
    const std::wstring wide = toWide(CP_ACP, text, n);
    if (wide.empty()) return std::string();
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], count, nullptr, nullptr);
    return out;
}

std::string Win32Platform::utf8ToAnsi(const char* text, size_t n, bool& ok) {
    ok = true;
    if (n == 0) return std::string();
    // Ill-formed UTF-8 has no ANSI form either: the flag makes the
    // conversion fail instead of replacing it quietly.
    if (n > 0x3FFFFFFF || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(n), nullptr, 0) <= 0)
        ok = false;
    const std::wstring wide = toWide(CP_UTF8, text, n);
    if (wide.empty()) {
        ok = false;
        return std::string();
    }
    BOOL usedDefault = FALSE;
    const int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, &usedDefault);
    if (count <= 0) {
        ok = false;
        return std::string();
    }
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &out[0], count,
                        nullptr, &usedDefault);
    if (usedDefault) ok = false;
    return out;
}

}  // namespace platform
