// Encoding detection, UTF-8 decoding of ill-formed input, the conversions,
// and the character tables checked against the Unicode data files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/TextEncoding.h"
#include "platform/Platform.h"

namespace {

// A byte order mark settles the encoding and sets bomLength to its 3 or 2 bytes. Without one,
// bytes above ASCII give Utf8 when they are well-formed and Ansi otherwise. Pure ASCII gives Ansi
// as well, with asciiOnly set to tell it from text that really holds ANSI bytes.
TEST(TextEncoding, DetectionByByteOrderMarkAndContent) {
    struct Case {
        const char* description;
        std::string head;
        // True when head runs to the end of the file. It decides what a cut sequence at the end
        // means: "ab" and C3 with true is ill-formed, so Ansi, while a trailing E6 97 with false
        // may go on behind the window and leaves the text Utf8.
        bool atEnd;
        TextEncoding encoding;
        bool bom;
        size_t bomLength;
        bool asciiOnly;
    };
    // Exactly one full window, passed with atEnd false: detection has to answer from ASCII alone
    // although more of the file follows.
    const std::string longAscii(kDetectionWindow, 'a');
    // Some literals come in two pieces because a hex escape takes in as many hex digits as follow:
    // 9F with the letter e right behind it would be read as one number.
    const Case cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBFx", true, TextEncoding::Utf8, true, 3, false},
        {"UTF-8 BOM alone", "\xEF\xBB\xBF", true, TextEncoding::Utf8, true, 3, false},
        {"UTF-16 LE BOM", "\xFF\xFEx\0", true, TextEncoding::Utf16Le, true, 2, false},
        {"UTF-16 BE BOM", std::string("\xFE\xFF\0x", 4), true, TextEncoding::Utf16Be, true, 2, false},
        {"valid UTF-8 with a two-byte sequence", "Gr\xC3\xBC\xC3\x9F" "e", true, TextEncoding::Utf8, false, 0, false},
        {"valid UTF-8 with a four-byte sequence", "\xF0\x9F\x98\x80", true, TextEncoding::Utf8, false, 0, false},
        {"Latin-1 bytes are ANSI", "Gr\xFC\xDF" "e", true, TextEncoding::Ansi, false, 0, false},
        {"a valid sequence then a bad byte is ANSI", "\xC3\xBC\xFF", true, TextEncoding::Ansi, false, 0, false},
        {"an overlong form is ANSI", "\xC0\xAF", true, TextEncoding::Ansi, false, 0, false},
        {"an encoded surrogate is ANSI", "\xED\xA0\x80", true, TextEncoding::Ansi, false, 0, false},
        {"above U+10FFFF is ANSI", "\xF4\x90\x80\x80", true, TextEncoding::Ansi, false, 0, false},
        {"a sequence cut by the file's end is ANSI", "ab\xC3", true, TextEncoding::Ansi, false, 0, false},
        {"a sequence cut by the window is judged by what came before", "\xC3\xBC" "ab\xE6\x97", false,
         TextEncoding::Utf8, false, 0, false},
        {"ASCII only", "plain text\r\n", true, TextEncoding::Ansi, false, 0, true},
        {"an empty file", "", true, TextEncoding::Ansi, false, 0, true},
        {"a UTF-16 BOM is not UTF-8", "\xFF\xFE", true, TextEncoding::Utf16Le, true, 2, false},
        {"a window of ASCII", longAscii, false, TextEncoding::Ansi, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const Detection d =
            detectEncoding(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size(), c.atEnd);
        EXPECT_EQ(d.encoding.encoding, c.encoding);
        EXPECT_EQ(d.encoding.bom, c.bom);
        EXPECT_EQ(d.bomLength, c.bomLength);
        EXPECT_EQ(d.asciiOnly, c.asciiOnly);
    }
}

// One U+FFFD stands for the longest run of bytes that could still begin a valid sequence. E6 97
// before "b" is such a run, so it gives one replacement. ED allows just 80 to 9F behind it, so in
// ED A0 80 the ED stands alone, A0 and 80 are stray, and the result is three.
TEST(TextEncoding, IllFormedUtf8BecomesReplacementPerMaximalPrefix) {
    struct Case {
        const char* description;
        std::string bytes;
        std::string shown;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"well-formed text stays", "a\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80", "a\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"a lone continuation byte", "a\x80" "b", "a" + r + "b"},
        {"a cut three-byte sequence is one replacement", "\xE6\x97" "b", r + "b"},
        {"a cut sequence at the end", "x\xF0\x9F\x98", "x" + r},
        {"an overlong form: each byte", "\xC0\xAF", r + r},
        {"a surrogate: the lead byte, then each continuation", "\xED\xA0\x80", r + r + r},
        {"bytes that never start a sequence", "\xFE\xFF", r + r},
        {"U+FFFD itself is well-formed", r, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(sanitizeUtf8(c.bytes.data(), c.bytes.size()), c.shown);
        // Ties the two functions together: text is valid exactly when sanitizing leaves it
        // unchanged. A U+FFFD already in the input passes both, so a replacement character in the
        // result does not prove that the input was ill-formed.
        EXPECT_EQ(isValidUtf8(c.bytes.data(), c.bytes.size()), c.bytes == c.shown);
    }
}

TEST(TextEncoding, Utf16RoundTripAndLoneSurrogates) {
    const std::string text = "G\xC3\xBC \xE6\x97\xA5 \xF0\x9F\x98\x80";
    const std::u16string units = utf8ToUtf16(text.data(), text.size());
    // Twelve UTF-8 bytes become seven units: U+1F600 lies above U+FFFF and takes a surrogate pair,
    // the other five characters one unit each.
    EXPECT_EQ(units, std::u16string(u"G\u00FC \u65E5 \U0001F600"));
    EXPECT_EQ(utf16ToUtf8(units.data(), units.size()), text);
    const std::u16string lone = {u'a', static_cast<char16_t>(0xD800), u'b', static_cast<char16_t>(0xDC00)};
    EXPECT_EQ(utf16ToUtf8(lone.data(), lone.size()), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    bool ok;
    // The explicit length 4 keeps the NUL bytes: a std::string built from the literal alone would
    // stop at the first of them.
    EXPECT_EQ(encodeText("a\xC3\xBC", 3, TextEncoding::Utf16Be, ok), std::string("\0a\0\xFC", 4));
    EXPECT_EQ(encodeText("a\xC3\xBC", 3, TextEncoding::Utf16Le, ok), std::string("a\0\xFC\0", 4));
    EXPECT_EQ(encodeLineEnd("\r\n", TextEncoding::Utf16Le), std::string("\r\0\n\0", 4));
}

#ifndef _WIN32
// The base platform maps the ANSI code page as Windows-1252.
TEST(TextEncoding, AnsiConversionKnowsWhatTheCodePageHolds) {
    // In Windows-1252 the byte 0x80 is the euro sign, U+20AC, which takes three bytes in UTF-8.
    // With two for the accented e, six bytes become nine.
    EXPECT_EQ(ansiToUtf8("caf\xE9 \x80", 6), "caf\xC3\xA9 \xE2\x82\xAC");
    bool ok = false;
    EXPECT_EQ(utf8ToAnsi("caf\xC3\xA9 \xE2\x82\xAC", 9, ok), "caf\xE9 \x80");
    EXPECT_TRUE(ok);
    // ok is still true from the conversion before, so the false seen next was written by this
    // call. It is the one sign of the loss, since a real question mark in the text looks the same
    // as the substitute.
    const std::string back = utf8ToAnsi("\xE6\x97\xA5", 3, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(back, "?");
    (void)utf8ToAnsi("a\xFF", 2, ok);
    EXPECT_FALSE(ok) << "ill-formed UTF-8 has no ANSI form";
}
#endif

// The ASCII front of a text is copied and the rest mapped by the platform:
// wherever the first byte above ASCII falls (inside or across the eight-byte
// steps of the scan), the result is the platform's mapping of the whole text.
TEST(TextEncoding, AnsiConversionCopiesTheAsciiFront) {
    // Forty characters, which is five full steps of eight.
    const std::string ascii = "int main(void) { return 0; } /* plain */";
    EXPECT_EQ(asciiPrefix(ascii.data(), ascii.size()), ascii.size());
    EXPECT_EQ(ansiToUtf8(ascii.data(), ascii.size()), ascii);
    EXPECT_EQ(ansiToUtf8("", 0), "");
    // 0, 1 and 7 fall in the first step of eight, 8, 9 and 15 in the second, 16 and 23 in the
    // third, so first, inner and last bytes of a step are met.
    for (size_t at : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{16}, size_t{23}}) {
        for (const char high : {'\xE9', '\x80', '\xFF', '\x81'}) {
            std::string text = ascii;
            text[at] = high;
            // A second byte above ASCII at the very end shows that the rest is mapped through to
            // its last byte, while asciiPrefix still has to report the first one.
            text[text.size() - 1] = '\xC4';
            SCOPED_TRACE(testing::Message() << "byte above ASCII at " << at);
            EXPECT_EQ(asciiPrefix(text.data(), text.size()), at);
            EXPECT_EQ(ansiToUtf8(text.data(), text.size()), platform::os().ansiToUtf8(text.data(), text.size()));
        }
    }
}

TEST(TextEncoding, CharacterProperties) {
    // ASCII letters fold to upper case, the other cased letters here to lower case. The Kelvin
    // sign meets both rules: its folding is k, which then becomes K, so it matches a plain K.
    EXPECT_EQ(foldCase(U'a'), U'A');
    EXPECT_EQ(foldCase(U'A'), U'A');
    EXPECT_EQ(foldCase(0x00DC), 0x00FCu);   // Ü -> ü
    EXPECT_EQ(foldCase(0x00FC), 0x00FCu);
    EXPECT_EQ(foldCase(0x0416), 0x0436u);   // Cyrillic Zhe
    EXPECT_EQ(foldCase(0x0100), 0x0101u);   // alternating pairs
    EXPECT_EQ(foldCase(0x0101), 0x0101u);
    EXPECT_EQ(foldCase(0x212A), static_cast<uint32_t>('K'));  // Kelvin sign
    EXPECT_EQ(foldCase(0x00DF), 0x00DFu);   // ß has no simple folding
    EXPECT_EQ(foldCase(0x10400), 0x10428u); // Deseret
    EXPECT_TRUE(isUnicodeBlank(0x00A0));
    EXPECT_TRUE(isUnicodeBlank(0x3000));
    EXPECT_FALSE(isUnicodeBlank(0x200B));
    EXPECT_EQ(displayWidth(U'a'), 1);
    EXPECT_EQ(displayWidth(0x0301), 0);
    EXPECT_EQ(displayWidth(0x65E5), 2);
    EXPECT_EQ(displayWidth(0xFF21), 2);     // fullwidth A
    EXPECT_EQ(displayWidth(0x1F600), 2);
    EXPECT_EQ(displayWidth(0x0416), 1);
    EXPECT_EQ(displayWidth(0x00AD), 1);     // the soft hyphen is shown
    EXPECT_TRUE(isLetter(0x00FC));
    EXPECT_TRUE(isLetter(0x65E5));
    EXPECT_FALSE(isLetter(0x2014));
    EXPECT_TRUE(isDigit(0x0663));           // Arabic-Indic three
    // Columns are summed by character, not by byte: e takes 1, the combining acute 0 and the
    // ideograph 2, so six bytes give 3.
    EXPECT_EQ(displayColumns("e\xCC\x81\xE6\x97\xA5", 6), 3u);
    EXPECT_STREQ(encodingName({TextEncoding::Utf16Le, true}), "UTF-16 LE BOM");
    EXPECT_STREQ(encodingName({TextEncoding::Utf8, false}), "UTF-8");
    // A caller has to check for null before it uses the name as text.
    EXPECT_EQ(encodingName({TextEncoding::Ansi, false}), nullptr);
}

// The generated table against the data file it came from, where the
// system has the Unicode data (Debian's unicode-data package).
TEST(TextEncoding, CaseFoldingTableMatchesTheUnicodeData) {
    std::ifstream in("/usr/share/unicode/CaseFolding.txt");
    if (!in) GTEST_SKIP() << "no Unicode data installed";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        const std::string data = line.substr(0, line.find('#'));
        unsigned code = 0, mapping = 0;
        char status = 0;
        // Comment and blank lines yield fewer than three values. A row that maps to several
        // characters still yields three, because sscanf has counted the first of them before the
        // missing semicolon stops it; the status check below is what drops such rows.
        if (std::sscanf(data.c_str(), "%x; %c; %x;", &code, &status, &mapping) != 3) continue;
        if (status != 'C' && status != 'S') continue;
        uint32_t expected = mapping;
        // Brings the file's ASCII results to the upper case that foldCase uses: k, 0x6B, less 0x20
        // is K, 0x4B.
        if (expected >= 'a' && expected <= 'z') expected -= 'a' - 'A';
        ASSERT_EQ(foldCase(code), expected) << std::hex << code;
        // A folded character folds to itself.
        ASSERT_EQ(foldCase(expected), expected) << std::hex << code;
        ++checked;
    }
    // Without this floor the test would pass even if no row had been parsed.
    EXPECT_GT(checked, 1000);
}

}  // namespace

namespace {

// The display columns against the data files: wide and fullwidth code
// points take 2 columns, marks and format characters none.
TEST(TextEncoding, DisplayColumnsMatchTheUnicodeData) {
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::ifstream widths("/usr/share/unicode/EastAsianWidth.txt");
    if (!data || !widths) GTEST_SKIP() << "no Unicode data installed";
    // One flag per code point, filled completely from the first file before the widths are read. A
    // code point that the first file does not list stays false.
    std::vector<bool> zero(0x110000, false);
    std::string line;
    unsigned rangeStart = 0;
    while (std::getline(data, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, ';');) fields.push_back(f);
        if (fields.size() < 3) continue;
        const unsigned code = static_cast<unsigned>(std::stoul(fields[0], nullptr, 16));
        // A large block is given as two rows. The First row just stores its code; the Last row
        // then makes the loop below cover everything between, both ends included.
        if (fields[1].find("First>") != std::string::npos) {
            rangeStart = code;
            continue;
        }
        const unsigned from = fields[1].find("Last>") != std::string::npos ? rangeStart : code;
        const std::string& category = fields[2];
        const bool none = category == "Mn" || category == "Me" || (category == "Cf" && code != 0xAD);
        for (unsigned c = from; c <= code; ++c) {
            zero[c] = none;
            if (c >= 0x80 && (category[0] == 'L' || category[0] == 'M')) {
                ASSERT_TRUE(isLetter(c)) << std::hex << c;
            }
            if (category == "Nd") {
                ASSERT_TRUE(isDigit(c)) << std::hex << c;
            }
        }
    }
    while (std::getline(widths, line)) {
        const std::string entry = line.substr(0, line.find('#'));
        const size_t semicolon = entry.find(';');
        if (semicolon == std::string::npos) continue;
        std::string kind = entry.substr(semicolon + 1);
        kind.erase(0, kind.find_first_not_of(' '));
        kind = kind.substr(0, kind.find_first_of(" \t"));
        const std::string span = entry.substr(0, semicolon);
        const size_t dots = span.find("..");
        const unsigned low = static_cast<unsigned>(std::stoul(span.substr(0, dots), nullptr, 16));
        const unsigned high = dots == std::string::npos ? low : static_cast<unsigned>(std::stoul(span.substr(dots + 2), nullptr, 16));
        for (unsigned c = low; c <= high; ++c) {
            if (c < 0x300) continue;  // Latin-1 and controls: one column each
            // The zero flag has to be asked first: U+302A is a combining mark listed as W and
            // still takes no column.
            const int expected = zero[c] ? 0 : (kind == "W" || kind == "F") ? 2 : 1;
            ASSERT_EQ(displayWidth(c), expected) << std::hex << c << " " << kind;
        }
    }
}

}  // namespace
