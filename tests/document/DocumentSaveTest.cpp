// Saving a comparison through the document: which sides are asked about
// and in which order, what each answer leaves on disk, both compared files
// surviving a save whatever the backup names, the refusal of a file changed
// since it was loaded, and the messages about failures and backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "document/SaveQuestions.h"
#include "tests/document/DocumentTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

using testsupport::TempDir;

// Answers questions from a script and records every text; a question
// beyond the script is answered Cancel. `whileAsked` runs as a question is
// up (another program may change a file meanwhile).
class ScriptedQuestions : public SaveQuestions {
public:
    SaveReply ask(const char* text, bool withCancel) override {
        asked.push_back(text);
        cancelOffered.push_back(withCancel);
        if (whileAsked) whileAsked(asked.size());
        if (answers.empty()) return SaveReply::Cancel;
        const SaveReply answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void tell(const char* text) override { told.push_back(text); }

    std::deque<SaveReply> answers;
    std::vector<std::string> asked;
    std::vector<bool> cancelOffered;
    std::vector<std::string> told;
    std::function<void(size_t)> whileAsked;
};

class DocumentSaveTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // A new directory, document and script (for each case of a table).
    void fresh() {
        document = std::make_unique<CompareDocument>();
        dir = std::make_unique<TempDir>();
        ASSERT_TRUE(dir->ok());
        questions = ScriptedQuestions();
    }

    // Compares two files written with these texts.
    void open(const std::string& leftName, const std::string& leftText, const std::string& rightName,
              const std::string& rightText) {
        leftPath = dir->file(leftName);
        rightPath = dir->file(rightName);
        ASSERT_TRUE(TempDir::writeFile(leftPath, leftText));
        if (rightPath != leftPath) ASSERT_TRUE(TempDir::writeFile(rightPath, rightText));
        document->left.assignFrom(CompareSide(leftPath.c_str()));
        document->right.assignFrom(CompareSide(rightPath.c_str()));
        ASSERT_EQ(document->reloadAndCompare(nullptr), 0);
    }
    // Clears rows first..last on the sides (1 left, 2 right, 3 both).
    void clear(int sides, int32_t first, int32_t last) {
        document->markAnchor = first;
        document->markEnd = last;
        document->markSides = static_cast<int16_t>(sides);
        document->clearMarked();
    }
    doctest::ScopedSettings settings;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<CompareDocument> document;
    ScriptedQuestions questions;
    std::string leftPath, rightPath;
};

TEST_F(DocumentSaveTest, NothingModifiedAsksNothing) {
    open("LEFT.TXT", "a\r\n", "RIGHT.TXT", "b\r\n");
    EXPECT_EQ(document->saveModifications(questions), kNothingToSave);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(questions.told.empty());
}

