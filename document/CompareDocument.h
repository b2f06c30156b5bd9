// One comparison as the window shows it: the two sides, their aligned rows,
// and the per-comparison view and edit state (first row shown, current row,
// mark, split mode, the steps that undo and redo edits). Also the navigation
// questions the window asks, editing with undo, and the comparison as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/Sides.h"
#include "engine/PairList.h"
#include "sides/CompareSide.h"
#include "strings/DynString.h"
#include "strings/FilePath.h"

class DocumentOwner;
class LineList;
class SaveQuestions;
class ProgressMonitor;
class Settings;
struct ColumnSpec;

// Receives a text piece by piece, in order; returning false stops the text.
// A piece of no bytes asks only whether to go on.
using TextSink = std::function<bool(const char* bytes, size_t count)>;

class CompareDocument {
public:
    // Both sides without a path, both base paths empty, no rows, no mark,
    // no undo state. owner may be none (tests, the console front end): then
    // operations that would show progress run without a monitor.
    explicit CompareDocument(DocumentOwner* owner = nullptr);
    // Discards the undo state, then destroys the sides (their contents are
    // released and their temporary files removed), the base paths and rows.
    ~CompareDocument();
    CompareDocument(const CompareDocument&) = delete;
    CompareDocument& operator=(const CompareDocument&) = delete;

    // --- sides and comparison ---

    // leftBase and rightBase become LeftPath and RightPath; each side is
    // closed, takes LeftFile (RightFile) as its path and shows that text as
    // its display name.
    void takePathsFromSettings(const Settings& record);
    // Loads both sides and compares them (defined with the sides). Discards
    // the undo state first. 0 done, -1 a side failed or the user cancelled:
    // failedSide then names the side that did not open (0 for a cancel or
    // a failed comparison) and errorText holds its reason, empty when none
    // is known. When memory runs out on the way, the rows are emptied, both
    // sides closed (their temporary files deleted) and errorText is "Not
    // enough memory to compare LEFT and RIGHT"; the result is -1.
    [[nodiscard]] int reloadAndCompare(ProgressMonitor* monitor);
    // Compares the loaded contents again, or reloads when a side has none
    // (defined with the sides). Discards the undo state first. 0 or -1,
    // running out of memory as reloadAndCompare does.
    [[nodiscard]] int compareAgain();
    // Exchanges the sides (path, archive folder, display name; each side's
    // content released) and the two base paths. The caller refreshes.
    void swapSides();
    // Names what side 0 (left) or 1 (right) compares: the undo state is
    // discarded, the side closes (its temporary file removed, its content
    // released) and takes text as its path and shown name, and the side's
    // remembered base path follows it. The caller refreshes.
    void setSidePath(int side, const char* text);
    // The left content's reopen() when nonzero, else the right's; 0 for a
    // side without content. 2 a file was modified, 1 (or -1) it is gone.
    // changedSide, when given, becomes the side that answered (1 left,
    // 2 right, 0 when nothing changed).
    [[nodiscard]] int16_t checkChanges(int* changedSide = nullptr);
    // Closes both sides and removes their temporary files (defined with the
    // sides).
    void closeSides();
    // The document of the pair of a row of a directory-style comparison
    // (defined with the sides), or none with the reason in errorText. When
    // monitor holds none a progress monitor is made for the owner and left
    // in it; after a failure the slot is empty.
    std::unique_ptr<CompareDocument> openPair(int32_t row, std::unique_ptr<ProgressMonitor>& monitor);
    // The side content's itemName of the row's line on side 0 (left) or 1
    // (right), or none (defined with the sides).
    DynStringPtr itemNameOf(int32_t row, int side);
    // The side content's column table, an empty table without content
    // (defined with the sides).
    ColumnSpec* columnTableOf(int side, int layout);
    // The larger of the two sides' line counts.
    int32_t maxLineCount() const;
    // topRow = min(topRow, limit).
    void clampTopRow(int32_t limit);

    // --- rows shown ---

    // True when matching areas are hidden (Options bit 0x04 clear in the
    // process-wide settings; without settings nothing is hidden).
    static bool matchingHidden();
    // The navigation mode of the rows the view shows: 1 (differing rows
    // only) when matching areas are hidden, else 0 (every row).
    static int hiddenMode() { return matchingHidden() ? 1 : 0; }
    // A row is shown when matching areas are not hidden or its flags hold
    // 0x01 or 0x40.
    static bool isShown(const AlignedPair& pair);

    // --- mark ---

