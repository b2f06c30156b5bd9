// FileStream and LineReader: open modes, position tracking, exact reads,
// range copies in 16 KB chunks, and line reading with every line-end rule,
// also across chunk boundaries and with reads that deliver fewer bytes.
#include "engine/FileStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

// Records the byte counts asked of reads and writes.
class CountingPlatform : public FaultPlatform {
public:
    int readFile(int handle, void* buffer, unsigned count) override {
        // The request is noted before it is forwarded, so the list holds what the stream asked
        // for, even when the read delivers less or meets the end of the file.
        reads.push_back(count);
        return FaultPlatform::readFile(handle, buffer, count);
    }
    int writeFile(int handle, const void* buffer, unsigned count) override {
        writes.push_back(count);
        return FaultPlatform::writeFile(handle, buffer, count);
    }
    // Kept in call order and filled until a test clears them, so a test can compare the whole
    // sequence of chunk sizes.
    std::vector<unsigned> reads, writes;
};

// Makes test bytes in which a misplaced chunk shows. Index 0 gives 'a', 1 gives 'h', and 26 gives
// (182 + 1) % 26 = 1, 'b', so each block of 26 letters is shifted against the one before. The text
// repeats after 676 bytes, and 16384 is not a multiple of that. It holds only lower-case letters,
// so it can serve as a C string or as one long line.
std::string pattern(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

class FileStreamTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    std::string make(const char* name, const std::string& bytes) {
        const std::string path = dir.file(name);
        // This has to be an EXPECT: the ASSERT macros return without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(TempDir::writeFile(path, bytes));
        return path;
    }
    TempDir dir;
};

TEST_F(FileStreamTest, OpenAndCloseResults) {
    FileStream missing(dir.file("MISSING.TXT").c_str());
    EXPECT_EQ(missing.openFile(platform::kOpenRead), 1);
    EXPECT_LT(missing.handle, 0);
    // The failed open left a negative handle, and closing that reports 1, just like closing a
    // stream that was closed before.
    EXPECT_EQ(missing.closeFile(), 1);
    EXPECT_EQ(missing.openFile(platform::kOpenAppend), 1) << "append needs the file";

    FileStream created(dir.file("NEW.TXT").c_str());
    // Opening for reading and writing creates a file that is not there, unlike read and append.
    // Nothing is written below, yet the file exists after the close.
    ASSERT_EQ(created.openFile(platform::kOpenReadWrite), 0);
    EXPECT_GT(created.handle, 0);
    EXPECT_EQ(created.openMode, platform::kOpenReadWrite);
    EXPECT_EQ(created.openFile(platform::kOpenRead), 1) << "an open stream refuses to open again";
    EXPECT_EQ(created.closeFile(), 0);
    EXPECT_EQ(created.handle, 0);
    EXPECT_EQ(created.closeFile(), 1);
    EXPECT_TRUE(TempDir::exists(dir.file("NEW.TXT")));

    FileStream unnamed;
    EXPECT_EQ(unnamed.openRead(), 1);
}

