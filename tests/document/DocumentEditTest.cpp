// Editing a comparison: paste with undo and redo, the line splitting of
// pasted text, insertion across the block boundary, discarding the undo
// state, Clear, and what an allocation failure leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/PairCursor.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

using doctest::shownTexts;
using Texts = std::vector<std::string>;

namespace {

// A document whose sides hold the given lines, with rows given as pairs of
// line indices.
class EditFixture : public ::testing::Test {
protected:
    // Loads the two contents but adds no rows, so the document shows nothing until rows() or
    // appendPair pairs the lines. Lines are counted from 0 on each side.
    void load(const Texts& leftLines, const Texts& rightLines) {
        ASSERT_TRUE(dir.ok());
        document.left.content = doctest::loadText(dir, "LEFT.TXT", doctest::crlfLines(leftLines));
        document.right.content = doctest::loadText(dir, "RIGHT.TXT", doctest::crlfLines(rightLines));
        ASSERT_NE(document.left.content, nullptr);
        ASSERT_NE(document.right.content, nullptr);
    }
    // Call after load(), as the numbers are indices into the loaded lines; kNoLine leaves a side
    // of the row empty. appendPair returns 0 on success.
    void rows(const std::vector<std::pair<int32_t, int32_t>>& lines) {
        for (const auto& [l, r] : lines) ASSERT_EQ(document.pairs.appendPair(l, r), 0);
    }
    // Right lines only: rows (-1, 0), (-1, 1), ...
    void rightOnly(const Texts& lines) {
        // The left side gets a content without lines, not a null one, so it can still be pasted
        // into.
        load({}, lines);
        for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i)
            ASSERT_EQ(document.pairs.appendPair(kNoLine, i), 0);
    }
    // Gives a new string that the caller owns and hands over to paste().
    static DynStringPtr text(const char* s) { return std::make_unique<DynString>(s); }
    // The cast is unchecked: it needs a right content that load() has put there.
    TextContent& rightText() { return static_cast<TextContent&>(*document.right.content); }

    doctest::ScopedSettings settings;
    // Declared before the document, so the directory outlives the contents loaded from its files.
    testsupport::TempDir dir;
    CompareDocument document;
};

}  // namespace

// The arguments of paste are the side (2 is the right one), the first row, the number of rows to
// replace and the text. Three lines over one row turn 6 rows into 8.
TEST_F(EditFixture, PasteThreeOverOneUndoRedoUndo) {
    rightOnly({"P", "Q", "R", "S", "T", "U"});
    ASSERT_EQ(document.paste(2, 1, 1, text("X\r\nY\r\nZ\r\n")), CompareDocument::kEditDone);
    const Texts pasted = {"P", "X", "Y", "Z", "R", "S", "T", "U"};
    const Texts original = {"P", "Q", "R", "S", "T", "U"};
    EXPECT_EQ(shownTexts(document, 2), pasted);
    ASSERT_EQ(document.undoSteps.size(), 1u);
    // The step stores how many rows it now covers and the rows to put back. Undo replaces 5 rows
    // by 3 saved ones, and 8 - 5 + 3 gives the original 6.
    EXPECT_EQ(document.undoSteps.back().count, 5);
    EXPECT_EQ(document.undoSteps.back().rows->pairCount, 3);
    for (int32_t row = 1; row <= 3; ++row)
        EXPECT_EQ(document.pairs.getPair(row)->flags, kPairDiffers | kPairRightEdited) << "row " << row;
    // Row 4 shows R, which was only moved down, so it must not be flagged as edited.
    EXPECT_EQ(document.pairs.getPair(4)->flags, 0);

    ASSERT_EQ(document.undo(), 1);
    EXPECT_EQ(shownTexts(document, 2), original);
    // The saved rows bring back the flags along with the lines.
    EXPECT_FALSE(document.pairs.anyFlag(kPairRightEdited));
    EXPECT_EQ(document.undo(), 0) << "one step only";
    ASSERT_EQ(document.redo(), 1);
    EXPECT_EQ(shownTexts(document, 2), pasted);
    EXPECT_EQ(document.redo(), 0);
    // A redone step can be undone again, so redo has to leave a complete undo step behind.
    ASSERT_EQ(document.undo(), 1);
    EXPECT_EQ(shownTexts(document, 2), original);
    EXPECT_EQ(document.pairs.pairCount, 6);
}

