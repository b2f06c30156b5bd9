// Binary files: the NUL test on the leading bytes decides before any line
// is read, two binary files (or a binary and a text file) are compared as
// bytes, and the comparison is one row whose text on both sides says whether
// and where the bytes differ.
#include <gtest/gtest.h>

#include <string>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "sides/BinaryContent.h"
#include "sides/CompareSide.h"
#include "sides/SidesTestSupport.h"

using testsupport::TempDir;

namespace {

// Checks how a file is judged binary or text and how two files are compared as bytes. Test bytes
// are written to files in a temporary directory, opened as sides and passed to compareSides, which
// fills the row list. The helper compareFiles gathers the outcome in a Compared, so a test can
// check the single row, its text on both sides and its difference flag together. Further tests
// call the byte comparison directly to cancel it, and pair a binary file with a program file.
std::string withNulAt(size_t size, size_t at) {
    std::string bytes(size, 'a');
    // Puts a line feed at offsets 79, 159 and so on, so that without a NUL the bytes read as
    // ordinary lines of text.
    for (size_t i = 79; i < size; i += 80) bytes[i] = '\n';
    // An offset at or past the end adds no NUL, which is how the plain text case is made. The NUL
    // is written last because it may fall on a line feed, as at 7999, which is 79 plus 99 times
    // 80.
    if (at < size) bytes[at] = '\0';
    return bytes;
}

struct Compared {
    // Stays false if either side fails to open, and the other fields then keep their defaults.
    bool opened = false;
    bool binary = false;
    int32_t rows = 0;
    bool differs = false;
    std::string left, right;
};

Compared compareFiles(TempDir& dir, const std::string& a, const std::string& b) {
    Compared result;
    // Each call overwrites the same two files, so the results must be taken as values and not read
    // from the files later.
    EXPECT_TRUE(TempDir::writeFile(dir.file("LEFT.BIN"), a));
    EXPECT_TRUE(TempDir::writeFile(dir.file("RIGHT.BIN"), b));
    CompareSide left(dir.file("LEFT.BIN").c_str()), right(dir.file("RIGHT.BIN").c_str());
    Settings settings;
    if (left.open(settings, nullptr) != CompareSide::kOk || right.open(settings, nullptr) != CompareSide::kOk)
        return result;
    result.opened = true;
    PairList rows;
    EXPECT_EQ(compareSides(left, right, rows, settings, nullptr), 0);
    // Asked after compareSides on purpose. A text file opened alone has TextContent, but once
    // compared with a binary one both sides are expected to hold BinaryContent.
    result.binary = dynamic_cast<BinaryContent*>(left.content.get()) != nullptr &&
                    dynamic_cast<BinaryContent*>(right.content.get()) != nullptr;
    result.rows = rows.pairCount;
    if (rows.pairCount > 0) {
        const AlignedPair* pair = rows.getPair(0);
        result.differs = (pair->flags & kPairDiffers) != 0;
        // The pair holds a line index for each side, and lineText may give null, which is turned
        // into a visible mark instead of being read.
        DynStringPtr l = left.lineText(pair->left), r = right.lineText(pair->right);
        result.left = l ? l->str() : "<none>";
        result.right = r ? r->str() : "<none>";
    }
    return result;
}

}  // namespace

TEST(BinaryContent, NulAmongTheLeadingBytesMakesAFileBinary) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The NUL test covers the first 8000 bytes, offsets 0 to 7999, so a NUL at 8000 leaves the
    // file as text. The strings with embedded zeros need their length given, or they would end at
    // the first one. In the last case the bytes a 0, 0 b, 0 c form three units, none of them zero,
    // although two zero bytes stand side by side.
    struct Case {
        const char* what;
        std::string bytes;
        bool binary;
    } cases[] = {
        {"empty", "", false},
        {"one NUL", std::string(1, '\0'), true},
        {"text", withNulAt(20000, 20000), false},
        {"NUL at the first byte", withNulAt(20000, 0), true},
        {"NUL at the last byte looked at", withNulAt(20000, 7999), true},
        {"NUL just past the bytes looked at", withNulAt(20000, 8000), false},
        {"NUL at the end of a short file", withNulAt(100, 99), true},
        {"Ctrl-Z and other controls", std::string("a\x1a\x01\x02\xff\r\n"), false},
        // UTF-16 text holds a zero byte in every ASCII character; behind its
        // byte order mark only a NUL unit makes it binary.
        {"UTF-16 LE text", std::string("\xFF\xFE" "a\0b\0\r\0\n\0", 10), false},
        {"UTF-16 BE text", std::string("\xFE\xFF\0a\0b\0\r\0\n", 10), false},
        {"UTF-16 LE with a NUL unit", std::string("\xFF\xFE" "a\0\0\0b\0", 8), true},
        {"UTF-16 BE with a NUL unit", std::string("\xFE\xFF\0a\0\0\0b", 8), true},
        {"UTF-32 LE mark", std::string("\xFF\xFE\0\0a\0\0\0", 8), true},
        {"zero bytes across two units are no NUL unit", std::string("\xFF\xFE" "a\0\0b\0c", 8), false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("F.DAT");
        ASSERT_TRUE(TempDir::writeFile(path, c.bytes));
        // The static test and the content chosen by open must agree, so each case checks both, and
        // also that the content is exactly one of the two kinds.
        EXPECT_EQ(BinaryContent::isBinaryFile(path.c_str()), c.binary) << c.what;
        CompareSide side(path.c_str());
        Settings settings;
        ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk) << c.what;
        EXPECT_EQ(dynamic_cast<BinaryContent*>(side.content.get()) != nullptr, c.binary) << c.what;
        EXPECT_EQ(dynamic_cast<TextContent*>(side.content.get()) != nullptr, !c.binary) << c.what;
    }
}

