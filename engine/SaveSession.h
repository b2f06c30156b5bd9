// SaveSession: the file-system side of saving one or more sides. It knows
// the files a save must never delete, replace or take as a backup (the
// compared files, and the backups this save has made), chooses each side's
// backup name, and turns a written file into the source so that the old
// text is never lost: at every moment the source's name holds the complete
// old or new text, and the old text ends as the backup.
//
// Backup names, in order: the source's name with ".BAK", then ".$RK", then
// ".B01" ... ".B99". The name is the source's directory and base name; a
// dotfile (".bashrc") or a name without extension keeps the whole name
// (".bashrc.BAK", "README.BAK"). A name is passed over when it is the source
// itself, a file the session keeps (by name, letter case ignored, or by
// identity: a hard link or symbolic link to it counts), or a folder.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "strings/DynString.h"

class LineList;

class SaveSession {
public:
    // A file of the comparison: it survives the save whatever the sides'
    // backup names are. A name that names nothing is kept by name.
    void keep(const char* path);
    // The same for a side's content (its sourcePath()); the content's file
    // is closed before any file is replaced, since a system may refuse to
    // rename a file that is open (the same file shown on both sides). The
    // content must outlive the session.
    void keep(LineList& content);
    // Closes the file of every content kept.
    void closeKeptSources();

    // The first backup name of the order for source that is free to take:
    // 0 found (backup holds it; passedOver tells that a name before it was
    // passed over for a kept file), 1 none of the 101 names is free.
    [[nodiscard]] int chooseBackup(const char* source, std::string& backup, bool& passedOver) const;

    // Makes the closed, flushed file `merged` the source file `source` (its
    // identity `current`, as just looked up), with the old text as the
    // backup: 0 done, 1 failed with the old text still under the source's
    // name (an old backup may be gone). A symbolic link, or a file with
    // other hard links, is saved in place: the backup is written as a copy,
    // then the new text is written into the file itself, so the link and
    // the other names see it; the merged file is removed afterwards.
    [[nodiscard]] int replace(const char* source, const char* merged, const platform::FileIdentity& current);

    // A file saved in this session (by identity): saving it a second time
    // would push its first save's old text out of the way.
    bool alreadySaved(const platform::FileIdentity& file) const;
    // Starts one side: forgets what the last side's replace left to tell.
    void startSide() {
        lastBackup_.clear();
        lastPassedOver_ = false;
        changed_ = false;
    }
    // Records that the side refused to save because its file changed since
    // it was loaded (or was saved already in this session).
    void noteChanged() { changed_ = true; }

    // About the last call of replace, for the message after saving.
    const char* lastBackup() const { return lastBackup_.c_str(); }  // "" before a success
    bool lastBackupPassedOver() const { return lastPassedOver_; }   // not the first name of the order
    // About the last refusal: the file was not the one loaded.
    bool refusedAsChanged() const { return changed_; }

private:
    struct Kept {
        std::string name;
        platform::FileIdentity identity;
        bool exists = false;  // identity holds the file that had the name
    };
    bool isKept(const std::string& name, const platform::FileIdentity* identity) const;
    void keepFile(const std::string& name);
    [[nodiscard]] int saveInPlace(const char* source, const char* merged, const char* backup);

    std::vector<Kept> kept_;
    std::vector<LineList*> contents_;
    std::vector<platform::FileIdentity> saved_;
    std::string lastBackup_;
    bool lastPassedOver_ = false;
    bool changed_ = false;
};
