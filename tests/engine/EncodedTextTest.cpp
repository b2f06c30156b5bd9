// Text files in each encoding: a table of small fixtures loaded, read back,
// compared against each other, inline-diffed and saved back byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/InlineDiff.h"
#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairCursor.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "tests/engine/MatcherTestLists.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

// UTF-16 bytes of a literal, built here without the code under test.
std::string utf16(const std::u16string& text, bool little) {
    // Each code unit is split by arithmetic, so the result does not depend on the byte order of
    // the machine: U+00FC gives FC 00 in little endian and 00 FC in big endian. A surrogate pair
    // is simply two units, and a lone surrogate would pass unchanged.
    std::string out;
    for (const char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}
std::string le(const std::u16string& t) { return utf16(t, true); }
std::string be(const std::u16string& t) { return utf16(t, false); }

const std::string kBom8 = "\xEF\xBB\xBF";
const std::string kBomLe = "\xFF\xFE";
const std::string kBomBe = "\xFE\xFF";
// U+FFFD is three bytes in UTF-8. The save test relies on that length when it cuts one such
// character from the end of an expected line.
const std::string kFffd = "\xEF\xBF\xBD";

// The sample text as UTF-8 lines and as UTF-16 code units.
const std::vector<std::string> kLines = {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
                                         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x9F\x98\x80 ok"};
// These units must spell the same four lines as kLines, because one list is the expected result
// for the other's files. U+1F600 becomes a surrogate pair here and four bytes there.
const std::u16string kUnits = u"Gr\u00FC\u00DFe aus K\u00F6ln\r\n\u041F\u0440\u0438\u0432\u0435\u0442\r\n"
                              u"\u65E5\u672C\u8A9E\r\n\U0001F600 ok\r\n";

std::string utf8Sample() {
    std::string s;
    for (const std::string& l : kLines) s += l + "\r\n";
    return s;
}

// Lines of 40 ASCII bytes until at least n bytes.
std::string asciiLines(size_t n) {
    // Every line is 38 letters plus CR LF. A request for 70000 bytes gives exactly 1750 lines,
    // which is past the 65536 bytes that decide the encoding.
    std::string s;
    while (s.size() < n) s += std::string(38, 'x') + "\r\n";
    return s;
}

// One file and what loading it must find. The expected lines are UTF-8 for Unicode files but the
// raw bytes for ANSI files, so the same letter is written differently in the two kinds.
struct Fixture {
    const char* description;
    std::string bytes;
    TextEncoding encoding;
    bool bom;
    std::vector<std::string> lines;  // as lineText gives them
};

std::vector<Fixture> fixtures() {
    std::vector<Fixture> f;
    f.push_back({"UTF-8 without BOM", utf8Sample(), TextEncoding::Utf8, false, kLines});
    f.push_back({"UTF-8 with BOM", kBom8 + utf8Sample(), TextEncoding::Utf8, true, kLines});
    f.push_back({"UTF-16 LE with BOM", kBomLe + le(kUnits), TextEncoding::Utf16Le, true, kLines});
    f.push_back({"UTF-16 BE with BOM", kBomBe + be(kUnits), TextEncoding::Utf16Be, true, kLines});
    // FC and DF cannot start a valid UTF-8 sequence here and there is no BOM, so the file is ANSI.
    // The literal is split before the e because a hex escape would otherwise swallow it as a
    // further digit.
    f.push_back({"Latin-1 bytes are ANSI, shown as they are", "Gr\xFC\xDF" "e\r\nK\xF6ln\n", TextEncoding::Ansi,
                 false, {"Gr\xFC\xDF" "e", "K\xF6ln"}});
    // The first line alone would be valid UTF-8. The FF behind it turns the whole file into ANSI,
    // so that line stays two separate bytes.
    f.push_back({"a bad byte behind valid UTF-8 in the first 64 KB makes ANSI", "\xC3\xBC\n\xFF\n",
                 TextEncoding::Ansi, false, {"\xC3\xBC", "\xFF"}});
    // A BOM without text still settles the encoding, yet gives no lines at all, not one empty
    // line.
    f.push_back({"UTF-8 BOM only", kBom8, TextEncoding::Utf8, true, {}});
    f.push_back({"UTF-16 BOM only", kBomLe, TextEncoding::Utf16Le, true, {}});
    // 00 D8 is the high surrogate D800, followed by a plain b; 00 DC is the low surrogate DC00
    // with nothing before it. Each shows as one U+FFFD and the text around it is kept. The
    // explicit length of 2 is needed because the first byte is NUL and would end the string.
    f.push_back({"a lone surrogate in UTF-16", kBomLe + le(u"a") + std::string("\x00\xD8", 2) + le(u"b\n") +
                                                   std::string("\x00\xDC", 2) + le(u"\n"),
                 TextEncoding::Utf16Le, true, {"a" + kFffd + "b", kFffd}});
    // The final x is half a code unit. It shows as one U+FFFD at the end of the last line instead
    // of being dropped.
    f.push_back({"UTF-16 of odd length", kBomLe + le(u"a\nbc") + "x", TextEncoding::Utf16Le, true,
                 {"a", "bc" + kFffd}});
    // CR CR LF is a single line end, so no empty line follows b. LF CR is two line ends, which is
    // where the empty line between d and e comes from.
    f.push_back({"UTF-16 BE line ends: CR LF, CR CR LF, lone CR, LF CR", kBomBe + be(u"a\r\nb\r\r\nc\rd\n\re"),
                 TextEncoding::Utf16Be, true, {"a", "b", "c", "d", "", "e"}});
    // U+001A and U+0000 separate lines just as CR or LF do, so the one run of units gives three
    // lines.
    f.push_back({"UTF-16 Ctrl-Z and NUL end lines", kBomLe + le(u"a\x1A" u"b") + std::string("\0\0", 2) + le(u"c"),
                 TextEncoding::Utf16Le, true, {"a", "b", "c"}});
    // Ill-formed bytes that come after a first 64 KB of valid UTF-8 show as
    // U+FFFD; the file stays UTF-8.
    {
        // The valid two-byte character at the very start makes this UTF-8 within the first 64 KB.
        // The first line takes 4 bytes, hence the 4 subtracted below before dividing by 40.
        std::string bytes = "\xC3\xBC\r\n" + asciiLines(70000);
        Fixture x{"invalid UTF-8 past the first 64 KB shows U+FFFD", bytes + "a\xFF" "b\xE6\x97\r\n",
                  TextEncoding::Utf8, false, {}};
        x.lines.push_back("\xC3\xBC");
        for (size_t k = 0; k < (bytes.size() - 4) / 40; ++k) x.lines.push_back(std::string(38, 'x'));
        // FF gives one U+FFFD, and the cut sequence E6 97 gives one for both of its bytes, not one
        // for each.
        x.lines.push_back("a" + kFffd + "b" + kFffd);
        f.push_back(x);
    }
    // A file that is ASCII for 64 KB is decided by its first byte above it.
    {
        const std::string head = asciiLines(70000);
        std::vector<std::string> lines(head.size() / 40, std::string(38, 'x'));
        // C3 B6 is the first byte pair above ASCII and is valid, so the file becomes UTF-8. The
        // later FF cannot change that any more and shows as U+FFFD.
        Fixture utf8{"ASCII for 64 KB, then UTF-8", head + "K\xC3\xB6ln\r\n\xFF\r\n", TextEncoding::Utf8, false,
                     lines};
        utf8.lines.push_back("K\xC3\xB6ln");
        utf8.lines.push_back(kFffd);
        f.push_back(utf8);
        // F6 followed by an l is not valid UTF-8, so the file becomes ANSI. The C3 B6 in the next
        // line is then two characters, although it would be valid UTF-8.
        Fixture ansi{"ASCII for 64 KB, then a bad byte", head + "K\xF6ln\r\n\xC3\xB6\r\n", TextEncoding::Ansi, false,
                     lines};
        ansi.lines.push_back("K\xF6ln");
        ansi.lines.push_back("\xC3\xB6");
        f.push_back(ansi);
    }
    // Sequences and surrogate pairs cut by the loader's 8 KB chunks.
    {
        // The 8191 letters put C3 on the last byte of the first 8192-byte chunk and BC on the
        // first byte of the next.
        std::string bytes = std::string(8191, 'a') + "\xC3\xBC\xE6\x97\xA5\n";
        f.push_back({"a UTF-8 sequence across the chunk boundary", bytes, TextEncoding::Utf8, false,
                     {std::string(8191, 'a') + "\xC3\xBC\xE6\x97\xA5"}});
        // BOM and letters take 2 + 4094 * 2 = 8190 bytes. The high surrogate fills bytes 8190 and
        // 8191, and the low one starts the second chunk.
        std::u16string units(4094, u'a');
        units += u"\U0001F600\n";
        f.push_back({"a surrogate pair across the chunk boundary", kBomLe + le(units), TextEncoding::Utf16Le, true,
                     {std::string(4094, 'a') + "\xF0\x9F\x98\x80"}});
    }
    return f;
}

// Writes the bytes under the given name and loads them with tab size 8; null means that either
// step failed. A later load with the same name overwrites the file, so contents that live at the
// same time are given different names.
std::unique_ptr<TextContent> load(const TempDir& dir, const std::string& name, const std::string& bytes,
                                  uint32_t options = 0) {
    const std::string path = dir.file(name);
    if (!TempDir::writeFile(path, bytes)) return nullptr;
    auto content = std::make_unique<TextContent>();
    if (content->loadFile(path.c_str(), CompareOptions(options, 8), nullptr) != FileLineList::kLoaded) return nullptr;
    return content;
}

std::vector<std::string> linesOf(TextContent& text) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < text.lineCount(); ++i) {
        DynStringPtr line = text.lineText(i);
        // A missing line becomes a visible mark, so the comparison fails with a readable
        // difference instead of a null access.
        lines.push_back(line ? line->str() : "<none>");
    }
    return lines;
}