TEST(BinaryContent, ComparisonIsOneRowThatSaysWhereTheBytesDiffer) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string big = withNulAt(200000, 3);
    std::string late = big;
    // Offsets count from 0 and the verdict from 1, so a change at 131073 is reported as byte
    // 131074. The XOR turns the a there into A, so the bytes surely differ.
    late[131073] ^= 0x20;  // past two chunks of the comparison
    std::string first = big;
    first[0] = 'z';
    struct Case {
        const char* what;
        std::string left, right;
        const char* verdict;
    } cases[] = {
        {"the same bytes", big, big, "Binary files are identical"},
        {"the first byte", big, first, "Binary files differ at byte 1"},
        {"a byte past two chunks", big, late, "Binary files differ at byte 131074"},
        {"the right one longer", big, big + "x", "Binary files differ at byte 200001"},
        {"the left one longer", big + "xy", big, "Binary files differ at byte 200001"},
        {"binary against text", big, "text only\r\n", "Binary files differ at byte 1"},
        {"text against binary", "ab\r\n", std::string("ab\r\n") + '\0', "Binary files differ at byte 5"},
        {"binary against an empty file", std::string(1, '\0'), "", "Binary files differ at byte 1"},
    };
    for (const Case& c : cases) {
        const Compared r = compareFiles(dir, c.left, c.right);
        ASSERT_TRUE(r.opened) << c.what;
        EXPECT_TRUE(r.binary) << c.what;
        EXPECT_EQ(r.rows, 1) << c.what;
        EXPECT_EQ(r.left, c.verdict) << c.what;
        EXPECT_EQ(r.right, c.verdict) << c.what;
        EXPECT_EQ(r.differs, std::string(c.verdict) != "Binary files are identical") << c.what;
        // The same with the sides swapped.
        const Compared s = compareFiles(dir, c.right, c.left);
        EXPECT_EQ(s.left, c.verdict) << c.what << " swapped";
    }
}

TEST(BinaryContent, CancelStopsTheComparison) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string big = withNulAt(300000, 1);
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.BIN"), big));
    ASSERT_TRUE(TempDir::writeFile(dir.file("B.BIN"), big));
    sidestest::RecordingMonitor cancelled(1, 1);
    (void)cancelled.step(1, 1);  // from now on every poll answers cancel
    std::string verdict;
    bool differs = false;
    // A cancelled run returns -1, a complete one 0, so the caller has to check the result before
    // using verdict or differs. The second call, on the same files without a monitor, shows that
    // the stop came from the monitor alone.
    EXPECT_EQ(BinaryContent::compareFiles(dir.file("A.BIN").c_str(), dir.file("B.BIN").c_str(), verdict, differs,
                                          &cancelled),
              -1);
    EXPECT_EQ(BinaryContent::compareFiles(dir.file("A.BIN").c_str(), dir.file("B.BIN").c_str(), verdict, differs,
                                          nullptr),
              0);
    EXPECT_FALSE(differs);
}

// A binary file against a program file (with or without version
// information) is compared as bytes too: the binary side has no lines of its
// own to pair with a listing.
TEST(BinaryContent, BinaryAgainstAProgramFileIsComparedAsBytes) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string nul(1, '\0');
    ASSERT_TRUE(TempDir::writeFile(dir.file("DATA.BIN"), nul));
    // The program file is a single byte that is not NUL, so it differs from the data file at byte
    // 1. SAME.EXE holds the same byte as the data file and must come out identical despite its
    // extension.
    ASSERT_TRUE(TempDir::writeFile(dir.file("PROG.EXE"), std::string(1, '\x0e')));
    ASSERT_TRUE(TempDir::writeFile(dir.file("SAME.EXE"), nul));
    struct Case {
        const char* program;
        const char* verdict;
    } cases[] = {{"PROG.EXE", "Binary files differ at byte 1"}, {"SAME.EXE", "Binary files are identical"}};
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            // Both sides are built anew for each order, since the comparison can replace their
            // content. The references below just decide which one is passed as left.
            CompareSide data(dir.file("DATA.BIN").c_str()), program(dir.file(c.program).c_str());
            CompareSide& left = swapped ? program : data;
            CompareSide& right = swapped ? data : program;
            Settings settings;
            ASSERT_EQ(left.open(settings, nullptr), CompareSide::kOk);
            ASSERT_EQ(right.open(settings, nullptr), CompareSide::kOk);
            PairList rows;
            ASSERT_EQ(compareSides(left, right, rows, settings, nullptr), 0);
            // ASSERT, because the lines below read row 0 without a check for null.
            ASSERT_EQ(rows.pairCount, 1) << c.program;
            EXPECT_STREQ(left.lineText(0)->str(), c.verdict) << c.program << (swapped ? " swapped" : "");
            EXPECT_STREQ(right.lineText(0)->str(), c.verdict) << c.program << (swapped ? " swapped" : "");
        }
    }
}