TEST_F(EditFixture, PasteOneOverThreeClearsTheRest) {
    rightOnly({"P", "Q", "R", "S", "T"});
    ASSERT_EQ(document.paste(2, 1, 3, text("X")), CompareDocument::kEditDone);
    // Replacing three rows by one line removes no row. The two rows left over stay without a right
    // line, shown as "-", so the rows below keep their places. They are flagged as edited like the
    // first.
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "X", "-", "-", "T"}));
    for (int32_t row = 1; row <= 3; ++row)
        EXPECT_EQ(document.pairs.getPair(row)->flags, kPairDiffers | kPairRightEdited) << "row " << row;
    EXPECT_EQ(document.undoSteps.back().count, 3);
    ASSERT_EQ(document.undo(), 1);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "R", "S", "T"}));
}

TEST_F(EditFixture, PasteTwoOverTheLastRowAppendsOne) {
    rightOnly({"P", "Q", "R"});
    // Only row 2 is left for two lines, so Y needs a new row at the end. Undo must remove that row
    // again and not merely empty it.
    ASSERT_EQ(document.paste(2, 2, 1, text("X\r\nY\r\n")), CompareDocument::kEditDone);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "X", "Y"}));
    EXPECT_EQ(document.pairs.pairCount, 4);
    ASSERT_EQ(document.undo(), 1);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "R"}));
    ASSERT_EQ(document.redo(), 1);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "X", "Y"}));
}

TEST_F(EditFixture, PastedTextIsSplitAtCarriageReturns) {
    struct Case {
        const char* description;
        const char* text;
        Texts lines;
    };
    // A CR ends a line and an LF directly after it belongs to that line end; any other LF is
    // ordinary text. In "A\r\r\nB" the first CR ends "A", and the second, with its LF, ends an
    // empty line.
    const Case cases[] = {
        {"CR LF ends a line, no empty line at the end", "A\r\nB\r\n", {"A", "B"}},
        {"an LF inside a line stays in it", "A\nB\r\nC", {"A\nB", "C"}},
        {"a lone CR ends a line", "A\rB\r", {"A", "B"}},
        {"an empty line in the middle", "A\r\n\r\nB", {"A", "", "B"}},
        {"a text without line end", "single", {"single"}},
        {"CR CR LF gives an empty line", "A\r\r\nB", {"A", "", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new document with a single row for each case, so the rows shown afterwards are exactly
        // the lines the text was split into.
        CompareDocument fresh;
        fresh.right.content = doctest::loadText(dir, "LINES.TXT", "old\r\n");
        ASSERT_NE(fresh.right.content, nullptr);
        ASSERT_EQ(fresh.pairs.appendPair(kNoLine, 0), 0);
        ASSERT_EQ(fresh.paste(2, 0, 1, text(c.text)), CompareDocument::kEditDone);
        EXPECT_EQ(shownTexts(fresh, 2), c.lines);
    }
}

TEST_F(EditFixture, PasteFillsRowsWithoutALineBeforeInserting) {
    load({"a", "b", "c", "d"}, {"P"});
    // Rows 1 to 3 have a left line only. Y and Z go into the free right places of rows 1 and 2, so
    // nothing is inserted, the left lines stay beside their rows, and row 3 is not touched.
    rows({{0, 0}, {1, kNoLine}, {2, kNoLine}, {3, kNoLine}});
    ASSERT_EQ(document.paste(2, 0, 1, text("X\r\nY\r\nZ")), CompareDocument::kEditDone);
    EXPECT_EQ(document.pairs.pairCount, 4);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"X", "Y", "Z", "-"}));
    EXPECT_EQ(shownTexts(document, 1), (Texts{"a", "b", "c", "d"}));
    // The step covers the three rows that were filled, although the paste was asked to replace
    // just one.
    EXPECT_EQ(document.undoSteps.back().count, 3);
    ASSERT_EQ(document.undo(), 1);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "-", "-", "-"}));
}

