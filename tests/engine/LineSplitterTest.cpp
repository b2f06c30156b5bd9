// LineSplitter: where lines end under both rules, in bytes and in UTF-16
// units, fed whole, cut at every place into two buffers and fed byte by
// byte; the first line end; the scan facts of a piece; and, on generated
// texts, the same lines as the LineReader that reads them back from a file.
#include "engine/LineSplitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/FileStream.h"
#include "engine/TextEncoding.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

namespace {

struct Line {
    std::string text;  // the line's bytes without line end
    int64_t start;     // offset of its first byte
    bool terminated;
    bool operator==(const Line& o) const { return text == o.text && start == o.start && terminated == o.terminated; }
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
    out << '{';
    for (const char c : line.text) {
        if (static_cast<unsigned char>(c) < 0x20) out << "\\x" << std::hex << int(c) << std::dec;
        else out << c;
    }
    return out << ", " << line.start << (line.terminated ? "" : ", unterminated") << '}';
}

struct Split {
    std::vector<Line> lines;
    std::string firstEnd;  // "" for none
};

// Feeds the text in buffers of the given sizes (the rest in a last buffer).
Split split(const std::string& bytes, TextEncoding encoding, LineEnds ends, std::vector<size_t> cuts,
            int64_t offset = 0) {
    LineSplitter splitter(encoding, ends, offset);
    Split out;
    std::string open;
    LinePiece piece;
    auto take = [&](const LinePiece& p) {
        if (p.starts) {
            EXPECT_TRUE(open.empty());
            open.clear();
        }
        open.append(p.data, p.length);
        if (p.ends) {
            out.lines.push_back({open, p.lineStart, !p.unterminated});
            open.clear();
        }
    };
    // Each buffer is a copy of its own, so that a piece that points into an
    // earlier buffer after it is used up would show.
    std::vector<std::string> buffers;
    size_t at = 0;
    cuts.push_back(bytes.size());
    for (const size_t cut : cuts) {
        const size_t end = std::min(std::max(cut, at), bytes.size());
        buffers.push_back(bytes.substr(at, end - at));
        at = end;
    }
    for (std::string& buffer : buffers) {
        splitter.feed(buffer.data(), buffer.size());
        while (splitter.next(piece)) take(piece);
        buffer.assign(buffer.size(), '#');
    }
    if (splitter.finish(piece)) take(piece);
    EXPECT_FALSE(splitter.lineOpen());
    EXPECT_EQ(splitter.consumed(), offset + static_cast<int64_t>(bytes.size()));
    if (splitter.firstLineEnd()) out.firstEnd = splitter.firstLineEnd();
    return out;
}

// The same lines however the text is cut into buffers.
void expectEveryCut(const std::string& bytes, TextEncoding encoding, LineEnds ends, const Split& want,
                    const std::string& what) {
    const Split whole = split(bytes, encoding, ends, {});
    EXPECT_EQ(whole.lines, want.lines) << what;
    EXPECT_EQ(whole.firstEnd, want.firstEnd) << what;
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        const Split two = split(bytes, encoding, ends, {cut});
        EXPECT_EQ(two.lines, want.lines) << what << " cut at " << cut;
        EXPECT_EQ(two.firstEnd, want.firstEnd) << what << " cut at " << cut;
    }
    std::vector<size_t> every;
    for (size_t k = 1; k < bytes.size(); ++k) every.push_back(k);
    EXPECT_EQ(split(bytes, encoding, ends, every).lines, want.lines) << what << " byte by byte";
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
    const char* firstEnd;
};

#define BYTES(s) std::string(s, sizeof(s) - 1)

