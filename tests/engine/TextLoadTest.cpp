// Loading text files into line entries: line ends, chunk boundaries,
// options, progress and cancel, failures, and reading lines back.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include <random>
#include <string>
#include <vector>

#include "engine/EntryList.h"
#include "engine/LineHasher.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

// offset counts bytes from the start of the file to the line's first byte, and text leaves out the
// line end. For an empty line, offset is the position of the byte that ends it.
struct Line {
    int32_t offset;
    std::string text;
};

// The line-end rules written out plainly: CR, LF, Ctrl-Z and NUL end a line;
// behind a CR further CRs and one LF belong to the same line end.
std::vector<Line> splitLines(const std::string& bytes) {
    std::vector<Line> lines;
    // open says that current holds a line not yet pushed, afterCr that the last line end was a CR
    // and may still take in more bytes. The two are never true together: pushing clears open, and
    // afterCr is cleared before a line opens.
    bool open = false, afterCr = false;
    Line current{0, ""};
    for (size_t k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        // In "a\r\r\nb" the first CR ends the line, the second is skipped with afterCr kept, and
        // the LF is skipped with afterCr cleared, so b opens at offset 4. Clearing it before the
        // LF test is what lets a second LF end an empty line.
        if (afterCr) {
            if (c == '\r') continue;
            afterCr = false;
            if (c == '\n') continue;
        }
        // A line starts only when a byte comes for it: "a\n" yields one line and no empty second
        // one, while a lone "\n" opens and at once ends an empty line at offset 0.
        if (!open) {
            open = true;
            current = Line{static_cast<int32_t>(k), ""};
        }
        if (c == '\r' || c == '\n' || c == 0x1A || c == '\0') {
            lines.push_back(current);
            open = false;
            afterCr = c == '\r';
        } else {
            current.text += c;
        }
    }
    if (open) lines.push_back(current);
    return lines;
}

// write() uses the name T.TXT unless told otherwise, so a second call in a test replaces the file
// of the first. A test that needs two files at once has to name them.
class TextLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    std::string write(const std::string& bytes, const char* name = "T.TXT") {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(TempDir::writeFile(path, bytes));
        return path;
    }
    // Loads with no options, so that the checksums are those of the raw text.
    void expectLoadedAs(const std::string& bytes, const std::vector<Line>& expected, const char* what) {
        TextContent content;
        // A failed ASSERT leaves just this helper and the caller's loop goes on, so the messages
        // carry what to name the case.
        ASSERT_EQ(content.loadFile(write(bytes).c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoaded) << what;
        ASSERT_EQ(content.lineCount(), static_cast<int32_t>(expected.size())) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            const int32_t li = static_cast<int32_t>(i);
            const LineEntry* e = content.entryAt(li);
            EXPECT_EQ(e->offset, expected[i].offset) << what << " line " << i;
            const std::string& t = expected[i].text;
            // Both checksums cover the text without its line end, so a line ended by LF and the
            // same line ended by CR LF get equal key and lineCrc. They differ in offset alone.
            EXPECT_EQ(e->key, keyOfCrc16(crc16Update(kCrc16Initial, t.data(), t.size()))) << what << " line " << i;
            EXPECT_EQ(e->lineCrc, crc32Update(kCrc32Initial, t.data(), t.size())) << what << " line " << i;
        }
        // Read back sequentially and then backwards (every read seeks).
        for (size_t i = 0; i < expected.size(); ++i) {
            DynStringPtr text = content.lineText(static_cast<int32_t>(i));
            ASSERT_TRUE(text) << what << " line " << i;
            EXPECT_EQ(std::string(text->str()), expected[i].text) << what << " line " << i;
        }
        // The unsigned index is tested before it is decremented: an empty list gives no pass, and
        // index 0 is still read.
        for (size_t i = expected.size(); i-- > 0;) {
            DynStringPtr text = content.lineText(static_cast<int32_t>(i));
            ASSERT_TRUE(text) << what << " line " << i;
            EXPECT_EQ(std::string(text->str()), expected[i].text) << what << " line " << i;
        }
        // The index just past the last line and -1 both have to give a null pointer, also for an
        // empty file, where the first of them is 0.
        EXPECT_FALSE(content.lineText(static_cast<int32_t>(expected.size())));
        EXPECT_FALSE(content.lineText(-1));
    }
    TempDir dir;
};

struct LineEndCase {
    const char* description;
    std::string bytes;
    std::vector<Line> lines;
};