TEST_F(FileStreamTest, StreamsThatAreNotOpenNeverReachTheSystem) {
    // A closed stream holds handle 0, which is the process's standard input
    // to the system; a failed open holds a negative handle.
    const std::string path = make("A.TXT", "line\r\n");
    struct Case {
        const char* description;
        // Null stands for a file that does not exist, so that opening it fails.
        const char* file;
        bool openThenClose;
    };
    const Case cases[] = {
        {"never opened", path.c_str(), false},
        {"closed after use", path.c_str(), true},
        {"failed open", nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string missing = dir.file("MISSING.TXT");
        LineReader s(c.file ? c.file : missing.c_str());
        if (c.openThenClose) {
            ASSERT_EQ(s.openRead(), 0);
            ASSERT_EQ(s.closeFile(), 0);
        }
        if (!c.file) {
            ASSERT_EQ(s.openRead(), 1);
        }
        // Installed after the opening and closing above, so the counts checked at the end belong
        // to the refused calls alone.
        FaultPlatform faults;
        ScopedPlatform use(faults);
        char buffer[16];
        EXPECT_EQ(s.readBytes(buffer, sizeof buffer), -1) << c.description;
        // An offset other than the current position would need a seek first, so this form also
        // shows that the open check comes before the seek.
        EXPECT_EQ(s.readBytes(buffer, sizeof buffer, 3), -1) << c.description;
        EXPECT_NE(s.readExact(buffer, 4), 0) << c.description;
        EXPECT_EQ(s.writeBytes("x", 1), 1) << c.description;
        EXPECT_EQ(s.seekTo(5, 0), 1) << c.description;
        EXPECT_EQ(s.fileSize(), -1) << c.description;
        EXPECT_EQ(s.readLine(), nullptr) << c.description;
        // The target is left unopened as well, so neither side of the copy has a usable handle.
        FileStream target(dir.file("COPY.TXT").c_str());
        EXPECT_NE(s.copyRange(target, 0, 4), 0) << c.description;
        for (Service service : {Service::ReadFile, Service::WriteFile, Service::SeekFile}) {
            EXPECT_EQ(faults.calls(service), 0) << c.description << " service " << int(service);
        }
    }
}

TEST_F(FileStreamTest, CloseFailureIsReportedAndTheStreamIsClosed) {
    const std::string path = make("A.TXT", "abc");
    FaultPlatform faults;
    ScopedPlatform use(faults);
    FileStream s(path.c_str());
    ASSERT_EQ(s.openRead(), 0);
    // The count starts at this call: 1 means the next close, whatever was called before.
    faults.failAt(Service::CloseFile, 1);
    EXPECT_EQ(s.closeFile(), 1);
    // The handle is cleared although the system reported a failure, so a later closeFile returns 1
    // instead of passing an old handle on.
    EXPECT_EQ(s.handle, 0);
}

TEST_F(FileStreamTest, ReadWriteModeDoesNotTruncate) {
    const std::string path = make("LONG.TXT", "0123456789");
    FileStream s(path.c_str());
    ASSERT_EQ(s.openFile(platform::kOpenReadWrite), 0);
    // Writing starts at offset 0 and replaces two of the ten bytes. The other eight stay, which is
    // why the file reads "ab23456789" afterwards.
    EXPECT_EQ(s.writeText("ab"), 0);
    EXPECT_EQ(s.position, 0) << "writes do not move the tracked position";
    ASSERT_EQ(s.closeFile(), 0);
    EXPECT_EQ(TempDir::readAll(path), "ab23456789");

    ASSERT_EQ(s.openFile(platform::kOpenAppend), 0);
    EXPECT_EQ(s.writeBytes("XYZ", 3), 0);
    // The size includes the three bytes just appended: 10 + 3 = 13.
    EXPECT_EQ(s.fileSize(), 13);
    EXPECT_EQ(s.position, 13);
    ASSERT_EQ(s.closeFile(), 0);
    EXPECT_EQ(TempDir::readAll(path), "ab23456789XYZ");
}

TEST_F(FileStreamTest, ReadBytesTracksThePosition) {
    const std::string data = pattern(100);
    const std::string path = make("DATA.BIN", data);
    FaultPlatform faults;
    ScopedPlatform use(faults);
    FileStream s(path.c_str());
    ASSERT_EQ(s.openRead(), 0);
    char buffer[128];
    EXPECT_EQ(s.readBytes(buffer, 10), 10);
    EXPECT_EQ(s.position, 10);
    EXPECT_EQ(std::string(buffer, 10), data.substr(0, 10));

    // Clears the call counts, so the seeks counted below come from the two reads that follow.
    faults.reset();
    EXPECT_EQ(s.readBytes(buffer, 5, 10), 5) << "reading where the stream is: no seek";
    EXPECT_EQ(faults.calls(Service::SeekFile), 0);
    EXPECT_EQ(std::string(buffer, 5), data.substr(10, 5));

    EXPECT_EQ(s.readBytes(buffer, 5, 50), 5);
    EXPECT_EQ(faults.calls(Service::SeekFile), 1);
    EXPECT_EQ(s.position, 55);
    EXPECT_EQ(std::string(buffer, 5), data.substr(50, 5));

    // Only bytes 90 to 99 are left, so a request for 128 returns 10. Reaching the end is not an
    // error: the next read returns 0, while -1 is kept for failures.
    EXPECT_EQ(s.readBytes(buffer, 128, 90), 10);
    EXPECT_EQ(s.readBytes(buffer, 128), 0) << "end of file";
    EXPECT_EQ(s.position, 100);

    faults.failAt(Service::SeekFile, 1);
    EXPECT_EQ(s.readBytes(buffer, 5, 20), -1);
    EXPECT_EQ(s.position, 100) << "a failed seek leaves the position";
    faults.failAt(Service::ReadFile, 1);
    EXPECT_EQ(s.readBytes(buffer, 5, 20), -1);
    EXPECT_EQ(s.readBytes(buffer, -1), -1) << "a negative count is refused";
}

TEST_F(FileStreamTest, SeekToSkipsTheSystemWhenAlreadyThere) {
    const std::string path = make("DATA.BIN", pattern(100));
    FaultPlatform faults;
    ScopedPlatform use(faults);
    FileStream s(path.c_str());
    ASSERT_EQ(s.openRead(), 0);
    faults.reset();
    // The stream is already at offset 0, so only the line number changes. The caller supplies that
    // number; seekTo does not work it out from the file.
    EXPECT_EQ(s.seekTo(0, 7), 0);
    EXPECT_EQ(s.lineIndex, 7);
    EXPECT_EQ(faults.calls(Service::SeekFile), 0);
    EXPECT_EQ(s.seekTo(40, 2), 0);
    EXPECT_EQ(faults.calls(Service::SeekFile), 1);
    EXPECT_EQ(s.position, 40);
    faults.failAt(Service::SeekFile, 1);
    EXPECT_EQ(s.seekTo(60, 3), 1);

    // Rewinding works after the failed seek and resets the offset and the line number together.
    EXPECT_EQ(s.rewind(), 0);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.lineIndex, 0);
    ASSERT_EQ(s.closeFile(), 0);
    EXPECT_EQ(s.rewind(), 1) << "a closed stream cannot rewind";
}