TEST_F(EditFixture, PasteAcrossTheBlockBoundary) {
    Texts lines;
    // Enough rows to need more than one block, each with its own text, so a row lost, doubled or
    // moved at a boundary shows up in the comparison.
    for (int i = 0; i < 2100; ++i) lines.push_back("line " + std::to_string(i));
    struct Case {
        const char* description;
        int32_t row;
        int32_t count;
        int32_t pastedLines;
    };
    const Case cases[] = {
        {"as many lines as rows", 1020, 10, 10},
        {"more lines than rows", 1020, 10, 25},
        {"fewer lines than rows", 1015, 20, 3},
        {"a thousand lines before the boundary", 1000, 2, 1000},
    };
    // Loaded once for all the cases. Each case undoes its paste, and the next relies on that,
    // since its expected rows are built from the original lines.
    rightOnly(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string pasted;
        // The expected rows are the lines before the paste, the pasted lines, a "-" for each
        // replaced row without a new line, and the lines behind. With 3 lines over 20 rows that
        // makes 17 dashes and still 2100 rows; with 25 over 10 it makes 2115.
        Texts expected(lines.begin(), lines.begin() + c.row);
        for (int k = 0; k < c.pastedLines; ++k) {
            pasted += "new " + std::to_string(k) + "\r\n";
            expected.push_back("new " + std::to_string(k));
        }
        for (int k = c.pastedLines; k < c.count; ++k) expected.push_back("-");
        expected.insert(expected.end(), lines.begin() + c.row + c.count, lines.end());

        const Texts before = shownTexts(document, 2);
        ASSERT_EQ(document.paste(2, c.row, c.count, text(pasted.c_str())), CompareDocument::kEditDone);
        EXPECT_EQ(shownTexts(document, 2), expected);
        // Adds up the rows block by block, because pairCount is kept separately and could disagree
        // with the chain.
        int32_t chained = 0;
        for (const PairBlock* block = document.pairs.firstBlock.get(); block; block = block->next.get())
            chained += block->fill;
        EXPECT_EQ(chained, document.pairs.pairCount);
        EXPECT_EQ(document.pairs.pairCount, static_cast<int32_t>(expected.size()));
        ASSERT_EQ(document.undo(), 1);
        EXPECT_EQ(shownTexts(document, 2), before);
    }
}

TEST_F(EditFixture, ANewPasteDropsTheLinesOnlyTheOldUndoStateHeld) {
    rightOnly({"P", "Q", "R"});
    ASSERT_EQ(document.paste(2, 0, 1, text("first")), CompareDocument::kEditDone);
    const int32_t firstId = document.pairs.getPair(0)->right;
    // Pasted lines get negative ids that run downwards from kFirstInsertedLine, which keeps them
    // apart from file lines, counted from 0.
    ASSERT_LE(firstId, kFirstInsertedLine);
    ASSERT_EQ(document.undo(), 1);  // the row shows P again; only the redo step holds "first"
    ASSERT_EQ(document.paste(2, 2, 1, text("second")), CompareDocument::kEditDone);
    const int32_t secondId = document.pairs.getPair(2)->right;
    // The second paste drops the redo step, the last holder of "first", so the line leaves the
    // store. This also requires that the id is not given out again: with the same id for "second",
    // the lookup would find something.
    EXPECT_EQ(rightText().insertedLines->find(firstId), nullptr);
    ASSERT_NE(rightText().insertedLines->find(secondId), nullptr);
    EXPECT_STREQ(rightText().insertedLines->find(secondId), "second");
}

TEST_F(EditFixture, DiscardingKeepsLinesTheRowsStillShow) {
    rightOnly({"P", "Q", "R"});
    ASSERT_EQ(document.paste(2, 0, 1, text("kept")), CompareDocument::kEditDone);
    // Row 0 goes on showing this id after both undo steps are gone, so the store has to keep the
    // line.
    const int32_t id = document.pairs.getPair(0)->right;
    ASSERT_EQ(document.paste(2, 1, 1, text("other")), CompareDocument::kEditDone);
    // The second paste's undo rows show Q; its discard must not touch "kept".
    document.discardUndo();
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(shownTexts(document, 2), (Texts{"kept", "other", "R"}));
    EXPECT_NE(rightText().insertedLines->find(id), nullptr);
    EXPECT_EQ(document.undo(), 0);
}