TEST_F(TextLoad, LineEndRules) {
    const LineEndCase cases[] = {
        {"empty file", "", {}},
        {"only LF", "\n", {{0, ""}}},
        {"one line without end", "a", {{0, "a"}}},
        {"one line with LF", "a\n", {{0, "a"}}},
        {"CR LF", "a\r\nb", {{0, "a"}, {3, "b"}}},
        {"CR CR LF is one end", "a\r\r\nb", {{0, "a"}, {4, "b"}}},
        {"lone CR", "a\rb", {{0, "a"}, {2, "b"}}},
        {"LF CR ends two lines", "a\n\rb", {{0, "a"}, {2, ""}, {3, "b"}}},
        {"empty line as CR CR is lost", "a\r\rb", {{0, "a"}, {3, "b"}}},
        {"CR LF LF keeps the empty line", "a\r\n\nb", {{0, "a"}, {3, ""}, {4, "b"}}},
        {"Ctrl-Z ends a line", "a\x1A" "b", {{0, "a"}, {2, "b"}}},
        {"CR LF Ctrl-Z at the end adds an empty line", "a\r\n\x1A", {{0, "a"}, {3, ""}}},
        {"NUL ends a line", std::string("a\0b", 3), {{0, "a"}, {2, "b"}}},
        {"only CRs", "\r\r\r", {{0, ""}}},
        {"CR then Ctrl-Z", "a\r\x1A", {{0, "a"}, {2, ""}}},
    };
    for (const LineEndCase& c : cases) {
        // Holds splitLines against the hand-written table by line count, because later tests take
        // its result as the expected one.
        EXPECT_EQ(splitLines(c.bytes).size(), c.lines.size()) << c.description;
        expectLoadedAs(c.bytes, c.lines, c.description);
    }
}

TEST_F(TextLoad, LineEndsAcrossChunkBoundaries) {
    struct Boundary {
        const char* description;
        std::string tail;  // bytes placed so that the first lands on offset 8191
    };
    const Boundary cases[] = {
        {"CR LF split", "\r\nnext"},
        {"CR CR LF split after the first CR", "\r\r\nnext"},
        {"CR CR split, then text", "\r\rnext"},
        {"LF on the last byte of the chunk", "\nnext"},
        {"line running over the boundary", "xyz\nnext"},
        {"CR on the last byte of the file's first chunk, nothing after", "\r"},
    };
    for (const Boundary& c : cases) {
        // 8191 letters put the first byte of the tail on the last place of an 8192-byte chunk. For
        // "\r\nnext" the CR is at 8191, the LF at 8192 in the next chunk, and the second line
        // starts at 8193; a loader that forgot the CR between chunks would report an extra empty
        // line.
        const std::string bytes = std::string(8191, 'a') + c.tail;
        expectLoadedAs(bytes, splitLines(bytes), c.description);
    }
}

TEST_F(TextLoad, FilesOfWholeChunksKeepTheirLastLine) {
    // Both files end exactly where a chunk ends. The 14-byte pattern does not divide these sizes:
    // 8192 leaves two bytes of a last line and 16384 leaves four, so the files end in "lz" and
    // "linz".
    for (size_t size : {size_t(8192), size_t(16384)}) {
        std::string bytes;
        while (bytes.size() < size) bytes += "line of text\r\n";
        bytes.resize(size);
        // Makes sure that the last byte is text and the last line has no end, so it has to be kept
        // when the input runs out.
        bytes.back() = 'z';
        const std::vector<Line> lines = splitLines(bytes);
        ASSERT_EQ(lines.back().text.back(), 'z');
        expectLoadedAs(bytes, lines, "whole chunks");
    }
}

TEST_F(TextLoad, GeneratedFilesMatchThePlainRules) {
    // The fixed seed lets a failing round fail again on the next run.
    std::mt19937 random(11);
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\x1A", "\r\r"};
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        while (bytes.size() < 30000) {
            // Lengths run from 0 to 39, with 3000 added to about one line in fifty. Length 0
            // matters: when the end before was CR and the next is LF, the two melt into one line
            // end, and splitLines expects one line fewer.
            const int length = static_cast<int>(random() % 40) + (random() % 50 == 0 ? 3000 : 0);
            for (int k = 0; k < length; ++k) bytes += static_cast<char>('a' + random() % 26);
            bytes += ends[random() % 7];
        }
        // Odd rounds end in an open line, even rounds in a line end.
        if (round % 2) bytes += "unterminated";
        expectLoadedAs(bytes, splitLines(bytes), "generated");
    }
}