TEST_F(FileStreamTest, ReadExact) {
    const std::string path = make("DATA.BIN", pattern(50));
    FileStream s(path.c_str());
    ASSERT_EQ(s.openRead(), 0);
    char buffer[64];
    struct Case {
        const char* what;
        int32_t n, at;
        // The result has three values: 0 when all bytes arrived, -1 when only some did, and 1 when
        // none did. With 50 bytes in the file, 30 asked at offset 30 find 20 and give -1, while 30
        // asked at offset 50 find none and give 1.
        int expected;
    } cases[] = {
        {"all there", 20, 0, 0},
        {"30 asked, 20 left", 30, 30, -1},
        {"none left", 30, 50, 1},
        {"nothing asked", 0, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.readExact(buffer, c.n, c.at), c.expected) << c.what;
    }

    FaultPlatform faults;
    ScopedPlatform use(faults);
    faults.failAt(Service::ReadFile, 1);
    EXPECT_EQ(s.readExact(buffer, 10, 0), 1) << "a read error delivers nothing";
}

TEST_F(FileStreamTest, ReadExactBeyondOneTransfer) {
    const std::string data = pattern(70000);
    const std::string path = make("BIG.BIN", data);
    FileStream s(path.c_str());
    ASSERT_EQ(s.openRead(), 0);
    std::string buffer(70000, 0);
    EXPECT_EQ(s.readExact(&buffer[0], 70000, 0), 0);
    EXPECT_EQ(buffer, data);
    // From offset 10 only 69990 bytes are left, ten too few, so the long read ends as a partial
    // one.
    EXPECT_EQ(s.readExact(&buffer[0], 70000, 10), -1);
}

