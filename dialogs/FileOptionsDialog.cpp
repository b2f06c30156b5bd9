// File Comparison Options.
#include "dialogs/FileOptionsDialog.h"

#include "engine/Settings.h"
#include "resources/CommandIds.h"

// Edits the caller's option bits and tab size in a modal dialog. init copies both values into the
// controls, and command writes them back only on OK, so Cancel needs no undo. The two pointers are
// kept, not copied, and must stay valid until the dialog ends.
FileOptionsDialog::FileOptionsDialog(Window* parent, int32_t* options, int32_t* tabSize)
    : Dialog(parent, kFileOptionsDialog),
      options(options),
      tabSize(tabSize),
      tabField(this, kFileOptTabsize, kMinTabsize, kMaxTabsize),
      spaces(this, kFileOptSpaces),
      trailing(this, kFileOptTrailing),
      tabs(this, kFileOptTabs),
      caseBox(this, kFileOptCase) {}

INT_PTR FileOptionsDialog::init() {
    tabField.setValue(*tabSize);
    const int32_t value = *options;
    trailing.setCheck((value & kOptIgnoreTrailing) ? BST_CHECKED : BST_UNCHECKED);
    spaces.setCheck((value & kOptIgnoreBlanks) ? BST_CHECKED : BST_UNCHECKED);
    tabs.setCheck((value & kOptExpandTabs) ? BST_CHECKED : BST_UNCHECKED);
    caseBox.setCheck((value & kOptIgnoreCase) ? BST_CHECKED : BST_UNCHECKED);
    return 1;
}

INT_PTR FileOptionsDialog::command(int id, int) {
    if (id == IDCANCEL) {
        end(0);
        return 1;
    }
    if (id != IDOK) return 0;
    (void)tabField.validate();
    *tabSize = tabField.value();
    // Clearing the edited bits first lets an unchecked box turn its option off, while foreign bits
    // survive. With 0x128 and only the case box checked, 0x100 remains after the mask and 0x108 is
    // stored.
    int32_t value = *options & ~kEditedBits;
    if (caseBox.isChecked() == BST_CHECKED) value |= kOptIgnoreCase;
    if (spaces.isChecked() == BST_CHECKED) value |= kOptIgnoreBlanks;
    if (trailing.isChecked() == BST_CHECKED) value |= kOptIgnoreTrailing;
    if (tabs.isChecked() == BST_CHECKED) value |= kOptExpandTabs;
    *options = value;
    end(1);
    return 1;
}
