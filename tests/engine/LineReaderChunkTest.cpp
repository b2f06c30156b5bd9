// LineReader on generated files whose lines start and end everywhere in
// relation to the 512-byte read-ahead: lines copied from inside one chunk and
// lines collected across chunks must both equal a plain split of the bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/FileStream.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

namespace {

// The line-end rules by the book: CR, LF, Ctrl-Z and NUL end a line; more
// CRs and one LF behind a CR belong to its line end.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\x1A' && bytes[i] != '\0')
            line += bytes[i++];
        lines.push_back(line);
        if (i == bytes.size()) break;
        const char end = bytes[i++];
        if (end == '\r') {
            while (i < bytes.size() && bytes[i] == '\r') ++i;
            if (i < bytes.size() && bytes[i] == '\n') ++i;
        }
    }
    return lines;
}

std::string generated(unsigned seed) {
    std::mt19937 random(seed);
    static const char* const kEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "", "\x1A"};  // 4: a NUL
    std::string bytes;
    while (bytes.size() < 6000) {
        // Lengths near the chunk size and tiny ones, so that lines end just
        // before, at and after every chunk edge.
        const unsigned pick = random() % 10;
        const size_t length = pick < 2 ? 505 + random() % 15 : pick < 4 ? 0 : random() % 120;
        for (size_t k = 0; k < length; ++k) bytes += static_cast<char>(' ' + random() % 95);
        const unsigned end = random() % 6;
        if (end == 4) bytes += '\0';
        else bytes += kEnds[end];
    }
    if (seed % 2) bytes += "tail without end";
    return bytes;
}

}  // namespace

TEST(LineReaderChunks, LinesInsideAndAcrossChunksEqualASplitOfTheBytes) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::string bytes = generated(seed);
        const std::vector<std::string> expected = splitLines(bytes);
        const std::string path = dir.file("CHUNKS.TXT");
        ASSERT_TRUE(TempDir::writeFile(path, bytes));
        LineReader reader(path.c_str());
        ASSERT_EQ(reader.openRead(), 0);
        std::vector<std::string> got;
        std::vector<int32_t> starts;
        int32_t start = -1;
        while (DynStringPtr line = reader.readLine(&start)) {
            got.push_back(line->str());
            starts.push_back(start);
        }
        ASSERT_EQ(got, expected) << "seed " << seed;
        // Read again from each recorded start, so every line also begins a
        // fresh read-ahead.
        for (size_t i = 0; i < starts.size(); i += 3) {
            ASSERT_EQ(reader.seekTo(starts[i], static_cast<int32_t>(i)), 0);
            DynStringPtr again = reader.readLine();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(std::string(again->str()), expected[i]) << "seed " << seed << " line " << i;
        }
        ASSERT_EQ(reader.closeFile(), 0);
    }
}