TEST(EncodedText, FixturesLoadAndReadBackInAnyOrder) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.description);
        auto text = load(dir, "F.TXT", f.bytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->encoding.encoding, f.encoding);
        EXPECT_EQ(text->encoding.bom, f.bom);
        EXPECT_EQ(text->textEncoding(), text->encoding);
        // This has to stop the test when it fails: the loops below index f.lines by the loaded
        // line count.
        ASSERT_EQ(linesOf(*text), f.lines);
        // Backwards, each line is found by its offset; line 0 behind the BOM.
        for (int32_t i = text->lineCount() - 1; i >= 0; --i) {
            DynStringPtr line = text->lineText(i);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(std::string(line->str()), f.lines[static_cast<size_t>(i)]) << i;
        }
        if (text->lineCount() > 0) {
            ASSERT_EQ(text->reader.rewind(), 0);
            text->reader.lineIndex = 0;
            DynStringPtr first = text->lineText(0);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(std::string(first->str()), f.lines[0]);
        }
    }
}

// Rows showing every line of the text unchanged, with optional edits.
void unchangedRows(TextContent& text, PairList& rows) {
    // Row i shows line i on the left and nothing on the right, with no edit flags, so saving the
    // left side has to reproduce the file.
    for (int32_t i = 0; i < text.lineCount(); ++i) EXPECT_EQ(rows.appendPair(i, kNoLine), 0);
}

