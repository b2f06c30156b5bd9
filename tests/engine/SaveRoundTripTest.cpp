// Random save round trips: a file in a random encoding with random line ends
// (mixed too) and a final line end or not, random edits of its rows
// (cleared lines, inserted lines, lines kept), saved and loaded again: the
// file must hold exactly the lines the rows showed, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/SafeWriter.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "engine/TextEncoding.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::TempDir;

namespace {

// Flushing to the disk is what makes a save survive a power loss; ten
// thousand saves need not wait for it.
class NoFlushPlatform : public FaultPlatform {
public:
    bool flushFile(int) override { return true; }
    bool flushFolderOf(const char*) override { return true; }
};

enum class Form { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct Generated {
    std::string bytes;               // the file
    std::vector<std::string> lines;  // its lines, as lineText gives them
};

// A line of text: ASCII, blanks and, per form, characters beyond ASCII (an
// ANSI byte that no UTF-8 reader would take, or UTF-8 characters).
std::string randomLine(std::mt19937& random, Form form) {
    static const char* const kUnicode[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xC3\x9F"};
    std::string line;
    const int length = static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) {
        const unsigned pick = random() % 10;
        if (pick < 6) line += static_cast<char>('a' + random() % 26);
        else if (pick < 8) line += pick == 6 ? ' ' : '\t';
        else if (form == Form::Ansi) line += pick == 8 ? "\xE9" : "x";
        else line += kUnicode[random() % 4];
    }
    return line;
}

std::string encode(const std::string& utf8, Form form) {
    if (form != Form::Utf16Le && form != Form::Utf16Be) return utf8;
    bool ok = true;
    return encodeText(utf8.data(), utf8.size(), form == Form::Utf16Le ? TextEncoding::Utf16Le : TextEncoding::Utf16Be,
                      ok);
}

Generated generate(std::mt19937& random, Form form) {
    static const char* const kEnds[] = {"\n", "\r\n", "\r"};
    Generated g;
    if (form == Form::Utf8Bom) g.bytes = "\xEF\xBB\xBF";
    if (form == Form::Utf16Le) g.bytes = "\xFF\xFE";
    if (form == Form::Utf16Be) g.bytes = "\xFE\xFF";
    int count = static_cast<int>(random() % 7);
    if (form == Form::Utf8 && count == 0) count = 1;
    const bool mixed = random() % 4 == 0;
    const char* end = kEnds[random() % 3];
    const bool finalEnd = random() % 2 == 0;
    std::vector<const char*> ends;
    for (int i = 0; i < count; ++i) {
        std::string line = randomLine(random, form);
        // Without a byte order mark, UTF-8 is known by a character beyond ASCII.
        if (i == 0 && form == Form::Utf8) line += "\xC3\xA9";
        g.lines.push_back(line);
        if (mixed) end = kEnds[random() % 3];
        ends.push_back(end);
    }
    for (int i = 0; i < count; ++i) {
        // A lone CR takes the CRs and the one LF behind it into its line end:
        // before an empty line it would swallow that line's end.
        if (i + 1 < count && g.lines[static_cast<size_t>(i) + 1].empty() && std::string(ends[static_cast<size_t>(i)]) == "\r")
            ends[static_cast<size_t>(i)] = "\r\n";
        g.bytes += encode(g.lines[static_cast<size_t>(i)], form);
        if (i + 1 < count || finalEnd) g.bytes += encode(ends[static_cast<size_t>(i)], form);
    }
    // A last empty line without a line end is no line at all.
    if (!finalEnd && !g.lines.empty() && g.lines.back().empty()) g.lines.pop_back();
    return g;
}

// The file's lines, read back.
std::vector<std::string> linesOf(TextContent& content) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < content.lineCount(); ++i) {
        DynStringPtr text = content.lineText(i);
        lines.push_back(text ? text->str() : "<none>");
    }
    return lines;
}

}  // namespace

TEST(SaveRoundTrip, RandomEditsReloadToTheRowsSaved) {
#ifdef _WIN32
    // Every file call is a round trip to the Wine server: fewer trips there.
    constexpr int kTrips = 200;
#else
    constexpr int kTrips = 10000;
#endif
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    NoFlushPlatform quick;
    ScopedPlatform use(quick);
    std::mt19937 random(20270105u);
    const Form forms[] = {Form::Ansi, Form::Utf8, Form::Utf8Bom, Form::Utf16Le, Form::Utf16Be};
    const std::string path = dir.file("TRIP.TXT");
    int failures = 0;
    for (int trip = 0; trip < kTrips && failures < 5; ++trip) {
        const Form form = forms[random() % 5];
        Generated g = generate(random, form);
        ASSERT_TRUE(TempDir::writeFile(path, g.bytes));
        TextContent content;
        ASSERT_EQ(content.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded) << trip;
        // The file as loaded is the file generated.
        const std::vector<std::string> loaded = linesOf(content);
        if (loaded != g.lines) {
            ADD_FAILURE() << "trip " << trip << ": the generated file loads as other lines";
            ++failures;
            continue;
        }
        // Rows: each source line kept, cleared or replaced, inserted lines
        // between them; what the side shows is the expectation.
        PairList rows;
        std::vector<std::string> expected;
        auto insert = [&](const std::string& text) {
            const int32_t id = content.addInsertedLine(text.c_str(), form != Form::Ansi);
            ASSERT_EQ(rows.appendPair(id, kNoLine), 0);
            rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
            expected.push_back(text);
        };
        for (int32_t i = 0; i <= content.lineCount(); ++i) {
            while (random() % 4 == 0) insert(randomLine(random, form));
            if (i == content.lineCount()) break;
            const unsigned what = random() % 6;
            if (what == 0) {
                ASSERT_EQ(rows.appendPair(kNoLine, kNoLine), 0);  // cleared
                rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
            } else {
                ASSERT_EQ(rows.appendPair(i, kNoLine), 0);
                expected.push_back(loaded[static_cast<size_t>(i)]);
            }
        }
        std::unique_ptr<LineList> merged = content.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(merged, nullptr) << trip;
        ASSERT_EQ(content.replaceSource(*merged), 0) << trip;
        merged.reset();
        TextContent again;
        ASSERT_EQ(again.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded) << trip;
        const std::vector<std::string> saved = linesOf(again);
        if (saved != expected) {
            std::string shown;
            for (unsigned char c : TempDir::readAll(path)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X ", c);
                shown += hex;
            }
            ADD_FAILURE() << "trip " << trip << " (form " << static_cast<int>(form) << "): " << saved.size()
                          << " lines saved, " << expected.size() << " shown; bytes " << shown;
            ++failures;
        }
        (void)platform::native().removeFile(dir.file("TRIP.BAK").c_str());
    }
    for (int n = 0; n < SafeWriter::kTemporaries; ++n)
        EXPECT_FALSE(TempDir::exists(SafeWriter::temporaryName(path, n)));
}
