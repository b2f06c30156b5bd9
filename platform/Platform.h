// The few operating-system services the portable core asks for. One
// implementation per system (platform/posix, platform/win32); tests replace
// the process-wide instance with one that injects failures.
//
// Path texts are in the core's DOS form (backslash separators). The POSIX
// implementation turns backslashes into slashes at the system call. A name
// that holds a character the DOS form gives another meaning (a backslash,
// '*' or '?', legal in POSIX names) travels escaped: see escapeName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A moment as local civil time, as the file system reports it.
struct LocalTime {
    int year = 0;   // e.g. 1996
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct FileStatus {
    bool isDirectory = false;
    // A FIFO, a character or block device or a socket: its bytes can be read
    // once, front to back, but not sought, and size says nothing about them.
    bool isSpecial = false;
    uint64_t size = 0;
    LocalTime lastWrite;  // local time of the last write
};

// One item of a directory search.
struct FoundItem {
    char name[260] = {};       // long name as the system reports it
    char shortName[14] = {};   // 8.3 name, empty when the system keeps none
    // The text that names this item when appended to the searched directory
    // in a path handed back to the platform; empty when it is name itself.
    char systemName[800] = {};
    bool isDirectory = false;
    bool isLink = false;       // a symbolic link (POSIX) or reparse point (Win32)
    // Listed, but opening it would fail: a link whose target cannot be
    // reached (it dangles, or it loops; the item then describes the link
    // itself), or an item the system lists but cannot open.
    bool unreachable = false;
    // Not a file of data: a FIFO, a socket or a device, which a directory
    // comparison lists but never opens (opening a FIFO waits for a writer).
    enum class Special : unsigned char { None, Fifo, Socket, Device };
    Special special = Special::None;
    bool hasLastWrite = false; // false when the last-write time is zero
    LocalTime lastWrite;
    LocalTime creation;
    uint64_t size = 0;
};

// Open modes of openFile, as the file streams use them.
enum OpenMode : int {
    kOpenRead = 0,       // read only; the file must exist
    kOpenReadWrite = 1,  // read and write; created when missing, never truncated
    kOpenAppend = 2,     // read and write, every write at the end; must exist
    // Read and write, always a new file: fails when anything at all has the
    // name (a file, a folder, a symbolic link, also a dangling one), so no
    // link planted there is followed. On POSIX the file starts readable and
    // writable by its owner only.
    kOpenCreateNew = 3,
    // Read and write an existing file from the start, truncated to nothing;
    // a symbolic link is followed to its target. For saving in place.
    kOpenRewrite = 4,
    // Write only, an existing name, never created and never truncated; a
    // link is followed. For outputs that are not files: a device, a FIFO, a
    // terminal, whose bytes are written where they stand.
    kOpenWriteExisting = 5,
};

// What a name is, looked at without following it.
enum class NameKind : int {
    Free = 0,       // nothing has the name
    File = 1,       // a plain file
    Directory = 2,
    // A symbolic link (a dangling one too), another reparse point, or a name
    // that opens another file than the one its folder lists under it (Wine
    // shows Unix links so). Never removed, renamed or replaced: on some
    // systems that acts on the link's target.
    Link = 3,
    Special = 4,    // a device, a FIFO, a socket
};

// What the system knows about one file, for telling whether it is still the
// file that was loaded and for saving it without breaking its links.
struct FileIdentity {
    uint64_t device = 0;          // POSIX st_dev; Windows volume serial number
    uint64_t index = 0;           // POSIX inode; Windows file index
    uint64_t size = 0;
    int64_t modified = 0;         // last write at the system's full resolution:
                                  // ns since 1970 (POSIX), 100 ns FILETIME units (Windows)
    uint32_t links = 1;           // names (hard links) of the file
    bool isSymbolicLink = false;  // the name itself is a symbolic link (a reparse point)
    bool isDirectory = false;
    bool readOnly = false;        // POSIX: no write bit, or this process may not write it;
                                  // Windows: the read-only attribute
};

// The same file: device and index agree.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.index == b.index;
}
// The same file, unchanged: also its size and last-write time agree.
inline bool sameContent(const FileIdentity& a, const FileIdentity& b) {
    return sameFile(a, b) && a.size == b.size && a.modified == b.modified;
}

enum SeekOrigin : int { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

class Platform {
public:
    virtual ~Platform() = default;

    // File status of a path. Returns false when nothing exists there.
    // Wildcards are not expanded here (see findFirst).
    virtual bool fileStatus(const char* path, FileStatus& status) = 0;