struct OptionCase {
    const char* description;
    // As the cases show, 0x08 ignores the case of ASCII letters, 0x10 ignores blanks anywhere,
    // 0x20 ignores trailing blanks and 0x40 expands tabs. Bits combine: with 0x60 the tab in
    // "abc\t" first becomes blanks, which are then dropped, while 0x20 alone leaves the tab in
    // place and it counts.
    uint32_t options;
    const char* first;
    const char* second;
    bool same;
};

TEST_F(TextLoad, OptionBitsDecideWhichLinesAreTheSame) {
    const OptionCase cases[] = {
        {"trailing blank ignored", 0x20, "abc", "abc ", true},
        {"two trailing blanks ignored", 0x20, "abc", "abc  ", true},
        {"inner blank counts with trailing ignored", 0x20, "abc", "a bc", false},
        {"trailing blank counts without the bit", 0, "abc", "abc ", false},
        {"ignore spaces: inner blank", 0x10, "abc", "a bc", true},
        {"ignore spaces: trailing blanks", 0x10, "abc", "abc  ", true},
        {"expanded tab equals eight spaces", 0x40, "\tx", "        x", true},
        {"unexpanded tab is not eight spaces", 0, "\tx", "        x", false},
        {"case-insensitive letters", 0x08, "ABC", "abc", true},
        {"case-sensitive letters", 0, "ABC", "abc", false},
        {"bytes above 0x7F are never folded", 0x08, "\xC4", "\xE4", false},
        {"trailing expanded tab ignored", 0x60, "abc\t", "abc", true},
        {"trailing unexpanded tab counts", 0x20, "abc\t", "abc", false},
    };
    for (const OptionCase& c : cases) {
        const std::string path = write(std::string(c.first) + "\r\n" + c.second + "\r\n");
        TextContent content;
        ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(c.options, 8), nullptr), 0) << c.description;
        ASSERT_EQ(content.lineCount(), 2) << c.description;
        const LineEntry& a = *content.entryAt(0);
        const LineEntry& b = *content.entryAt(1);
        // Two lines are the same only when key and lineCrc both agree, so either one may differ
        // for the cases that expect false.
        EXPECT_EQ(a.key == b.key && a.lineCrc == b.lineCrc, c.same) << c.description;
        EXPECT_EQ(content.options.bits(), c.options);
    }
}

TEST_F(TextLoad, SettingsGiveOptionsTabSizeAndWidth) {
    Settings settings;
    settings.Options = 0x40;
    settings.Tabsize = 4;
    TextContent content;
    ASSERT_EQ(content.loadFile(write("a\tb\r\n\r\nabcdefgh\r\n").c_str(), settings, nullptr), 0);
    EXPECT_EQ(content.options.stop(), 4);
    EXPECT_TRUE(content.options.expandTabs);
    EXPECT_EQ(content.maxWidth, 8u);
    EXPECT_EQ(content.entryAt(1)->key, kEmptyLineKey);
}

TEST_F(TextLoad, TabSizeBelowOneCountsAsOne) {
    TextContent content;
    // With a tab size of 1 the tab becomes a single blank, so both lines read as a blank and x:
    // equal checksums, width 2.
    ASSERT_EQ(content.loadFile(write("\tx\r\n x\r\n").c_str(), CompareOptions(0x40, 0), nullptr), 0);
    EXPECT_EQ(content.entryAt(0)->lineCrc, content.entryAt(1)->lineCrc);
    EXPECT_EQ(content.maxWidth, 2u);
}

// Records what the loader reports and can cancel it through the return value of step().
// pollCancel() always answers 0, so a cancel comes from step() alone.
class CountingMonitor : public ProgressMonitor {
public:
    void setCaption(const char*) override {}
    int pollCancel() override { return 0; }
    int step(int32_t total, int32_t done) override {
        ++steps;
        lastTotal = total;
        // The amount done may stand still between two steps but must not go back.
        EXPECT_GE(done, lastDone);
        lastDone = done;
        // cancelAt 0 means no cancel. Otherwise the answer stays nonzero from step number cancelAt
        // on.
        return cancelAt > 0 && steps >= cancelAt;
    }
    int steps = 0, cancelAt = 0;
    int32_t lastTotal = 0, lastDone = 0;
};

