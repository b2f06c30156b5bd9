// Where extracted archive members are written: a directory of this process's
// own under the system's temporary-file directory, so that no other user can
// have placed a file or link under the name chosen; the file takes the
// member's base name, cleaned so that no member name can place it anywhere
// else, with the first free numbered extension (.000, .100, ...).
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

#include "strings/FilePath.h"

class TemporaryFiles {
public:
    static constexpr int kOk = 0;
    static constexpr int kNoFreeName = -1;   // all 1000 numbered names exist
    static constexpr int kNoDirectory = -2;  // the temporary directory cannot be made

    // A path for a new temporary file for the member: kOk with path set (the
    // file is made, empty, so that no other caller takes the name), or one
    // of the failures above. Safe to call from several threads.
    [[nodiscard]] static int pathFor(const char* memberName, FilePath& path);

    // The file name a member is written under before its numbered
    // extension: the last part of the name (after any backslash, slash or
    // colon), with control characters and those the file system reserves
    // replaced by '_', trailing dots and blanks dropped, a device name
    // (CON, NUL, COM1, ...) prefixed with '_', and "MEMBER" for what is left
    // empty.
    static std::string cleanName(const char* memberName);

    // After a temporary file was deleted: removes the process's directory
    // when it is now empty and path lay in it. Never fails visibly.
    static void fileRemoved(const FilePath& path);

    // Deletes every file left in the process's directory and the directory
    // itself: the last resort of a program that is ending on an error that
    // skipped the sides' own clean-up. Never fails visibly.
    static void removeAll();

    // The process's directory (ending in a backslash), made on first use and
    // again when it has gone; empty when it cannot be made.
    static std::string directory();

    // The temporary files of the moment, as a handler of a signal that ends
    // the process may read them: fixed texts (DOS form) written before their
    // flag is set and cleared after it is. pathFor records the path it
    // hands out, fileRemoved and removeAll forget it; a path that finds no
    // free slot is not recorded (the ordinary clean-up still removes it).
    struct Record {
        static constexpr int kSlots = 64;
        static constexpr size_t kPathSize = 1024;
        char directory[kPathSize];  // the process's directory, "" when none
        char files[kSlots][kPathSize];
        volatile std::sig_atomic_t inUse[kSlots];
    };
    static const Record& record();
    // Records a partial file made elsewhere (a report being written), so
    // that a handler of an ending signal removes it too; untrack forgets it.
    static void track(const std::string& path);
    static void untrack(const std::string& path);
};