    int32_t markLow() const { return markAnchor < markEnd ? markAnchor : markEnd; }
    int32_t markHigh() const { return markAnchor < markEnd ? markEnd : markAnchor; }
    // For i < 0: whether a mark exists (markAnchor >= 0); else whether i lies
    // in markLow() .. markHigh().
    bool isMarked(int32_t i) const;
    // Swaps anchor and end when the end lies before the anchor.
    void normaliseMark();
    // No mark: markAnchor = markEnd = -1, markSides = kNoSide.
    void removeMark();

    // --- navigation ---
    // A row is differing when its flags hold 0x01, else equal. mode > 0
    // seeks differing rows and passes over equal ones, mode < 0 the reverse,
    // mode 0 passes over nothing.

    // From start on: with count > 0 the count-th row of the sought kind after
    // start, with count 0 start itself when it is of the sought kind (or mode
    // is 0), else the next such row; with count < 0 the first row of the next
    // stretch of the sought kind. A negative start counts as 0; start itself
    // when there is no row start. At the end of the rows: -1 for count 0,
    // else the last row found (start when none).
    int32_t nextOfKind(int32_t start, int32_t count, int mode);
    // The same backwards; with count < 0 the first row of the previous
    // stretch of the sought kind. 0 for start 0; the last row found (start
    // when none) when the walk reaches row 0.
    int32_t previousOfKind(int32_t start, int32_t count, int mode);
    // The differences as Next and Previous Difference step through them:
    // stretches of differing rows (mode 1). count: how many there are;
    // number: 1 + how many start before or at pair (the one that holds pair,
    // or the last one before it; 0 before the first). A single walk of the
    // rows.
    struct DifferencePlace {
        int32_t number = 0;
        int32_t count = 0;
    };
    DifferencePlace differencePlace(int32_t pair);
    // The number of rows not of the passed-over kind between from and to,
    // counting to and not from, negative upwards; 0 when there is no row from.
    int32_t distanceOfKind(int32_t from, int32_t to, int mode);
    // distanceOfKind(topRow, row, 1 when matching areas are hidden, else 0).
    int32_t distanceFromTop(int32_t row);

    // --- searching ---

    // What findText looks for.
    struct SearchRequest {
        const char* text = "";   // a part of a line; the empty text is found nowhere
        bool matchCase = false;  // else ASCII letters match either case
        bool forward = true;     // down from the row after `from`, else up from the one before
    };
    // Where findText found its text: the row and the side (1 left, 2 right;
    // the left side first when both hold it), or row -1 when nothing holds it.
    struct SearchHit {
        int32_t row = -1;
        int side = 0;
    };
    // The first shown row after (or before) `from` with a line that holds the
    // request's text, going round the end of the rows once; `from` itself is
    // looked at last. from -1 starts at the first (or last) row.
    SearchHit findText(const SearchRequest& request, int32_t from);
    // The row that shows line `line` (0-based) of side 1 or 2, or the first
    // row below it when that line is not shown (hidden or removed); -1 when
    // the side has no such line in any row.
    int32_t rowOfLine(int side, int32_t line);

    // --- editing and undo ---

    // Status of paste.
    static constexpr int kEditDone = 0;
    static constexpr int kEditNotPossible = 1;  // no content, or a directory list: nothing changed
    static constexpr int kEditStopped = -1;     // memory ran short: the rows changed so far stay

    // Replaces, on side (1 left, 2 right), the lines of count rows from row
    // by the lines of text (adopted; CR or CR LF ends a line, a lone LF is
    // part of its line, a final line end starts no empty line). Rows beyond
    // the given ones are reused while they have no line on that side, else
    // new rows are inserted; surplus rows lose their line on that side. Every
    // row touched gets 0x01 and the side's edit flag. The paste becomes the
    // step undo() takes back next, and the steps that redo() would have
    // repeated are dropped. A row outside 0 .. pairCount is kEditNotPossible.
    // The text is UTF-8 with utf8 (a Unicode clipboard, or textOfRows of a
    // document with a Unicode side), else ANSI; each line is converted to the
    // side's own form (TextContent::addInsertedLine).
    [[nodiscard]] int paste(int side, int32_t row, int32_t count, DynStringPtr text, bool utf8 = false);
    // Puts newRows' lines of side into the rows from start (see paste; count
    // rows are overwritten first). Returns the size of the edited window
    // afterwards: the rows overwritten plus twice the rows inserted (each
    // inserted row also pushes a row of the old window down). When memory
    // runs short the insertion stops there, the rows behind are kept.
    int32_t applyRows(int side, int32_t start, int32_t count, PairList& newRows);
    // Copies the saved rows (lines and flags) over count rows from start,
    // inserting the rest behind them, or removing the surplus when fewer
    // rows are saved. Returns the number of saved rows written.
    int32_t restoreRows(int32_t start, int32_t count, PairList& rows);
    // Copies of up to count rows from start, or none when memory is short.
    std::unique_ptr<PairList> saveRows(int32_t start, int32_t count);
    // Takes back the last edit step (a paste or a clear) that is not undone
    // yet and makes it the next step redo() repeats. 1 done, 0 when there is
    // nothing to undo (also when the rows were compared anew since the edit:
    // the saved rows describe another comparison and every step is dropped).
    [[nodiscard]] int16_t undo();
    // Repeats the step undo() took back last. 1 done, 0 when there is none
    // (a new edit drops the steps that could be redone).
    [[nodiscard]] int16_t redo();
    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    // Drops every undo and redo step; inserted lines that only they referred
    // to are removed from their side's store.
    void discardUndo();
    // Clear: every marked row that is shown loses its line on each marked
    // side and gets that side's edit flag (not 0x01); then the mark is
    // removed. The clear is an edit step for undo. When memory is too short
    // to record it, every step is dropped first and the cleared inserted
    // lines leave the store.
    void clearMarked();

