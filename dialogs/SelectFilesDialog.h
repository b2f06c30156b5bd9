// The Select Files/Directories dialog (kSelectFilesDialog): the user picks the left
// and the right thing to compare, each a file, a directory or a wildcard
// pattern, by typing, by browsing the directory lists, through the Open
// dialog, or by deriving the right side from the left one.
//
// The directory lists work through DlgDirList, which changes the process's
// current directory as it browses; the dialog puts back the directory that
// was current when it was constructed when it ends, by OK or Cancel.
#pragma once

#include <windows.h>

#include "framework/Dialog.h"
#include "framework/DialogControl.h"
#include "dialogs/DirListControl.h"
#include "strings/FilePath.h"

class SelectFilesDialog : public Dialog {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kEntryLimit = 80;       // characters the user can type in an entry
    static constexpr int kFileNameSize = MAX_PATH;  // the Open dialog's file name buffer

    // The four paths belong to the caller and are changed in place as the
    // user works, also when the dialog is cancelled: the caller uses them
    // only after OK. startDir becomes the current directory.
    SelectFilesDialog(Window* parent, FilePath& leftBrowse, FilePath& rightBrowse, FilePath& leftSide,
                      FilePath& rightSide);

    // runModal (inherited): 1 for OK, 0 for Cancel, -1 when the dialog could
    // not be made.

    // For each side: the entry limited to kEntryLimit characters, the browse
    // pattern from the side path, both lists filled (falling back to the
    // current directory, see the .cpp), the side's name in the entry.
    // Returns 1 (default focus).
    INT_PTR init() override;
    // IDOK, IDCANCEL, the entries losing the focus (kSelLeftEntry,
    // kSelRightEntry with EN_KILLFOCUS), a double click in a list
    // (kSelLeftListCommand, kSelRightListCommand), the Open dialog buttons
    // (kSelLeftBrowse, kSelRightBrowse), "R &= L" (kSelRightFromLeft) and
    // "*.&BAK" (kSelBackup). Returns 1 when handled, 0 for any other id.
    INT_PTR command(int id, int code) override;

    // Lists the side's directory in `list`: the side path's directory
    // becomes current and is listed with the browse pattern; the entry shows
    // the side path's name and extension.
    void refreshLists(DirListControl& list, int side);
    // Takes what the entry field of the side holds: a pattern lists the
    // matching files and becomes the side; a directory is browsed into and
    // the side becomes that directory with the browse pattern; a file becomes
    // the side. Anything else beeps and leaves the side as it is.
    void applyEntry(int side);
    // The Open dialog for the side with the title. Returns whether a file was
    // picked; the side then names it and browses its directory.
    bool chooseFile(int side, const char* title);
    // The right side from the left one with the extension ".*" ("R &= L")
    // or ".BAK" ("*.&BAK").
    void copyLeftToRight(const char* extension);

    const FilePath& startDirectory() const { return startDir; }

private:
    struct Side {
        Side(Dialog* dialog, FilePath& browse, FilePath& side, int entryId, int filesId, int filesStatic,
             int dirsId, int dirsStatic, int commandId);
        FilePath* browsePath;  // the directory browsed plus the file list's pattern
        FilePath* sidePath;    // the side's chosen file, directory or pattern
        // Shows names with the letters they have on disk or were typed
        // with: under a case-sensitive file system another spelling is
        // another file.
        DialogControl entry;
        DirListControl files;
        DirListControl dirs;
    };

    // browsePath's directory from the file list's static control, which the
    // last DlgDirList wrote.
    void takeListDirectory(Side& side);
    void restoreStartDir();
    void beep();

    FilePath startDir;     // the current directory when the dialog was made
    Side sides[2];
    // Set once OK or Cancel has been taken: an entry that loses the focus
    // while the dialog closes must not browse again after the current
    // directory was put back.
    bool ending = false;
};