TEST(EncodedText, SavedBackByteForByte) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.description);
        auto text = load(dir, "F.TXT", f.bytes);
        ASSERT_NE(text, nullptr);
        PairList rows;
        unchangedRows(*text, rows);
        // An inserted line at the end: the unchanged lines keep their bytes.
        const int32_t id = text->addInsertedLine("Z\xC3\xBC", true);
        // Ids of inserted lines start at kFirstInsertedLine and count downwards, which keeps them
        // apart from the file's line numbers.
        ASSERT_LE(id, kFirstInsertedLine);
        ASSERT_EQ(rows.appendPair(id, kNoLine), 0);
        // The flag marks the row as edited on the left, the side that writeMerged is asked for
        // below. The other rows keep their flags from appendPair.
        rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
        std::unique_ptr<LineList> merged = text->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(merged, nullptr);
        std::string saved;
        ASSERT_TRUE(TempDir::readFile(merged->sourcePath(), saved));
        TextContent reloaded;
        ASSERT_EQ(reloaded.loadFile(merged->sourcePath(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        EXPECT_EQ(reloaded.encoding, text->encoding);
        // For the fixture of odd length the lines read back are a, bc and the added one: the
        // U+FFFD that stood for the single last byte is gone, which removes three bytes from the
        // expected text.
        std::vector<std::string> expected = f.lines;
        // A last byte without its partner cannot stand before a UTF-16
        // line: it goes when a line is added behind it.
        if (text->encoding.isUtf16() && f.bytes.size() % 2) expected.back().resize(expected.back().size() - 3);
        // The added text is given as UTF-8. An ANSI file stores it as the single byte FC, while
        // the Unicode files give it back as UTF-8, whatever their own byte order.
        expected.push_back(f.encoding == TextEncoding::Ansi ? "Z\xFC" : "Z\xC3\xBC");
        EXPECT_EQ(linesOf(reloaded), expected);
        // Everything up to the last line's end is copied as it was.
        const size_t odd = text->encoding.isUtf16() && f.bytes.size() % 2 ? 1 : 0;
        // A line feed ends in byte 0A in UTF-8 and big endian, but in 00 in little endian. A
        // little-endian letter ends in 00 as well; that changes nothing, because for an even
        // length both branches below compare the same bytes.
        const bool endsInLineEnd = !f.bytes.empty() && (f.bytes.back() == '\n' || f.bytes.back() == '\0');
        if (endsInLineEnd || f.lines.empty())
            EXPECT_EQ(saved.substr(0, f.bytes.size()), f.bytes);
        else
            EXPECT_EQ(saved.substr(0, f.bytes.size() - odd), f.bytes.substr(0, f.bytes.size() - odd));
        (void)platform::native().removeFile(merged->sourcePath());

        // Without edits the file is written back exactly.
        PairList same;
        unchangedRows(*text, same);
        std::unique_ptr<LineList> copy = text->writeMerged(same.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(copy, nullptr);
        std::string exact;
        ASSERT_TRUE(TempDir::readFile(copy->sourcePath(), exact));
        // A file without lines must come back as its BOM alone, 3 bytes for UTF-8 and 2 for
        // UTF-16. Otherwise the whole file is expected, here including the odd last byte, since no
        // line follows it.
        EXPECT_EQ(exact, f.lines.empty() ? f.bytes.substr(0, f.bom ? f.bytes.size() : 0) : f.bytes);
        (void)platform::native().removeFile(copy->sourcePath());
    }
}

std::vector<matchertest::Row> compare(TextContent& a, TextContent& b) {
    PairList rows;
    // Both sides are hashed with regard to each other before they are matched. Checksums of an
    // ANSI side made from raw bytes would not agree with those of a Unicode side holding the same
    // text.
    EXPECT_EQ(a.hashLike(b, nullptr), FileLineList::kLoaded);
    EXPECT_EQ(b.hashLike(a, nullptr), FileLineList::kLoaded);
    EXPECT_EQ(compareLists(a, b, rows, nullptr, 0), 0);
    return matchertest::rowsOf(rows);
}

bool allEqual(const std::vector<matchertest::Row>& rows, size_t n) {
    // The row count is checked first, so an empty result or unpaired extra rows cannot pass as
    // equal.
    if (rows.size() != n) return false;
    for (const auto& r : rows)
        if (r.differs) return false;
    return true;
}

TEST(EncodedText, TheSameTextInEveryEncodingComparesEqual) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string forms[] = {utf8Sample(), kBom8 + utf8Sample(), kBomLe + le(kUnits), kBomBe + be(kUnits)};
    // Four option sets times sixteen ordered pairs of forms. A BOM must never count as part of the
    // first line, and the relaxed checksums must not depend on the encoding either.
    for (uint32_t options : {0u, 0x08u, 0x10u, 0x20u | 0x40u}) {
        for (const std::string& a : forms) {
            for (const std::string& b : forms) {
                auto left = load(dir, "A.TXT", a, options);
                auto right = load(dir, "B.TXT", b, options);
                ASSERT_NE(left, nullptr);
                ASSERT_NE(right, nullptr);
                EXPECT_TRUE(allEqual(compare(*left, *right), kLines.size())) << options;
            }
        }
    }
    // One changed character is one differing row, in either order.
    auto left = load(dir, "A.TXT", utf8Sample());
    // Only the last character of the third line differs from the sample, 4EBA in place of 8A9E.
    auto right = load(dir, "B.TXT", kBomLe + le(u"Gr\u00FC\u00DFe aus K\u00F6ln\r\n\u041F\u0440\u0438\u0432\u0435\u0442\r\n"
                                                 u"\u65E5\u672C\u4EBA\r\n\U0001F600 ok\r\n"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Swapping the sides must show the same rows. It also hashes the same two contents again,
    // which must not change the outcome.
    EXPECT_EQ(matchertest::show(compare(*left, *right)), matchertest::show(compare(*right, *left)));
    const auto rows = compare(*left, *right);
    int differing = 0;
    for (const auto& r : rows) differing += r.differs ? 1 : 0;
    // At least one row is asked for, not exactly one, so the test does not fix how the two changed
    // lines are paired.
    EXPECT_GE(differing, 1);
    EXPECT_FALSE(allEqual(rows, kLines.size()));
}

TEST(EncodedText, AnAnsiSideMeetsAUnicodeSideThroughTheCodePage) {
    // The expected results hold only where byte FC means U+00FC; in another code page it can be a
    // different character.
    if (ansiToUtf8("\xFC", 1) != "\xC3\xBC") GTEST_SKIP() << "the ANSI code page is not Western";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    auto ansi = load(dir, "A.TXT", "Gr\xFC\xDF" "e\r\nplain\r\n");
    auto unicode = load(dir, "B.TXT", kBomLe + le(u"Gr\u00FC\u00DFe\r\nplain\r\n"));
    ASSERT_NE(ansi, nullptr);
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(ansi->encoding.encoding, TextEncoding::Ansi);
    EXPECT_TRUE(allEqual(compare(*ansi, *unicode), 2));
    // The ANSI side's text is still its bytes.
    EXPECT_EQ(std::string(ansi->lineText(0)->str()), "Gr\xFC\xDF" "e");
    // Two ANSI sides keep the byte rules: nothing is reloaded.
    auto other = load(dir, "C.TXT", "Gr\xFC\xDF" "e\r\n");
    ASSERT_NE(other, nullptr);
    // The first ANSI side has already been compared with a Unicode side by now. That must not
    // carry over: what counts is that both files are ANSI.
    EXPECT_EQ(other->hashLike(*ansi, nullptr), FileLineList::kLoaded);
    EXPECT_FALSE(other->ansiAsUnicode);
}

// Checksums of one line with the options, through a loaded file.
std::pair<uint16_t, uint32_t> hashOf(const TempDir& dir, const std::string& bytes, uint32_t options) {
    auto text = load(dir, "H.TXT", bytes, options);
    // A failed load and a file with more or fewer lines than one both give zeros, which the caller
    // rejects through the checksum.
    if (!text || text->lineCount() != 1) return {0, 0};
    const LineEntry* e = text->entryAt(0);
    return {crc16OfKey(e->key), e->lineCrc};
}

TEST(EncodedText, ComparisonOptionsWorkOnCharacters) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        const char* description;
        std::string a;
        std::string b;
        uint32_t options;
        bool same;
    };
    // The BOM forces UTF-8 even for a case such as a followed by FF, which would be read as ANSI
    // without it.
    const std::string bom = kBom8;
    // In the tab case the wide character fills columns 0 and 1 and the tab reaches column 8, so it
    // equals six blanks. Simple folding maps one character to one, which is why the sharp s never
    // meets the two letters ss.
    const Case cases[] = {
        {"ignore case folds letters beyond ASCII", bom + "\xC3\x9C\xD0\x96 abc", bom + "\xC3\xBC\xD0\xB6 ABC", 0x08, true},
        {"without it they differ", bom + "\xC3\x9C", bom + "\xC3\xBC", 0, false},
        {"simple folding does not turn sharp s into ss", bom + "STRASSE", bom + "stra\xC3\x9F" "e", 0x08, false},
        {"ASCII folds on a Unicode side as on an ANSI side", bom + "abc", "ABC", 0x08, true},
        {"a trailing no-break space is a trailing blank", bom + "abc\xC2\xA0", bom + "abc", 0x20, true},
        {"an ideographic space is a blank to ignore", bom + "a\xE3\x80\x80" "b", bom + "ab", 0x10, true},
        {"without the options the no-break space counts", bom + "abc\xC2\xA0", bom + "abc", 0, false},
        {"a tab after a wide character expands by display columns", bom + "\xE6\x97\xA5\tx",
         bom + "\xE6\x97\xA5      x", 0x40, true},
        {"an ill-formed byte counts as U+FFFD", bom + "a\xFF", bom + "a\xEF\xBF\xBD", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto a = hashOf(dir, c.a, c.options);
        const auto b = hashOf(dir, c.b, c.options);
        // Without this, two loads that both failed would give equal zeros and pass as the same
        // line.
        ASSERT_NE(a.second, 0u);
        EXPECT_EQ(a == b, c.same);
    }
}

TEST(EncodedText, WidthIsInDisplayColumns) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        std::string bytes;
        uint32_t width;
    };
    // Two wide characters take 2 + 2 columns. In the tab case the first letter takes column 0, the
    // tab fills up to column 8 and the x makes 9.
    const Case cases[] = {
        {kBom8 + "\xE6\x97\xA5\xE6\x9C\xAC", 4},   // two wide characters
        {kBom8 + "e\xCC\x81", 1},                  // a combining mark takes no column
        {kBom8 + "\xC3\xBC\tx", 9},                // a tab stop counts characters, not bytes
        {kBomLe + le(u"\U0001F600"), 2},
    };
    for (const Case& c : cases) {
        auto text = load(dir, "W.TXT", c.bytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->maxWidth, c.width) << c.bytes;
    }
}