    // Directory search with Windows wildcard rules (case-insensitive,
    // "*.*" matches every name, also names without a dot). findFirst returns
    // a search handle (>= 0) and the first item, or -1 when nothing matches.
    virtual long findFirst(const char* pattern, FoundItem& item) = 0;
    virtual bool findNext(long search, FoundItem& item) = 0;
    virtual void findClose(long search) = 0;
    // After findNext returned false: true when the search broke off on an
    // error (a directory that could not be read on), false when the system
    // reported that no more items match. Implementations that cannot tell
    // answer false.
    virtual bool findFailed(long search) {
        (void)search;
        return false;
    }

    // Current directory, GetCurrentDirectoryA semantics: returns the length
    // copied (without NUL) when it fits in size, else the size needed
    // including the NUL; 0 on failure. The text is in DOS form.
    virtual unsigned long currentDirectory(char* buffer, unsigned long size) = 0;
    virtual bool setCurrentDirectory(const char* path) = 0;
    virtual bool removeFile(const char* path) = 0;
    // Renames a file or directory; fails when `to` exists already.
    virtual bool renameFile(const char* from, const char* to) = 0;
    // Creates one directory (its parent must exist) / removes an empty one.
    // The core does not need them; tests and tools building fixtures do.
    virtual bool makeDirectory(const char* path) = 0;
    virtual bool removeDirectory(const char* path) = 0;
    // The directory for temporary files, ending in a backslash.
    virtual bool temporaryDirectory(char* buffer, unsigned long size) = 0;

    // The identity of the file the path names, looked up by the exact name
    // (never by a wildcard or letter-case match). A symbolic link is followed
    // to its target, and isSymbolicLink tells that the name was one. False
    // when nothing is there or a link dangles.
    virtual bool fileIdentity(const char* path, FileIdentity& identity) = 0;
    // The same for an open handle (isSymbolicLink false).
    virtual bool handleIdentity(int handle, FileIdentity& identity) = 0;
    // Writes the file's data through to the disk (fsync, FlushFileBuffers).
    virtual bool flushFile(int handle) = 0;
    // Writes the folder holding path through to the disk, so that renames in
    // it survive a power loss (POSIX); true where the system has no such call.
    virtual bool flushFolderOf(const char* path) = 0;
    // Gives the open file the mode of the file at `from` and, where the
    // process may, its owner and group (POSIX; set-id bits are dropped when
    // the owner cannot be kept). True on Windows, where replaceFile keeps the
    // attributes. False when the mode cannot be set.
    virtual bool copyOwnerAndMode(const char* from, int handle) = 0;
    // Gives the open file the last-write time of the file at `from`, so that
    // a copy lists with its original's date. False when it cannot (also in
    // the base, for platforms that do not offer it).
    virtual bool copyLastWrite(const char* from, int handle) {
        (void)from;
        (void)handle;
        return false;
    }
    // Makes `replacement` the file `target` and the old target the file
    // `backup`, which must not exist. The target's name never names nothing:
    // it holds the old file until the new one takes its place (POSIX: a hard
    // link for the backup, then a rename over the target; Windows:
    // ReplaceFile, keeping the read-only, hidden and system attributes).
    // False when it failed; the target then still holds the old file and
    // the replacement keeps its name.
    virtual bool replaceFile(const char* target, const char* replacement, const char* backup) = 0;

    // What has the name, without following a link (see NameKind). Base:
    // from fileStatus and fileIdentity, which cannot see a dangling link.
    virtual NameKind nameKind(const char* path);
    // Gives the open file the extended attributes of the file at `from`
    // (POSIX: every attribute the process may read, the access control
    // lists among them). True when the file now carries all of them (also
    // when there are none); false when some could not be read or set, so
    // that a caller who must keep them writes into the old file instead.
    // Base: true (a system without them).
    virtual bool copyExtendedAttributes(const char* from, int handle);
    // Renames `from` to `to` in one step, replacing a plain file there
    // (rename; MoveFileEx with MOVEFILE_REPLACE_EXISTING): `to` names the old
    // or the new file at every moment. Refused when `to` is not a plain file
    // or is missing. Base: refused.
    virtual bool renameReplacing(const char* from, const char* to);
    // Gives the open file the mode a file created the ordinary way would
    // have (POSIX: 0666 less the umask), for a file made private while it
    // was written that takes a new name. Base: true (no modes).
    virtual bool giveNewFileMode(int handle);
    // A new handle on the process's standard output (dup of 1), or -1.
    virtual int duplicateStandardOutput();

