// FolderCopy: the one place where folder operations write a file, through
// the engine's SafeWriter (replacing only, never in place): the copy is
// written to a new temporary beside the target (created exclusively, so no
// link planted there is followed), given the original's mode and last-write
// time, flushed, and only then takes the target's name: a new target by a
// rename that never replaces, an existing one by the platform's replace, the
// old file becoming the backup (kept, or removed when none is wanted). A kill
// at any moment leaves the target complete, old or new; a temporary of the
// form "<target>.~talve-NNN" may stay behind (the next write of that target
// removes it).
#pragma once

#include <string>

// What has a name, looked up without following a final link.
struct FolderItem {
    bool exists = false;
    bool link = false;     // a symbolic link (also a dangling one) or reparse point
    bool folder = false;
    bool special = false;  // a device, FIFO or socket
};
FolderItem lookAt(const std::string& path);

class FolderCopy {
public:
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;

    // Copies the regular file source to target. A target that is a link, a
    // folder or not a regular file is refused; an existing file is replaced
    // only with replace. With keepBackup the old file stays as its backup
    // (NAME.BAK, then .$RK, .B01 ... as saving names them), else it goes.
    [[nodiscard]] int copy(const std::string& source, const std::string& target, bool replace,
                           bool keepBackup);

    const std::string& errorText() const { return error_; }
    const std::string& backupName() const { return backup_; }

private:
    int fail(const std::string& text);
    std::string error_;
    std::string backup_;
};
