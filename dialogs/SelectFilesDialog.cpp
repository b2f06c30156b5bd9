// The Select Files/Directories dialog: entries, directory lists, the Open
// dialog and the two ways of deriving the right side from the left.
#include "dialogs/SelectFilesDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/CommandIds.h"
#include "dialogs/DialogServices.h"

namespace {

// A writable copy of text for DlgDirList, which writes the name part back
// (and "*.*" or longer in place of an empty one).
std::vector<char> specBuffer(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    std::vector<char> buffer(std::max<size_t>(length + 1, MAX_PATH + 1), '\0');
    if (length) std::memcpy(buffer.data(), text, length);
    return buffer;
}

std::string nameExt(const FilePath& path) { return std::string(path.name.str()) + path.ext.str(); }

std::string driveDir(const FilePath& path) { return std::string(path.driveText()) + path.dir.str(); }

// The entry text without trailing blanks.
std::string trimmedEntry(const DynString& text) {
    std::string entry = text.str();
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
    return entry;
}

// A typed file name taken relative to the browsed directory: a path with
// its own drive and root directory stays as typed; one with a root but no
// drive takes the browsed drive; a relative one goes below the browsed
// directory. The result no longer depends on the current directory, which
// the dialog puts back when it ends.
FilePath resolvedAgainst(const FilePath& entry, const FilePath& browse) {
    const char* text = entry.str();
    const bool network = text[0] == '\\' && text[1] == '\\';
    const bool rooted = entry.dir.length() > 0 && entry.dir.str()[0] == '\\';
    if (network || entry.drive[0]) return entry;  // C:\DIR\NAME, \\SERVER\..., or C:NAME as typed
    if (rooted) return FilePath((std::string(browse.driveText()) + text).c_str());
    return FilePath((driveDir(browse) + text).c_str());
}

// Initial directory of the Open dialog: the browsed drive and directory
// without its trailing backslash, except at a root ("C:\" stays whole).
std::string initialDirectory(const FilePath& browse) {
    std::string dir = driveDir(browse);
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
    return dir;
}

// The Open dialog's record and buffers, cleared before each use.
struct OpenDialogState {
    OPENFILENAMEA record;
    char fileName[SelectFilesDialog::kFileNameSize];
    char customFilter[80];
    std::string filter;
    std::string initialDir;
};
OpenDialogState openState;

}  // namespace

SelectFilesDialog::Side::Side(Dialog* dialog, FilePath& browse, FilePath& side, int entryId, int filesId,
                              int filesStatic, int dirsId, int dirsStatic, int commandId)
    : browsePath(&browse),
      sidePath(&side),
      entry(dialog, entryId),
      files(dialog, filesId, &entry, filesStatic, commandId, DirListControl::kFiles),
      dirs(dialog, dirsId, &entry, dirsStatic, commandId, DirListControl::kDirectoriesAndDrives) {}

SelectFilesDialog::SelectFilesDialog(Window* parent, FilePath& leftBrowse, FilePath& rightBrowse,
                                     FilePath& leftSide, FilePath& rightSide)
    : Dialog(parent, kSelectFilesDialog),
      sides{{this, leftBrowse, leftSide, kSelLeftEntry, kSelLeftFiles, kSelLeftFilesPath, kSelLeftDirs,
             kSelLeftPath, kSelLeftListCommand},
            {this, rightBrowse, rightSide, kSelRightEntry, kSelRightFiles, kSelRightFilesPath,
             kSelRightDirs, kSelRightPath, kSelRightListCommand}} {
    startDir.setToCurrentDir();
}

void SelectFilesDialog::beep() { dialogServices().messageBeep(MB_OK); }

void SelectFilesDialog::restoreStartDir() { (void)startDir.changeToDir(); }

void SelectFilesDialog::takeListDirectory(Side& side) {
    const DynStringPtr shown = itemText(side.files.staticControl());
    // The static shows the directory in lower case; the same directory as
    // the list left it current keeps its letters.
    const std::string& listed = side.files.listedDirectory();
    const bool same = !listed.empty() && lstrcmpiA(listed.c_str(), shown->str()) == 0;
    side.browsePath->setDirPath(same ? listed.c_str() : shown->str());
}

