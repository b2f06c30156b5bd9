// Directory lists of the Select Files/Directories dialog.
#include "dialogs/DirListControl.h"

#include "framework/Dialog.h"
#include "platform/win32/WideText.h"

// Ties a system-filled list to its entry field: fill lists a path and records the directory
// reached, while notify passes on what the user picks.
DirListControl::DirListControl(Dialog* dialog, int id, DialogControl* entry, int staticId,
                               int commandId, UINT fileType)
    : DialogControl(dialog, id), entry(entry), staticId(staticId), commandId(commandId),
      fileType(fileType) {}

int DirListControl::notify(int code) {
    if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return 0;
    // Zeroed, so the entry gets an empty text if dirSelect writes nothing.
    char selection[kSelectionSize] = {};
    (void)dirSelect(selection, kSelectionSize);
    if (entry) entry->setText(selection);
    // SendMessageA returns only after the dialog has handled the command, so the entry must be set
    // first.
    if (code == LBN_DBLCLK && dialog() && dialog()->windowHandle())
        SendMessageA(dialog()->windowHandle(), WM_COMMAND, static_cast<WPARAM>(commandId), 0);
    return 1;
}

int DirListControl::fill(char* pathSpec) {
    const int listed = dirList(pathSpec, staticId, fileType);
    if (listed) {
        std::wstring current(MAX_PATH + 1, L'\0');
        const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, &current[0]);
        // A length of 0 is a failure and one above MAX_PATH (260) means the path did not fit; both
        // empty listed_, while a failed listing keeps the old value.
        listed_ = length > 0 && length <= MAX_PATH ? platform::narrowText(current.c_str()) : std::string();
    }
    return listed;
}
