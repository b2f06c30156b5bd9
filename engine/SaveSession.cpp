// Choosing backup names and replacing a source without losing a text. The
// usual save replaces the file: the written file is renamed over the source
// while the old file gets the backup name (platform::replaceFile). A source
// that is a symbolic link or has other hard links is saved in place, so the
// link, the real file and its other names stay what they were.
#include "engine/SaveSession.h"

#include <cstdio>

#include "engine/FileStream.h"
#include "engine/LineList.h"
#include "strings/FilePath.h"

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The source's name without its extension, or the whole name where the
// extension is all there is (a dotfile).
std::string backupStem(const char* source) {
    const FilePath path(source);
    std::string stem = path.driveText();
    stem += path.dir.str();
    stem += *path.name.str() ? path.name.str() : path.ext.str();
    return stem;
}

// Copies every byte of `from` into `to` (open for writing), then flushes
// `to`: 0 done, 1 failed.
int copyInto(FileStream& from, FileStream& to) {
    const int32_t size = from.fileSize();
    if (size < 0) return 1;
    if (from.copyRange(to, 0, size) != 0) return 1;
    return platform::os().flushFile(to.handle) ? 0 : 1;
}

}  // namespace

void SaveSession::keepFile(const std::string& name) {
    Kept k;
    k.name = name;
    k.exists = platform::os().fileIdentity(name.c_str(), k.identity);
    kept_.push_back(k);
}

void SaveSession::keep(const char* path) {
    if (path && *path) keepFile(path);
}

void SaveSession::keep(LineList& content) {
    keep(content.sourcePath());
    contents_.push_back(&content);
}

void SaveSession::closeKeptSources() {
    for (LineList* content : contents_) (void)content->closeSource();
}

bool SaveSession::isKept(const std::string& name, const platform::FileIdentity* identity) const {
    for (const Kept& k : kept_) {
        if (sameIgnoringCase(k.name, name)) return true;
        if (identity && k.exists && platform::sameFile(k.identity, *identity)) return true;
    }
    return false;
}

int SaveSession::chooseBackup(const char* source, std::string& backup, bool& passedOver) const {
    passedOver = false;
    if (!source || !*source) return 1;
    const std::string stem = backupStem(source);
    platform::FileIdentity sourceIdentity;
    const bool sourceExists = platform::os().fileIdentity(source, sourceIdentity);
    for (int n = -2; n <= 99; ++n) {
        if (n == 0) continue;
        char ext[8];
        if (n == -2) std::snprintf(ext, sizeof ext, ".BAK");
        else if (n == -1) std::snprintf(ext, sizeof ext, ".$RK");
        else std::snprintf(ext, sizeof ext, ".B%02d", n);
        const std::string candidate = stem + ext;
        // The source's own name is the reason for the next name, not a
        // collision (a ".BAK" source keeps its old text as ".$RK").
        if (sameIgnoringCase(candidate, source)) continue;
        platform::FileIdentity there;
        const bool exists = platform::os().fileIdentity(candidate.c_str(), there);
        if (isKept(candidate, exists ? &there : nullptr) || (exists && there.isDirectory) ||
            (exists && sourceExists && platform::sameFile(there, sourceIdentity))) {
            passedOver = true;
            continue;
        }
        backup = candidate;
        return 0;
    }
    return 1;
}

bool SaveSession::alreadySaved(const platform::FileIdentity& file) const {
    for (const platform::FileIdentity& s : saved_)
        if (platform::sameFile(s, file)) return true;
    return false;
}

int SaveSession::saveInPlace(const char* source, const char* merged, const char* backup) {
    platform::Platform& os = platform::os();
    // The backup: a new file with the old text and the old mode, flushed
    // before the source is touched.
    {
        FileStream old(source);
        FileStream copy(backup);
        if (old.openFile(platform::kOpenRead) != 0) return 1;
        if (copy.openFile(platform::kOpenCreateNew) != 0) return 1;
        const bool copied = os.copyOwnerAndMode(source, copy.handle) && copyInto(old, copy) == 0;
        if (copy.closeFile() != 0 || !copied) {
            (void)os.removeFile(backup);
            return 1;
        }
    }
    // The new text into the file itself. Should that fail half way (a full
    // disk), the old text is put back from the backup; it stays in the
    // backup either way.
    FileStream written(merged);
    FileStream target(source);
    if (written.openFile(platform::kOpenRead) != 0) return 1;
    if (target.openFile(platform::kOpenRewrite) != 0) return 1;
    const bool rewritten = copyInto(written, target) == 0;
    if (target.closeFile() != 0 || !rewritten) {
        FileStream saved(backup);
        FileStream again(source);
        if (saved.openFile(platform::kOpenRead) == 0 && again.openFile(platform::kOpenRewrite) == 0)
            (void)copyInto(saved, again);
        return 1;
    }
    (void)written.closeFile();
    (void)os.removeFile(merged);
    return 0;
}

int SaveSession::replace(const char* source, const char* merged, const platform::FileIdentity& current) {
    if (!source || !*source || !merged || !*merged) return 1;
    platform::Platform& os = platform::os();
    std::string backup;
    bool passedOver = false;
    if (chooseBackup(source, backup, passedOver) != 0) return 1;
    // A file under the chosen name is an old backup of this source (no kept
    // file, no folder): it makes room.
    if (FilePath::isExistingFile(backup.c_str()) && !os.removeFile(backup.c_str())) return 1;

    const bool inPlace = current.isSymbolicLink || current.links > 1;
    if (inPlace) {
        if (saveInPlace(source, merged, backup.c_str()) != 0) return 1;
    } else if (!os.replaceFile(source, merged, backup.c_str())) {
        return 1;
    }
    // The renames are done; a folder that cannot be flushed loses nothing
    // that is not on its way to the disk already.
    (void)os.flushFolderOf(source);

    platform::FileIdentity now;
    if (os.fileIdentity(source, now)) saved_.push_back(now);
    saved_.push_back(current);
    keepFile(backup);
    lastBackup_ = backup;
    lastPassedOver_ = passedOver;
    return 0;
}
