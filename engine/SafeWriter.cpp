// Writing a file so that its name always holds a complete text, old or new.
//
// The order of a replace: the temporary is complete, flushed and closed;
// the backup becomes a second name of the old file (or, where an old backup
// is there, a temporary name first); one rename puts the new file under the
// target's name; a second one puts the backup in place of the old backup;
// the folder is flushed. A kill at any moment leaves the target holding the
// old or the new text and at most a temporary, which the next write of the
// same target removes.
//
// The order in place (links, files with other names, attributes that cannot
// be copied): the old text is copied to a temporary, flushed, and renamed to
// the backup name (so an old backup is replaced only by a complete one);
// only then is the target rewritten through its name; should that fail (a
// full disk), the old text is written back from the backup.
#include "engine/SafeWriter.h"

#include <cstring>
#include <mutex>
#include <set>

#include "engine/SaveSession.h"
#include "strings/FilePath.h"

namespace {

constexpr char kTemporaryMark[] = ".~talve-";
constexpr size_t kWritePiece = 1u << 20;

// The temporaries writers of this process hold: never leftovers, even when
// two writers aim at one target (a file compared with itself).
std::mutex g_liveLock;
std::set<std::string>& liveTemporaries() {
    static std::set<std::string> live;
    return live;
}

// Names under which the system keeps devices and processes (/dev/null,
// /dev/stdout, /proc/self/fd/1, also reached through Wine's drive of the
// root): never a place to create a file in.
bool namesSystemDevice(const std::string& path) {
    std::string p;
    for (char c : path) p += c == '/' ? '\\' : c;
    if (p.size() > 2 && p[1] == ':') p = p.substr(2);
    const char* prefixes[] = {"\\dev\\", "\\proc\\"};
    for (const char* prefix : prefixes)
        if (p.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

// Copies every byte of the file `from` into the open `to` and flushes it:
// true when all went.
bool copyAll(const char* from, FileStream& to) {
    FileStream source(from);
    if (source.openFile(platform::kOpenRead) != 0) return false;
    bool ok = true;
    char buffer[16384];
    for (;;) {
        const int32_t n = source.readBytes(buffer, static_cast<int32_t>(sizeof buffer));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (to.writeBytes(buffer, n) != 0) {
            ok = false;
            break;
        }
    }
    return ok && platform::os().flushFile(to.handle);
}

}  // namespace

SafeWriter::SafeWriter(std::string target) : target_(std::move(target)) {}

SafeWriter::~SafeWriter() {
    (void)stream_.closeFile();
    if (!temporary_.empty() && ownsTemporary_) {
        // Only the file made here.
        platform::FileIdentity now;
        if (!hasTemporaryIdentity_ || !platform::os().fileIdentity(temporary_.c_str(), now) ||
            platform::sameFile(now, temporaryIdentity_))
            (void)platform::os().removeFile(temporary_.c_str());
    }
    release(temporary_);
}

std::string SafeWriter::temporaryName(const std::string& target, int n) {
    char digits[8];
    digits[0] = static_cast<char>('0' + (n / 100) % 10);
    digits[1] = static_cast<char>('0' + (n / 10) % 10);
    digits[2] = static_cast<char>('0' + n % 10);
    digits[3] = '\0';
    return target + kTemporaryMark + digits;
}

void SafeWriter::removeLeftovers(const std::string& target) {
    platform::Platform& os = platform::os();
    // One search of the folder finds them all (a look at each of the names
    // would cost a hundred calls per save).
    const FilePath path(target.c_str());
    const std::string folder = std::string(path.driveText()) + path.dir.str();
    const std::string leaf = target.substr(folder.size());
    const std::string prefix = leaf + kTemporaryMark;
    platform::FoundItem item;
    std::vector<std::string> found;
    const long search = os.findFirst((target + kTemporaryMark + "???").c_str(), item);
    if (search < 0) return;
    do {
        const std::string name = item.name;
        // The exact form: the target's own name, the mark, three digits.
        if (name.size() != prefix.size() + 3) continue;
#ifdef _WIN32
        // Names differ only in letter case there when they are one.
        if (!sameNameIgnoringCase(name.substr(0, prefix.size()), prefix)) continue;
#else
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
#endif
        bool digits = true;
        for (size_t i = prefix.size(); i < name.size(); ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
        if (digits && !item.isDirectory) found.push_back(folder + (*item.systemName ? item.systemName : item.name));
    } while (os.findNext(search, item));
    os.findClose(search);
    for (const std::string& name : found) {
        {
            const std::lock_guard<std::mutex> lock(g_liveLock);
            if (liveTemporaries().count(name)) continue;
        }
        if (os.nameKind(name.c_str()) == platform::NameKind::File) (void)os.removeFile(name.c_str());
    }
}

void SafeWriter::release(const std::string& name) {
    if (name.empty()) return;
    const std::lock_guard<std::mutex> lock(g_liveLock);
    liveTemporaries().erase(name);
}

void SafeWriter::keep(const char* path) {
    if (!path || !*path) return;
    keptNames_.push_back(path);
    platform::FileIdentity identity;
    if (platform::os().fileIdentity(path, identity)) keptFiles_.push_back(identity);
}

bool SafeWriter::isKept(const std::string& name, const platform::FileIdentity* identity) const {
    for (const std::string& kept : keptNames_)
        if (sameNameIgnoringCase(kept, name)) return true;
    if (identity)
        for (const platform::FileIdentity& kept : keptFiles_)
            if (platform::sameFile(kept, *identity)) return true;
    return false;
}

int SafeWriter::fail(const std::string& why) {
    error_ = target_ + ": " + why;
    return kFailed;
}

int SafeWriter::createTemporary(std::string& name, int& handle) {
    platform::Platform& os = platform::os();
    for (int n = 0; n < kTemporaries; ++n) {
        const std::string candidate = temporaryName(target_, n);
        {
            const std::lock_guard<std::mutex> lock(g_liveLock);
            if (liveTemporaries().count(candidate)) continue;
        }
        if (os.nameKind(candidate.c_str()) != platform::NameKind::Free) continue;
        // Created new: a name taken after the check (a link planted there)
        // is never written through; the next number is tried.
        handle = os.openFile(candidate.c_str(), platform::kOpenCreateNew);
        if (handle > 0) {
            const std::lock_guard<std::mutex> lock(g_liveLock);
            liveTemporaries().insert(candidate);
            name = candidate;
            return kDone;
        }
    }
    return kFailed;
}

int SafeWriter::openDirect() {
    platform::Platform& os = platform::os();
    const int handle = target_ == "-" ? os.duplicateStandardOutput()
                                      : os.openFile(target_.c_str(), platform::kOpenWriteExisting);
    if (handle <= 0) return fail(target_ == "-" ? "standard output cannot be written" : "cannot be opened for writing");
    stream_.handle = handle;
    mode_ = Mode::Direct;
    return kDone;
}

int SafeWriter::open() {
    error_.clear();
    if (mode_ != Mode::Closed || committed_) return fail("is being written already");
    if (target_.empty()) {
        error_ = "no file name to write";
        return kFailed;
    }
    platform::Platform& os = platform::os();
    if (target_ == "-") return allowDirect_ ? openDirect() : fail("is not a file");

    const platform::NameKind kind = os.nameKind(target_.c_str());
    platform::FileIdentity identity;
    const bool exists = kind != platform::NameKind::Free && os.fileIdentity(target_.c_str(), identity);
    if (isKept(target_, exists ? &identity : nullptr))
        return fail("is one of the files compared or merged; it is not written over");
    if (kind == platform::NameKind::Directory || (exists && identity.isDirectory)) return fail("is a folder");
    platform::FileStatus status;
    const bool special = kind == platform::NameKind::Special || namesSystemDevice(target_) ||
                         (kind == platform::NameKind::Link && os.fileStatus(target_.c_str(), status) &&
                          status.isSpecial);
    if (special) {
        if (!allowDirect_) return fail("is not a file");
        return openDirect();
    }
    if (kind == platform::NameKind::Link && !exists) return fail("is a link to nothing; it is not written through");
    if (replaceOnly_ && (kind == platform::NameKind::Link || (exists && identity.isSymbolicLink)))
        return fail("is a link; nothing is written through a link");

    removeLeftovers(target_);
    int handle = -1;
    if (createTemporary(temporary_, handle) != kDone) {
        temporary_.clear();
        return fail("cannot be written (is the folder missing or read-only?)");
    }
    stream_.path.parse(temporary_.c_str());
    stream_.handle = handle;
    ownsTemporary_ = true;
    hasTemporaryIdentity_ = os.handleIdentity(handle, temporaryIdentity_);
    mode_ = kind == platform::NameKind::Free ? Mode::NewFile : Mode::Replace;
    return kDone;
}

int SafeWriter::write(const void* bytes, size_t count) {
    if (failedWrite_ || !stream_.isOpen()) return kFailed;
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const size_t piece = count < kWritePiece ? count : kWritePiece;
        if (stream_.writeBytes(p, static_cast<int32_t>(piece)) != 0) {
            failedWrite_ = true;
            return fail(mode_ == Mode::Direct ? "cannot be written" : "cannot be written (is the disk full?)");
        }
        p += piece;
        count -= piece;
    }
    return kDone;
}

int SafeWriter::finish() {
    platform::Platform& os = platform::os();
    if (!stream_.isOpen() || finished_) return fail("is not open for writing");
    finished_ = true;
    if (mode_ == Mode::Direct) {
        // A terminal or a pipe cannot be flushed to a disk; a device file
        // that refuses the bytes said so at the write.
        (void)os.flushFile(stream_.handle);
        const bool closed = stream_.closeFile() == 0;
        if (failedWrite_) return kFailed;
        return closed ? kDone : fail("cannot be written");
    }
    bool ok = !failedWrite_;
    if (ok && !modeFrom_.empty()) {
        ok = os.copyOwnerAndMode(modeFrom_.c_str(), stream_.handle);
    } else if (ok && os.nameKind(target_.c_str()) != platform::NameKind::Free) {
        ok = os.copyOwnerAndMode(target_.c_str(), stream_.handle);
        attributesCopied_ = os.copyExtendedAttributes(target_.c_str(), stream_.handle);
    } else if (ok) {
        // A new file: the mode any new file gets, not the temporary's
        // private one.
        ok = os.giveNewFileMode(stream_.handle);
    }
    if (ok) ok = os.flushFile(stream_.handle);
    if (stream_.closeFile() != 0) ok = false;
    if (!ok) return failedWrite_ ? kFailed : fail("cannot be written (is the disk full?)");
    return kDone;
}

int SafeWriter::writeWhole(const std::string& bytes) {
    if (open() != kDone) return kFailed;
    if (write(bytes) != kDone) return kFailed;
    if (finish() != kDone) return kFailed;
    return commit();
}

void SafeWriter::record(const std::string& backup, bool passedOver) {
    backup_ = backup;
    passedOver_ = passedOver;
}

int SafeWriter::replaceFile(const std::string& backup) {
    platform::Platform& os = platform::os();
    if (os.nameKind(backup.c_str()) == platform::NameKind::Free) {
        if (!os.replaceFile(target_.c_str(), temporary_.c_str(), backup.c_str()))
            return fail("cannot be replaced by the written file");
        return kDone;
    }
    // An old backup stays until the new one is complete: the old file goes
    // to a temporary name first, and one rename puts it over the old backup.
    std::string aside;
    for (int n = 0; n < kTemporaries && aside.empty(); ++n) {
        const std::string candidate = temporaryName(target_, n);
        {
            const std::lock_guard<std::mutex> lock(g_liveLock);
            if (liveTemporaries().count(candidate)) continue;
        }
        if (os.nameKind(candidate.c_str()) == platform::NameKind::Free) aside = candidate;
    }
    if (aside.empty()) return fail("no free temporary name beside it");
    {
        const std::lock_guard<std::mutex> lock(g_liveLock);
        liveTemporaries().insert(aside);
    }
    struct Release {
        SafeWriter& writer;
        const std::string& name;
        ~Release() { writer.release(name); }
    } releaseAside{*this, aside};
    if (!os.replaceFile(target_.c_str(), temporary_.c_str(), aside.c_str()))
        return fail("cannot be replaced by the written file");
    if (!os.renameReplacing(aside.c_str(), backup.c_str()) &&
        !(os.removeFile(backup.c_str()) && os.renameFile(aside.c_str(), backup.c_str()))) {
        // The new text is in place; the old one keeps the temporary name
        // rather than be lost. Said, since the next save would remove it.
        record(aside, true);
        error_ = target_ + ": saved, but the old text could not take the name " + backup + "; it is in " + aside;
        return kDone;
    }
    return kDone;
}

int SafeWriter::saveInPlace(const std::string& backup) {
    platform::Platform& os = platform::os();
    // The backup: a complete copy with the old mode, flushed, under a
    // temporary name, then renamed to the backup name.
    std::string copyName;
    int handle = -1;
    if (createTemporary(copyName, handle) != kDone) return fail("no free temporary name beside it");
    struct Release {
        SafeWriter& writer;
        const std::string& name;
        ~Release() { writer.release(name); }
    } releaseCopy{*this, copyName};
    {
        FileStream copy(copyName.c_str());
        copy.handle = handle;
        // The attributes as far as they go: the backup is a copy, the file
        // itself keeps its own.
        bool copied = os.copyOwnerAndMode(target_.c_str(), copy.handle);
        if (copied) (void)os.copyExtendedAttributes(target_.c_str(), copy.handle);
        copied = copied && copyAll(target_.c_str(), copy);
        if (copy.closeFile() != 0 || !copied) {
            (void)os.removeFile(copyName.c_str());
            return fail("cannot keep the old text (is the disk full?)");
        }
    }
    const bool placed = os.nameKind(backup.c_str()) == platform::NameKind::Free
                            ? os.renameFile(copyName.c_str(), backup.c_str())
                            : os.renameReplacing(copyName.c_str(), backup.c_str());
    if (!placed) {
        (void)os.removeFile(copyName.c_str());
        return fail("cannot keep the old text as " + backup);
    }
    (void)os.flushFolderOf(backup.c_str());

    // The new text into the file itself, through the link.
    FileStream file(target_.c_str());
    if (file.openFile(platform::kOpenRewrite) != 0) return fail("cannot be written");
    const bool rewritten = copyAll(temporary_.c_str(), file);
    if (file.closeFile() != 0 || !rewritten) {
        FileStream again(target_.c_str());
        if (again.openFile(platform::kOpenRewrite) == 0 && copyAll(backup.c_str(), again) &&
            again.closeFile() == 0 && os.fileIdentity(target_.c_str(), restoredIdentity_))
            restored_ = true;
        return fail("cannot be written (is the disk full?); the old text is kept");
    }
    (void)os.removeFile(temporary_.c_str());
    ownsTemporary_ = false;
    return kDone;
}

int SafeWriter::commit() {
    platform::Platform& os = platform::os();
    if (committed_) return kDone;
    if (!finished_ || stream_.isOpen() || failedWrite_) return fail("is not written completely");
    if (mode_ == Mode::Direct) {
        committed_ = true;
        return kDone;
    }
    restored_ = false;
    const platform::NameKind kind = os.nameKind(target_.c_str());
    if (kind == platform::NameKind::Free) {
        // Refused when something took the name meanwhile.
        if (!os.renameFile(temporary_.c_str(), target_.c_str()))
            return fail("the written file cannot take its name");
        (void)os.flushFolderOf(target_.c_str());
        ownsTemporary_ = false;
        committed_ = true;
        record(std::string(), false);
        if (session_) session_->noteSaved(platform::FileIdentity(), target_.c_str(), std::string(), false);
        return kDone;
    }
    platform::FileIdentity current;
    if (!os.fileIdentity(target_.c_str(), current)) return fail("is a link to nothing; it is not written through");
    if (current.isDirectory) return fail("is a folder");
    if (kind != platform::NameKind::File && kind != platform::NameKind::Link) return fail("is not a file");
    if (isKept(target_, &current)) return fail("is one of the files compared or merged; it is not written over");

    SaveSession own;
    SaveSession& session = session_ ? *session_ : own;
    for (const std::string& kept : keptNames_) session.keep(kept.c_str());
    std::string backup;
    bool passedOver = false;
    if (session.chooseBackup(target_.c_str(), backup, passedOver) != 0)
        return fail("no free name for the backup");

    const bool link = kind == platform::NameKind::Link || current.isSymbolicLink;
    if (replaceOnly_ && link) return fail("is a link; nothing is written through a link");
    const bool inPlace = !replaceOnly_ && (link || current.links > 1 || !attributesCopied_);
    mode_ = inPlace ? Mode::InPlace : Mode::Replace;
    error_.clear();
    if (inPlace) {
        if (saveInPlace(backup) != kDone) return kFailed;
    } else {
        if (replaceFile(backup) != kDone) return kFailed;
        ownsTemporary_ = false;
    }
    // The renames are done; a folder that cannot be flushed loses nothing
    // that is not on its way to the disk already.
    (void)os.flushFolderOf(target_.c_str());
    if (backup_.empty()) record(backup, passedOver);
    committed_ = true;
    session.noteSaved(current, target_.c_str(), backup_, passedOver_);
    return kDone;
}