TEST_F(TextLoad, ReportsProgressUpToTheFileSize) {
    std::string bytes;
    for (int k = 0; k < 3000; ++k) bytes += "some line " + std::to_string(k) + "\r\n";
    CountingMonitor monitor;
    TextContent content;
    ASSERT_EQ(content.loadFile(write(bytes).c_str(), CompareOptions(0, 8), &monitor), FileLineList::kLoaded);
    EXPECT_EQ(monitor.lastTotal, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(monitor.lastDone, static_cast<int32_t>(bytes.size()));
    // At least one step for each of the 3000 lines.
    EXPECT_GE(monitor.steps, 3000);
}

TEST_F(TextLoad, CancelKeepsTheCompleteLinesRead) {
    std::string bytes;
    for (int k = 0; k < 100; ++k) bytes += "line " + std::to_string(k) + "\n";
    CountingMonitor monitor;
    monitor.cancelAt = 10;
    TextContent content;
    ASSERT_EQ(content.loadFile(write(bytes).c_str(), CompareOptions(0, 8), &monitor), FileLineList::kLoadCancelled);
    EXPECT_EQ(content.lineCount(), 10);
    DynStringPtr last = content.lineText(9);
    ASSERT_TRUE(last);
    EXPECT_STREQ(last->str(), "line 9");
}

TEST_F(TextLoad, SequentialReadingSeeksOnce) {
    std::string bytes;
    for (int k = 0; k < 500; ++k) bytes += "text line number " + std::to_string(k) + "\r\n";
    const std::string path = write(bytes);
    TextContent content;
    // Loaded before the counting platform is put in place, so that the seeks counted below come
    // from lineText() alone.
    ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0x66, 8), nullptr), 0);
    FaultPlatform counting;
    ScopedPlatform use(counting);
    for (int32_t i = 0; i < content.lineCount(); ++i) {
        DynStringPtr text = content.lineText(i);
        ASSERT_TRUE(text);
        ASSERT_EQ(std::string(text->str()), "text line number " + std::to_string(i));
    }
    // Each read leaves the handle where the following line begins, so of the 500 reads only the
    // first has to seek.
    EXPECT_EQ(counting.calls(Service::SeekFile), 1);
    counting.reset();
    // Neither line follows the one read before it, 250 after 499 and 3 after 250, so each costs
    // one seek.
    ASSERT_TRUE(content.lineText(250));
    ASSERT_TRUE(content.lineText(3));
    EXPECT_EQ(counting.calls(Service::SeekFile), 2);
}

TEST_F(TextLoad, MissingFileAndDirectoryFail) {
    TextContent content;
    EXPECT_EQ(content.loadFile(dir.file("NONE.TXT").c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoadFailed);
    EXPECT_EQ(content.lineCount(), 0);
    ASSERT_TRUE(dir.makeDir("SUB"));
    EXPECT_EQ(content.loadFile(dir.file("SUB").c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoadFailed);
}

TEST_F(TextLoad, FailedReloadLeavesTheListEmpty) {
    const std::string path = write("one\r\ntwo\r\n");
    TextContent content;
    ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), 0);
    ASSERT_EQ(content.lineCount(), 2);
    // Set up behind the first load, which therefore runs without faults and leaves an open handle
    // for the reload to close.
    FaultPlatform faults;
    ScopedPlatform use(faults);
    faults.failAt(Service::CloseFile, 1);  // the previous handle cannot be closed
    EXPECT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoadFailed);
    // The two lines of the first load must not survive: a list that failed to load is empty, not
    // out of date.
    EXPECT_EQ(content.lineCount(), 0);
}

TEST_F(TextLoad, ReadErrorIsAFailureNotAnEndOfFile) {
    // Stops at 20009 bytes, more than two chunks of 8192, so the second read falls in the middle
    // of the file and follows one that already delivered complete lines.
    std::string bytes;
    while (bytes.size() < 20000) bytes += "0123456789\n";
    const std::string path = write(bytes);
    FaultPlatform faults;
    ScopedPlatform use(faults);
    faults.failAt(Service::ReadFile, 2);
    TextContent content;
    EXPECT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoadFailed);
    // The lines from the first read are dropped too. Kept, they would look like a shorter file
    // that loaded well.
    EXPECT_EQ(content.lineCount(), 0);
}

// Reports every file as 2 GiB long.
class HugeFiles : public FaultPlatform {
public:
    bool fileStatus(const char* path, platform::FileStatus& status) override {
        if (!FaultPlatform::fileStatus(path, status)) return false;
        // One more than the largest int32_t, the type of the line offsets. The real file is a few
        // bytes long, so the refusal can come only from the reported size. Directories keep their
        // status.
        if (!status.isDirectory) status.size = 0x80000000ull;
        return true;
    }
};

