// The Directory Comparison Options dialog (kDirOptionsDialog): the sort key, the
// sort side, the kind of file names and what directory matching ignores.
// It writes the Settings record itself on OK and tells whether anything
// changed, so that the caller re-sorts only when needed.
#pragma once

#include <cstdint>

#include "framework/Dialog.h"
#include "framework/DialogControl.h"

class Settings;

class DirOptionsDialog : public Dialog {
public:
    // Takes copies of SortMode and DirOptions; changed is 0.
    DirOptionsDialog(Window* parent, Settings* settings);

    // runModal (inherited): 1 for OK, 0 for Cancel, -1 when the dialog could
    // not be made. After OK, changed() tells whether SortMode or a DirOptions
    // bit changed.

    // Chooses the sort button of the SortMode copy (none for a value outside
    // 1 to 4), checks the ignore boxes of its DirOptions bits, and the sort
    // side and file-name buttons, the content, tree and .gitignore boxes,
    // and shows the exclusion patterns. Returns 1.
    INT_PTR init() override;
    // Clears the changed flag first. OK: the sort mode from the chosen button
    // (kept when none is chosen), the nine DirOptions bits from their
    // buttons and the exclusion patterns from their field go into Settings through setSortMode / setDirOption, each
    // change setting the flag; ends with 1. Cancel ends with 0 and changes
    // nothing. Other ids return 0.
    INT_PTR command(int id, int code) override;

    bool changed() const { return changedFlag != 0; }
    // After OK: a change that alters which entries are listed or how they
    // are named (long names, whole tree, .gitignore, the exclusion patterns),
    // so the sides must be scanned again rather than re-compared.
    bool needsRescan() const { return rescanFlag != 0; }
    int32_t sortModeCopy() const { return sortMode; }
    uint16_t dirOptionsCopy() const { return dirOptions; }

private:
    Settings* settings;
    DialogControl ignoreDate;     // kDirOptIgnoreDate: kDirIgnoreDates
    DialogControl ignoreSize;     // kDirOptIgnoreSize: kDirIgnoreSizes
    DialogControl ignoreSingles;  // kDirOptIgnoreSingles: kDirIgnoreSingles
    DialogControl ignoreSubdirs;  // kDirOptIgnoreSubdirs: kDirIgnoreSubdirs
    DialogControl sortDate;       // kDirOptSortDate: kSortDate
    DialogControl sortSize;       // kDirOptSortSize: kSortSize
    DialogControl sortName;       // kDirOptSortName: kSortName
    DialogControl sortExt;        // kDirOptSortExt: kSortExtension
    DialogControl sortLeft;       // kDirOptSortLeft: kDirSortRight clear
    DialogControl sortRight;      // kDirOptSortRight: kDirSortRight set
    DialogControl shortNames;     // kDirOptShortNames: kDirLongNames clear
    DialogControl longNames;      // kDirOptLongNames: kDirLongNames set
    DialogControl contents;       // kDirOptContents: kDirCompareContents
    DialogControl wholeTree;      // kDirOptWholeTree: kDirWholeTree
    DialogControl gitignore;      // kDirOptGitignore: kDirGitignore
    DialogControl exclude;        // kDirOptExclude: ExcludePatterns
    int32_t sortMode;             // SortMode when the dialog was made
    uint16_t dirOptions;          // DirOptions when the dialog was made
    int32_t changedFlag = 0;
    int32_t rescanFlag = 0;
};
