// The platform services on Win32: the wide kernel functions for status,
// search, directories, delete, rename and opening, so that a name outside the
// ANSI code page names its own file (see WideText.h for the narrow form of
// names); the ANSI ones for profiles; the run time's handle-based file
// functions in binary mode for file I/O.
#include "platform/win32/Win32Platform.h"

#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

#include "platform/win32/WideText.h"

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

void fillItem(const WIN32_FIND_DATAW& data, FoundItem& item) {
    item = FoundItem();
    const std::string name = narrowText(data.cFileName);
    copyNarrow(item.name, sizeof item.name, name);
    // A UTF-8 name may be longer than the name field: the whole of it opens
    // the file.
    if (name.size() >= sizeof item.name) copyNarrow(item.systemName, sizeof item.systemName, name);
    copyNarrow(item.shortName, sizeof item.shortName, narrowText(data.cAlternateFileName));
    item.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    item.hasLastWrite = !isZero(data.ftLastWriteTime);
    item.lastWrite = localTimeOf(data.ftLastWriteTime);
    item.creation = localTimeOf(data.ftCreationTime);
    item.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A DOS device name (CON, NUL, AUX, PRN, COM1..9, LPT1..9, with or without
// an extension) as the last part of a path, or a path in the device
// namespace (\\.\...): names the system opens as devices, never as files.
bool isDeviceName(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\.\\") == 0) return true;
    size_t start = path.find_last_of(L"\\/:");
    start = start == std::wstring::npos ? 0 : start + 1;
    std::wstring base = path.substr(start, path.find(L'.', start) - start);
    for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
    if (base == L"CON" || base == L"NUL" || base == L"AUX" || base == L"PRN" || base == L"CONIN$" || base == L"CONOUT$")
        return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

// The kind of what a path opens: a disk file, or a character device or pipe
// (FILE_TYPE_CHAR, FILE_TYPE_PIPE). FILE_TYPE_UNKNOWN when it cannot be
// opened.
DWORD openedType(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type;
}

// What a listed item that the system does not treat as a disk file is. Wine
// lists a FIFO, a socket or a device of the file system beneath it as an
// empty file that has no attributes of its own; a link (reparse point) may
// dangle. Only such items are looked at: a FIFO opens as a pipe, a device as
// a character device, and what cannot be opened at all cannot be read.
void classifyItem(const std::wstring& folder, const WIN32_FIND_DATAW& data, FoundItem& item) {
    if (item.isDirectory || (item.size != 0 && !item.isLink)) return;
    const std::wstring path = folder + data.cFileName;
    if (!item.isLink && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    switch (openedType(path)) {
    case FILE_TYPE_PIPE: item.special = FoundItem::Special::Fifo; break;
    case FILE_TYPE_CHAR: item.special = FoundItem::Special::Device; break;
    case FILE_TYPE_UNKNOWN: item.unreachable = true; break;
    default: break;
    }
}

// The folder part of a search pattern, with its separator.
std::wstring searchFolderOf(const std::wstring& pattern) {
    const size_t cut = pattern.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? std::wstring() : pattern.substr(0, cut + 1);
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

// Running under Wine: its ntdll exports its version.
bool underWine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// The path a handle's file has, as the system resolves it ("" when the
// system cannot tell), without the \\?\ prefix.
std::wstring finalPathOf(HANDLE h) {
    static const FinalPathFunction finalPath = reinterpret_cast<FinalPathFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (!finalPath) return std::wstring();
    std::wstring buffer(1024, L'\0');
    DWORD n = finalPath(h, &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    if (n >= buffer.size()) {
        buffer.assign(n + 1, L'\0');
        n = finalPath(h, &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    }
    if (n == 0 || n >= buffer.size()) return std::wstring();
    buffer.resize(n);
    if (buffer.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + buffer.substr(7);
    if (buffer.compare(0, 4, L"\\\\?\\") == 0) return buffer.substr(4);
    return buffer;
}

// The full, long form of a path name ("" when the system cannot give it).
std::wstring fullPathOf(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::wstring();
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return std::wstring();
    full.resize(n);
    DWORD m = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (m == 0) return full;
    std::wstring longer(m, L'\0');
    m = GetLongPathNameW(full.c_str(), &longer[0], m);
    if (m == 0 || m >= longer.size()) return full;
    longer.resize(m);
    return longer;
}

bool sameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (towupper(a[i]) != towupper(b[i])) return false;
    return true;
}

// The folder part of a path (up to its last separator, without it).
std::wstring folderOf(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    if (at == std::wstring::npos) return L".";
    if (at == 0 || (at == 2 && path[1] == L':')) return path.substr(0, at + 1);
    return path.substr(0, at);
}
std::wstring leafOf(const std::wstring& path) {
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool sameFolder(const std::wstring& a, const std::wstring& b) {
    FileIdentity x, y;
    bool ok = false;
    HANDLE ha = CreateFileW(a.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    HANDLE hb = CreateFileW(b.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE)
        ok = identityOf(ha, x) && identityOf(hb, y) && sameFile(x, y);
    if (ha != INVALID_HANDLE_VALUE) CloseHandle(ha);
    if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
    return ok;
}

// The name opens a file that lives under another name: what Wine shows of a
// Unix symbolic link, which has no reparse-point attribute there (and which
// DeleteFile, MoveFile and ReplaceFile would act on at its target). The
// handle's final path is held against the name: the same text, or the same
// leaf in the same folder (another spelling of one path), is the file itself.
bool opensElsewhere(const std::wstring& path, HANDLE h) {
    const std::wstring final = finalPathOf(h);
    if (final.empty()) return false;  // a system that cannot tell: no links but reparse points
    const std::wstring full = fullPathOf(path);
    if (full.empty() || sameTextIgnoringCase(final, full)) return false;
    if (!sameTextIgnoringCase(leafOf(final), leafOf(full))) return true;
    return !sameFolder(folderOf(final), folderOf(full));
}

bool opensElsewhere(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool elsewhere = opensElsewhere(path, h);
    CloseHandle(h);
    return elsewhere;
}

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
    const std::wstring wide = wideText(path);
    // A device or a named pipe has no file attributes to speak of, or
    // attributes that say nothing about its bytes: it is read once, front to
    // back, with a bound (isSpecial).
    if (isDeviceName(wide)) {
        const DWORD type = openedType(wide);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
            status = FileStatus();
            status.isSpecial = true;
            return true;
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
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
    WIN32_FIND_DATAW data;
    const std::wstring wide = wideText(pattern);
    HANDLE h = FindFirstFileW(wide.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return -1;
    const std::wstring folder = searchFolderOf(wide);
    fillItem(data, item);
    classifyItem(folder, data, item);
    // Search handles are kept in slots so that the value handed out is a
    // small non-negative number whatever the handle's bits are.
    failed_.resize(searches_.size());
    folders_.resize(searches_.size());
    for (size_t i = 0; i < searches_.size(); ++i) {
        if (!searches_[i]) {
            searches_[i] = h;
            failed_[i] = false;
            folders_[i] = folder;
            return static_cast<long>(i);
        }
    }
    searches_.push_back(h);
    failed_.push_back(false);
    folders_.push_back(folder);
    return static_cast<long>(searches_.size() - 1);
}

bool Win32Platform::findNext(long search, FoundItem& item) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return false;
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(static_cast<HANDLE>(searches_[search]), &data)) {
        failed_[static_cast<size_t>(search)] = GetLastError() != ERROR_NO_MORE_FILES;
        return false;
    }
    fillItem(data, item);
    classifyItem(folders_[static_cast<size_t>(search)], data, item);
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
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return 0;
    std::wstring wide(needed, L'\0');
    const DWORD n = GetCurrentDirectoryW(needed, &wide[0]);
    if (n == 0 || n >= needed) return 0;
    const std::string text = narrowText(wide.data(), n);
    if (!buffer || text.size() >= size) return static_cast<unsigned long>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<unsigned long>(text.size());
}

bool Win32Platform::setCurrentDirectory(const char* path) {
    return path && *path && SetCurrentDirectoryW(wideText(path).c_str());
}

// Under Wine, DeleteFile and MoveFile of a Unix symbolic link act on the
// link's target: such a name is never removed or renamed.
bool Win32Platform::removeFile(const char* path) {
    if (!path || !*path) return false;
    const std::wstring wide = wideText(path);
    if (opensElsewhere(wide)) return false;
    return DeleteFileW(wide.c_str());
}

bool Win32Platform::renameFile(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return false;
    const std::wstring a = wideText(from);
    if (opensElsewhere(a)) return false;
    return MoveFileW(a.c_str(), wideText(to).c_str());
}

NameKind Win32Platform::nameKind(const char* path) {
    if (!path || !*path) return NameKind::Free;
    const std::wstring wide = wideText(path);
    if (isDeviceName(wide)) {
        const DWORD type = openedType(wide);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return NameKind::Special;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Wine lists a dangling Unix link in its folder but cannot give its
        // attributes: a search for the exact name then ends with "no more
        // files" where a free name gives "not found".
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(wide.c_str(), &data);
        if (h != INVALID_HANDLE_VALUE) {
            FindClose(h);
            return NameKind::Link;
        }
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                       ? NameKind::Free
                       : NameKind::Link;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::Link;
    if (opensElsewhere(wide)) return NameKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NameKind::Directory;
    return NameKind::File;
}

bool Win32Platform::copyExtendedAttributes(const char* from, int handle) {
    return from && *from && osHandle(handle) != INVALID_HANDLE_VALUE;
}

bool Win32Platform::renameReplacing(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return false;
    if (nameKind(from) != NameKind::File || nameKind(to) != NameKind::File) return false;
    // The file replaced goes: a read-only attribute (a backup the user
    // agreed to replace) must not stop that.
    const std::wstring target = wideText(to);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        (void)SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int Win32Platform::duplicateStandardOutput() {
    const int copy = _dup(1);
    if (copy == 0) {
        const int moved = _dup(copy);
        _close(copy);
        return moved;
    }
    return copy;
}

bool Win32Platform::makeDirectory(const char* path) {
    return path && *path && CreateDirectoryW(wideText(path).c_str(), nullptr);
}

bool Win32Platform::removeDirectory(const char* path) {
    return path && *path && RemoveDirectoryW(wideText(path).c_str());
}

bool Win32Platform::temporaryDirectory(char* buffer, unsigned long size) {
    wchar_t wide[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, wide);
    if (n == 0 || n > MAX_PATH + 1) return false;
    const std::string text = narrowText(wide, n);
    if (!buffer || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool Win32Platform::fileIdentity(const char* path, FileIdentity& identity) {
    if (!path || !*path) return false;
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Opened for its attributes only, and shared every way, so that no
    // other program's open is disturbed; a link is followed to its target.
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = identityOf(h, identity);
    CloseHandle(h);
    if (ok) identity.isSymbolicLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || opensElsewhere(wide);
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

bool Win32Platform::copyLastWrite(const char* from, int handle) {
    const HANDLE h = osHandle(handle);
    if (!from || !*from || h == INVALID_HANDLE_VALUE) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wideText(from).c_str(), GetFileExInfoStandard, &data)) return false;
    return SetFileTime(h, nullptr, nullptr, &data.ftLastWriteTime) != 0;
}

bool Win32Platform::replaceFile(const char* target, const char* replacement, const char* backup) {
    if (!target || !replacement || !backup || !*target || !*replacement || !*backup) return false;
    const std::wstring to = wideText(target), from = wideText(replacement), aside = wideText(backup);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Never through a link (Wine would move its target), never over anything.
    if (opensElsewhere(to) || opensElsewhere(from) || nameKind(backup) != NameKind::Free) return false;
    // ReplaceFile refuses a read-only target: the attribute is lifted for
    // the replacement and given back to both files afterwards.
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (underWine() && CreateHardLinkW(aside.c_str(), to.c_str(), nullptr)) {
        // Wine's ReplaceFile is two renames, between which the target's name
        // names nothing. Here the backup is a second name of the old file,
        // and one rename (Wine: rename(2)) puts the new file in its place.
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            (void)DeleteFileW(aside.c_str());
            if (readOnly) (void)SetFileAttributesW(to.c_str(), attributes);
            return false;
        }
    } else if (!ReplaceFileW(to.c_str(), from.c_str(), aside.c_str(), REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)) {
        // A failure after the old file was moved aside leaves the target's
        // name empty: the old file goes back.
        if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES)
            (void)MoveFileW(aside.c_str(), to.c_str());
        if (readOnly) (void)SetFileAttributesW(to.c_str(), attributes);
        return false;
    }
    const DWORD kept = attributes & kKeptAttributes;
    (void)SetFileAttributesW(to.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    if (readOnly) (void)SetFileAttributesW(aside.c_str(), attributes);
    return true;
}

int Win32Platform::openFile(const char* path, int mode) {
    if (!path || !*path) return -1;
    const std::wstring wide = wideText(path);
    if (mode == kOpenCreateNew) {
        // CREATE_NEW fails when anything has the name, a link included.
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return -1;
        const int created = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDWR | O_BINARY);
        if (created < 0) {
            CloseHandle(h);
            DeleteFileW(wide.c_str());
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
    case kOpenWriteExisting: flags |= O_WRONLY; break;
    default: return -1;
    }
    const int fd = _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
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

int64_t Win32Platform::seekFile64(int handle, int64_t offset, int origin) {
    int whence = SEEK_SET;
    if (origin == kSeekCur) whence = SEEK_CUR;
    else if (origin == kSeekEnd) whence = SEEK_END;
    else if (origin != kSeekSet) return -1;
    const __int64 r = _lseeki64(handle, offset, whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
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

std::string Win32Platform::nameFromUtf8(const char* utf8, size_t n) {
    const std::wstring wide = toWide(CP_UTF8, utf8, n);
    return wide.empty() ? std::string(utf8, n) : narrowText(wide.data(), wide.size());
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
