// FilePath: one path held whole and split into drive, directory, base name
// and extension, with the kind of thing it names and an optional snapshot of
// the named file's directory entry for change checks. Also the small
// file-system actions on one path (current directory, delete, rename, free
// numbered extensions). All system access goes through platform::os().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "strings/DirEntry.h"
#include "strings/DynString.h"

enum class PathKind : int32_t {
    Undetermined = 0,  // not determined yet, or nothing found
    File = 1,          // an existing file
    Directory = 2,     // an existing directory; the text then ends in '\'
    Pattern = 3,       // a name or extension with wildcards in an existing directory
};

enum class ChangeState : int32_t {
    NoSnapshot = -1,
    Unchanged = 0,
    Missing = 1,
    Modified = 2,
};

class FilePath {
public:
    // The empty text (not none), no parts, Undetermined, no snapshot.
    FilePath();
    // Copies text and parses it.
    explicit FilePath(const char* text);
    // Copies texts and kind; the copy has no snapshot.
    FilePath(const FilePath& other);
    FilePath& operator=(const FilePath& other);
    FilePath(FilePath&&) noexcept = default;
    FilePath& operator=(FilePath&&) noexcept = default;
    ~FilePath();

    // --- parsing and building (each leaves kind Undetermined) ---

    // With a text, takes a copy and splits it; with none, splits the current
    // text again. Backslash is the separator; a slash is one only when the
    // text has no backslash. Examples: "C:\A\B.TXT" -> 'C', "\A\", "B", ".TXT";
    // "a.b.c" -> name "a.b", ext ".c"; ".." -> name ".", ext ".".
    void parse(const char* text = nullptr);
    // text = drive text + dir + name + ext.
    void rebuild();
    // Drive letter from the first character of drive (none/empty: no drive).
    void setDrive(const char* drive);
    // dir becomes the directory part of path as parse splits it ("\A\B" gives
    // "\A\"); an empty or missing text clears dir.
    void setDir(const char* path);
    // name and ext become those of path as parse splits it; empty clears them.
    void setNameExt(const char* path);
    // ext alone, the same way.
    void setExt(const char* path);
    // Treats directory as a directory (a backslash is appended when missing)
    // and takes its drive and directory; name and ext stay.
    void setDirPath(const char* directory);
    // Drive letter and directory from other.
    void copyDriveDir(const FilePath& other);
    // The pattern the Select Files/Directories dialog lists for a side: the
    // side's text when its name or ext is wild; else the side's drive and
    // directory with this path's name and ext when this is a Pattern there,
    // else "*" + the side's ext.
    void setBrowsePattern(const FilePath& side);

    // --- kind and tests ---

    // Determines what the path names now (see FilePath.cpp); returns kind.
    // A bare name that is not an existing file gets the prefix ".\"; a
    // directory gets a trailing backslash.
    PathKind determineKind();
    // name / ext non-empty and containing '*' or '?'. Do not determine kind.
    bool hasWildName() const;
    bool hasWildExt() const;
    // Case-insensitive equality of ext with extension; false when either is
    // none or empty. Does not determine kind.
    bool hasExt(const char* extension) const;
    // These determine the kind first when it is Undetermined, so a path that
    // names nothing is examined again on every call.
    bool namesFile();
    bool namesDirectory();
    bool namesPattern();
    bool namesNothing();
    bool namesZip();     // a File with extension ".ZIP"
    bool isBrowsable();  // for a File: namesZip(); for every other kind true

    // Existence of a plain text. Wildcard texts exist when some entry of
    // their directory matches; the first match decides file or directory.
    // isExistingFile: false for none/empty; a trailing backslash is dropped.
    static bool isExistingFile(const char* path);
    // isExistingDirectory: a trailing backslash is dropped unless it is the
    // only character or follows a colon ("C:\" and "\" are asked as they are).
    static bool isExistingDirectory(const char* path);

    // --- file-system actions ---

    // Applies the process's current directory with setDirPath; name and ext
    // stay. Unchanged when the system cannot tell the current directory.
    void setToCurrentDir();
    // Makes drive text + dir the current directory: 0 done, 1 failed.
    [[nodiscard]] int changeToDir() const;
    // Deletes the file named by text: 0 done, -1 failed.
    [[nodiscard]] int removeFile() const;
    // Renames oldPath to text: 0 done, -1 failed or oldPath none.
    [[nodiscard]] int renameFrom(const char* oldPath) const;
    // Sets ext to the first of ".000", ".100", ... ".900", ".010", ... ".999"
    // (first digit fastest) that names no existing file: 0 found, -1 when all
    // 1000 exist (ext then holds ".999"). With after (one of those
    // extensions), the search starts behind it.
    [[nodiscard]] int makeUniqueExt(const char* after = nullptr);
    // The file-system entry of the path (a wildcard path: its first match),
    // named as the system reports it; nullptr when nothing is found.
    std::unique_ptr<DirEntry> readEntry() const;
    // Replaces the snapshot by readEntry(), with the file's identity where
    // the system gives one; returns it (nullptr: not found).
    const DirEntry* takeSnapshot();
    // Makes the last part of the path the name by which its directory lists
    // the file `file`: where names match whatever their letter case (as
    // under Wine on a case-sensitive file system), the name typed may differ
    // from the file's own, and a save under the typed spelling would make a
    // new file beside it. A name spelt exactly as typed is kept; otherwise
    // the first entry matching it whose identity is `file`'s. True when the
    // path was changed (the snapshot is then taken again). A path with
    // wildcards, or one whose entry is not found, stays as it is.
    bool takeNameOnDisk(const platform::FileIdentity& file);
    // NoSnapshot without snapshot; Missing when readEntry finds nothing;
    // Unchanged when time, date and size equal the snapshot's and the file
    // is the same one, unchanged at the system's full time resolution (when
    // both identities are known); else Modified. The snapshot itself is
    // kept.
    ChangeState checkChanged() const;

    // "C:" or "" (no drive letter).
    const char* driveText() const { return drive[0] ? drive : ""; }
    // The whole path; "" when empty.
    const char* str() const { return text.str(); }

    // Fields, readable by everyone; change them only through the operations
    // above, which keep text == drive text + dir + name + ext.
    DynString text;                      // the whole path
    char drive[3] = {0, ':', 0};         // letter (NUL: none), ':', NUL
    DynString dir;                       // with trailing separator, or none
    DynString name;                      // base name, or none
    DynString ext;                       // with leading '.', or none
    PathKind kind = PathKind::Undetermined;
    std::unique_ptr<DirEntry> snapshot;  // last recorded state, or none
    platform::FileIdentity snapshotIdentity;  // with hasSnapshotIdentity
    bool hasSnapshotIdentity = false;
};

// Whether two names are the same apart from the letter case of a to z, as
// the system's file names compare on Windows.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);
