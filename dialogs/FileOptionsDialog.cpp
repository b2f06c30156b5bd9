// File Comparison Options.
#include "dialogs/FileOptionsDialog.h"

#include "engine/Settings.h"
#include "resources/CommandIds.h"

// Loads two values owned by the caller into a number field and four check boxes, and writes them
// back when the user accepts. init fills the controls through the pointers and command writes
// through the same pointers, so both values must outlive the dialog. Nothing is written before OK,
// which leaves Cancel with nothing to undo.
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
    const CompareOptions shown(static_cast<uint32_t>(*options), *tabSize);
    trailing.setCheck(shown.ignoreTrailing ? BST_CHECKED : BST_UNCHECKED);
    spaces.setCheck(shown.ignoreBlanks ? BST_CHECKED : BST_UNCHECKED);
    tabs.setCheck(shown.expandTabs ? BST_CHECKED : BST_UNCHECKED);
    caseBox.setCheck(shown.ignoreCase ? BST_CHECKED : BST_UNCHECKED);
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
    // The boxes alone decide the four bits: the merge below clears them in the caller's value
    // first, so an unchecked box removes its bit.
    CompareOptions edited;
    edited.ignoreCase = caseBox.isChecked() == BST_CHECKED;
    edited.ignoreBlanks = spaces.isChecked() == BST_CHECKED;
    edited.ignoreTrailing = trailing.isChecked() == BST_CHECKED;
    edited.expandTabs = tabs.isChecked() == BST_CHECKED;
    *options = (*options & ~kCompareOptionBits) | static_cast<int32_t>(edited.bits());
    end(1);
    return 1;
}
