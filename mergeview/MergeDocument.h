// The document of the merge view: a base and two versions merged by the
// three-way merge, shown as three columns (left, the merged result, right)
// that are aligned stretch by stretch. The merged result is the one editable
// text: a conflict can take the left lines, the right lines or both in
// either order, and rows can be replaced by pasted lines or cleared. Every
// change is a step that undo and redo take back and bring again, any number
// of times. Saving writes the result through a numbered temporary name and
// keeps the file it replaces as its backup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/ThreeWayMerge.h"
#include "platform/Platform.h"

// The four inputs of a merge view: what is merged and where the result goes,
// with the names the conflict markers and the panes show (empty: the path).
struct MergeRequest {
    std::string base, left, right, output;
    std::string baseLabel, leftLabel, rightLabel;
};

// The columns of the view.
enum class MergePane : uint8_t { Left = 0, Merged = 1, Right = 2, Base = 3 };

// Ways to settle a conflict.
enum class Resolution : uint8_t { TakeLeft, TakeRight, LeftThenRight, RightThenLeft };

class MergeDocument {
public:
    static constexpr int kOpened = 0;
    static constexpr int kOpenFailed = -1;  // errorText says which input and why

    // Status values of save.
    static constexpr int kSaveDone = 0;
    static constexpr int kSaveFailed = -1;  // errorText says why; the output is as it was

    // One stretch of the merge with its lines in the three inputs, its lines
    // in the merged text and its rows in the view.
    struct Block {
        ChunkKind kind;
        int32_t baseStart, baseEnd, leftStart, leftEnd, rightStart, rightEnd;
        bool open;             // a conflict not yet settled
        int32_t mergedStart;   // first line in the merged text
        int32_t mergedCount;   // its lines there
        int32_t rowStart;      // first row of the view
        int32_t rowCount;      // rows: the most lines of any column; a conflict has one at least
    };

    // Loads the three inputs, their lines compared by the options (exactly
    // unless they are relaxed), and merges them. kOpened, or kOpenFailed
    // with errorText set.
    [[nodiscard]] int open(const MergeRequest& request, const CompareOptions& options);
    // Merges texts held in memory (tests); paths in the request only name them.
    [[nodiscard]] int openTexts(const MergeRequest& request, std::string base, std::string left,
                                std::string right);

    const MergeRequest& request() const { return request_; }
    const std::string& errorText() const { return errorText_; }
    const std::string& leftName() const { return labels_.left; }
    const std::string& baseName() const { return labels_.base; }
    const std::string& rightName() const { return labels_.right; }

    // --- the view ---
    int32_t rowCount() const { return rowCount_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    // The block that row `row` belongs to (0 <= row < rowCount()).
    int32_t blockOfRow(int32_t row) const;
    // The text a column shows on a row, without its line end; false when the
    // column has no line there (the row only pads the stretch).
    bool cellText(MergePane pane, int32_t row, std::string& text) const;
    // The line number (from 1) a column shows on a row, 0 for none. The
    // merged column counts the lines of the merged text.
    int32_t cellLine(MergePane pane, int32_t row) const;
    // The widest line of the inputs and the merged text, in bytes.
    int32_t widestLine() const;

    // --- conflicts ---
    // Conflicts not yet settled, and all of them.
    int32_t openConflicts() const;
    int32_t conflictCount() const;
    // Lines of the inputs that already look like conflict markers.
    int32_t markerLines() const { return markerLines_; }
    // The block of the conflict after (before) block `from` (-1: from the
    // start / the end); -1 when there is none.
    int32_t nextConflict(int32_t from) const;
    int32_t previousConflict(int32_t from) const;

    // --- changes (each one an undo step) ---
    // Settles conflict block `block` (taken again, it replaces what the
    // block holds). False when the block is not a conflict.
    bool resolve(int32_t block, Resolution how);
    // Replaces the merged lines shown on rows first..last (inclusive) by
    // `lines` (texts without line ends; each gets the result's line end).
    // Rows that show no merged line change nothing themselves; with none,
    // the lines go in where the first row is. A conflict whose lines change
    // counts as settled. False (and no step) when the rows are out of range
    // or nothing would change (no lines put on rows without merged lines).
    bool replaceRows(int32_t first, int32_t last, const std::vector<std::string>& lines);
    // The lines column `pane` shows on rows first..last, each followed by
    // CR LF; rows without a line in the column give nothing.
    std::string copyRows(MergePane pane, int32_t first, int32_t last) const;

    int undoSteps() const { return static_cast<int>(undo_.size()); }
    int redoSteps() const { return static_cast<int>(redo_.size()); }
    // Takes back the last change (brings back the last undone one): false
    // when there is none.
    bool undo();
    bool redo();
    // The merged text differs from the text last saved (or merged).
    bool modified() const { return changeCount_ != savedChangeCount_; }

    // --- saving ---
    // The merged text as it would be saved: the lines in order; a line that
    // has no line end gets the result's before the next line.
    std::string mergedText() const;
    // The output changed on disk (written, created, removed or replaced by
    // another file) since it was opened or last saved.
    bool outputChangedOnDisk() const;
    // Writes the merged text to the output through a numbered temporary name
    // beside it (".000", ".100", ...), flushed to the disk; an existing output
    // is replaced as a saved side is (SaveSession: it becomes the backup,
    // ".BAK", else ".$RK", ".B01" ...; an older backup is replaced; the
    // inputs are never replaced or taken as the backup; the output's name
    // always holds the old or the new text). On failure the output is as it was and errorText says
    // why. After success modified() is false and savedClean() tells whether
    // no conflict was left open.
    [[nodiscard]] int save();
    bool savedOnce() const { return savedOnce_; }
    // The backup the last save made, "" when the output was new.
    const std::string& backupName() const { return backupName_; }
    bool savedClean() const { return savedClean_; }

private:
    struct Step {
        int32_t at;                        // first merged line replaced
        std::vector<std::string> removed;  // the lines it replaced
        std::vector<std::string> inserted; // the lines it put in
        int32_t firstBlock;                // blocks whose counts and states change
        std::vector<int32_t> countsBefore, countsAfter;
        std::vector<uint8_t> openBefore, openAfter;
    };

    int build(ThreeWayMerge& merge);
    void layout();
    // Lines of an input, as formatted into the result.
    void appendLines(std::vector<std::string>& out, const MergeText& text, int32_t from, int32_t to,
                     bool own) const;
    std::vector<std::string> conflictLines(const Block& block) const;
    std::vector<std::string> resolutionLines(const Block& block, Resolution how) const;
    // Applies a change of merged lines [at, at + removed) in blocks
    // first..last: `anchor` receives the new lines.
    void change(int32_t at, int32_t removedCount, std::vector<std::string> lines, int32_t first,
                int32_t last, int32_t anchor, bool settleTouched, int32_t settle);
    void apply(const Step& step, bool forward);
    void snapshotOutput();
    const MergeText& input(MergePane pane) const;

    MergeRequest request_;
    MergeLabels labels_;
    std::string errorText_;
    MergeText base_, left_, right_;
    std::string lineEnd_ = "\n";
    std::vector<Block> blocks_;
    std::vector<std::string> merged_;  // lines with their line ends as saved
    int32_t rowCount_ = 0;
    int32_t markerLines_ = 0;
    std::vector<Step> undo_, redo_;
    long changeCount_ = 0, savedChangeCount_ = 0, nextChange_ = 0;
    std::vector<long> undoIds_, redoIds_;
    bool savedOnce_ = false;
    bool savedClean_ = false;
    bool outputExisted_ = false;
    platform::FileIdentity outputIdentity_;
    std::string backupName_;
};
