// SaveSession: what one save of one or more files must know: the files it
// must never delete, replace or take as a backup (the compared files, the
// inputs, and the backups this save has made), the files saved already, how
// the backup name is chosen, and the questions that choice may raise. The
// writing itself is SafeWriter's.
//
// Backup names, in order: the source's name with ".BAK", then ".$RK", then
// ".B01" ... ".B99". The name is the source's directory and base name; a
// dotfile (".bashrc") or a name without extension keeps the whole name
// (".bashrc.BAK", "README.BAK"). A name is passed over when it is the source
// itself, a file the session keeps (by name, letter case ignored, or by
// identity: a hard link or symbolic link to it counts), a folder, a symbolic
// link (a dangling one too) or anything else that is not a plain file, or a
// read-only old backup that the user chose to keep.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "strings/DynString.h"

class LineList;

// The questions a save may have to ask; the window or the document answers
// them. Without one, the safe answer is taken.
class BackupQuestions {
public:
    virtual ~BackupQuestions() = default;
    // The old backup `backup` is read-only: true replaces it, false keeps it
    // and takes the next name of the order.
    virtual bool replaceReadOnlyBackup(const char* backup) = 0;
};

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
    // Who answers the questions (none: a read-only backup is kept).
    void setQuestions(BackupQuestions* questions) { questions_ = questions; }

    // The first backup name of the order for source that is free to take:
    // 0 found (backup holds it; passedOver tells that a name before it was
    // passed over), 1 none of the 101 names is free. A read-only old backup
    // is asked about here.
    [[nodiscard]] int chooseBackup(const char* source, std::string& backup, bool& passedOver) const;
    // A file the session keeps, by name or by identity (identity may be none).
    bool isKept(const std::string& name, const platform::FileIdentity* identity) const;

    // A file saved in this session (by identity): saving it a second time
    // would push its first save's old text out of the way.
    bool alreadySaved(const platform::FileIdentity& file) const;
    // Records a save: the file before and after, and the backup made (kept
    // from now on), for the message after saving.
    void noteSaved(const platform::FileIdentity& before, const char* target, const std::string& backup,
                   bool passedOver);
    // Starts one side: forgets what the last side's replace left to tell.
    void startSide() {
        lastBackup_.clear();
        lastPassedOver_ = false;
        changed_ = false;
    }
    // Records that the side refused to save because its file changed since
    // it was loaded (or was saved already in this session).
    void noteChanged() { changed_ = true; }

    // About the last save, for the message after saving.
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
    void keepFile(const std::string& name);

    std::vector<Kept> kept_;
    std::vector<LineList*> contents_;
    std::vector<platform::FileIdentity> saved_;
    BackupQuestions* questions_ = nullptr;
    std::string lastBackup_;
    bool lastPassedOver_ = false;
    bool changed_ = false;
};