    // --- saving ---

    // Saves the modified sides (SaveAnswer), asking through `questions`:
    // "<name>\n\nSave Modifications?" for each modified side, left first
    // (Cancel on the left stops before the right is asked); then, for a side
    // answered Yes, whether to save as UTF-8 when its encoding cannot hold a
    // character, and whether to save a read-only file anyway (No to either
    // cancels). Each side answered Yes is written to a new file; then the
    // written files take the sources' names, left first, in one SaveSession
    // that keeps both compared files, so that neither is ever taken as the
    // other's backup. A file changed since it was loaded (or already saved
    // in this save: one file on both sides) is refused and said so; any
    // failure is told and counts as Cancel; a backup that had to take
    // another name than the first of its order is named. kNothingToSave
    // when no side was modified (or a side has no content).
    [[nodiscard]] int saveModifications(SaveQuestions& questions);

    // --- the comparison as text ---

    // The text of the marked rows, or of every row when there is no mark,
    // leaving out rows that are not shown; CR LF line ends. With one side
    // marked: that side's line texts. Otherwise a header with both shown
    // names, a separator, then per row the left and right part (a five-digit
    // line number, a blank and the text with tabs expanded, or six blanks)
    // joined by "+ " for differing and context rows and "| " for equal rows.
    // width 0 (clipboard) keeps every part whole; a nonzero width (printing)
    // cuts the two columns so that each line has at most width characters.
    // None when memory runs out or the text would reach 2 GB.
    //
    // When a side is Unicode (textIsUtf8) the text is UTF-8: ANSI lines are
    // mapped through the code page and the columns count display columns.
    // Otherwise it is the sides' bytes, as they are.
    // A columnLimit above 0 cuts the two-column text as the sink form below
    // does (the text of one side is never cut).
    DynStringPtr textOfRows(int32_t width, int32_t columnLimit = 0);
    // True when textOfRows gives UTF-8: one side's file is Unicode, or a
    // side holds a line its ANSI code page cannot (see lineIsUtf8).
    bool textIsUtf8() const;
    // True when the two-column text (both sides, with the header) is UTF-8:
    // textIsUtf8, or a shown name holds UTF-8 (a POSIX file name, an archive
    // member's, a label typed on POSIX), which an ANSI text would misread.
    bool rowsTextIsUtf8();
    // The same text, without its terminating NUL, handed to sink in pieces
    // of at most kTextPiece bytes, never held whole. A piece ends at a line
    // end unless one line alone is longer than a piece, and never splits a
    // CR LF pair. An empty text makes no call. 0 when the whole text was
    // handed over; -1 when the sink returned false (no further call follows)
    // the piece buffer could not be allocated or sink is empty (no call).
    // A columnLimit above 0 also cuts each side's part of a two-column line
    // (its number and text) to at most that many characters, the last two
    // of a cut part replaced by "..". The left column, to which every row
    // pads its left part, is the widest left part; with boundPadding, when
    // a left part is over 1,024 characters, it is at most 8 times the mean
    // left part (but never below 80), and a left part longer than the
    // column is still written whole (up to its cut), the marker right
    // behind it. So no part is cut to keep the columns, and padding adds at
    // most 1,024 bytes a row, or 8 times the left parts' bytes and 80 a row,
    // whatever the width.
    // With escapeControls the control characters of names and lines become
    // their escapes (strings/ControlEscapes.h) before the columns are
    // measured, so that no name or line can end a row or drive a terminal.
    [[nodiscard]] int textOfRows(int32_t width, const TextSink& sink, int32_t columnLimit = 0,
                                 bool escapeControls = false, bool boundPadding = false);
    static constexpr size_t kTextPiece = 65536;

    // --- fields ---

