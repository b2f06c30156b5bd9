// The escapes of console reports, in both forms: every control a terminal
// could act on becomes visible text, everything else stays as it is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "strings/ControlEscapes.h"

namespace {

struct EscapeCase {
    const char* description;
    std::string text;
    std::string utf8;  // escaped as UTF-8 text
    std::string ansi;  // escaped as ANSI text (Windows-1252 and the POSIX platform)
};

const EscapeCase kCases[] = {
    {"plain text", "plain text\t1", "plain text\t1", "plain text\t1"},
    {"C0 controls and DEL", "a\x1b[31m\nb\r\x7f", "a\\x1b[31m\\nb\\r\\x7f", "a\\x1b[31m\\nb\\r\\x7f"},
    {"a NUL", std::string("x\0y", 3), "x\\x00y", "x\\x00y"},
    {"CSI as UTF-8", "\xC2\x9B" "2J", "\\u009b2J", "\xC2\x9B" "2J"},
    {"OSC as UTF-8", "\xC2\x9D" "0;t\x07", "\\u009d0;t\\x07", "\xC2\\x9d0;t\\x07"},
    {"right-to-left override", "a\xE2\x80\xAE" "b", "a\\u202eb", "a\xE2\x80\xAE" "b"},
    // Read as ANSI, the bytes 0x81 and 0x8F are C1 controls.
    {"isolates and marks", "\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", "\\u2066\\u2069\\u200f\\u061c",
     "\xE2\\x81\xA6\xE2\\x81\xA9\xE2\x80\\x8f\xD8\x9C"},
    {"a stray CSI byte", "r\x9b" "2J", "r\\x9b2J", "r\x9b" "2J"},
    {"CP1252's undefined bytes", "\x81\x8d\x8f\x90\x9d", "\\x81\\x8d\\x8f\\x90\\x9d", "\\x81\\x8d\\x8f\\x90\\x9d"},
    {"CP1252 letters", "caf\xe9 \x80", "caf\\xe9 \\x80", "caf\xe9 \x80"},
    {"letters, wide and zero width", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xE2\x80\x8B",
     "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xE2\x80\x8B", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xE2\x80\x8B"},
    {"overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80", "\xC0\xAF\xED\xA0\x80"},
    {"a sequence cut at the end", "ok\xE2\x80", "ok\\xe2\\x80", "ok\xE2\x80"},
};

class ControlEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ControlEscapes, BothFormsEscapeWhatATerminalActsOn) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(c.utf8, escapedControlsUtf8(c.text.data(), c.text.size()));
    EXPECT_EQ(c.ansi, escapedControls(c.text.data(), c.text.size()));
    EXPECT_EQ(c.utf8 != c.text, holdsControlsUtf8(c.text.data(), c.text.size()));
    EXPECT_EQ(c.ansi != c.text, holdsControls(c.text.data(), c.text.size()));
    // An escaped text needs no more escaping.
    EXPECT_FALSE(holdsControlsUtf8(c.utf8.data(), c.utf8.size()));
    EXPECT_FALSE(holdsControls(c.ansi.data(), c.ansi.size()));
}

INSTANTIATE_TEST_SUITE_P(Strings, ControlEscapes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.description; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A writer that escapes a stream: a sequence its piece cuts waits for the
// rest, and a text that ends inside one has its bytes escaped.
TEST(ControlEscapesStream, ACutSequenceWaitsForItsRest) {
    const std::string text = "\xE2\x80\xAE";
    char out[8];
    size_t escape = 0;
    for (size_t n = 1; n < text.size(); ++n) {
        EXPECT_EQ(0u, nextUtf8Unit(reinterpret_cast<const unsigned char*>(text.data()), n, true, out, escape)) << n;
        EXPECT_EQ(1u, nextUtf8Unit(reinterpret_cast<const unsigned char*>(text.data()), n, false, out, escape)) << n;
        EXPECT_EQ("\\xe2", std::string(out, escape));
    }
    EXPECT_EQ(3u, nextUtf8Unit(reinterpret_cast<const unsigned char*>(text.data()), 3, true, out, escape));
    EXPECT_EQ("\\u202e", std::string(out, escape));
    const std::string letter = "\xC3\xA9";
    EXPECT_EQ(2u, nextUtf8Unit(reinterpret_cast<const unsigned char*>(letter.data()), 2, true, out, escape));
    EXPECT_EQ(0u, escape);
}

}  // namespace