// Rows of "a b c" against "b": row 0 (a, -), row 1 (b, b), row 2 (c, -).
// Clearing row 1 on both sides leaves "a c" and "" to save.
TEST_F(DocumentSaveTest, EachModifiedSideIsAskedLeftFirstAndTheAnswersDecide) {
    struct Case {
        const char* description;
        std::vector<SaveReply> answers;
        int result;
        size_t questions;        // Save Modifications? questions asked
        std::string left, right; // the files afterwards
        bool leftBackup, rightBackup;
    } cases[] = {
        {"Yes, Yes saves both", {SaveReply::Yes, SaveReply::Yes}, kSaved, 2, "a\r\nc\r\n", "", true, true},
        {"Cancel on the left asks no more and writes nothing", {SaveReply::Cancel}, kSaveCancelled, 1,
         "a\r\nb\r\nc\r\n", "b\r\n", false, false},
        {"No on the left still asks the right", {SaveReply::No, SaveReply::Yes}, kNotSaved, 2, "a\r\nb\r\nc\r\n",
         "", false, true},
        {"Yes on the left, Cancel on the right: the left is saved all the same",
         {SaveReply::Yes, SaveReply::Cancel}, kSaveCancelled, 2, "a\r\nc\r\n", "b\r\n", true, false},
        {"No, No", {SaveReply::No, SaveReply::No}, kNotSaved, 2, "a\r\nb\r\nc\r\n", "b\r\n", false, false},
        {"Yes on the left, No on the right", {SaveReply::Yes, SaveReply::No}, kNotSaved, 2, "a\r\nc\r\n", "b\r\n",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        fresh();
        open("LEFT.TXT", "a\r\nb\r\nc\r\n", "RIGHT.TXT", "b\r\n");
        ASSERT_EQ(document->pairs.pairCount, 3);
        clear(3, 1, 1);
        questions.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(document->saveModifications(questions), c.result);
        ASSERT_EQ(questions.asked.size(), c.questions);
        EXPECT_EQ(questions.asked[0], leftPath + "\n\nSave Modifications?");
        EXPECT_TRUE(questions.cancelOffered[0]);
        if (c.questions > 1) EXPECT_EQ(questions.asked[1], rightPath + "\n\nSave Modifications?");
        EXPECT_TRUE(questions.told.empty()) << (questions.told.empty() ? "" : questions.told[0]);
        EXPECT_EQ(TempDir::readAll(leftPath), c.left);
        EXPECT_EQ(TempDir::readAll(rightPath), c.right);
        EXPECT_EQ(TempDir::exists(dir->file("LEFT.BAK")), c.leftBackup);
        EXPECT_EQ(TempDir::exists(dir->file("RIGHT.BAK")), c.rightBackup);
        if (c.leftBackup) EXPECT_EQ(TempDir::readAll(dir->file("LEFT.BAK")), "a\r\nb\r\nc\r\n");
        if (c.rightBackup) EXPECT_EQ(TempDir::readAll(dir->file("RIGHT.BAK")), "b\r\n");
    }
}

// The files the directory holds, sorted.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    platform::FoundItem item;
    const long search = platform::os().findFirst((folder + "*").c_str(), item);
    if (search < 0) return names;
    do {
        if (!item.isDirectory) names.push_back(item.name);
    } while (platform::os().findNext(search, item));
    platform::os().findClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// A file compared with its own backup: the backup is a compared file, kept,
// and the old text goes to the next name of the order, which is said.
TEST_F(DocumentSaveTest, AComparedFileIsNeverTakenAsTheOthersBackup) {
    open("A.TXT", "a\r\nb\r\n", "A.BAK", "b\r\n");
    clear(1, 0, 0);
    questions.answers = {SaveReply::Yes};
    EXPECT_EQ(document->saveModifications(questions), kSaved);
    EXPECT_EQ(TempDir::readAll(leftPath), "b\r\n");
    EXPECT_EQ(TempDir::readAll(rightPath), "b\r\n") << "the compared backup is untouched";
    EXPECT_EQ(TempDir::readAll(dir->file("A.$RK")), "a\r\nb\r\n");
    ASSERT_EQ(questions.told.size(), 1u);
    EXPECT_EQ(questions.told[0], leftPath + "\n\nSaved. The old text is kept as " + dir->file("A.$RK"));
}

// Another program writes the left file while the right side's question is
// up: the left file is refused as changed, said so, and kept as that
// program left it; the right side is saved; no written file stays behind.
TEST_F(DocumentSaveTest, AFileChangedWhileAskingIsRefusedAndKept) {
    open("LEFT.TXT", "a\r\nb\r\nc\r\n", "RIGHT.TXT", "b\r\n");
    clear(3, 1, 1);
    questions.answers = {SaveReply::Yes, SaveReply::Yes};
    questions.whileAsked = [this](size_t n) {
        if (n == 2) ASSERT_TRUE(TempDir::writeFile(leftPath, "another program's text\r\n"));
    };
    EXPECT_EQ(document->saveModifications(questions), kSaveCancelled);
    ASSERT_EQ(questions.told.size(), 1u);
    EXPECT_EQ(questions.told[0], leftPath + "\n\nFile has been modified\n\nCannot Store Modifications");
    EXPECT_EQ(TempDir::readAll(leftPath), "another program's text\r\n");
    EXPECT_EQ(TempDir::readAll(rightPath), "");
    EXPECT_EQ(filesIn(dir->path()), (std::vector<std::string>{"LEFT.TXT", "RIGHT.BAK", "RIGHT.TXT"}));
    EXPECT_TRUE(document->pairs.anyFlag(kPairLeftEdited)) << "the edits stay for another try";
}

TEST_F(DocumentSaveTest, AFileChangedBeforeTheSaveCannotBeWritten) {
    open("LEFT.TXT", "a\r\nb\r\n", "RIGHT.TXT", "b\r\n");
    clear(1, 0, 0);
    ASSERT_TRUE(TempDir::writeFile(leftPath, "rewritten\r\n"));
    questions.answers = {SaveReply::Yes};
    EXPECT_EQ(document->saveModifications(questions), kSaveCancelled);
    ASSERT_EQ(questions.told.size(), 1u);
    EXPECT_EQ(questions.told[0], leftPath + "\n\nCannot Store Modifications");
    EXPECT_EQ(TempDir::readAll(leftPath), "rewritten\r\n");
    EXPECT_EQ(filesIn(dir->path()), (std::vector<std::string>{"LEFT.TXT", "RIGHT.TXT"}));
}

// One file on both sides, each side edited: the left is saved; the right
// would push the left's old text out of the backup, and is refused.
TEST_F(DocumentSaveTest, OneFileOnBothSidesIsSavedOnce) {
    open("SAME.TXT", "a\r\nb\r\n", "SAME.TXT", "");
    ASSERT_EQ(document->pairs.pairCount, 2);
    clear(1, 0, 0);
    clear(2, 1, 1);
    questions.answers = {SaveReply::Yes, SaveReply::Yes};
    EXPECT_EQ(document->saveModifications(questions), kSaveCancelled);
    ASSERT_EQ(questions.told.size(), 1u);
    EXPECT_EQ(questions.told[0], rightPath + "\n\nFile has been modified\n\nCannot Store Modifications");
    EXPECT_EQ(TempDir::readAll(leftPath), "b\r\n");
    EXPECT_EQ(TempDir::readAll(dir->file("SAME.BAK")), "a\r\nb\r\n");
    EXPECT_EQ(filesIn(dir->path()), (std::vector<std::string>{"SAME.BAK", "SAME.TXT"}));
}

// A character the file's encoding cannot hold is never replaced: the side
// is saved as UTF-8 when the user agrees, else nothing is written.
TEST_F(DocumentSaveTest, ACharacterTheEncodingCannotHoldAsksForUtf8) {
    struct Case {
        const char* description;
        SaveReply toUtf8;
        int result;
        std::string left;
    } cases[] = {
        {"Yes writes UTF-8", SaveReply::Yes, kSaved, "\xCE\xA9\r\nb\r\n"},
        {"No writes nothing", SaveReply::No, kSaveCancelled, "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        fresh();
        open("LEFT.TXT", "a\r\nb\r\n", "RIGHT.TXT", "b\r\n");
        ASSERT_NE(document->paste(1, 0, 1, std::make_unique<DynString>("\xCE\xA9\r\n"), true),
                  CompareDocument::kEditStopped);
        questions.answers = {SaveReply::Yes, c.toUtf8};
        EXPECT_EQ(document->saveModifications(questions), c.result);
        ASSERT_EQ(questions.asked.size(), 2u);
        EXPECT_EQ(questions.asked[1],
                  leftPath + "\n\nSome characters cannot be stored in the file's encoding. Save as UTF-8?");
        EXPECT_FALSE(questions.cancelOffered[1]);
        EXPECT_EQ(TempDir::readAll(leftPath), c.left);
    }
}

}  // namespace

// A read-only old backup is asked about through the same questions: Yes
// replaces it, No keeps it and the old text takes the next name, which the
// document tells.
TEST_F(DocumentSaveTest, AReadOnlyOldBackupIsAskedAbout) {
    for (SaveReply answer : {SaveReply::Yes, SaveReply::No}) {
        SCOPED_TRACE(answer == SaveReply::Yes ? "Yes" : "No");
        fresh();
        const std::string bak = dir->file("LEFT.BAK");
        ASSERT_TRUE(TempDir::writeFile(bak, "older\r\n"));
        open("LEFT.TXT", "a\r\nb\r\nc\r\n", "RIGHT.TXT", "b\r\n");
#ifdef _WIN32
        ASSERT_TRUE(SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_READONLY));
#else
        std::string sys = bak;
        for (char& ch : sys)
            if (ch == '\\') ch = '/';
        ASSERT_EQ(chmod(sys.c_str(), 0444), 0);
#endif
        clear(1, 1, 1);
        questions.answers = {SaveReply::Yes, answer};
        EXPECT_EQ(document->saveModifications(questions), kSaved);
        ASSERT_EQ(questions.asked.size(), 2u);
        EXPECT_EQ(questions.asked[1], bak + "\n\nThis old backup is read-only. Replace it?");
        EXPECT_FALSE(questions.cancelOffered[1]);
        EXPECT_EQ(TempDir::readAll(leftPath), "a\r\nc\r\n");
        EXPECT_EQ(TempDir::readAll(bak), answer == SaveReply::Yes ? "a\r\nb\r\nc\r\n" : "older\r\n");
        if (answer == SaveReply::No) {
            EXPECT_EQ(TempDir::readAll(dir->file("LEFT.$RK")), "a\r\nb\r\nc\r\n");
            ASSERT_EQ(questions.told.size(), 1u);
            EXPECT_NE(questions.told[0].find("LEFT.$RK"), std::string::npos) << questions.told[0];
        }
#ifdef _WIN32
        SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
}
