// SafeWriter: the one way Talve writes a file: a saved side, a merge output,
// a report. Whatever happens (a failure, a full disk, a kill), the target's
// name holds its complete old text or its complete new text, and the old
// text of a replaced file is kept as its backup.
//
// How the target is written is decided from what has its name:
// - nothing: a temporary file beside it takes the name once it is complete;
// - a plain file: the temporary replaces it in one rename, the old file
//   becoming the backup (the backup names of SaveSession);
// - a symbolic link, a file with other hard links, or a file whose extended
//   attributes (ACLs) cannot be copied to a new file: saved in place, through
//   the link: a complete backup copy first, then the new text into the file;
// - a device, a FIFO, a terminal, standard output ("-", or a name under /dev
//   or /proc): written where it stands, never replaced, no backup;
// - a folder, or one of the files kept (the inputs): refused.
//
// Temporaries are created new (exclusive, following no link), named
// "<target>.~talve-NNN", and removed when the write is abandoned. A
// temporary left by a killed process is recognised by that form and removed
// when the same target is written next. The written text is flushed to the
// disk before any rename, and the folder after it (POSIX); the new file gets
// the old one's mode and, where the process may, its owner, group and
// extended attributes.
//
//   SafeWriter out(path);
//   out.keep(input);
//   if (out.open() != 0 || out.write(bytes) != 0 || out.finish() != 0 || out.commit() != 0)
//       report(out.errorText());
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/FileStream.h"
#include "platform/Platform.h"

class SaveSession;

class SafeWriter {
public:
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;

    // How the target is being written (known after open; Replace may turn
    // into InPlace at commit).
    enum class Mode : int { Closed, NewFile, Replace, InPlace, Direct };

    explicit SafeWriter(std::string target);
    // An uncommitted temporary is closed and removed (only the file this
    // writer made: another program may have put its own under the name).
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // A file that must survive: open refuses a target that is it (by name,
    // letter case ignored, or by identity), and it is never replaced or
    // taken as the backup.
    void keep(const char* path);
    // Saving with a session: its kept files are never taken as the backup
    // (the target itself may be one of them: a compared file is saved), and
    // the backup used is recorded in it (the saving of a comparison's sides).
    void useSession(SaveSession* session) { session_ = session; }
    // Refuses a target that is not a file (a device, standard output)
    // rather than write it directly: a saved side was loaded from a file.
    void filesOnly() { allowDirect_ = false; }
    // Never writes through a link or into a file with other names: a target
    // that is a symbolic link is refused, and a file with other hard links
    // (or whose attributes cannot be copied) is replaced by the new file all
    // the same, so that its name holds the old or the new bytes at every
    // moment. For copies between two folder trees.
    void replaceOnly() { replaceOnly_ = true; }
    // The written file takes the mode (and, where the process may, owner
    // and group) of the file at path instead of the old target's or a new
    // file's: a copy keeps its original's.
    void modeFrom(const char* path) { modeFrom_ = path ? path : ""; }

    // Decides how to write and opens the file to write: kDone, or kFailed
    // with errorText.
    [[nodiscard]] int open();
    // The file being written (the temporary, or the target itself when it is
    // written directly), for FileStream users (copyRange).
    FileStream& stream() { return stream_; }
    [[nodiscard]] int write(const void* bytes, size_t count);
    [[nodiscard]] int write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // The text is complete: it gets the old file's mode (owner, group,
    // attributes), is flushed to the disk and closed.
    [[nodiscard]] int finish();
    // Puts the written file in place, the old file becoming the backup.
    // kFailed leaves the target with its old text (see restored()).
    [[nodiscard]] int commit();
    // open, write, finish and commit.
    [[nodiscard]] int writeWhole(const std::string& bytes);

    const std::string& target() const { return target_; }
    const char* temporaryPath() const { return temporary_.c_str(); }  // "" when none
    Mode mode() const { return mode_; }
    // One line naming the problem, beginning with the target's name.
    const std::string& errorText() const { return error_; }
    // The backup the commit made ("" for none), and whether a name before
    // it in the order was passed over (a kept file, a link, a folder, a
    // read-only backup kept).
    const std::string& backupName() const { return backup_; }
    bool backupPassedOver() const { return passedOver_; }
    // A failed in-place commit put the old text back into the file: the file
    // holds exactly what it held before, under a new last-write time.
    bool restored() const { return restored_; }
    const platform::FileIdentity& restoredIdentity() const { return restoredIdentity_; }

    // The name of temporary number n (0..kTemporaries-1) of a target.
    static std::string temporaryName(const std::string& target, int n);
    static constexpr int kTemporaries = 100;
    // Removes the temporaries a killed write of target left (plain files of
    // the temporary form that no writer of this process holds).
    static void removeLeftovers(const std::string& target);

private:
    [[nodiscard]] int fail(const std::string& why);
    [[nodiscard]] int createTemporary(std::string& name, int& handle);
    [[nodiscard]] int openDirect();
    [[nodiscard]] int replaceFile(const std::string& backup);
    [[nodiscard]] int saveInPlace(const std::string& backup);
    bool isKept(const std::string& name, const platform::FileIdentity* identity) const;
    void release(const std::string& name);
    void record(const std::string& backup, bool passedOver);

    std::string target_;
    std::string temporary_;
    std::vector<std::string> keptNames_;
    std::vector<platform::FileIdentity> keptFiles_;
    SaveSession* session_ = nullptr;
    FileStream stream_;
    Mode mode_ = Mode::Closed;
    platform::FileIdentity temporaryIdentity_;
    bool hasTemporaryIdentity_ = false;
    bool ownsTemporary_ = false;
    bool attributesCopied_ = true;
    bool allowDirect_ = true;
    bool replaceOnly_ = false;
    std::string modeFrom_;
    bool failedWrite_ = false;
    bool finished_ = false;
    bool committed_ = false;
    std::string error_;
    std::string backup_;
    bool passedOver_ = false;
    bool restored_ = false;
    platform::FileIdentity restoredIdentity_;
};
