// File status, directory search, current directory, delete, rename, the
// temporary directory and handle-based file I/O on POSIX. The profile (INI)
// services live in PosixProfile.cpp, the version services in
// PosixVersion.cpp.
#include "platform/posix/PosixPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#define TALVE_HAS_XATTR 1
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Wildcard.h"

namespace platform {

namespace {

LocalTime convert(time_t t) {
    LocalTime lt;
    struct tm parts;
    if (!localtime_r(&t, &parts)) return lt;
    lt.year = parts.tm_year + 1900;
    lt.month = parts.tm_mon + 1;
    lt.day = parts.tm_mday;
    lt.hour = parts.tm_hour;
    lt.minute = parts.tm_min;
    lt.second = parts.tm_sec;
    return lt;
}

// localtime_r takes a lock and looks at the time zone on every call, which
// shows in a walk of a large tree. Zone offsets and their changes fall on
// quarter hours, so the local time of a quarter hour's start, plus the
// seconds into it, is the local time of any moment in it; the last quarter
// converted is kept. A zone whose offset is not in quarter hours (historic
// local mean times) is converted each time.
LocalTime localTimeOf(time_t t) {
    constexpr time_t kQuarter = 900;
    static time_t cachedStart = -1;
    static LocalTime cachedTime;
    static bool cachedUsable = false;
    const time_t start = t - ((t % kQuarter) + kQuarter) % kQuarter;
    if (start != cachedStart) {
        cachedStart = start;
        cachedTime = convert(start);
        cachedUsable = cachedTime.second == 0 && cachedTime.minute % 15 == 0 && cachedTime.year != 0;
    }
    if (!cachedUsable) return convert(t);
    LocalTime lt = cachedTime;
    const int into = int(t - start);
    lt.minute += into / 60;
    lt.second = into % 60;
    return lt;
}

// The path as the core writes it: slashes become backslashes.
std::string dosForm(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

void fillItem(const std::string& name, const struct stat& st, FoundItem& item) {
    item = FoundItem();
    copyCut(item.name, sizeof item.name, name.c_str());
    item.shortName[0] = 0;  // POSIX file systems keep no 8.3 names
    item.isDirectory = S_ISDIR(st.st_mode);
    item.hasLastWrite = st.st_mtime != 0;
    item.lastWrite = localTimeOf(st.st_mtime);
    // POSIX keeps no creation time; the status-change time is the nearest.
    item.creation = localTimeOf(st.st_ctime);
    if (S_ISFIFO(st.st_mode)) item.special = FoundItem::Special::Fifo;
    else if (S_ISSOCK(st.st_mode)) item.special = FoundItem::Special::Socket;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) item.special = FoundItem::Special::Device;
    const bool data = S_ISREG(st.st_mode);
    item.size = data ? static_cast<uint64_t>(st.st_size) : 0;
}

void fillIdentity(const struct stat& st, FileIdentity& identity) {
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.index = static_cast<uint64_t>(st.st_ino);
    identity.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    identity.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.links = static_cast<uint32_t>(st.st_nlink);
    identity.isDirectory = S_ISDIR(st.st_mode);
    identity.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int retryOpen(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

struct PosixPlatform::Search {
    DIR* dir = nullptr;
    std::string directory;  // system form, ends in '/'
    std::string pattern;    // name pattern, DOS wildcard rules
    bool literal = false;   // pattern is one exact name (it held an escape)
    bool everything = false;  // the pattern is "*" or "*.*", which match every name
    bool failed = false;    // reading the directory broke off on an error
    ~Search() {
        if (dir) closedir(dir);
    }
};

PosixPlatform::PosixPlatform() = default;
PosixPlatform::~PosixPlatform() = default;

bool PosixPlatform::systemPath(const char* path, std::string& out) {
    out.clear();
    if (!path) return false;
    // "C:..." names a drive, which does not exist here.
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':')
        return false;
    // Separators first, then the escapes: an escaped backslash is a byte of
    // a name and must stay one.
    std::string turned = path;
    for (char& c : turned)
        if (c == '\\') c = '/';
    out = unescapeText(turned.c_str());
    return true;
}

bool PosixPlatform::fileStatus(const char* path, FileStatus& status) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    struct stat st;
    if (stat(sys.c_str(), &st) != 0) return false;
    status = FileStatus();
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isSpecial = !status.isDirectory && !S_ISREG(st.st_mode);
    status.size = status.isDirectory || status.isSpecial ? 0 : static_cast<uint64_t>(st.st_size);
    status.lastWrite = localTimeOf(st.st_mtime);
    return true;
}

bool PosixPlatform::nextMatch(Search& search, FoundItem& item) {
    for (;;) {
        // readdir answers none both at the end and on an error; only errno
        // tells them apart.
        errno = 0;
        struct dirent* d = readdir(search.dir);
        if (!d) {
            search.failed = errno != 0;
            return false;
        }
        if (search.literal ? search.pattern != d->d_name
                           : !search.everything && !matchesWildcard(search.pattern.c_str(), d->d_name))
            continue;
        if (std::strlen(d->d_name) >= sizeof item.name) continue;
        // Relative to the open directory: one status call, no walk of the
        // whole path, which matters in deep trees. A link is followed for
        // what it names; a dangling one reports the link itself.
        const int at = dirfd(search.dir);
        struct stat st;
        if (fstatat(at, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished
        const bool linked = S_ISLNK(st.st_mode);
        bool broken = false;
        if (linked) {
            struct stat target;
            if (fstatat(at, d->d_name, &target, 0) == 0) st = target;
            else broken = true;  // dangling, or a loop of links
        }
        fillItem(d->d_name, st, item);
        item.isLink = linked;
        item.unreachable = broken;
        if (needsEscape(d->d_name)) {
            const std::string escaped = escapeName(d->d_name);
            if (escaped.size() >= sizeof item.systemName) continue;
            copyCut(item.systemName, sizeof item.systemName, escaped.c_str());
        }
        return true;
    }
}

long PosixPlatform::findFirst(const char* pattern, FoundItem& item) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    std::string sys;
    if (!systemPath(pattern, sys) || sys.empty()) return -1;
    auto search = std::make_unique<Search>();
    // An escaped '*' or '?' is a byte of one name, never a wildcard.
    const char* lastSeparator = std::strrchr(pattern, '\\');
    search->literal = std::strchr(lastSeparator ? lastSeparator : pattern, kNameEscape) != nullptr;
    const size_t slash = sys.rfind('/');
    if (slash == std::string::npos) {
        search->directory = "./";
        search->pattern = sys;
    } else {
        search->directory = sys.substr(0, slash + 1);
        search->pattern = sys.substr(slash + 1);
    }
    if (search->pattern.empty()) return -1;  // "dir\" names no item
    search->everything = !search->literal && (search->pattern == "*" || search->pattern == "*.*");
    search->dir = opendir(search->directory.c_str());
    if (!search->dir) return -1;
    if (!nextMatch(*search, item)) return -1;
    for (size_t i = 0; i < searches_.size(); ++i) {
        if (!searches_[i]) {
            searches_[i] = std::move(search);
            return static_cast<long>(i);
        }
    }
    searches_.push_back(std::move(search));
    return static_cast<long>(searches_.size() - 1);
}

bool PosixPlatform::findNext(long search, FoundItem& item) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return false;
    return nextMatch(*searches_[search], item);
}

bool PosixPlatform::findFailed(long search) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size() || !searches_[search])
        return false;
    return searches_[search]->failed;
}

