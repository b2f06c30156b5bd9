// Undo and redo as a property: after any sequence of pastes, clears, undos
// and redos, the rows must be the rows that the same edits give without the
// undone ones. A model of the two stacks says which edits are in effect; a
// fresh document replays just those and must show the same texts and flags.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;
using Texts = std::vector<std::string>;

namespace {

// One paste or clear, as the user gave it.
struct Edit {
    bool clear = false;
    int side = 1;  // paste: 1 left, 2 right; clear: the marked sides 1..3
    int32_t row = 0;
    int32_t count = 0;
    std::string text;
};

void apply(CompareDocument& document, const Edit& edit) {
    if (edit.clear) {
        document.markAnchor = edit.row;
        document.markEnd = edit.row + edit.count - 1;
        document.markSides = static_cast<int16_t>(edit.side);
        document.clearMarked();
    } else {
        ASSERT_EQ(document.paste(edit.side, edit.row, edit.count, std::make_unique<DynString>(edit.text.c_str())),
                  CompareDocument::kEditDone);
    }
}

// What the rows show: per row the two texts and the flags.
std::vector<std::string> rowsOf(CompareDocument& document) {
    const Texts left = doctest::shownTexts(document, 1);
    const Texts right = doctest::shownTexts(document, 2);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < document.pairs.pairCount; ++i)
        rows.push_back(left[i] + " | " + right[i] + " | " + std::to_string(document.pairs.getPair(i)->flags));
    return rows;
}

void open(CompareDocument& document, const std::string& left, const std::string& right) {
    document.left.assignFrom(CompareSide(left.c_str()));
    document.right.assignFrom(CompareSide(right.c_str()));
    ASSERT_EQ(document.reloadAndCompare(nullptr), 0);
}

}  // namespace

TEST(UndoProperty, RowsEqualTheEditsThatAreNotUndone) {
    doctest::ScopedSettings settings;
    std::mt19937 random(77);
    const char* const words[] = {"alpha", "beta", "", "gamma", "tab\there"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        std::string leftText, rightText;
        const int lines = 3 + static_cast<int>(random() % 30);
        for (int i = 0; i < lines; ++i) {
            leftText += (random() % 3 ? "same " : "left ") + std::to_string(i) + "\r\n";
            rightText += (random() % 3 ? "same " : "right ") + std::to_string(i) + "\r\n";
        }
        const std::string leftPath = dir.file("LEFT.TXT"), rightPath = dir.file("RIGHT.TXT");
        ASSERT_TRUE(TempDir::writeFile(leftPath, leftText));
        ASSERT_TRUE(TempDir::writeFile(rightPath, rightText));

        CompareDocument document;
        open(document, leftPath, rightPath);
        std::vector<Edit> done;    // the model of the undo stack
        std::vector<Edit> undone;  // and of the redo stack, the last undone last
        for (int step = 0; step < 40; ++step) {
            const int kind = static_cast<int>(random() % 10);
            if (kind < 3) {
                const bool had = !done.empty();
                ASSERT_EQ(document.undo(), had ? 1 : 0);
                if (had) {
                    undone.push_back(done.back());
                    done.pop_back();
                }
            } else if (kind < 5) {
                const bool had = !undone.empty();
                ASSERT_EQ(document.redo(), had ? 1 : 0);
                if (had) {
                    done.push_back(undone.back());
                    undone.pop_back();
                }
            } else {
                const int32_t rows = document.pairs.pairCount;
                Edit edit;
                edit.clear = kind >= 8;
                edit.row = static_cast<int32_t>(random() % (rows + (edit.clear ? 0 : 1)));
                edit.count = 1 + static_cast<int32_t>(random() % 4);
                if (edit.row + edit.count > rows) edit.count = std::max<int32_t>(rows - edit.row, edit.clear ? 1 : 0);
                edit.side = 1 + static_cast<int>(random() % (edit.clear ? 3 : 2));
                for (int k = static_cast<int>(random() % 5); k > 0; --k)
                    edit.text += std::string(words[random() % 5]) + "\r\n";
                const std::vector<std::string> before = rowsOf(document);
                apply(document, edit);
                // A clear of rows without lines changes nothing and is no step.
                if (rowsOf(document) != before || !edit.clear) {
                    done.push_back(edit);
                    undone.clear();
                }
            }
        }

        CompareDocument replayed;
        open(replayed, leftPath, rightPath);
        for (const Edit& edit : done) apply(replayed, edit);
        EXPECT_EQ(rowsOf(document), rowsOf(replayed));
        EXPECT_EQ(document.canUndo(), !done.empty());
        EXPECT_EQ(document.canRedo(), !undone.empty());
    }
}

TEST(UndoProperty, UndoingEverythingGivesTheComparedRowsBackAndKeepsNoInsertedLine) {
    doctest::ScopedSettings settings;
    TempDir dir;
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "a\r\nb\r\nc\r\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "a\r\nB\r\nc\r\n"));
    CompareDocument document;
    open(document, dir.file("L.TXT"), dir.file("R.TXT"));
    const std::vector<std::string> compared = rowsOf(document);
    apply(document, Edit{false, 2, 0, 1, "one\r\ntwo\r\n"});
    apply(document, Edit{true, 3, 1, 2, ""});
    apply(document, Edit{false, 1, 3, 0, "three\r\n"});
    while (document.undo() == 1) {}
    EXPECT_EQ(rowsOf(document), compared);
    // A new edit now drops every redo step, and with them the texts that
    // only they named.
    apply(document, Edit{false, 2, 2, 1, "four\r\n"});
    EXPECT_FALSE(document.canRedo());
    auto& right = static_cast<TextContent&>(*document.right.content);
    auto& left = static_cast<TextContent&>(*document.left.content);
    int32_t stored = 0;
    for (int32_t id = kFirstInsertedLine; id > kFirstInsertedLine - 10; --id) {
        if (right.insertedLines && right.insertedLines->find(id)) ++stored;
        if (left.insertedLines && left.insertedLines->find(id)) ++stored;
    }
    EXPECT_EQ(stored, 1) << "only \"four\" is still named";
}