    PairList pairs;                  // the aligned rows
    CompareFindings findings;        // what the filters did, the moved blocks (text comparisons)
    // The text of the rows marks a differing row one of whose lines is in a
    // moved block with "M" (talve-cli --moved). A row a line filter took
    // out is marked "~" in any case.
    bool markMovedRows = false;
    FilePath leftBase;               // remembered left path (Select dialog; "LeftPath")
    FilePath rightBase;              // the same for the right ("RightPath")
    CompareDocument* parent = nullptr;  // the document this one was opened from, not owned
    DocumentOwner* owner = nullptr;  // the window; progress monitors are made for it
    CompareSide left;
    CompareSide right;
    int32_t topRow = 0;              // pair index shown in the first row of the view
    int32_t cursorRow = -1;          // the current pair
    int16_t markSides = kNoSide;     // Sides: none, left, right or both
    int16_t splitMode = kSplitScreen;  // SplitMode: both panes, the left or the right alone
    int32_t markAnchor = -1;         // pair where the mark began, -1 for no mark
    int32_t markEnd = -1;            // pair where the mark ends
    DynString errorText;             // message of the last failed openPair or refresh
    int16_t failedSide = 0;          // after a failed refresh: 1 left, 2 right did not open

    // One edit step: a window of rows and what it held on the other side of
    // the step. Undoing (or redoing) puts `rows` over the `count` rows from
    // `row` and keeps what they held as the step in the other direction.
    struct EditStep {
        std::unique_ptr<PairList> rows;  // the window's rows before the step (after it, for redo)
        int32_t row = 0;                 // first row of the window
        int32_t count = 0;               // rows the window has now
    };
    std::vector<EditStep> undoSteps;  // oldest first; the last is undone next
    std::vector<EditStep> redoSteps;  // the last undone step last

private:
    CompareSide& sideOf(int side) { return side == kLeftSide ? left : right; }
    // One side's questions of saveModifications; on Yes the side is written
    // to a new file, kept in `written` for replaceSource.
    int askToSaveSide(CompareSide& side, int sideBit, SaveQuestions& questions, std::unique_ptr<LineList>& written);
    // reloadAndCompare's steps, and its answer to memory running out.
    int loadAndCompare(ProgressMonitor* monitor);
    int outOfMemory();
    // Set by applyRows: whether memory ran short, and how many of the new
    // rows went into the document.
    bool editStopped_ = false;
    int32_t rowsPlaced_ = 0;
    // The rows' generation when the steps were recorded.
    uint32_t undoGeneration_ = 0;
    // Pushes the step of the window of count rows from row whose earlier rows
    // are saved, dropping the redo steps.
    void recordStep(std::unique_ptr<PairList> saved, int32_t row, int32_t count);
    // Moves the last step of `from` to `to`, reversed, applying it.
    int16_t replayStep(std::vector<EditStep>& from, std::vector<EditStep>& to);
    // Removes from the stores the inserted lines that the dropped steps name
    // and neither the rows nor a remaining step do.
    void releaseLines(std::vector<EditStep>& dropped);
};

// The column widths of a printed comparison line ("left", marker, blank,
// "right"): with a nonzero width and left + right + 2 > width, the excess
// is taken half (rounded down) from left as far as it can give, the rest
// from right, and what right cannot give from left again; neither goes
// below 0. Otherwise both stay.
void fitColumnsToWidth(int32_t& left, int32_t& right, int32_t width);

// The label of copyLabel(i, marker, width, tabSize, text, 0), written into
// label (room for kCopyLabelRoom bytes, no NUL); returns its length.
constexpr int kCopyLabelRoom = 12;
int formatCopyLabel(char* label, int32_t i, int marker, int width);

// The text part of copyLabel(i, marker, width, tabSize, text, 0) for the
// length bytes at text: the text with its tabs expanded under the same rule
// (no tab, more than 1024 characters, or tabs times the tab size above
// 1024: unchanged; a tab size below 1 counts as 1). Sets expandedLength and
// returns text itself when it is unchanged, else scratch holding the
// expansion (room for kCopyTabRoom bytes). With scratch none only the
// length is computed (the result is then none when the text would change).
constexpr size_t kCopyTabRoom = 2048;
const char* expandCopyTabs(const char* text, size_t length, int tabSize, char* scratch,
                           size_t& expandedLength);

// Walks the marked rows that are shown: from markLow() (when a mark exists)
// on while isMarked holds.
class MarkedPairs {
public:
    explicit MarkedPairs(CompareDocument& document);
    // The next marked row that is shown, or none at the end of the mark.
    AlignedPair* next();
    // Index of the row next() returned last.
    int32_t index() const { return index_; }

private:
    CompareDocument& document_;
    int32_t index_ = -1;
    int32_t nextIndex_ = 0;
};