TEST(LineSplitter, TextRuleEndsLinesAtCrLfCtrlZAndNulWithCrRunsAndOneLfAsOneEnd) {
    const Case cases[] = {
        {"empty text: no line", "", {}, ""},
        {"one LF: one empty line", "\n", {{"", 0, true}}, "\n"},
        {"unterminated line", "a", {{"a", 0, false}}, ""},
        {"CR LF", "ab\r\ncd\r\n", {{"ab", 0, true}, {"cd", 4, true}}, "\r\n"},
        {"CR CR LF is one end", "a\r\r\nb", {{"a", 0, true}, {"b", 4, false}}, "\r\n"},
        {"lone CR", "a\rb\r", {{"a", 0, true}, {"b", 2, true}}, "\r"},
        {"LF CR ends two lines", "a\n\rb", {{"a", 0, true}, {"", 2, true}, {"b", 3, false}}, "\n"},
        {"an empty line written CR CR is lost", "a\r\rb", {{"a", 0, true}, {"b", 3, false}}, "\r"},
        {"Ctrl-Z and NUL end lines, unnoted", BYTES("a\x1A" "b\0c\n"),
         {{"a", 0, true}, {"b", 2, true}, {"c", 4, true}}, "\n"},
        {"CR then Ctrl-Z: the CR is noted", "a\r\x1A", {{"a", 0, true}, {"", 2, true}}, "\r"},
        {"CR LF then Ctrl-Z: an empty last line", "a\r\n\x1A", {{"a", 0, true}, {"", 3, true}}, "\r\n"},
        {"a tab is text", "a\tb\n", {{"a\tb", 0, true}}, "\n"},
    };
    for (const Case& c : cases) {
        expectEveryCut(c.bytes, TextEncoding::Ansi, LineEnds::Text, {c.lines, c.firstEnd}, c.what);
        expectEveryCut(c.bytes, TextEncoding::Utf8, LineEnds::Text, {c.lines, c.firstEnd}, c.what);
    }
}

TEST(LineSplitter, LfOnlyRuleEndsLinesAtLfWithOneCrBeforeIt) {
    const Case cases[] = {
        {"CR-only text is one line", "a\rb\rc", {{"a\rb\rc", 0, false}}, ""},
        {"CR LF and LF", "a\r\nb\nc", {{"a", 0, true}, {"b", 3, true}, {"c", 5, false}}, "\r\n"},
        {"only one CR belongs to the end", "a\r\r\n", {{"a\r", 0, true}}, "\r\n"},
        {"a last CR is text", "a\nb\r", {{"a", 0, true}, {"b\r", 2, false}}, "\n"},
        {"a line of one CR", "\r", {{"\r", 0, false}}, ""},
        {"an empty CR LF line", "\r\n\r\n", {{"", 0, true}, {"", 2, true}}, "\r\n"},
        {"Ctrl-Z and NUL are text", BYTES("a\x1A" "b\0c\n"), {{BYTES("a\x1A" "b\0c"), 0, true}}, "\n"},
    };
    for (const Case& c : cases)
        expectEveryCut(c.bytes, TextEncoding::Ansi, LineEnds::LfOnly, {c.lines, c.firstEnd}, c.what);
}