void SelectFilesDialog::refreshLists(DirListControl& list, int sideIndex) {
    Side& side = sides[sideIndex];
    FilePath copy(*side.sidePath);
    (void)copy.changeToDir();
    copy.setNameExt(nameExt(*side.browsePath).c_str());
    std::vector<char> spec = specBuffer(copy.str());
    (void)list.fill(spec.data());
    side.entry.setText(nameExt(*side.sidePath).c_str());
    spec = specBuffer(copy.str());
    (void)list.fill(spec.data());
}

void SelectFilesDialog::applyEntry(int sideIndex) {
    Side& side = sides[sideIndex];
    const std::string text = trimmedEntry(*itemText(side.entry.controlId()));
    FilePath entry(text.c_str());

    takeListDirectory(side);
    (void)side.browsePath->changeToDir();

    std::vector<char> spec = specBuffer(text.c_str());
    if (entry.namesPattern()) {
        if (!side.files.fill(spec.data())) {
            beep();
            return;
        }
        side.entry.setText(spec.data());
        takeListDirectory(side);
        side.browsePath->setNameExt(spec.data());
    } else {
        // Only a directory is browsed into. A plain name that names none
        // (a file, or nothing) is never handed to the list, whose answer for
        // such names differs between systems.
        const bool directory =
            !entry.hasWildName() && !entry.hasWildExt() && FilePath::isExistingDirectory(text.c_str());
        if (!directory || !side.files.fill(spec.data())) {
            // The side takes the typed path even when it names nothing: the
            // comparison that follows OK then reports it.
            *side.sidePath = resolvedAgainst(FilePath(text.c_str()), *side.browsePath);
            if (!FilePath::isExistingFile(side.sidePath->str())) {
                beep();
                return;
            }
            // The file list follows a file named in another directory, so
            // that the entry (which then shows the bare name) and both lists
            // speak of the same directory.
            side.browsePath->copyDriveDir(*side.sidePath);
            spec = specBuffer(side.browsePath->str());
            (void)side.files.fill(spec.data());
            takeListDirectory(side);
            return;
        }
        takeListDirectory(side);
        (void)side.browsePath->changeToDir();
        spec = specBuffer(side.browsePath->str());
        (void)side.files.fill(spec.data());
        side.entry.setText(nameExt(*side.browsePath).c_str());
    }
    *side.sidePath = *side.browsePath;
}

INT_PTR SelectFilesDialog::init() {
    for (Side& side : sides) {
        side.entry.send(EM_LIMITTEXT, kEntryLimit, 0);
        side.browsePath->setBrowsePattern(*side.sidePath);
        for (DirListControl* list : {&side.files, &side.dirs}) {
            bool listed = false;
            for (int attempt = 0; attempt < 2 && !listed; ++attempt) {
                if (attempt > 0) side.browsePath->setToCurrentDir();
                std::vector<char> spec = specBuffer(side.browsePath->str());
                if (list->fill(spec.data())) {
                    listed = true;
                    side.browsePath->setNameExt(spec.data());
                    side.entry.setText(spec.data());
                }
            }
            if (!listed) side.entry.setText(side.browsePath->str());
        }
        if (!side.sidePath->namesPattern()) side.entry.setText(nameExt(*side.sidePath).c_str());
    }
    return 1;
}