void PosixPlatform::findClose(long search) {
    const std::lock_guard<std::mutex> lock(searchLock_);
    if (search < 0 || static_cast<size_t>(search) >= searches_.size()) return;
    searches_[search].reset();
}

unsigned long PosixPlatform::currentDirectory(char* buffer, unsigned long size) {
    std::string cwd(256, '\0');
    for (;;) {
        if (getcwd(&cwd[0], cwd.size())) break;
        if (errno != ERANGE) return 0;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    cwd = dosForm(cwd);
    const unsigned long length = static_cast<unsigned long>(cwd.size());
    if (!buffer || length + 1 > size) return length + 1;
    std::memcpy(buffer, cwd.c_str(), length + 1);
    return length;
}

bool PosixPlatform::setCurrentDirectory(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    return chdir(sys.c_str()) == 0;
}

bool PosixPlatform::removeFile(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    struct stat st;
    // Deleting removes files only, never directories.
    if (lstat(sys.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(sys.c_str()) == 0;
}

bool PosixPlatform::renameFile(const char* from, const char* to) {
    std::string a, b;
    if (!systemPath(from, a) || !systemPath(to, b) || a.empty() || b.empty()) return false;
    // Renaming never replaces an existing file. A hard link makes the new
    // name atomically and fails when it exists; directories and file systems
    // without links fall back to a check and rename.
    struct stat st;
    if (lstat(a.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        if (link(a.c_str(), b.c_str()) == 0) {
            if (unlink(a.c_str()) == 0) return true;
            unlink(b.c_str());
            return false;
        }
        if (errno == EEXIST) return false;
    }
    struct stat target;
    if (lstat(b.c_str(), &target) == 0) return false;
    return rename(a.c_str(), b.c_str()) == 0;
}

bool PosixPlatform::makeDirectory(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    // Owner only: the directories made here hold extracted archive members
    // and test fixtures, which nobody else has any business writing into.
    return mkdir(sys.c_str(), 0700) == 0;
}

bool PosixPlatform::removeDirectory(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    return rmdir(sys.c_str()) == 0;
}

bool PosixPlatform::temporaryDirectory(char* buffer, unsigned long size) {
    const char* env = std::getenv("TMPDIR");
    std::string dir = (env && *env) ? env : "/tmp";
    dir = dosForm(dir);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    if (!buffer || dir.size() + 1 > size) return false;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return true;
}

bool PosixPlatform::fileIdentity(const char* path, FileIdentity& identity) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    struct stat st;
    if (lstat(sys.c_str(), &st) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(sys.c_str(), &st) != 0) return false;  // a dangling link
    identity = FileIdentity();
    fillIdentity(st, identity);
    identity.isSymbolicLink = link;
    // The mode bits do not tell what this process may do (root writes a 444
    // file; another user's 644 file is not ours to write).
    if (!identity.isDirectory && access(sys.c_str(), W_OK) != 0) identity.readOnly = true;
    return true;
}

bool PosixPlatform::handleIdentity(int handle, FileIdentity& identity) {
    struct stat st;
    if (fstat(handle, &st) != 0) return false;
    identity = FileIdentity();
    fillIdentity(st, identity);
    return true;
}

bool PosixPlatform::flushFile(int handle) {
    int r;
    do {
        r = fsync(handle);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool PosixPlatform::flushFolderOf(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return false;
    const size_t slash = sys.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : sys.substr(0, slash);
    const int fd = retryOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    int r;
    do {
        r = fsync(fd);
    } while (r != 0 && errno == EINTR);
    // Some file systems cannot flush a folder and say so; nothing is lost
    // there that a flush would have kept.
    const bool ok = r == 0 || errno == EINVAL || errno == ENOTSUP;
    close(fd);
    return ok;
}

bool PosixPlatform::copyOwnerAndMode(const char* from, int handle) {
    std::string sys;
    if (!systemPath(from, sys) || sys.empty()) return false;
    struct stat source;
    struct stat target;
    if (stat(sys.c_str(), &source) != 0 || fstat(handle, &target) != 0) return false;
    mode_t mode = source.st_mode & 07777;
    if (source.st_uid != target.st_uid || source.st_gid != target.st_gid) {
        // Only a privileged process gives a file away; anyone may pass it to
        // a group they belong to. Either may be refused, which leaves the
        // saver as the owner.
        if (fchown(handle, source.st_uid, source.st_gid) != 0) {
            (void)!fchown(handle, static_cast<uid_t>(-1), source.st_gid);
            // A set-id program must not become one of the saver's.
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        }
    }
    return fchmod(handle, mode) == 0;
}

bool PosixPlatform::copyLastWrite(const char* from, int handle) {
    std::string sys;
    if (!from || !systemPath(from, sys) || sys.empty()) return false;
    struct stat source;
    if (stat(sys.c_str(), &source) != 0) return false;
    struct timespec times[2];
    times[0] = source.st_atim;
    times[1] = source.st_mtim;
    return futimens(handle, times) == 0;
}

bool PosixPlatform::replaceFile(const char* target, const char* replacement, const char* backup) {
    std::string t, r, b;
    if (!systemPath(target, t) || !systemPath(replacement, r) || !systemPath(backup, b) || t.empty() ||
        r.empty() || b.empty())
        return false;
    // The backup becomes a second name of the old file, then the new file is
    // renamed over the target in one step: at every moment the target's name
    // holds a complete file, the old one or the new one.
    if (link(t.c_str(), b.c_str()) == 0) {
        if (rename(r.c_str(), t.c_str()) == 0) return true;
        unlink(b.c_str());
        return false;
    }
    if (errno == EEXIST || errno == ENOENT || errno == EACCES || errno == ENOSPC || errno == EROFS)
        return false;
    // A file system without hard links: two renames, with the old file put
    // back when the second fails.
    struct stat st;
    if (lstat(b.c_str(), &st) == 0) return false;
    if (rename(t.c_str(), b.c_str()) != 0) return false;
    if (rename(r.c_str(), t.c_str()) == 0) return true;
    (void)rename(b.c_str(), t.c_str());
    return false;
}

NameKind PosixPlatform::nameKind(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return NameKind::Free;
    struct stat st;
    if (lstat(sys.c_str(), &st) != 0) return NameKind::Free;
    if (S_ISLNK(st.st_mode)) return NameKind::Link;
    if (S_ISDIR(st.st_mode)) return NameKind::Directory;
    if (S_ISREG(st.st_mode)) return NameKind::File;
    return NameKind::Special;
}

bool PosixPlatform::copyExtendedAttributes(const char* from, int handle) {
#ifdef TALVE_HAS_XATTR
    std::string sys;
    if (!systemPath(from, sys) || sys.empty()) return false;
    // The names, NUL-separated; the list may grow between the two calls.
    std::vector<char> names;
    ssize_t n = listxattr(sys.c_str(), nullptr, 0);
    for (int attempt = 0; n > 0 && attempt < 4; ++attempt) {
        names.resize(static_cast<size_t>(n));
        n = listxattr(sys.c_str(), names.data(), names.size());
        if (n >= 0 || errno != ERANGE) break;
        n = listxattr(sys.c_str(), nullptr, 0);
    }
    if (n < 0) return errno == ENOTSUP;  // a file system without them
    bool all = true;
    std::vector<char> value;
    for (size_t at = 0; at < static_cast<size_t>(n);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        ssize_t size = getxattr(sys.c_str(), name, nullptr, 0);
        if (size < 0) {
            all = false;
            continue;
        }
        value.resize(static_cast<size_t>(size) + 1);
        size = getxattr(sys.c_str(), name, value.data(), value.size());
        if (size < 0) {
            all = false;
            continue;
        }
        if (fsetxattr(handle, name, value.data(), static_cast<size_t>(size), 0) == 0) continue;
        // Refused (a security label only the system sets): fine when the
        // new file carries the same value already.
        std::vector<char> there(static_cast<size_t>(size) + 1);
        const ssize_t has = fgetxattr(handle, name, there.data(), there.size());
        if (has != size || std::memcmp(there.data(), value.data(), static_cast<size_t>(size)) != 0) all = false;
    }
    return all;
#else
    (void)from;
    (void)handle;
    return true;
#endif
}

bool PosixPlatform::renameReplacing(const char* from, const char* to) {
    std::string a, b;
    if (!systemPath(from, a) || !systemPath(to, b) || a.empty() || b.empty()) return false;
    struct stat st;
    if (lstat(b.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (lstat(a.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return rename(a.c_str(), b.c_str()) == 0;
}

bool PosixPlatform::giveNewFileMode(int handle) {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = umask(077);
    umask(mask);
    return fchmod(handle, 0666 & ~mask) == 0;
}

int PosixPlatform::duplicateStandardOutput() { return fcntl(1, F_DUPFD_CLOEXEC, 1); }

int PosixPlatform::openFile(const char* path, int mode) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return -1;
    int flags = O_CLOEXEC;
    mode_t createMode = 0666;
    switch (mode) {
    case kOpenRead: flags |= O_RDONLY; break;
    case kOpenReadWrite: flags |= O_RDWR | O_CREAT; break;
    case kOpenAppend: flags |= O_RDWR | O_APPEND; break;
    case kOpenCreateNew:
        // O_EXCL also refuses a symbolic link at the name; O_NOFOLLOW says
        // so once more for systems that would follow one.
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        createMode = 0600;
        break;
    case kOpenRewrite: flags |= O_RDWR | O_TRUNC; break;
    case kOpenWriteExisting: flags |= O_WRONLY; break;
    default: return -1;
    }
    // No retry on EINTR: opening a FIFO waits for a writer, and a signal is
    // how the user ends that wait.
    int fd = open(sys.c_str(), flags, createMode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;  // a directory is not a file to open
    }
    if (fd == 0) {
        // Handles are always above 0: 0 means "closed" to the streams.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        close(fd);
        fd = moved;
    }
    return fd;
}

int PosixPlatform::readFile(int handle, void* buffer, unsigned count) {
    // A read of a pipe waits for data; EINTR fails it like openFile.
    const ssize_t n = read(handle, buffer, count);
    return n < 0 ? -1 : static_cast<int>(n);
}

int PosixPlatform::writeFile(int handle, const void* buffer, unsigned count) {
    // Writes everything unless the system refuses; a partial count means the
    // disk is full or the file cannot grow.
    const char* p = static_cast<const char*>(buffer);
    unsigned done = 0;
    while (done < count) {
        const ssize_t n = write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<int>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<unsigned>(n);
    }
    return static_cast<int>(done);
}

long PosixPlatform::seekFile(int handle, long offset, int origin) {
    int whence = SEEK_SET;
    if (origin == kSeekCur) whence = SEEK_CUR;
    else if (origin == kSeekEnd) whence = SEEK_END;
    else if (origin != kSeekSet) return -1;
    const off_t r = lseek(handle, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<long>(r);
}

int64_t PosixPlatform::seekFile64(int handle, int64_t offset, int origin) {
    int whence = SEEK_SET;
    if (origin == kSeekCur) whence = SEEK_CUR;
    else if (origin == kSeekEnd) whence = SEEK_END;
    else if (origin != kSeekSet) return -1;
    // A 32-bit build without large-file offsets takes what its off_t holds.
    if (sizeof(off_t) < sizeof(int64_t) && (offset > INT32_MAX || offset < INT32_MIN)) return -1;
    const off_t r = lseek(handle, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int PosixPlatform::closeFile(int handle) { return close(handle) == 0 ? 0 : -1; }

int PosixPlatform::openStream(const char* path) {
    std::string sys;
    if (!systemPath(path, sys) || sys.empty()) return -1;
    // Without O_NONBLOCK the open of a FIFO waits for a writer, and only a
    // signal delivered to this very thread would end that wait.
    int fd = open(sys.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (fd == 0) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        close(fd);
        fd = moved;
    }
    return fd;
}

int PosixPlatform::readStream(int handle, void* buffer, unsigned count, int milliseconds) {
    // A FIFO opened before its writer reports no hang-up until a writer has
    // come and gone, so the wait covers "no writer yet" as well.
    struct pollfd wanted = {};
    wanted.fd = handle;
    wanted.events = POLLIN;
    const int ready = poll(&wanted, 1, milliseconds);
    if (ready == 0) return kStreamWaiting;
    if (ready < 0) return errno == EINTR ? kStreamInterrupted : -1;
    const ssize_t n = read(handle, buffer, count);
    if (n < 0 && errno == EINTR) return kStreamInterrupted;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? kStreamWaiting : -1;
    return static_cast<int>(n);
}

}  // namespace platform
