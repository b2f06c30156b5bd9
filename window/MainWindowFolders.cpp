// Folder operations on the rows of a directory comparison: copy to the other
// side, delete, rename, and making one side like the other. The work and its
// safety rules are the document's (FolderOperations, FolderPlan); this file
// asks the questions, shows the preview and the gauge, and refreshes the list.
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/RenameDialog.h"
#include "dialogs/SyncPreviewDialog.h"
#include "document/CompareDocument.h"
#include "document/FolderOperations.h"
#include "document/FolderPlan.h"
#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "platform/win32/WideText.h"
#include "resources/CommandIds.h"
#include "sides/DirectoryContent.h"
#include "window/MainWindow.h"

namespace {

const char* sideWord(int side) { return side == kLeftSide ? "left" : "right"; }

// The rows an operation acts on: the marked rows that are shown, else the
// current row.
std::vector<int32_t> rowsToActOn(CompareDocument& doc) {
    // Collected into a list first, so callers can ask questions and work through the rows without
    // walking the mark again.
    std::vector<int32_t> rows;
    if (doc.markAnchor >= 0) {
        MarkedPairs marked(doc);
        while (marked.next()) rows.push_back(marked.index());
    }
    // Also reached when there is a mark but the walk over it gave no rows. The range test keeps a
    // cursor of -1, or one past the last pair, from being used as an index.
    if (rows.empty() && doc.cursorRow >= 0 && doc.cursorRow < doc.pairs.pairCount) rows.push_back(doc.cursorRow);
    return rows;
}

// The entry of a row on a side, or none.
const DirEntry* entryOf(CompareDocument& doc, int32_t row, int side) {
    CompareSide& s = side == kLeftSide ? doc.left : doc.right;
    // The cast gives null both for a side without content and for content that is not a directory
    // list, so one test below covers both.
    auto* list = dynamic_cast<DirectoryContent*>(s.content.get());
    const AlignedPair* pair = doc.pairs.getPair(row);
    if (!list || !pair) return nullptr;
    return list->entryAt(side == kLeftSide ? pair->left : pair->right);
}

// Turns an entry's name into the form shown in questions and labels. The file operations get the
// unchanged systemText, so the result here must not be passed to them as a path.
std::string shown(const std::string& relative) { return platform::unescapeText(relative.c_str()); }

bool systemHasRecycleBin(const char* path) {
    // The bin belongs to the drive (or share) the path is on.
    const std::wstring wide = platform::wideText(path);
    // The buffer has room for the whole path, its NUL and another MAX_PATH characters, so a long
    // path does not make the call fail for lack of space. The copied path is just a starting
    // content that the call overwrites with the volume's root.
    std::vector<wchar_t> root(wide.begin(), wide.end());
    root.push_back(0);
    root.resize(root.size() + MAX_PATH);
    if (!GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size()))) return false;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    // Anything but S_OK counts as no bin, as does a failed root lookup above. The user is then
    // told that the deletion is final.
    return SHQueryRecycleBinW(root.data(), &info) == S_OK;
}

// The folder flag is not needed, since the shell call takes files and folders alike; the parameter
// keeps the signature that prompts.recycle is called with.
bool systemRecycle(const char* path, bool) {
    std::wstring from = platform::wideText(path);
    from.push_back(L'\0');  // the list ends in two NULs
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_ALLOWUNDO is what sends the item to the bin. The other flags suppress the shell's
    // questions and error boxes, because the caller has already asked and reports failures itself.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // The shell can return zero although part of the work was aborted, so both results must be
    // good before the item counts as recycled.
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

// A monitor that only counts, for planning without a window (tests).
std::unique_ptr<ProgressMonitor> monitorFor(MainWindow& window, int32_t stages) {
    return window.makeProgressMonitor(stages);
}

}  // namespace

// Reads the list again after a folder operation and puts the view back where it was. Top, cursor
// and sides are saved first because refresh may reset them, and they are limited to the new last
// pair: with a top of 40 and 30 pairs left, the view starts at pair 29. A mark over several rows
// shrinks to the cursor's row. If refresh fails or the list is empty, nothing is restored.
void MainWindow::reloadInPlace() {
    const int32_t top = document->topRow;
    const int32_t cursor = document->cursorRow;
    const int16_t sides = document->markSides;
    if (refresh() != 0) return;
    const int32_t last = document->pairs.pairCount - 1;
    if (last < 0) return;
    document->topRow = std::min(top, last);
    if (cursor >= 0) {
        document->cursorRow = document->markAnchor = document->markEnd = std::min(cursor, last);
        document->markSides = sides;
    }
    updateRanges();
    invalidateAll();
    paintNow();
}

