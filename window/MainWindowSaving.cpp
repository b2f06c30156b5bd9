// Saving the main window's comparison: one question a modified side, the
// encoding and read-only questions, and both compared files replaced in one
// save session.
#include "document/CompareDocument.h"
#include "engine/LineList.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "window/MainWindow.h"

int MainWindow::askSide(CompareSide& side, int sideBit, std::unique_ptr<LineList>& written) {
    DynString question(side.shownName(), "\n\nSave Modifications?");
    const int answer = message(question.str(), MB_YESNOCANCEL);
    if (answer != IDYES) return answer == IDNO ? kNotSaved : kSaveCancelled;
    // A character that the file's encoding cannot hold is never replaced:
    // the file is written as UTF-8 when the user agrees, else left alone.
    auto* text = dynamic_cast<TextContent*>(side.content.get());
    if (text && !text->saveAsUtf8 && text->unstorableLine(document->pairs.firstBlock.get(), sideBit) != -1) {
        DynString convert(side.shownName(),
                          "\n\nSome characters cannot be stored in the file's encoding. Save as UTF-8?");
        if (message(convert.str(), MB_YESNO) != IDYES) return kSaveCancelled;
        text->saveAsUtf8 = true;
    }
    // No keeps the file and the edits: the operation that asked stops.
    if (side.content->sourceReadOnly()) {
        DynString readOnly(side.shownName(), " is read-only. Save anyway?");
        if (message(readOnly.str(), MB_YESNO) != IDYES) return kSaveCancelled;
    }
    written = side.content->writeMerged(document->pairs.firstBlock.get(), sideBit);
    if (!written) {
        DynString failure(side.shownName(), "\n\nCannot Store Modifications");
        message(failure.str(), MB_OK);
        return kSaveCancelled;
    }
    return kSaved;
}

int MainWindow::askToSave() {
    CompareDocument& d = *document;
    if (!d.left.content || !d.right.content) return kNothingToSave;
    const bool leftChanged = d.pairs.anyFlag(kPairLeftEdited);
    const bool rightChanged = d.pairs.anyFlag(kPairRightEdited);
    if (!leftChanged && !rightChanged) return kNothingToSave;

    std::unique_ptr<LineList> leftWritten;
    std::unique_ptr<LineList> rightWritten;
    int leftResult = -1;  // not asked
    int rightResult = -1;
    if (leftChanged) {
        leftResult = askSide(d.left, kPairLeftEdited, leftWritten);
        if (leftResult == kSaveCancelled) return kSaveCancelled;
    }
    if (rightChanged) rightResult = askSide(d.right, kPairRightEdited, rightWritten);

    // The files written take the sources' names, left first, even when the
    // right side's question was cancelled. A failure there keeps the
    // document: the user is told, and it counts as Cancel. Both compared
    // files survive the save, whatever the sides' backup names; a backup
    // that had to take another name than the usual one is named.
    SaveSession session;
    session.keep(*d.left.content);
    session.keep(*d.right.content);
    auto replace = [this, &session](CompareSide& side, std::unique_ptr<LineList>& written, int& result) {
        if (!written) return;
        if (side.content->replaceSource(*written, session) != 0) {
            DynString failure(side.shownName(), session.refusedAsChanged()
                                                    ? "\n\nFile has been modified\n\nCannot Store Modifications"
                                                    : "\n\nCannot Store Modifications");
            message(failure.str(), MB_OK);
            result = kSaveCancelled;
        } else if (session.lastBackupPassedOver()) {
            DynString saved(side.shownName(), "\n\nSaved. The old text is kept as ");
            saved.append(session.lastBackup());
            message(saved.str(), MB_OK);
        }
        written.reset();
    };
    replace(d.left, leftWritten, leftResult);
    replace(d.right, rightWritten, rightResult);

    if (leftResult == -1 || leftResult == kSaved) return rightResult == -1 ? kSaved : rightResult;
    return leftResult;
}