// The index of the first differing character on a side, -1 for none.
int firstChange(const char* left, const char* right, int side, uint32_t options = 0) {
    // Both texts are split into one entry per character and the entries are matched like lines, so
    // the index returned counts characters. In the word with the sharp s that letter is character
    // 3, although it starts at byte 4.
    TokenList a(8, options, left, 0, true), b(8, options, right, 0, true);
    PairList pairs;
    EXPECT_EQ(compareTokens(a, b, pairs, 3), 0);
    PairCursor cursor;
    // A cursor that cannot be placed on the first row is reported as no change, the same -1 as for
    // equal texts.
    if (cursor.init(&pairs, 0) != 0) return -1;
    return nextChange(cursor, side, 1);
}

TEST(EncodedText, InlineDifferencesWorkOnCodePoints) {
    // One entry per character, never per byte.
    TokenList emoji(8, 0, "\xF0\x9F\x98\x80\xC3\xBC" "a", 0, true);
    ASSERT_EQ(emoji.tokenise(), 0);
    EXPECT_EQ(emoji.lineCount(), 3);
    // Gruesse: the sharp s is character 3 on the left, the ss on the right.
    EXPECT_EQ(firstChange("Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBCsse", 1), 3);
    EXPECT_EQ(firstChange("Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBCsse", 2), 3);
    EXPECT_EQ(firstChange("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE4\xBA\xBA", 1), 2);
    // The two emoji differ only in the last of their four bytes, yet the change starts at
    // character 0, so it never cuts through a character.
    EXPECT_EQ(firstChange("\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x81 x", 2), 0);
    // Letters beyond ASCII keep a word together: the word differs as a whole
    // only where its characters do.
    EXPECT_EQ(firstChange("K\xC3\xB6ln am Rhein", "K\xC3\xB6ln an Rhein", 1), 6);
    // Case folding beyond ASCII.
    EXPECT_EQ(firstChange("\xC3\x9C" "ber", "\xC3\xBC" "ber", 1, 0x08), -1);
    EXPECT_EQ(firstChange("\xC3\x9C" "ber", "\xC3\xBC" "ber", 1, 0), 0);
    // The display text is cut in display columns: a wide character cut by
    // the scroll column leaves a blank.
    TokenList cut(8, 0, "\xE6\x97\xA5\xE6\x9C\xAC" "a", 1, true);
    // The first character covers columns 0 and 1, so a start at column 1 falls into its middle.
    // The blank stands for its right half and keeps the next character in its column.
    EXPECT_STREQ(cut.text.str(), " \xE6\x9C\xAC" "a");
}

