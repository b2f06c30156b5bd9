// What saving a comparison asks of whoever shows it: its questions and its
// messages. The main window answers with message boxes; tests answer from a
// script. The texts are complete ("<name>\n\nSave Modifications?"); the
// owner only shows them.
#pragma once

// Outcomes of saving a comparison (CompareDocument::saveModifications).
// The values are those of the message-box answers they stand for (IDCANCEL,
// IDYES, IDNO), so that a caller passing an answer on keeps its meaning.
enum SaveAnswer : int {
    kNothingToSave = 0,  // no side was modified
    kSaveCancelled = 2,  // the user cancelled, or a save failed: the comparison stays
    kSaved = 6,          // the sides asked about were saved
    kNotSaved = 7,       // the user chose not to save
};

// The user's answer to one question.
enum class SaveReply : int { Yes, No, Cancel };

class SaveQuestions {
public:
    virtual ~SaveQuestions() = default;

    // A question answered Yes or No, or also Cancel when withCancel is set.
    virtual SaveReply ask(const char* text, bool withCancel) = 0;
    // A message the user acknowledges (a failure, or where the old text went).
    virtual void tell(const char* text) = 0;
};
