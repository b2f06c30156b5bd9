// A list box of the Select Files/Directories dialog filled by the system's
// directory listing (DlgDirList): the files of a directory, or its
// subdirectories and the drives. A chosen item goes into the list's entry
// field; a double click also asks the dialog to take that entry.
#pragma once

#include <windows.h>

#include <string>

#include "framework/DialogControl.h"

class DirListControl : public DialogControl {
public:
    // DlgDirList file types of the two kinds of list.
    static constexpr UINT kFiles = 0;
    static constexpr UINT kDirectoriesAndDrives = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;  // 0xC010
    // Characters DlgDirSelectEx may write, with the terminating NUL.
    static constexpr int kSelectionSize = 129;

    // entry: the paired entry field; staticId: the static control the list
    // writes its directory into; commandId: sent to the dialog on a double
    // click; fileType: the DlgDirList file type.
    DirListControl(Dialog* dialog, int id, DialogControl* entry, int staticId, int commandId,
                   UINT fileType);

    // LBN_SELCHANGE: the selection (DlgDirSelectEx: a directory as its name
    // with a trailing backslash, a drive as letter and colon) goes into the
    // entry field. LBN_DBLCLK: the same, then WM_COMMAND with commandId and
    // lParam 0 is sent to the dialog. Both return 1; other codes 0.
    int notify(int code) override;
    // DlgDirList of pathSpec into this list with its static and file type.
    // pathSpec must be writable and hold at least MAX_PATH characters: the
    // system changes into its directory and writes the name part back.
    // Returns nonzero on success.
    int fill(char* pathSpec);
    // The directory the last successful fill listed, as the current
    // directory it left spells it. The static control shows the same
    // directory in lower case (DlgDirList writes it so), which under a
    // case-sensitive file system may name another directory.
    const std::string& listedDirectory() const { return listed_; }

    int staticControl() const { return staticId; }
    int command() const { return commandId; }
    UINT type() const { return fileType; }

private:
    DialogControl* entry;
    int staticId;
    int commandId;
    UINT fileType;
    std::string listed_;
};