TEST(EncodedText, InsertedLinesAreConvertedOrKeptForTheQuestion) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    if (ansiToUtf8("\xE9", 1) != "\xC3\xA9") GTEST_SKIP() << "the ANSI code page is not Western";
    // E9 before a line feed is not valid UTF-8, which makes this file ANSI.
    auto ansi = load(dir, "A.TXT", "caf\xE9\nb\n");
    ASSERT_NE(ansi, nullptr);
    // A character the code page holds is stored as its byte.
    const int32_t held = ansi->addInsertedLine("\xC3\xA9t\xC3\xA9", true);
    EXPECT_STREQ(ansi->lineText(held)->str(), "\xE9t\xE9");
    EXPECT_FALSE(ansi->lineIsUtf8(held));
    EXPECT_FALSE(ansi->holdsUtf8Lines());
    // One it cannot hold stays UTF-8, and saving refuses until told.
    const int32_t gone = ansi->addInsertedLine("\xE6\x97\xA5", true);
    EXPECT_TRUE(ansi->holdsUtf8Lines());
    ASSERT_EQ(ansi->removeInsertedLine(gone), 0);
    EXPECT_FALSE(ansi->holdsUtf8Lines()) << "the UTF-8 line went with its removal";
    // The line is added again for the save below, because the one before was removed only to show
    // that the state follows the lines still stored.
    const int32_t wide = ansi->addInsertedLine("\xE6\x97\xA5", true);
    EXPECT_TRUE(ansi->lineIsUtf8(wide));
    PairList rows;
    unchangedRows(*ansi, rows);
    ASSERT_EQ(rows.appendPair(wide, kNoLine), 0);
    rows.getPair(1)->left = held;
    rows.getPair(1)->flags = kPairDiffers | kPairLeftEdited;
    rows.getPair(2)->flags = kPairDiffers | kPairLeftEdited;
    // The answer is the id of the line that stands in the way, not of the row, so a caller can
    // name it in a question. The storable line in row 1 is passed over.
    EXPECT_EQ(ansi->unstorableLine(rows.firstBlock.get(), kPairLeftEdited), wide);
    // No row is edited on the right, so there is nothing to object to on that side.
    EXPECT_EQ(ansi->unstorableLine(rows.firstBlock.get(), kPairRightEdited), -1);
    EXPECT_EQ(ansi->writeMerged(rows.firstBlock.get(), kPairLeftEdited), nullptr);
    EXPECT_FALSE(TempDir::exists(dir.file("A.000"))) << "a refused save leaves no file behind";
    ansi->saveAsUtf8 = true;
    std::unique_ptr<LineList> merged = ansi->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    ASSERT_NE(merged, nullptr);
    std::string saved;
    ASSERT_TRUE(TempDir::readFile(merged->sourcePath(), saved));
    // The choice converts the whole file, not just the one line: the unchanged first line and the
    // line held as ANSI bytes both turn into UTF-8. No BOM is added, and the line ends stay LF.
    EXPECT_EQ(saved, "caf\xC3\xA9\n\xC3\xA9t\xC3\xA9\n\xE6\x97\xA5\n");
    (void)platform::native().removeFile(merged->sourcePath());

    // Into a UTF-16 side, ANSI text goes through the code page; the line
    // end is the file's.
    auto utf16File = load(dir, "U.TXT", kBomBe + be(u"x\ny\n"));
    ASSERT_NE(utf16File, nullptr);
    EXPECT_STREQ(utf16File->lineEnd, "\n");
    // The false says that the text is in the ANSI code page. It is converted when it is added, so
    // lineText gives UTF-8 from then on.
    const int32_t fromAnsi = utf16File->addInsertedLine("caf\xE9", false);
    EXPECT_STREQ(utf16File->lineText(fromAnsi)->str(), "caf\xC3\xA9");
    PairList u;
    unchangedRows(*utf16File, u);
    u.getPair(0)->left = fromAnsi;
    u.getPair(0)->flags = kPairDiffers | kPairLeftEdited;
    std::unique_ptr<LineList> written = utf16File->writeMerged(u.firstBlock.get(), kPairLeftEdited);
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(TempDir::readFile(written->sourcePath(), saved));
    // The new line is written in the file's own byte order with its LF as 00 0A, and the untouched
    // second line follows unchanged.
    EXPECT_EQ(saved, kBomBe + be(u"caf\u00E9\ny\n"));
}

TEST(EncodedText, InsertedLinesTakeTheFilesFirstLineEnd) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        const char* description;
        std::string bytes;
        const char* lineEnd;
    };
    // The first real line end decides, and later ones of another kind are ignored. A Ctrl-Z is
    // passed over in favour of the LF behind it, and a file without a line end falls back to CR
    // LF.
    const Case cases[] = {
        {"LF", "a\nb\r\n", "\n"},
        {"CR LF", "a\r\nb\n", "\r\n"},
        {"lone CR", "a\rb\n", "\r"},
        {"CR CR LF counts as CR LF", "a\r\r\nb", "\r\n"},
        {"no line end at all", "abc", "\r\n"},
        {"a Ctrl-Z is no line end to copy", "a\x1A" "b\n", "\n"},
        {"UTF-16 LF", kBomLe + le(u"a\nb"), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        auto text = load(dir, "E.TXT", c.bytes);
        ASSERT_NE(text, nullptr);
        // The line end is kept as plain characters, not in the file's encoding: the UTF-16 file
        // gives a single LF without a zero byte.
        EXPECT_STREQ(text->lineEnd, c.lineEnd);
    }
}

}  // namespace
