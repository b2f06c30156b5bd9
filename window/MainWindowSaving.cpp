// Saving the main window's comparison: the document decides what is asked
// and saved (CompareDocument::saveModifications); the window shows its
// questions and messages as message boxes.
#include "document/CompareDocument.h"
#include "window/MainWindow.h"

SaveReply MainWindow::ask(const char* text, bool withCancel) {
    const int answer = message(text, withCancel ? MB_YESNOCANCEL : MB_YESNO);
    if (answer == IDYES) return SaveReply::Yes;
    return answer == IDNO ? SaveReply::No : SaveReply::Cancel;
}

void MainWindow::tell(const char* text) { message(text, MB_OK); }

int MainWindow::askToSave() { return document->saveModifications(*this); }