TEST_F(EditFixture, UndoAfterANewComparisonDoesNothing) {
    rightOnly({"P", "Q", "R"});
    ASSERT_EQ(document.paste(2, 1, 1, text("X\r\nY")), CompareDocument::kEditDone);
    // A new comparison of the same contents.
    document.pairs.clear();
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(document.pairs.appendPair(kNoLine, i), 0);
    // The step was recorded for rows that have since been cleared. Undo must refuse it instead of
    // putting old rows into the new comparison, and afterwards the step is no longer offered.
    EXPECT_EQ(document.undo(), 0);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "R"}));
    EXPECT_FALSE(document.canUndo());
}

TEST_F(EditFixture, PasteOutsideTheRowsChangesNothing) {
    rightOnly({"P", "Q"});
    // Two rows have the indices 0 and 1. Row 5 and row -1 are refused before anything changes,
    // while row 2 with a count of 0 is accepted as the end of the list.
    EXPECT_EQ(document.paste(2, 5, 1, text("X")), CompareDocument::kEditNotPossible);
    EXPECT_EQ(document.paste(2, -1, 1, text("X")), CompareDocument::kEditNotPossible);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q"}));
    // Right behind the last row is where a paste appends.
    EXPECT_EQ(document.paste(2, 2, 0, text("R")), CompareDocument::kEditDone);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "Q", "R"}));
}

TEST_F(EditFixture, PasteNeedsATextSide) {
    rightOnly({"P"});
    EXPECT_EQ(document.paste(1, 0, 1, text("X")), CompareDocument::kEditDone);  // the left side is a file too
    // This document has no content on either side, so a pasted line would have no store to go to.
    // The refusal must leave neither a flag nor an undo step.
    CompareDocument empty;
    ASSERT_EQ(empty.pairs.appendPair(kNoLine, kNoLine), 0);
    EXPECT_EQ(empty.paste(2, 0, 1, text("X")), CompareDocument::kEditNotPossible);
    EXPECT_EQ(empty.pairs.getPair(0)->flags, 0);
    EXPECT_EQ(empty.undo(), 0);
}

