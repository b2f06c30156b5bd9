// Directory Comparison Options.
#include "dialogs/DirOptionsDialog.h"

#include <cstring>

#include "engine/Settings.h"
#include "resources/CommandIds.h"

namespace {
// Shows the directory settings as buttons and a text field and writes them back on OK. The
// constructor copies the sort mode and option bits, init turns those copies into button states,
// and command passes what the buttons say to the setters of Settings, whose answer tells whether a
// value changed. That answer raises changedFlag, and rescanFlag too where the listing itself is
// affected, for the caller to read once the dialog has ended.
int checkState(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }
}  // namespace

// Without a Settings record the copies fall back to sorting by date with no option set, so init
// still has a state to show.
DirOptionsDialog::DirOptionsDialog(Window* parent, Settings* settings)
    : Dialog(parent, kDirOptionsDialog),
      settings(settings),
      ignoreDate(this, kDirOptIgnoreDate),
      ignoreSize(this, kDirOptIgnoreSize),
      ignoreSingles(this, kDirOptIgnoreSingles),
      ignoreSubdirs(this, kDirOptIgnoreSubdirs),
      sortDate(this, kDirOptSortDate),
      sortSize(this, kDirOptSortSize),
      sortName(this, kDirOptSortName),
      sortExt(this, kDirOptSortExt),
      sortLeft(this, kDirOptSortLeft),
      sortRight(this, kDirOptSortRight),
      shortNames(this, kDirOptShortNames),
      longNames(this, kDirOptLongNames),
      contents(this, kDirOptContents),
      wholeTree(this, kDirOptWholeTree),
      gitignore(this, kDirOptGitignore),
      exclude(this, kDirOptExclude),
      sortMode(settings ? settings->SortMode : kSortDate),
      dirOptions(settings ? settings->DirOptions : 0) {}

INT_PTR DirOptionsDialog::init() {
    sortName.setCheck(checkState(sortMode == kSortName));
    sortExt.setCheck(checkState(sortMode == kSortExtension));
    sortDate.setCheck(checkState(sortMode == kSortDate));
    sortSize.setCheck(checkState(sortMode == kSortSize));
    ignoreDate.setCheck(checkState(dirOptions & kDirIgnoreDates));
    ignoreSize.setCheck(checkState(dirOptions & kDirIgnoreSizes));
    ignoreSingles.setCheck(checkState(dirOptions & kDirIgnoreSingles));
    ignoreSubdirs.setCheck(checkState(dirOptions & kDirIgnoreSubdirs));
    // One bit drives two opposite buttons, so one of the pair starts checked: with the bit clear,
    // Left is checked and Right is not. On OK only Right is read back; the long and short name
    // pair works the same way.
    const bool right = (dirOptions & kDirSortRight) != 0;
    sortRight.setCheck(checkState(right));
    sortLeft.setCheck(checkState(!right));
    const bool longFileNames = (dirOptions & kDirLongNames) != 0;
    longNames.setCheck(checkState(longFileNames));
    shortNames.setCheck(checkState(!longFileNames));
    contents.setCheck(checkState(dirOptions & kDirCompareContents));
    wholeTree.setCheck(checkState(dirOptions & kDirWholeTree));
    gitignore.setCheck(checkState(dirOptions & kDirGitignore));
    exclude.setText(settings && settings->ExcludePatterns.str() ? settings->ExcludePatterns.str() : "");
    return 1;
}

INT_PTR DirOptionsDialog::command(int id, int) {
    // Both flags are cleared for every id, so they describe the latest command only.
    changedFlag = 0;
    rescanFlag = 0;
    if (id == IDCANCEL) {
        end(0);
        return 1;
    }
    if (id != IDOK) return 0;
    if (settings) {
        int32_t mode = sortMode;
        if (sortName.isChecked() == BST_CHECKED)
            mode = kSortName;
        else if (sortExt.isChecked() == BST_CHECKED)
            mode = kSortExtension;
        else if (sortDate.isChecked() == BST_CHECKED)
            mode = kSortDate;
        else if (sortSize.isChecked() == BST_CHECKED)
            mode = kSortSize;
        if (settings->setSortMode(mode)) changedFlag = 1;

        const struct {
            uint16_t bit;
            DialogControl& control;
        } bits[] = {
            {kDirIgnoreSizes, ignoreSize},   {kDirIgnoreDates, ignoreDate},
            {kDirIgnoreSingles, ignoreSingles}, {kDirIgnoreSubdirs, ignoreSubdirs},
            {kDirSortRight, sortRight},      {kDirLongNames, longNames},
            {kDirCompareContents, contents}, {kDirWholeTree, wholeTree},
            {kDirGitignore, gitignore},
        };
        // These change the entries themselves: their names, or which are listed.
        constexpr uint16_t kListingBits = kDirLongNames | kDirWholeTree | kDirGitignore;
        // Each row is compared by its setter: ticking whole tree raises both flags, while ticking
        // ignore dates raises only changedFlag.
        for (const auto& b : bits) {
            if (settings->setDirOption(b.bit, b.control.isChecked() == BST_CHECKED)) {
                changedFlag = 1;
                if (b.bit & kListingBits) rescanFlag = 1;
            }
        }
        char patterns[513] = {};
        exclude.getText(patterns, sizeof patterns);
        // A null stored text counts as empty, as in init, so a field left blank raises no flag.
        const char* before = settings->ExcludePatterns.str() ? settings->ExcludePatterns.str() : "";
        if (std::strcmp(before, patterns) != 0) {
            settings->ExcludePatterns.assign(patterns);
            changedFlag = 1;
            rescanFlag = 1;
        }
    }
    end(1);
    return 1;
}