// Copies the acted-on rows from one side to the other, one entry at a time. An entry that exists
// on the target is first refused with kExists, then copied again with replacing allowed if the
// user agrees. The list is reloaded once, after the loop, so the collected row numbers stay valid
// throughout.
void MainWindow::copyEntries(int from) {
    if (!isDirectoryComparison() || rowCount <= 0) return beep(MB_ICONEXCLAMATION);
    CompareDocument& doc = *document;
    const int to = from == kLeftSide ? kRightSide : kLeftSide;
    std::string why;
    const std::string source = folderRootOf(doc, from, why);
    // An empty root means that this side has no folder to work on, and why then holds the reason
    // to show.
    if (source.empty()) {
        message(why.c_str(), MB_OK);
        return;
    }
    const std::string target = folderRootOf(doc, to, why);
    if (target.empty()) {
        message((why + "\n\nNothing is copied into an archive.").c_str(), MB_OK);
        return;
    }
    // The constructor takes the left root first and the right root second, whichever way the copy
    // goes.
    FolderOperations operations(from == kLeftSide ? source : target, from == kLeftSide ? target : source);
    int copied = 0;
    bool stop = false;
    for (const int32_t row : rowsToActOn(doc)) {
        const DirEntry* entry = entryOf(doc, row, from);
        // A row may have an entry on the other side only; there is nothing to copy from it.
        if (!entry) continue;
        const std::string relative = entry->systemText();
        int result = operations.copy(from, relative, false);
        if (result == FolderOperations::kExists) {
            const std::string question =
                (entry->attributes & kAttrDirectory)
                    ? target + shown(relative) + "\\\n\n" + "holds " + std::to_string(operations.replacingCount()) +
                          " file(s) that the " + sideWord(from) + " folder would replace. Replace them? " +
                          "Each replaced file is kept as its backup."
                    : target + shown(relative) + "\n\nexists on the " + sideWord(to) + " side. Replace it with the " +
                          sideWord(from) + " one? The replaced file is kept as its backup.";
            const int answer = message(question.c_str(), MB_YESNOCANCEL);
            // Cancel ends the whole run, while No passes over this entry only. Entries copied
            // before a Cancel stay copied, and the reload below still shows them.
            if (answer == IDCANCEL) break;
            if (answer != IDYES) continue;
            result = operations.copy(from, relative, true);
        }
        if (result != FolderOperations::kDone) {
            message(operations.errorText().c_str(), MB_OK);
            stop = true;
            break;
        }
        ++copied;
    }
    (void)stop;
    if (copied > 0) reloadInPlace();
}

// Deletes the acted-on entries of one side after a single question for all of them. The names are
// gathered first, because the question has to list them, and the deletion then works from those
// copies. Whether a Recycle Bin exists is settled before the question, as its wording depends on
// it.
void MainWindow::deleteEntries(int side) {
    if (!isDirectoryComparison() || rowCount <= 0) return beep(MB_ICONEXCLAMATION);
    CompareDocument& doc = *document;
    std::string why;
    const std::string root = folderRootOf(doc, side, why);
    if (root.empty()) {
        message((why + "\n\nNothing is deleted from an archive.").c_str(), MB_OK);
        return;
    }
    std::vector<std::string> names;
    std::string list;
    for (const int32_t row : rowsToActOn(doc)) {
        const DirEntry* entry = entryOf(doc, row, side);
        if (!entry) continue;
        names.push_back(entry->systemText());
        // The question names at most 12 entries so that the box stays readable: with 15 entries it
        // lists 12 and adds "... and 3 more". All 15 are in names and are deleted.
        if (names.size() <= 12) {
            list += "    " + shown(names.back());
            if (entry->attributes & kAttrDirectory) list += "\\ (the folder and all in it)";
            list += "\n";
        }
    }
    if (names.empty()) return beep(MB_ICONEXCLAMATION);
    if (names.size() > 12) list += "    ... and " + std::to_string(names.size() - 12) + " more\n";
    auto hasBin = prompts.hasRecycleBin ? prompts.hasRecycleBin : systemHasRecycleBin;
    const bool bin = hasBin(root.c_str());
    const std::string question = "Delete from the " + std::string(sideWord(side)) + " side (" + root + "):\n\n" +
                                 list + "\n" +
                                 (bin ? "They go to the Recycle Bin." : "There is no Recycle Bin here: they are deleted for good.");
    if (message(question.c_str(), MB_YESNO) != IDYES) return;
    // Only one side is touched, so the other root is left empty.
    FolderOperations operations(side == kLeftSide ? root : std::string(), side == kRightSide ? root : std::string());
    // The same answer that worded the question decides here, so what happens matches what the user
    // agreed to.
    if (bin) {
        auto recycle = prompts.recycle ? prompts.recycle : systemRecycle;
        operations.useRecycleBin([recycle](const std::string& path, bool folder) {
            return recycle(path.c_str(), folder) ? FolderOperations::kRecycled : FolderOperations::kRecycleFailed;
        });
    }
    int deleted = 0;
    for (const std::string& name : names) {
        // The first failure ends the run. Entries already removed stay removed, and the list is
        // reloaded if there were any.
        if (operations.remove(side, name) != FolderOperations::kDone) {
            message(operations.errorText().c_str(), MB_OK);
            break;
        }
        ++deleted;
    }
    if (deleted > 0) reloadInPlace();
}

