// Choosing backup names, the files a save keeps, and what it did. The
// writing and replacing is SafeWriter's (engine/SafeWriter.cpp).
#include "engine/SaveSession.h"

#include <cstdio>

#include "engine/LineList.h"
#include "strings/FilePath.h"

namespace {

// The source's name without its extension, or the whole name where the
// extension is all there is (a dotfile).
std::string backupStem(const char* source) {
    const FilePath path(source);
    std::string stem = path.driveText();
    stem += path.dir.str();
    stem += *path.name.str() ? path.name.str() : path.ext.str();
    return stem;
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
        if (sameNameIgnoringCase(k.name, name)) return true;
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
        if (sameNameIgnoringCase(candidate, source)) continue;
        platform::FileIdentity there;
        const platform::NameKind kind = platform::os().nameKind(candidate.c_str());
        const bool exists = kind != platform::NameKind::Free && platform::os().fileIdentity(candidate.c_str(), there);
        // Only a plain file is ever replaced: a link (dangling or not) or a
        // device would be written or removed through, a folder cannot be.
        if (isKept(candidate, exists ? &there : nullptr) ||
            (kind != platform::NameKind::Free && kind != platform::NameKind::File) ||
            (exists && sourceExists && platform::sameFile(there, sourceIdentity))) {
            passedOver = true;
            continue;
        }
        if (exists && there.readOnly && !(questions_ && questions_->replaceReadOnlyBackup(candidate.c_str()))) {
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

void SaveSession::noteSaved(const platform::FileIdentity& before, const char* target, const std::string& backup,
                            bool passedOver) {
    platform::FileIdentity now;
    if (target && platform::os().fileIdentity(target, now)) saved_.push_back(now);
    saved_.push_back(before);
    if (!backup.empty()) keepFile(backup);
    lastBackup_ = backup;
    lastPassedOver_ = passedOver;
}
