// The focus check of a document: a shown file changed on disk by another
// program is reported however small the change, by its exact name, and a
// file replaced by another one of the same size and time is a change too.
#include <gtest/gtest.h>

#include <string>

#include "document/CompareDocument.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/FileEdits.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

TEST(DocumentChangeCheck, EveryChangeOfAShownFileIsReported) {
    const long long second = 1600000000;  // even: one 2-second step for the whole case
    struct Case {
        const char* description;
        int change;    // 0 none, 1 same size in place, 2 replaced by a twin, 3 removed
        int expected;  // checkChanges
    } cases[] = {
        {"untouched", 0, 0},
        {"rewritten in place with the same size, half a second later", 1, 2},
        {"replaced by another file of the same size and time", 2, 2},
        {"removed", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        CompareDocument document;
        document.left.content = doctest::loadText(dir, "L.TXT", "left\r\n");
        ASSERT_NE(document.left.content, nullptr);
        const std::string right = dir.file("R.TXT");
        ASSERT_TRUE(TempDir::writeFile(right, "alpha\r\nbeta\r\n"));
        ASSERT_TRUE(testsupport::setModified(right, second, 200000000));
        auto loaded = std::make_unique<TextContent>();
        ASSERT_EQ(loaded->loadFile(right.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        document.right.content = std::move(loaded);
        // The window closes the sources when it loses the focus.
        (void)document.left.content->closeSource();
        (void)document.right.content->closeSource();
        if (c.change == 1) {
            ASSERT_TRUE(testsupport::rewriteInPlace(right, "ALPHA\r\nBETA\r\n"));
            ASSERT_TRUE(testsupport::setModified(right, second, 700000000));
        } else if (c.change == 2) {
            ASSERT_TRUE(TempDir::writeFile(dir.file("TWIN.TXT"), "ALPHA\r\nBETA\r\n"));
            ASSERT_TRUE(testsupport::setModified(dir.file("TWIN.TXT"), second, 200000000));
            ASSERT_TRUE(platform::native().removeFile(right.c_str()));
            ASSERT_TRUE(platform::native().renameFile(dir.file("TWIN.TXT").c_str(), right.c_str()));
        } else if (c.change == 3) {
            ASSERT_TRUE(platform::native().removeFile(right.c_str()));
        }
        EXPECT_EQ(document.checkChanges(), c.expected);
    }
}