TEST_F(TextLoad, FilesOfTwoGibibytesAreRefused) {
    const std::string path = write("small\r\n");
    HugeFiles huge;
    ScopedPlatform use(huge);
    TextContent content;
    EXPECT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), FileLineList::kLoadFailed);
    EXPECT_EQ(content.lineCount(), 0);
}

TEST_F(TextLoad, ClosedSourceReopensUnlessTheFileChanged) {
    const std::string path = write("alpha\r\nbeta\r\n");
    TextContent content;
    ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), 0);
    EXPECT_EQ(content.reopen(), 0);  // open since loading
    EXPECT_EQ(content.closeSource(), 0);
    EXPECT_EQ(content.closeSource(), 1);  // not open any more
    // Reading a line opens the closed source again by itself, which is why the closeSource() that
    // follows returns 0 and not 1.
    DynStringPtr text = content.lineText(1);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->str(), "beta");

    EXPECT_EQ(content.closeSource(), 0);
    // The new content is 25 bytes against 13, so the change shows in the size even if both writes
    // carry the same time.
    ASSERT_TRUE(TempDir::writeFile(path, "alpha\r\nbeta, longer now\r\n"));
    EXPECT_EQ(content.reopen(), 2);
    EXPECT_FALSE(content.lineText(0));

    ASSERT_TRUE(platform::native().removeFile(path.c_str()));
    EXPECT_EQ(content.reopen(), 1);
    EXPECT_FALSE(content.lineText(0));
}

TEST_F(TextLoad, ReopenWithoutSnapshot) {
    TextContent content;
    // Of the results of reopen() seen here, -1 means nothing was loaded, 0 open, 1 the file is
    // gone and 2 it has changed.
    EXPECT_EQ(content.reopen(), -1);
    EXPECT_FALSE(content.lineText(0));
}

TEST_F(TextLoad, LineZeroAfterTheHandleMovedRewinds) {
    const std::string path = write("first\r\nsecond\r\n");
    TextContent content;
    ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr), 0);
    ASSERT_TRUE(content.lineText(0));
    ASSERT_EQ(content.reader.seekTo(0, 0), 0);
    char scratch[4];
    // A byte copy moves the handle while lineIndex says 0.
    ASSERT_GT(content.reader.readBytes(scratch, 4, 9), 0);
    DynStringPtr text = content.lineText(0);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->str(), "first");
}

TEST_F(TextLoad, TwoListsLoadAtTheSameTime) {
    // Each load reads through a buffer of its own: two loads on two threads
    // give exactly the entries of two loads one after the other.
    std::string left, right;
    // The left file mixes line ends, with a plain LF on every fifth line. The right one has a
    // leading tab and up to 89 x, so the two differ in line length and fill their buffers at
    // different points.
    for (int k = 0; k < 40000; ++k) {
        left += "left line " + std::to_string(k * 7) + (k % 5 ? "\r\n" : "\n");
        right += "\tright " + std::to_string(k) + std::string(static_cast<size_t>(k % 90), 'x') + "\n";
    }
    const std::string leftPath = write(left, "L.TXT"), rightPath = write(right, "R.TXT");
    // Flattens a list to plain numbers so that whole lists compare with ==. int64_t holds the
    // 32-bit checksum and the signed offset without loss.
    auto entries = [](const TextContent& c) {
        std::vector<std::array<int64_t, 3>> out;
        for (int32_t i = 0; i < c.lineCount(); ++i) {
            const LineEntry* e = c.entryAt(i);
            out.push_back({e->key, e->lineCrc, e->offset});
        }
        return out;
    };
    TextContent oneA, oneB;
    ASSERT_EQ(oneA.loadFile(leftPath.c_str(), CompareOptions(0x66, 8), nullptr), FileLineList::kLoaded);
    ASSERT_EQ(oneB.loadFile(rightPath.c_str(), CompareOptions(0x66, 8), nullptr), FileLineList::kLoaded);
    ASSERT_EQ(oneA.lineCount(), 40000);
    ASSERT_EQ(oneB.lineCount(), 40000);
    for (int round = 0; round < 3; ++round) {
        TextContent a, b;
        int ra = -1, rb = -1;
        // The thread writes ra and a, this thread rb and b, so they share no result. The join has
        // to come before ra or a is read and before either goes out of scope.
        std::thread t([&] { ra = a.loadFile(leftPath.c_str(), CompareOptions(0x66, 8), nullptr); });
        rb = b.loadFile(rightPath.c_str(), CompareOptions(0x66, 8), nullptr);
        t.join();
        ASSERT_EQ(ra, FileLineList::kLoaded);
        ASSERT_EQ(rb, FileLineList::kLoaded);
        EXPECT_EQ(entries(a), entries(oneA)) << "round " << round;
        EXPECT_EQ(entries(b), entries(oneB)) << "round " << round;
    }
}