std::string utf16(const std::u16string& units, bool big) {
    std::string out;
    for (const char16_t u : units) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

TEST(LineSplitter, Utf16UnitsEndLinesByTheTextRuleAndALoneLastByteIsAPartialPiece) {
    for (const bool big : {false, true}) {
        const TextEncoding encoding = big ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
        // A unit holding 0x0A or 0x0D in its other byte ends no line.
        const std::u16string text = u"a\u0A0D\r\r\nb\x1A\u00E9\n\rc";
        const std::string bytes = utf16(text, big);
        const Split want{{{utf16(u"a\u0A0D", big), 0, true},
                          {utf16(u"b", big), 10, true},
                          {utf16(u"\u00E9", big), 14, true},
                          {"", 18, true},
                          {utf16(u"c", big), 20, false}},
                         "\r\n"};
        expectEveryCut(bytes, encoding, LineEnds::Text, want, big ? "UTF-16 BE" : "UTF-16 LE");
        // LfOnly is for byte texts: UTF-16 keeps the text rule.
        EXPECT_EQ(split(bytes, encoding, LineEnds::LfOnly, {}).lines, want.lines);

        // A lone last byte after a line end opens a line of its own.
        for (size_t cut = 0; cut <= 5; ++cut) {
            LineSplitter splitter(encoding, LineEnds::Text, 2);
            const std::string odd = utf16(u"x\n", big) + "y";
            LinePiece piece;
            int lines = 0;
            splitter.feed(odd.data(), cut);
            while (splitter.next(piece)) lines += piece.ends;
            splitter.feed(odd.data() + cut, odd.size() - cut);
            while (splitter.next(piece)) lines += piece.ends;
            EXPECT_EQ(lines, 1) << cut;
            ASSERT_TRUE(splitter.finish(piece)) << cut;
            EXPECT_TRUE(piece.partial);
            EXPECT_TRUE(piece.starts);
            EXPECT_TRUE(piece.unterminated);
            EXPECT_EQ(piece.length, 1u);
            EXPECT_EQ(piece.data[0], 'y');
            EXPECT_EQ(piece.lineStart, 6);  // behind the two bytes of a byte order mark
        }
    }
}

TEST(LineSplitter, OffsetsCountFromTheTextsStartAndPiecesTellOfControlAndHighBytes) {
    const Split s = split("ab\ncd", TextEncoding::Ansi, LineEnds::Text, {}, 3);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].start, 3);
    EXPECT_EQ(s.lines[1].start, 6);

    struct Facts {
        std::string line;
        bool control, high;
    };
    const Facts facts[] = {{"plain text here", false, false},
                           {"tab\there", true, false},
                           {"caf\xC3\xA9 and more", false, true},
                           {"late \x01 control and \xFF high", true, true}};
    for (const Facts& f : facts) {
        LineSplitter splitter(TextEncoding::Ansi);
        const std::string bytes = f.line + "\n";
        splitter.feed(bytes.data(), bytes.size());
        LinePiece piece;
        ASSERT_TRUE(splitter.next(piece));
        EXPECT_EQ(piece.control, f.control) << f.line;
        EXPECT_EQ(piece.high, f.high) << f.line;
        EXPECT_TRUE(piece.ends);
        EXPECT_FALSE(splitter.next(piece));
    }
}

std::string generated(std::mt19937& random, size_t units) {
    static const char kAlphabet[] = {'a', 'b', ' ', '\t', '\r', '\r', '\n', '\n', 0x1A, 0, 'z'};
    std::string out;
    for (size_t i = 0; i < units; ++i) out += kAlphabet[random() % sizeof kAlphabet];
    return out;
}

// The reader of line texts (FileStream.cpp) feeds the splitter its 512-byte
// read-ahead and reads lines back one by one, with other buffer ends and
// its own collecting of lines that cross them: it must find the same lines
// at the same offsets as a splitter fed large buffers cut anywhere.
TEST(LineSplitter, GeneratedTextsGiveTheLinesTheLineReaderReadsBack) {
    TempDir dir;
    std::mt19937 random(25);
    for (int round = 0; round < 200; ++round) {
        const bool wide = round % 2 == 1;
        std::string bytes = generated(random, 1 + random() % 1500);
        TextEncoding encoding = TextEncoding::Ansi;
        if (wide) {
            std::u16string units(bytes.begin(), bytes.end());
            bytes = utf16(units, round % 4 == 1);
            encoding = round % 4 == 1 ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
        }
        const std::string path = dir.file("T" + std::to_string(round));
        ASSERT_TRUE(TempDir::writeFile(path, bytes));
        LineReader reader(path.c_str());
        ASSERT_EQ(reader.openFile(0), 0);
        reader.encoding = encoding;
        std::vector<std::pair<std::string, int32_t>> read;
        int32_t start = 0;
        while (DynStringPtr line = reader.readLine(&start)) read.emplace_back(line->str(), start);
        (void)reader.closeFile();

        std::vector<size_t> cuts;
        for (size_t at = random() % 700; at < bytes.size(); at += 1 + random() % 700) cuts.push_back(at);
        const Split s = split(bytes, encoding, LineEnds::Text, cuts);
        ASSERT_EQ(s.lines.size(), read.size()) << round;
        for (size_t k = 0; k < read.size(); ++k) {
            std::string text = s.lines[k].text;
            if (wide) {  // the reader gives UTF-8; these units are ASCII
                std::string narrow;
                for (size_t i = 0; i < text.size(); i += 2) narrow += text[i + (round % 4 == 1 ? 1 : 0)];
                text = narrow;
            }
            EXPECT_EQ(text, read[k].first) << round << " line " << k;
            EXPECT_EQ(s.lines[k].start, read[k].second) << round << " line " << k;
        }
    }
}

}  // namespace