TEST_F(FileStreamTest, CopyRangeMovesSixteenKilobyteChunks) {
    const std::string data = pattern(50000);
    const std::string path = make("SOURCE.BIN", data);
    FileStream source(path.c_str());
    FileStream target(dir.file("TARGET.BIN").c_str());
    ASSERT_EQ(source.openRead(), 0);
    ASSERT_EQ(target.openFile(platform::kOpenReadWrite), 0);

    CountingPlatform counting;
    {
        // The inner scope limits the counting to this one copy, leaving the later calls out of the
        // lists.
        ScopedPlatform use(counting);
        EXPECT_EQ(source.copyRange(target, 1000, 40000), 0);
    }
    // 40000 bytes are two chunks of 16384 and a rest of 7232. The last request is cut to the rest,
    // so no byte beyond the range is read.
    EXPECT_EQ(counting.reads, (std::vector<unsigned>{16384, 16384, 7232}));
    EXPECT_EQ(counting.writes, (std::vector<unsigned>{16384, 16384, 7232}));
    EXPECT_EQ(source.lineIndex, 0);
    EXPECT_EQ(source.position, 41000);
    // An empty range succeeds and a negative length is refused. Neither adds to the target, as the
    // comparison of its whole content below shows.
    EXPECT_EQ(source.copyRange(target, 0, 0), 0);
    EXPECT_EQ(source.copyRange(target, 0, -1), -1);
    ASSERT_EQ(target.closeFile(), 0);
    EXPECT_EQ(TempDir::readAll(dir.file("TARGET.BIN")), data.substr(1000, 40000));
}