// Renames one entry, even when several rows are marked: the cursor's row, or the lowest marked row
// when there is no cursor. Only the last part of the path is offered for editing, and the folder
// it lies in is passed on through the unchanged relative path.
void MainWindow::renameEntry(int side) {
    if (!isDirectoryComparison() || rowCount <= 0) return beep(MB_ICONEXCLAMATION);
    CompareDocument& doc = *document;
    std::string why;
    const std::string root = folderRootOf(doc, side, why);
    if (root.empty()) {
        message((why + "\n\nNothing in an archive is renamed.").c_str(), MB_OK);
        return;
    }
    const int32_t row = doc.cursorRow >= 0 ? doc.cursorRow : (doc.markAnchor >= 0 ? doc.markLow() : -1);
    const DirEntry* entry = row >= 0 ? entryOf(doc, row, side) : nullptr;
    if (!entry) return beep(MB_ICONEXCLAMATION);
    const std::string relative = entry->systemText();
    const size_t cut = relative.find_last_of('\\');
    // For "sub\a.txt" the cut is at 3 and the name offered is "a.txt"; a path without a backslash
    // is offered whole.
    std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    const std::string label = "&New name of the " + std::string(sideWord(side)) + " " + shown(relative) + ":";
    // The dialog gets a pointer to name and leaves the edited text there, so name must outlive
    // runModal.
    RenameDialog dialog(this, &name, label);
    if (dialog.runModal() != 1) return;
    FolderOperations operations(side == kLeftSide ? root : std::string(), side == kRightSide ? root : std::string());
    if (operations.rename(side, relative, name) != FolderOperations::kDone) {
        message(operations.errorText().c_str(), MB_OK);
        return;
    }
    reloadInPlace();
}