    // Handle-based binary file I/O. openFile returns a handle > 0, or a
    // negative value on failure. A signal that arrives while open or read
    // waits (a FIFO without a writer, a pipe without data) ends the wait and
    // fails the call, so that an interrupt is never swallowed. read/write
    // return the byte count or -1;
    // seek returns the new position or -1; close returns 0 or -1.
    virtual int openFile(const char* path, int mode) = 0;
    virtual int readFile(int handle, void* buffer, unsigned count) = 0;
    virtual int writeFile(int handle, const void* buffer, unsigned count) = 0;
    virtual long seekFile(int handle, long offset, int origin) = 0;
    // seekFile with 64-bit offsets, for archives beyond 2 GB: the new
    // position, or -1. Base: seekFile, where the offset and the result fit
    // its long.
    virtual int64_t seekFile64(int handle, int64_t offset, int origin);
    virtual int closeFile(int handle) = 0;

    // A read-once input (a FIFO, a pipe, a device) read without waits that
    // only a signal could end: openStream opens it for reading at once, also
    // a FIFO that has no writer yet (a handle > 0, or negative on failure);
    // readStream waits at most milliseconds for data and returns the byte
    // count (0 at the input's end), -1 on an error, kStreamWaiting when
    // nothing came in that time, or kStreamInterrupted when a signal ended
    // the wait, so that the caller can look at its cancel between waits.
    // Base: openFile and a readFile that waits as long as the system does.
    static constexpr int kStreamWaiting = -2;
    static constexpr int kStreamInterrupted = -3;
    virtual int openStream(const char* path);
    virtual int readStream(int handle, void* buffer, unsigned count, int milliseconds);

    // Private-profile INI access with the semantics of the Windows profile
    // functions: sections and keys match case-insensitively, writing keeps
    // the rest of the file, a bare file name resolves to the system's place
    // for INI files.
    virtual unsigned profileInt(const char* section, const char* key, int defaultValue,
                                const char* file) = 0;
    virtual unsigned long profileString(const char* section, const char* key,
                                        const char* defaultValue, char* buffer,
                                        unsigned long size, const char* file) = 0;
    virtual bool writeProfileString(const char* section, const char* key, const char* value,
                                    const char* file) = 0;

    // The version-information block of a program file, laid out exactly as
    // the Windows version API returns it (GetFileVersionInfoA), read by our
    // own reader (platform/VersionResource) on every system, so that no file
    // reaches a system parser. False when the file has none.
    virtual bool versionInfo(const char* path, std::vector<uint8_t>& block) = 0;
    // The name of a language id (VerLanguageNameA); returns its length.
    virtual unsigned long languageName(unsigned long languageId, char* buffer,
                                       unsigned long size) = 0;

    // Text in the ANSI code page as UTF-8, and UTF-8 as ANSI text. utf8ToAnsi
    // sets ok to false when some character has no place in the code page (the
    // result then holds "?" for it); ill-formed UTF-8 counts as such a
    // character. The base implementation is Windows-1252, the code page of
    // Western Windows systems; the Win32 one asks the system for its own.
    virtual std::string ansiToUtf8(const char* text, size_t n);
    virtual std::string utf8ToAnsi(const char* text, size_t n, bool& ok);
    // A name given in UTF-8 (an archive member's) in the form this system's
    // own names take, so that the two compare alike: on POSIX the UTF-8
    // itself; on Windows the ANSI text where the code page holds the name
    // exactly and that text cannot be read as UTF-8 (see win32/WideText.h).
    virtual std::string nameFromUtf8(const char* utf8, size_t n);
};

// The escape of the DOS path form: kNameEscape and two upper-case hex digits
// stand for one byte of a name that the form would otherwise read as a
// separator or a wildcard. Windows names never hold such bytes, so only the
// POSIX platform produces and reads escapes.
constexpr char kNameEscape = '\x01';
// True when a name needs escaping: it holds a backslash, '*', '?' or the
// escape byte.
bool needsEscape(const char* name);
// name with those bytes escaped.
std::string escapeName(const char* name);
// A path text with every escape turned back into its byte: the text to show,
// or (POSIX) the system's own name once separators are turned.
std::string unescapeText(const char* text);

// Copies text into a fixed field of size bytes (a FoundItem name), cut to
// fit; always NUL-terminated.
void copyCut(char* buffer, size_t size, const char* text);

// The process-wide platform: the system's own unless a test installed another.
Platform& os();
// Installs a replacement (tests); none restores the system's own. Returns the
// previous one.
Platform* install(Platform* replacement);
// The system's own implementation, for replacements that delegate to it.
Platform& native();

}  // namespace platform