TEST_F(FileStreamTest, CopyRangeFailures) {
    const std::string data = pattern(40000);
    const std::string path = make("SOURCE.BIN", data);
    struct Case {
        const char* what;
        // kCount means that no fault is set; the case then relies on the file itself, where offset
        // 30000 leaves 10000 of the 20000 bytes asked.
        Service service;
        int nth;
        Fault fault;
        // The seek case needs an offset other than 0, because a new stream already stands at 0 and
        // would skip the seek. Its result is 1, whereas a copy that breaks off after the seek
        // gives -1.
        int32_t offset, n;
        int expected;
    } cases[] = {
        {"second read fails", Service::ReadFile, 2, Fault::Error, 0, 40000, -1},
        {"second read is short", Service::ReadFile, 2, Fault::Short, 0, 40000, -1},
        {"first write fails", Service::WriteFile, 1, Fault::Error, 0, 40000, -1},
        {"last write is short", Service::WriteFile, 3, Fault::Short, 0, 40000, -1},
        {"the seek fails", Service::SeekFile, 1, Fault::Error, 5, 100, 1},
        {"the file is shorter than the range", Service::kCount, 0, Fault::Error, 30000, 20000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStream source(path.c_str());
        FileStream target(dir.file("TARGET.BIN").c_str());
        ASSERT_EQ(source.openRead(), 0);
        // The same target is opened for each case and is not truncated. That does no harm here, as
        // only the result of the copy is checked.
        ASSERT_EQ(target.openFile(platform::kOpenReadWrite), 0);
        FaultPlatform faults;
        ScopedPlatform use(faults);
        if (c.service != Service::kCount) faults.failAt(c.service, c.nth, c.fault);
        EXPECT_EQ(source.copyRange(target, c.offset, c.n), c.expected);
    }
}

TEST_F(FileStreamTest, WriteResults) {
    FileStream s(dir.file("OUT.TXT").c_str());
    ASSERT_EQ(s.openFile(platform::kOpenReadWrite), 0);
    // A null pointer with a positive count is a failure, but a null text or string below counts as
    // nothing to write and succeeds. The file starting with "one" at the end shows that none of
    // these calls wrote a byte.
    EXPECT_EQ(s.writeBytes(nullptr, 3), 1);
    EXPECT_EQ(s.writeBytes("abc", -1), 1);
    EXPECT_EQ(s.writeText(nullptr), 0);
    EXPECT_EQ(s.writeString(nullptr), 0);
    EXPECT_EQ(s.writeString(std::make_unique<DynString>("")), 0);
    EXPECT_EQ(s.writeString(std::make_unique<DynString>("one\r\n")), 0);
    const std::string big = pattern(70000);
    EXPECT_EQ(s.writeText(big.c_str()), 0) << "longer than one transfer: written whole";
    {
        FaultPlatform faults;
        ScopedPlatform use(faults);
        // A short write can leave part of "lost" in the file. The final checks therefore compare
        // the first 5 and the next 70000 bytes, not the whole content.
        faults.failAt(Service::WriteFile, 1, Fault::Short);
        EXPECT_EQ(s.writeText("lost"), 1) << "a short write is a failure";
        faults.failAt(Service::WriteFile, 1);
        EXPECT_EQ(s.writeString(std::make_unique<DynString>("lost")), 1);
    }
    ASSERT_EQ(s.closeFile(), 0);
    const std::string content = TempDir::readAll(dir.file("OUT.TXT"));
    EXPECT_EQ(content.substr(0, 5), "one\r\n");
    EXPECT_EQ(content.substr(5, 70000), big);
}

// --- LineReader ---

struct ReadLine {
    std::string text;
    // Offset of the line's first byte in the file, usable as the target of a later seekTo.
    int32_t start;
};

std::vector<ReadLine> readAll(LineReader& r) {
    std::vector<ReadLine> lines;
    int32_t start = -1;
    while (DynStringPtr line = r.readLine(&start)) lines.push_back({line->str(), start});
    return lines;
}

std::vector<std::string> textsOf(const std::vector<ReadLine>& lines) {
    std::vector<std::string> out;
    for (const ReadLine& l : lines) out.push_back(l.text);
    return out;
}

struct LineCase {
    const char* what;
    // A std::string rather than a C string, because some cases contain NUL bytes; those give their
    // length explicitly.
    std::string bytes;
    std::vector<std::string> lines;
};

std::vector<LineCase> lineCases() {
    // The first chunk is 512 bytes, so after 511 letters the CR is its last byte and the LF comes
    // with the next chunk. The reader has to look across that border before it can tell one line
    // end from two.
    const std::string x511(511, 'x');
    // Longer than the first two chunks together, 512 + 1024 = 1536, so the line is put together
    // from three of them.
    const std::string y2000 = pattern(2000);
    return {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"CR CR LF is one line end", "a\r\r\nb", {"a", "b"}},
        {"CR CR CR LF too", "a\r\r\r\nb", {"a", "b"}},
        {"LF CR is two", "a\n\rb", {"a", "", "b"}},
        {"CR LF LF is two", "a\r\n\nb", {"a", "", "b"}},
        {"empty lines", "\n\n", {"", ""}},
        {"last line without terminator", "a\nlast", {"a", "last"}},
        {"Ctrl-Z ends a line", "a\x1A" "b", {"a", "b"}},
        {"closing Ctrl-Z gives an empty last line", "a\r\n\x1A", {"a", ""}},
        {"NUL ends a line", std::string("a\0b", 3), {"a", "b"}},
        {"CR then NUL", std::string("a\r\0b", 4), {"a", "", "b"}},
        {"empty file", "", {}},
        {"long line", y2000 + "\r\nend", {y2000, "end"}},
        {"CR LF split at 512", x511 + "\r\nnext", {x511, "next"}},
        {"CR CR LF split at 512", x511 + "\r\r\nnext", {x511, "next"}},
        {"LF at 512", x511 + "\n" + "next", {x511, "next"}},
        {"CR ends the file", "a\r", {"a"}},
        {"high bytes", "\xE4\xF6\xFC\n", {"\xE4\xF6\xFC"}},
    };
}

