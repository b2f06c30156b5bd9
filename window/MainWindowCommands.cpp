// The main window's command table: each menu command and accelerator turns
// into the operation of its topic (the files next to this one).
#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "resources/CommandIds.h"
#include "window/DialogCommands.h"
#include "window/ColourScheme.h"
#include "window/MainWindow.h"
#include "window/MarkMode.h"

// Takes the command number from the low word of wParam and passes it to onCommand, so a menu
// choice and an accelerator, which differ only in the high word, follow the same path. One switch
// there hands the number to the method or dialog function that does the work. Several commands
// that leave or reload the shown files go through askToSave first and stop if it is cancelled.
// Scrolling commands are sent on to the window as scroll messages. Display options are flipped as
// bits in the shared Settings record, after which the menu checks are updated and the view is
// redrawn or compared again.
int MainWindow::handleCommand() {
    onCommand(LOWORD(wParam));
    return 0;
}

void MainWindow::onCommand(int command) {
    // Many branches below use document without testing it again, so a command that comes without
    // one is dropped here.
    if (document == nullptr) return;
    // A new command comes before the walk of subdirectories that waited for
    // the list to show: the walk is dropped (a refresh schedules it again).
    subtreeWalkPending = false;
    Settings& s = *settings();
    switch (command) {
        case kCmdExit:
            // Posted, not sent: WM_CLOSE is handled only after this call has returned to the
            // message loop, so the window is not closed while one of its own methods is still
            // running.
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case kCmdSaveModifications:
            // Here only a completed save leads to a refresh. The other callers of askToSave go on
            // with every answer except kSaveCancelled.
            if (askToSave() == kSaved) (void)refresh();
            break;
        case kCmdSwapSides:
            if (rowCount > 0) {
                document->swapSides();
                (void)refresh();
            }
            break;
        case kCmdDirectoryComparison:
            if (askToSave() != kSaveCancelled) returnToParent();
            break;
        case kCmdClose:
            closeShownDocument();
            break;
        case kCmdRefresh:
            if (askToSave() != kSaveCancelled) (void)refresh();
            break;
        case kCmdNextFiles:
        case kCmdPreviousFiles:
            if (askToSave() != kSaveCancelled) openNeighbourPair(command == kCmdNextFiles);
            break;
        case kCmdCopy:
            copyMarked();
            break;
        case kCmdCopyToRight:
        case kCmdCopyToLeft: {
            // The sides are the numbers 1 and 2, so 3 - origin is the opposite one: 3 - 1 = 2 and
            // 3 - 2 = 1.
            const int origin = command == kCmdCopyToRight ? 1 : 2;
            // The mark must lie on the origin side alone; a mark on both sides, or on the target
            // side, makes the command do nothing. Rows of a directory list are copied by
            // copyEntries instead.
            if (rowCount > 0 && document->markAnchor >= 0 && document->markSides == origin &&
                !isDirectoryComparison()) {
                DragCopyMode::copyMarkedRows(*this, origin, 3 - origin);
                document->removeMark();
                invalidateAll();
                paintNow();
            }
            break;
        }
        case kCmdOpenRow:
            if (rowCount > 0 && document->markAnchor >= 0 && isDirectoryComparison()) {
                // cursorRow holds the index of a pair, not a row of the view, so it is translated
                // before the row is opened. A negative result means the pair has no row to open.
                const int row = rowMap.rowOfPair(document->cursorRow);
                if (row >= 0) (void)openPairAt(row);
            }
            break;
        case kCmdPaste:
            pasteMarked();
            break;
        case kCmdClear:
            clearMarked();
            break;
        case kCmdUndo:
        case kCmdRedo:
            // An undo or redo that did something may have changed the number of pairs, and
            // rowCount and columnRange are the window's own copies of document values. They are
            // taken over before the redraw, which follows in either case.
            if ((command == kCmdUndo ? document->undo() : document->redo()) != 0) takeOverPairCount();
            invalidateAll();
            break;
        case kCmdFind:
            (void)findCommand(*this);
            break;
        case kCmdFindNext:
            (void)findNextCommand(*this);
            break;
        case kCmdGoToLine:
            (void)goToLineCommand(*this);
            break;
        // copyEntries takes the side that is read, so copying to the right passes kLeftSide.
        case kCmdCopyEntryToRight: copyEntries(kLeftSide); break;
        case kCmdCopyEntryToLeft: copyEntries(kRightSide); break;
        case kCmdDeleteLeftEntry: deleteEntries(kLeftSide); break;
        case kCmdDeleteRightEntry: deleteEntries(kRightSide); break;
        case kCmdRenameLeftEntry: renameEntry(kLeftSide); break;
        case kCmdRenameRightEntry: renameEntry(kRightSide); break;
        // Unlike copyEntries, synchronise takes the side that is changed: making the right like
        // the left passes kRightSide.
        case kCmdMakeRightLikeLeft: synchronise(kRightSide); break;
        case kCmdMakeLeftLikeRight: synchronise(kLeftSide); break;
        case kCmdRecompare:
            (void)recompare();
            break;
        case kCmdFonts:
            chooseViewFont();
            break;
        // The setting is passed by reference: chooseColour writes to it only when the dialog is
        // accepted, so a cancelled dialog leaves the colour as it was.
        case kCmdNormalForeground: chooseColour(s.NormForeground, "Normal Foreground"); break;
        case kCmdNormalBackground: chooseColour(s.NormBackground, "Normal Background"); break;
        case kCmdDifferenceForeground: chooseColour(s.DiffForeground, "Difference Foreground"); break;
        case kCmdDifferenceBackground: chooseColour(s.DiffBackground, "Difference Background"); break;
        case kCmdInlineForeground: chooseColour(s.InlineForeground, "Inline Difference Foreground"); break;
        case kCmdInlineBackground: chooseColour(s.InlineBackground, "Inline Difference Background"); break;
        case kCmdLeftFile: setSplitMode(kLeftOnly); break;
        case kCmdRightFile: setSplitMode(kRightOnly); break;
        case kCmdSplitScreen: setSplitMode(kSplitScreen); break;
        case kCmdCenterSeparator:
            centerSeparator();
            break;
        case kCmdHideMatching:
            toggleHideMatching();
            break;
        case kCmdTop:
            SendMessageA(hwnd, WM_VSCROLL, SB_TOP, 0);
            break;
        case kCmdBottom:
            SendMessageA(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
            break;
        case kCmdNextDifference:
        case kCmdPreviousDifference:
            // The command number itself travels as the scroll code, so the window's WM_VSCROLL
            // handling has to know these two commands besides the SB_ codes. The horizontal
            // commands below work the same way with WM_HSCROLL.
            SendMessageA(hwnd, WM_VSCROLL, static_cast<WPARAM>(command), 0);
            break;
        case kCmdLeftScroll:
        case kCmdRightScroll:
        case kCmdStartOfLine:
        case kCmdEndOfLine:
            SendMessageA(hwnd, WM_HSCROLL, static_cast<WPARAM>(command), 0);
            break;
        case kCmdLineNumbers:
            // The bit says that numbers are off, so setting it hides them; the exclusive or flips
            // this one bit and leaves the other options alone.
            s.Options ^= kOptNoLineNumbers;
            updateLabelDigits();
            updateMenuChecks();
            invalidateAll();
            paintNow();
            break;
        case kCmdDarkTheme:
            // An explicit choice: from now on the system's theme no longer
            // decides.
            s.Theme = ColourScheme::isDark(s) ? kThemeLight : kThemeDark;
            applyColourScheme();
            break;
        case kCmdShowInline:
            s.Options ^= kOptInlineDiffs;
            updateMenuChecks();
            invalidateAll();
            paintNow();
            break;
        case kCmdSelectFiles:
            (void)selectFilesCommand(*this);
            break;
        case kCmdPrint:
            printCommand(*this);
            break;
        case kCmdPrintSetup:
            printSetupCommand(*this);
            break;
        case kCmdDirectoryOptions:
            (void)directoryOptionsCommand(*this);
            break;
        case kCmdFileOptions:
            (void)fileOptionsCommand(*this);
            break;
        case kCmdFilters:
            (void)filtersCommand(*this);
            break;
        case kCmdMovedOtherEnd:
            goToMovedPartner();
            break;
        case kCmdInlineWords:
            s.Options ^= kOptInlineWords;
            updateMenuChecks();
            invalidateAll();
            paintNow();
            break;
        case kCmdMarkMoved:
            // Moved blocks are found when the sides are compared.
            s.Options ^= kOptNoMovedBlocks;
            updateMenuChecks();
            (void)recompare();
            break;
        case kCmdDescription:
            (void)help.showPopup(kDescriptionTopic);
            break;
        case kCmdHelpIndex:
            (void)help.showTopic(contentsTopic());
            break;
        case kCmdHelpSearch:
            (void)help.searchKeyword("");
            break;
        case kCmdAbout:
            aboutCommand(*this);
            break;
        default:
            break;
    }
}