// Inserted lines live beside those of the file and are told apart by sign: ids start at -2 and go
// down, and -1 is no line.
TEST(InsertedLines, IdsCountDownAndAreNeverReused) {
    TextContent content;
    EXPECT_EQ(content.removeInsertedLine(-2), -1);  // no store yet
    EXPECT_FALSE(content.lineText(-2));
    const int32_t first = content.addInsertedLine("one");
    const int32_t second = content.addInsertedLine("two");
    EXPECT_EQ(first, -2);
    EXPECT_EQ(second, -3);
    DynStringPtr text = content.lineText(-3);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->str(), "two");
    EXPECT_FALSE(content.lineText(-1));
    EXPECT_FALSE(content.lineText(-4));
    // removeInsertedLine() returns 0 when other inserted lines remain, 1 when the last one has
    // gone and -1 for an id that is not there, as the second call shows.
    EXPECT_EQ(content.removeInsertedLine(-2), 0);
    EXPECT_EQ(content.removeInsertedLine(-2), -1);
    // A null text still makes a line. It gets -4 although -2 is free again, so an id kept from a
    // removed line cannot come to mean another one.
    EXPECT_EQ(content.addInsertedLine(nullptr), -4);
    EXPECT_EQ(content.removeInsertedLine(-3), 0);
    EXPECT_EQ(content.removeInsertedLine(-4), 1);  // the store is empty now
    // The count goes on even after the store has become empty.
    EXPECT_EQ(content.addInsertedLine("again"), -5);
}

TEST(InsertedLines, PlainFileListsKeepNone) {
    FileLineList list;
    // 0 is no inserted id, as those are negative, so it tells the caller that nothing was added.
    EXPECT_EQ(list.addInsertedLine("x"), 0);
    EXPECT_EQ(list.removeInsertedLine(-2), -1);
}

}  // namespace

// The line bound: a file of line ends costs a line entry per byte, so the
// number of lines is capped where two such lists still fit the 2 GB of a
// 32-bit process; a file beyond it is refused with the reason.
TEST_F(TextLoad, FilesWithMoreLinesThanTheBoundAreRefusedWithTheReason) {
    const int32_t bound = FileLineList::kMaxLines;
    const std::string full(static_cast<size_t>(bound), '\n');
    struct Case {
        const char* what;
        std::string tail;  // behind bound - 1 line ends
        // The count expected for the whole file, not for the tail alone.
        int32_t lines;     // 0: refused
    } cases[] = {
        {"one line below the bound, then an open line", "x", bound},
        {"exactly the bound", "\n", bound},
        {"the bound and an open line", "\nx", 0},
        {"one line end past the bound", "\n\n", 0},
        {"CR LF pairs count once", "\r\n", bound},
    };
    for (const Case& c : cases) {
        // Dropping one character leaves bound - 1 line ends, 16,777,215 of them. The tail "x" or
        // "\n" adds one line and reaches the bound; "\nx" adds two and goes past it, because an
        // open last line counts as well.
        const std::string path = write(full.substr(1) + c.tail);
        TextContent content;
        const int status = content.loadFile(path.c_str(), CompareOptions(0, 8), nullptr);
        if (c.lines > 0) {
            EXPECT_EQ(status, FileLineList::kLoaded) << c.what;
            EXPECT_EQ(content.lineCount(), c.lines) << c.what;
            // A file that loads leaves no error text, so a caller can tell the refusal and its
            // reason from success.
            EXPECT_STREQ(content.reader.errorText.str(), "") << c.what;
        } else {
            EXPECT_EQ(status, FileLineList::kLoadFailed) << c.what;
            EXPECT_EQ(content.lineCount(), 0) << c.what;
            EXPECT_STREQ(content.reader.errorText.str(),
                         "The file has more than 16,777,216 lines and cannot be compared")
                << c.what;
        }
    }
}