TEST_F(FileStreamTest, LinesFollowTheLineEndRules) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = make("LINES.TXT", c.bytes);
        LineReader r(path.c_str());
        ASSERT_EQ(r.openRead(), 0);
        const std::vector<ReadLine> lines = readAll(r);
        EXPECT_EQ(textsOf(lines), c.lines);
        // A terminator at the end of the file does not open another line: "a\nb\n" counts 2. The
        // failed read that ended the loop has not raised the number either.
        EXPECT_EQ(r.lineIndex, static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(r.readLine(), nullptr) << "none stays none";
        // Compared with the file size to show that the terminators are counted too, also a closing
        // one such as the CR in "a\r".
        EXPECT_EQ(r.logicalPosition(), static_cast<int32_t>(c.bytes.size()))
            << "every byte is consumed";
    }
}

TEST_F(FileStreamTest, ReadingFromARecordedOffsetGivesTheSameLine) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = make("LINES.TXT", c.bytes);
        LineReader r(path.c_str());
        ASSERT_EQ(r.openRead(), 0);
        const std::vector<ReadLine> lines = readAll(r);
        // Backwards, so that every seek really moves.
        for (size_t i = lines.size(); i-- > 0;) {
            ASSERT_EQ(r.seekTo(lines[i].start, static_cast<int32_t>(i)), 0);
            EXPECT_EQ(r.logicalPosition(), lines[i].start);
            DynStringPtr again = r.readLine();
            ASSERT_NE(again, nullptr) << "line " << i;
            EXPECT_EQ(std::string(again->str()), lines[i].text) << "line " << i;
            // The seek set the number to i and reading one line raises it by one, so the numbering
            // stays right when lines are visited out of order.
            EXPECT_EQ(r.lineIndex, static_cast<int32_t>(i + 1));
        }
        ASSERT_EQ(r.rewind(), 0);
        EXPECT_EQ(textsOf(readAll(r)), c.lines) << "after rewind";
    }
}

TEST_F(FileStreamTest, ShortReadsGiveTheSameLines) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = make("LINES.TXT", c.bytes);
        LineReader r(path.c_str());
        ASSERT_EQ(r.openRead(), 0);
        FaultPlatform faults;
        ScopedPlatform use(faults);
        // A read that brings fewer bytes than asked must not be taken for the end of the file. The
        // chunk borders also fall in other places than in the cases built around 512.
        faults.failAt(Service::ReadFile, 1, Fault::Short, 0);  // every read delivers half
        const std::vector<ReadLine> lines = readAll(r);
        EXPECT_EQ(textsOf(lines), c.lines);
    }
}

// Reading in order asks for whole chunks: 512 bytes after an open or a seek,
// twice as many after each full chunk, up to 32 KB; a seek starts small
// again. The lines are the same however the chunks fall.
TEST_F(FileStreamTest, SequentialReadingReadsWholeChunks) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        expected.push_back("line " + std::to_string(i) + std::string(i % 37, 'x'));
        bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    const std::string path = make("MANY.TXT", bytes);
    LineReader r(path.c_str());
    ASSERT_EQ(r.openRead(), 0);
    CountingPlatform counting;
    ScopedPlatform use(counting);
    const std::vector<ReadLine> lines = readAll(r);
    EXPECT_EQ(textsOf(lines), expected);
    // The sizes 512 to 16384 take six reads, so more than ten ensures that the loop below also
    // sees several at the 32 KB limit.
    ASSERT_GT(counting.reads.size(), 10u);
    unsigned want = 512;
    for (unsigned count : counting.reads) {
        EXPECT_EQ(count, want) << "reads are whole chunks, doubling";
        want = std::min(want * 2, 32768u);
    }
    // Allows for the six smaller chunks, the 32 KB ones and a little room for the reads at the end
    // of the file. A reader that fetched line by line would need thousands.
    EXPECT_LT(counting.reads.size(), 2 + bytes.size() / 32768 + 7);

    // Emptied so that the list shows only what the seek and the one line after it cause.
    counting.reads.clear();
    ASSERT_EQ(r.seekTo(lines[1000].start, 1000), 0);
    const DynStringPtr line = r.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(std::string(line->str()), expected[1000]);
    ASSERT_EQ(counting.reads.size(), 1u);
    EXPECT_EQ(counting.reads[0], 512u) << "a seek reads a small chunk first";
}

}  // namespace