INT_PTR SelectFilesDialog::command(int id, int code) {
    switch (id) {
    case IDOK:
        ending = true;
        applyEntry(kLeft);
        applyEntry(kRight);
        restoreStartDir();
        end(1);
        return 1;
    case IDCANCEL:
        ending = true;
        restoreStartDir();
        end(0);
        return 1;
    case kSelLeftEntry:
    case kSelRightEntry:
        if (code != EN_KILLFOCUS || ending) return 1;
        [[fallthrough]];
    case kSelLeftListCommand:
    case kSelRightListCommand: {
        if (ending) return 1;
        const int side = (id == kSelLeftEntry || id == kSelLeftListCommand) ? kLeft : kRight;
        applyEntry(side);
        refreshLists(sides[side].dirs, side);
        return 1;
    }
    case kSelLeftBrowse:
    case kSelRightBrowse: {
        const int side = id == kSelLeftBrowse ? kLeft : kRight;
        if (!chooseFile(side, side == kLeft ? "Select Left File" : "Select Right File"))
            *sides[side].sidePath = *sides[side].browsePath;
        refreshLists(sides[side].files, side);
        refreshLists(sides[side].dirs, side);
        return 1;
    }
    case kSelRightFromLeft:
        copyLeftToRight(".*");
        return 1;
    case kSelBackup:
        copyLeftToRight(".BAK");
        return 1;
    default:
        return 0;
    }
}

void SelectFilesDialog::copyLeftToRight(const char* extension) {
    Side& left = sides[kLeft];
    Side& right = sides[kRight];
    *right.browsePath = *left.browsePath;
    right.browsePath->setExt(extension);

    *right.sidePath = *right.browsePath;
    const FilePath leftEntry(itemText(left.entry.controlId())->str());
    right.sidePath->setNameExt(leftEntry.name.str());
    right.sidePath->setExt(extension);

    if (!FilePath::isExistingFile(right.sidePath->str()) && !right.sidePath->hasWildName())
        right.sidePath->setNameExt(extension);

    refreshLists(right.files, kRight);
    refreshLists(right.dirs, kRight);
}

bool SelectFilesDialog::chooseFile(int sideIndex, const char* title) {
    Side& side = sides[sideIndex];
    const std::string pattern = nameExt(*side.browsePath);

    OpenDialogState& s = openState;
    s.record = OPENFILENAMEA{};
    std::memset(s.fileName, 0, sizeof s.fileName);
    std::memset(s.customFilter, 0, sizeof s.customFilter);

    // Two entries, "Filter (p)" with p and "All Files (*.*)" with *.*, each
    // text NUL-ended, the list ended by an empty text.
    s.filter = "Filter (" + pattern + ")";
    s.filter += '\0';
    s.filter += pattern;
    s.filter += '\0';
    s.filter += "All Files (*.*)";
    s.filter += '\0';
    s.filter += "*.*";
    s.filter += '\0';
    s.filter += '\0';
    // The custom filter: an empty description with p (cut to fit).
    const size_t room = sizeof s.customFilter - 4;
    std::memcpy(s.customFilter + 1, pattern.data(), std::min(pattern.size(), room));
    s.initialDir = initialDirectory(*side.browsePath);

    s.record.lStructSize = sizeof s.record;
    s.record.hwndOwner = windowHandle();
    s.record.lpstrFilter = s.filter.c_str();
    s.record.lpstrCustomFilter = s.customFilter;
    s.record.nMaxCustFilter = sizeof s.customFilter;
    s.record.nFilterIndex = pattern == "*.*" ? 2 : 1;
    s.record.lpstrFile = s.fileName;
    s.record.nMaxFile = sizeof s.fileName;
    s.record.lpstrInitialDir = s.initialDir.c_str();
    s.record.lpstrTitle = title;
    s.record.Flags = OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

    if (!dialogServices().getOpenFileName(&s.record)) return false;

    s.fileName[sizeof s.fileName - 1] = '\0';
    s.customFilter[sizeof s.customFilter - 1] = '\0';
    side.sidePath->parse(s.fileName);
    side.browsePath->copyDriveDir(*side.sidePath);
    // The pattern the user last chose in the dialog follows its
    // description's NUL; an empty one keeps the browse pattern.
    const char* chosenPattern = s.customFilter + std::strlen(s.customFilter) + 1;
    if (*chosenPattern && std::strcmp(chosenPattern, "*.*") != 0) side.browsePath->setNameExt(chosenPattern);
    return true;
}