// Makes the target side like the other in three steps: build a plan, show it for approval, then
// run that plan. Nothing is changed on disk before the preview is accepted, and leaving at any
// earlier point returns without a reload.
void MainWindow::synchronise(int target) {
    if (!isDirectoryComparison() || rowCount <= 0) return beep(MB_ICONEXCLAMATION);
    CompareDocument& doc = *document;
    const int source = target == kLeftSide ? kRightSide : kLeftSide;
    // A mark on a single row does not limit the work, since simply moving the cursor leaves such a
    // mark. A mark from pair 5 to 8 plans those rows; one from 5 to 5 plans the whole list.
    const bool markedOnly = doc.markAnchor >= 0 && doc.markLow() != doc.markHigh();
    FolderPlan plan;
    int result;
    {
        // The monitor lives only in this block, so it is gone before a message or the preview
        // appears. It may be null, hence the test before setCaption.
        std::unique_ptr<ProgressMonitor> monitor = monitorFor(*this, 1);
        if (monitor) monitor->setCaption("Comparing the files to synchronise");
        result = plan.build(doc, target, markedOnly, monitor.get());
    }
    if (result == FolderPlan::kCancelled) return;
    if (result != FolderPlan::kPlanned) {
        message((plan.errorText + "\n\nNothing was changed.").c_str(), MB_OK);
        return;
    }
    const std::string what = std::string("Make the ") + sideWord(target) + " side like the " + sideWord(source) +
                             (markedOnly ? " for the marked rows" : "");
    if (plan.empty()) {
        showBox((what + ":\n\nNothing to do: the two sides are alike.").c_str(), title.str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string summary = what + " (" + plan.targetRoot + "):\n" +
                                std::to_string(plan.count(FolderAction::kCopy)) + " copied, " +
                                std::to_string(plan.count(FolderAction::kReplace)) + " replaced, " +
                                std::to_string(plan.count(FolderAction::kDelete)) + " deleted, " +
                                std::to_string(plan.count(FolderAction::kMakeFolder)) + " folders made, " +
                                std::to_string(plan.count(FolderAction::kSkipLink)) + " links passed over.";
    std::vector<std::string> lines;
    {
        // The preview wants separate lines. "ab\r\ncd" gives "ab" with the end at 2, then "cd"
        // from 4; with no further break, the count passed to substr is huge and takes the rest. A
        // closing line break adds no empty line, because start then equals the size.
        const std::string text = plan.describe(5000);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
    }
    SyncPreviewDialog preview(this, summary, std::move(lines));
    if (preview.runModal() != 1) return;

    // Again left root first: the target is the left root only when the left side is being changed.
    FolderOperations operations(target == kLeftSide ? plan.targetRoot : plan.sourceRoot,
                                target == kLeftSide ? plan.sourceRoot : plan.targetRoot);
    auto hasBin = prompts.hasRecycleBin ? prompts.hasRecycleBin : systemHasRecycleBin;
    // The bin matters only when the plan deletes something, so the drive is not asked otherwise.
    if (plan.count(FolderAction::kDelete) > 0 && hasBin(plan.targetRoot.c_str())) {
        auto recycle = prompts.recycle ? prompts.recycle : systemRecycle;
        operations.useRecycleBin([recycle](const std::string& path, bool folder) {
            return recycle(path.c_str(), folder) ? FolderOperations::kRecycled : FolderOperations::kRecycleFailed;
        });
    }
    {
        std::unique_ptr<ProgressMonitor> monitor = monitorFor(*this, 1);
        if (monitor) monitor->setCaption("Synchronising");
        result = operations.run(plan, monitor.get());
    }
    const std::string done = std::to_string(operations.doneCount()) + " of " + std::to_string(plan.actions.size());
    if (result == FolderOperations::kFailed)
        message((operations.errorText() + "\n\nThe synchronisation stopped after " + done +
                 " steps; each file is either as it was or complete.").c_str(),
                MB_OK);
    else if (result == FolderOperations::kCancelled)
        message(("Cancelled after " + done + " steps; each file is either as it was or complete.").c_str(), MB_OK);
    // Reloaded after success, failure and cancelling alike, because steps done before a stop have
    // already changed the folders.
    reloadInPlace();
}

// Adds the folder commands to a menu, greyed out instead of left out when no directory list with
// rows is shown. The document is tested first, so the later conditions are evaluated only when
// there is one. The text after each tab merely displays a key; it does not bind it, so a changed
// key has to be changed in the accelerators too.
void MainWindow::appendFolderCommands(HMENU menu) {
    const bool folders = document != nullptr && isDirectoryComparison() && rowCount > 0;
    const UINT state = MF_STRING | (folders ? MF_ENABLED : MF_GRAYED);
    AppendMenuA(menu, state, kCmdCopyEntryToRight, "Copy to &Right\tAlt+Right");
    AppendMenuA(menu, state, kCmdCopyEntryToLeft, "Copy to &Left\tAlt+Left");
    AppendMenuA(menu, state, kCmdDeleteLeftEntry, "&Delete Left...\tCtrl+Del");
    AppendMenuA(menu, state, kCmdDeleteRightEntry, "D&elete Right...\tCtrl+Shift+Del");
    AppendMenuA(menu, state, kCmdRenameLeftEntry, "Rename Lef&t...\tCtrl+F2");
    AppendMenuA(menu, state, kCmdRenameRightEntry, "Rename Ri&ght...\tCtrl+Shift+F2");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, state, kCmdMakeRightLikeLeft, "&Make Right Like Left...\tCtrl+Alt+Right");
    AppendMenuA(menu, state, kCmdMakeLeftLikeRight, "Make Left Li&ke Right...\tCtrl+Alt+Left");
}
