// Saving a comparison: one question a modified side, left first; the
// encoding and read-only questions; both compared files kept by one save
// session while the written files take the sources' names; the refusal of a
// file changed since it was loaded; where the old text went when its usual
// backup name was taken.
#include <memory>

#include "document/CompareDocument.h"
#include "document/SaveQuestions.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"

namespace {

// A read-only old backup is the user's to give up: asked, No keeps it and
// the save takes the next backup name.
class ReadOnlyBackupQuestion : public BackupQuestions {
public:
    explicit ReadOnlyBackupQuestion(SaveQuestions& questions) : questions_(questions) {}
    bool replaceReadOnlyBackup(const char* backup) override {
        const DynString question(backup, "\n\nThis old backup is read-only. Replace it?");
        return questions_.ask(question.str(), false) == SaveReply::Yes;
    }

private:
    SaveQuestions& questions_;
};

}  // namespace

int CompareDocument::askToSaveSide(CompareSide& side, int sideBit, SaveQuestions& questions,
                                   std::unique_ptr<LineList>& written) {
    const DynString question(side.shownName(), "\n\nSave Modifications?");
    const SaveReply answer = questions.ask(question.str(), true);
    if (answer != SaveReply::Yes) return answer == SaveReply::No ? kNotSaved : kSaveCancelled;
    // A character that the file's encoding cannot hold is never replaced:
    // the file is written as UTF-8 when the user agrees, else left alone.
    auto* text = dynamic_cast<TextContent*>(side.content.get());
    if (text && !text->saveAsUtf8 && text->unstorableLine(pairs.firstBlock.get(), sideBit) != -1) {
        const DynString convert(side.shownName(),
                                "\n\nSome characters cannot be stored in the file's encoding. Save as UTF-8?");
        if (questions.ask(convert.str(), false) != SaveReply::Yes) return kSaveCancelled;
        text->saveAsUtf8 = true;
    }
    // No keeps the file and the edits: the operation that asked stops.
    if (side.content->sourceReadOnly()) {
        const DynString readOnly(side.shownName(), " is read-only. Save anyway?");
        if (questions.ask(readOnly.str(), false) != SaveReply::Yes) return kSaveCancelled;
    }
    written = side.content->writeMerged(pairs.firstBlock.get(), sideBit);
    if (!written) {
        const DynString failure(side.shownName(), "\n\nCannot Store Modifications");
        questions.tell(failure.str());
        return kSaveCancelled;
    }
    return kSaved;
}

int CompareDocument::saveModifications(SaveQuestions& questions) {
    if (!left.content || !right.content) return kNothingToSave;
    const bool leftChanged = pairs.anyFlag(kPairLeftEdited);
    const bool rightChanged = pairs.anyFlag(kPairRightEdited);
    if (!leftChanged && !rightChanged) return kNothingToSave;

    std::unique_ptr<LineList> leftWritten;
    std::unique_ptr<LineList> rightWritten;
    int leftResult = -1;  // not asked
    int rightResult = -1;
    if (leftChanged) {
        leftResult = askToSaveSide(left, kPairLeftEdited, questions, leftWritten);
        if (leftResult == kSaveCancelled) return kSaveCancelled;
    }
    if (rightChanged) rightResult = askToSaveSide(right, kPairRightEdited, questions, rightWritten);

    // The files written take the sources' names, left first, even when the
    // right side's question was cancelled. A failure there keeps the
    // document: the user is told, and it counts as Cancel. Both compared
    // files survive the save, whatever the sides' backup names; a backup
    // that had to take another name than the usual one is named.
    SaveSession session;
    ReadOnlyBackupQuestion backupQuestion(questions);
    session.setQuestions(&backupQuestion);
    session.keep(*left.content);
    session.keep(*right.content);
    auto replace = [&questions, &session](CompareSide& side, std::unique_ptr<LineList>& written, int& result) {
        if (!written) return;
        if (side.content->replaceSource(*written, session) != 0) {
            const DynString failure(side.shownName(), session.refusedAsChanged()
                                                          ? "\n\nFile has been modified\n\nCannot Store Modifications"
                                                          : "\n\nCannot Store Modifications");
            questions.tell(failure.str());
            result = kSaveCancelled;
        } else if (session.lastBackupPassedOver()) {
            DynString saved(side.shownName(), "\n\nSaved. The old text is kept as ");
            saved.append(session.lastBackup());
            questions.tell(saved.str());
        }
        written.reset();
    };
    replace(left, leftWritten, leftResult);
    replace(right, rightWritten, rightResult);

    if (leftResult == -1 || leftResult == kSaved) return rightResult == -1 ? kSaved : rightResult;
    return leftResult;
}