TEST_F(EditFixture, ClearRemovesTheMarkedLinesOfTheMarkedSides) {
    load({"a", "b", "c", "d"}, {"P", "Q", "R", "S"});
    rows({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    ASSERT_EQ(document.paste(2, 1, 1, text("X")), CompareDocument::kEditDone);
    const int32_t id = document.pairs.getPair(1)->right;
    // With the undo state gone, row 1 is the only holder of the pasted line, which makes it
    // possible to follow the line's removal below.
    document.discardUndo();

    // The anchor lies below the end, as after marking upwards, and rows 1 and 2 must both be
    // cleared. markSides is a set of bits: 1 for left, 2 for right, 3 for both.
    document.markAnchor = 2;
    document.markEnd = 1;
    document.markSides = 2;
    document.clearMarked();
    EXPECT_EQ(shownTexts(document, 2), (Texts{"P", "-", "-", "S"}));
    EXPECT_EQ(shownTexts(document, 1), (Texts{"a", "b", "c", "d"}));
    EXPECT_NE(rightText().insertedLines->find(id), nullptr) << "the clear can be undone";
    document.discardUndo();
    // The row was cleared and the undo step that still held X is now discarded, so nothing refers
    // to the line any more.
    EXPECT_EQ(rightText().insertedLines->find(id), nullptr);
    // Row 2 is checked and not row 1, which was flagged as differing by the earlier paste.
    EXPECT_EQ(document.pairs.getPair(2)->flags, kPairRightEdited);  // cleared, not flagged differing
    EXPECT_FALSE(document.isMarked(-1));
    // Clearing also takes the mark away, so it has to be set again before the next clear.
    EXPECT_EQ(document.markSides, 0);

    document.markAnchor = 0;
    document.markEnd = 3;
    document.markSides = 3;
    document.clearMarked();
    EXPECT_EQ(shownTexts(document, 1), (Texts{"-", "-", "-", "-"}));
    EXPECT_EQ(shownTexts(document, 2), (Texts{"-", "-", "-", "-"}));
    EXPECT_EQ(document.pairs.getPair(0)->flags, kPairLeftEdited | kPairRightEdited);
}

TEST_F(EditFixture, ClearLeavesRowsThatAreNotShown) {
    // With this option off, the rows of kind 0 are hidden. The kind is set before each appendPair
    // and goes to the row appended next, so here only the middle row is shown.
    settings.record.Options &= ~kOptShowMatching;
    load({"a", "b", "c"}, {"a", "B", "c"});
    document.pairs.rowKind = 0;
    ASSERT_EQ(document.pairs.appendPair(0, 0), 0);
    document.pairs.rowKind = 1;
    ASSERT_EQ(document.pairs.appendPair(1, 1), 0);
    document.pairs.rowKind = 0;
    ASSERT_EQ(document.pairs.appendPair(2, 2), 0);
    // The mark spans all three rows, but only row 1 may lose its left line. A user must not lose
    // lines that were not visible when clearing.
    document.markAnchor = 0;
    document.markEnd = 2;
    document.markSides = 1;
    document.clearMarked();
    EXPECT_EQ(shownTexts(document, 1), (Texts{"a", "-", "c"}));
}

TEST_F(EditFixture, UndoTakesBackClearsAndPastesInTurnAndRedoRepeatsThem) {
    rightOnly({"P", "Q", "R"});
    ASSERT_EQ(document.paste(2, 1, 1, text("X")), CompareDocument::kEditDone);
    // Two lines over P: the step's window covers P and X, and X moves down a row.
    ASSERT_EQ(document.paste(2, 0, 1, text("A\r\nB")), CompareDocument::kEditDone);
    ASSERT_EQ(shownTexts(document, 2), (Texts{"A", "B", "X", "R"}));
    document.markAnchor = document.markEnd = 2;
    document.markSides = 2;
    document.clearMarked();
    ASSERT_EQ(shownTexts(document, 2), (Texts{"A", "B", "-", "R"}));
    // The rows expected after each undo, newest step first. The last entry is the original state.
    const std::vector<Texts> back = {
        {"A", "B", "X", "R"},  // the clear
        {"P", "X", "R"},       // the second paste
        {"P", "Q", "R"},       // the first
    };
    for (const Texts& expected : back) {
        ASSERT_EQ(document.undo(), 1);
        EXPECT_EQ(shownTexts(document, 2), expected);
    }
    EXPECT_EQ(document.undo(), 0);
    // Once all the steps are undone, no row may still count as edited.
    EXPECT_FALSE(document.pairs.anyFlag(kPairRightEdited));
    // Walks the list backwards for redo. The last entry is skipped because it is the state already
    // shown, so the first redo must give P, X, R and the second A, B, X, R. The clear is repeated
    // after the loop, as its result is not in the list.
    for (auto it = back.rbegin() + 1; it != back.rend(); ++it) {
        ASSERT_EQ(document.redo(), 1);
        EXPECT_EQ(shownTexts(document, 2), *it);
    }
    ASSERT_EQ(document.redo(), 1);
    EXPECT_EQ(shownTexts(document, 2), (Texts{"A", "B", "-", "R"}));
    EXPECT_EQ(document.redo(), 0);
}

// Whatever block allocation fails, a paste leaves a well-formed list in
// which the old rows keep their order and every row of the window holds the
// old line or a pasted one.
TEST_F(EditFixture, AllocationFailureStopsThePasteWithTheRowsChangedSoFar) {
    Texts lines;
    for (int i = 0; i < 3000; ++i) lines.push_back("l" + std::to_string(i));
    std::string pasted;
    for (int k = 0; k < 2500; ++k) pasted += "p" + std::to_string(k) + "\r\n";
    // The limit goes up one block at a time, so the failure moves to a later point of the paste in
    // each round. Where the paste needs no more than the allowed blocks, it is expected to finish.
    for (long limit = 0; limit < 12; ++limit) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(limit));
        CompareDocument edited;
        edited.right.content = doctest::loadText(dir, "BIG.TXT", doctest::crlfLines(lines));
        ASSERT_NE(edited.right.content, nullptr);
        // The rows are built before the limit is set, so that only allocations made by the paste
        // can fail.
        for (int32_t i = 0; i < 3000; ++i) ASSERT_EQ(edited.pairs.appendPair(kNoLine, i), 0);
        int result;
        {
            setBlockAllocationLimit(limit);
            result = edited.paste(2, 1000, 5, text(pasted.c_str()));
            // -1 lifts the limit again. This must happen before the undo below and before the next
            // round builds its rows.
            setBlockAllocationLimit(-1);
        }
        const Texts shown = shownTexts(edited, 2);
        int32_t chained = 0;
        for (const PairBlock* block = edited.pairs.firstBlock.get(); block; block = block->next.get()) {
            // Blocks may be partly filled only at the end of the chain, and a stopped paste must
            // keep to that as well.
            if (block->next) {
                ASSERT_EQ(block->fill, kPairBlockRows);
            }
            chained += block->fill;
        }
        ASSERT_EQ(chained, edited.pairs.pairCount);
        // Either nothing changed, or the window holds the pasted lines placed
        // so far in order and the rows behind it are all still there.
        int32_t placed = 0;
        // The original lines begin with 'l' and the pasted ones with 'p', so the first letter is
        // enough to count what was placed.
        for (const std::string& s : shown) placed += s[0] == 'p';
        Texts expected(lines.begin(), lines.begin() + 1000);
        for (int32_t k = 0; k < placed; ++k) expected.push_back("p" + std::to_string(k));
        // If anything was placed, the five replaced rows are gone and the old lines go on at 1005;
        // otherwise all of them remain. A complete paste gives 1000 + 2500 + 1995 = 5495 rows.
        expected.insert(expected.end(), lines.begin() + (placed ? 1005 : 1000), lines.end());
        EXPECT_EQ(shown, expected) << "result " << result << ", placed " << placed;
        // The lists hold thousands of lines, so the first row that differs is reported separately.
        if (shown != expected) {
            for (size_t k = 0; k < shown.size() && k < expected.size(); ++k)
                if (shown[k] != expected[k]) {
                    ADD_FAILURE() << "first difference at row " << k << ": " << shown[k] << " vs " << expected[k];
                    break;
                }
        }
        if (result == CompareDocument::kEditDone) {
            EXPECT_EQ(placed, 2500);
        } else {
            EXPECT_EQ(result, CompareDocument::kEditStopped);
            // What the paste did not place is not left in the store.
            int32_t stored = 0;
            auto& content = static_cast<TextContent&>(*edited.right.content);
            // The ids start at -2 and go down by one for each pasted line, so 2500 lines end at
            // -2501. Each id still found must belong to a line that a row shows.
            for (int32_t id = -2; id >= -2501; --id)
                if (content.insertedLines && content.insertedLines->find(id)) ++stored;
            EXPECT_EQ(stored, placed);
        }
        // An undo after a stopped paste gives the original rows back.
        if (edited.canUndo()) {
            ASSERT_EQ(edited.undo(), 1);
            EXPECT_EQ(shownTexts(edited, 2), lines);
        }
    }
}

TEST_F(EditFixture, NamingASideAnewDropsTheUndoState) {
    rightOnly({"P", "Q", "R"});
    ASSERT_EQ(document.paste(2, 1, 1, text("X\r\n")), CompareDocument::kEditDone);
    ASSERT_TRUE(document.canUndo());
    // Here 1 means the right side, whereas paste() takes 2 for it.
    document.setSidePath(1, dir.file("OTHER.TXT").c_str());
    EXPECT_FALSE(document.canUndo()) << "the undo rows named lines of the released content";
    // Only the name is set; the old content is released, and no new one is loaded at this point.
    EXPECT_EQ(document.right.content, nullptr);
    EXPECT_EQ(std::string(document.right.path.str()), dir.file("OTHER.TXT"));
    EXPECT_EQ(std::string(document.right.shownName()), dir.file("OTHER.TXT"));
    EXPECT_EQ(std::string(document.rightBase.str()), dir.file("OTHER.TXT"));
}
