// Private-profile (INI) services with the semantics of the Windows profile
// functions. Under Windows or Wine these run against the system's own
// functions, which makes them the reference for our POSIX parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Platform.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

namespace {

platform::Platform& sys() { return platform::native(); }

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with a path in a directory that was never made.
        ASSERT_TRUE(dir.ok());
        ini = dir.file("test.ini");
    }
    std::string get(const char* section, const char* key, const char* def = "<default>",
                    unsigned long size = 1024) {
        // The bytes start as 0x7F rather than zero, so text the call failed to write shows up in
        // the comparison. The one byte beyond size is room the callee is not told of.
        std::string buffer(size + 1, '\x7F');
        const unsigned long n =
            sys().profileString(section, key, def, &buffer[0], size, ini.c_str());
        // The count leaves out the closing NUL, so even a cut value gives at most size - 1. This
        // is an EXPECT because the ASSERT macros only work in functions returning void.
        EXPECT_LT(n, size);
        return buffer.substr(0, n);
    }
    // Reads from section S only. The result is unsigned even for negative numbers, so the tests
    // cast: with 32-bit integers -5 is expected as 4294967291.
    unsigned getInt(const char* key, int def) {
        return sys().profileInt("S", key, def, ini.c_str());
    }
    TempDir dir;
    std::string ini;
};

TEST_F(Profile, MissingFileGivesDefaults) {
    EXPECT_EQ(get("S", "Key"), "<default>");
    EXPECT_EQ(get("S", "Key", "padded   "), "padded") << "trailing blanks of the default go";
    // A null default counts as an empty string, so the result is "" and not an error.
    EXPECT_EQ(get("S", "Key", nullptr), "");
    EXPECT_EQ(getInt("Key", 102), 102u);
    EXPECT_EQ(getInt("Key", -3), static_cast<unsigned>(-3));
    EXPECT_FALSE(TempDir::exists(ini)) << "reading creates nothing";
}

TEST_F(Profile, ReadingFollowsTheWindowsRules) {
    // [Other] comes first and holds the same key name, so a reader that ignored section headers
    // would answer "other" for S. The header with blanks inside its brackets must still match "S",
    // and [S2] checks plain LF line ends in a file that otherwise uses CR LF.
    ASSERT_TRUE(TempDir::writeFile(ini,
                                   "; comment line\r\n"
                                   "[Other]\r\n"
                                   "Key=other\r\n"
                                   "[ s ]\r\n"
                                   "  Key  =  spaced value  \r\n"
                                   "Quoted=\"in quotes\"\r\n"
                                   "Single='single'\r\n"
                                   "Half=\"open\r\n"
                                   "Empty=\r\n"
                                   "Eq=a=b\r\n"
                                   "Number=123abc\r\n"
                                   "Negative=-5\r\n"
                                   "Plus=+7\r\n"
                                   "Text=abc\r\n"
                                   "key=duplicate\r\n"
                                   "[S2]\n"
                                   "Unix=lf line ends\n"));
    // Quotes go only as a matching pair, so Half keeps its single opening one. A line is split at
    // its first equals sign, which gives Eq the value "a=b". Empty yields "" and not the default,
    // because the key is there.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"S", "KEY", "spaced value"},  // names match in any case, blanks trimmed
        {"s", "key", "spaced value"},  // the first of two equal keys wins
        {"OTHER", "key", "other"},
        {"S", "Quoted", "in quotes"},
        {"S", "Single", "single"},
        {"S", "Half", "\"open"},
        {"S", "Empty", ""},
        {"S", "Eq", "a=b"},
        {"S2", "Unix", "lf line ends"},
        {"S", "Missing", "<default>"},
        {"NoSuchSection", "Key", "<default>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
    }
    // Digits are read up to the first other character, so "123abc" gives 123. Text without a
    // leading number gives 0, while an empty value gives the default just as a missing key does.
    struct IntCase {
        const char* key;
        int def;
        unsigned expected;
    } ints[] = {
        {"Number", 9, 123u},
        {"Negative", 9, static_cast<unsigned>(-5)},
        {"Plus", 9, 7u},
        {"Text", 9, 0u},
        {"Empty", 9, 9u},
        {"Missing", 9, 9u},
    };
    for (const IntCase& c : ints) EXPECT_EQ(getInt(c.key, c.def), c.expected) << c.key;
}

TEST_F(Profile, BufferLimitAndResult) {
    const std::string longValue(600, 'v');
    ASSERT_TRUE(sys().writeProfileString("S", "Long", longValue.c_str(), ini.c_str()));
    EXPECT_EQ(get("S", "Long", "", 513), std::string(512, 'v')) << "cut to the buffer less the NUL";
    // The exact fit: 600 characters and the NUL fill 601 bytes, so nothing may be cut.
    EXPECT_EQ(get("S", "Long", "", 601), longValue);
    // Five bytes hold four characters and the NUL, which leaves "0123" of the ten.
    EXPECT_EQ(get("S", "Missing", "0123456789", 5), "0123") << "defaults are cut the same way";

    // A buffer of one byte has room for the NUL alone. It starts as 'x' so that the check below
    // proves the NUL was really written.
    char one[1] = {'x'};
    EXPECT_EQ(sys().profileString("S", "Long", "", one, 1, ini.c_str()), 0u);
    EXPECT_EQ(one[0], 0);
}

TEST_F(Profile, WritingCreatesUpdatesAndKeepsTheRest) {
    ASSERT_TRUE(sys().writeProfileString("TALVE", "Options", "102", ini.c_str()));
    EXPECT_TRUE(TempDir::exists(ini));
    EXPECT_EQ(get("talve", "options"), "102");

    const std::string original =
        "; kept comment\r\n"
        "[First]\r\n"
        "Alpha=1\r\n"
        "\r\n"
        "[TALVE]\r\n"
        "Options=102\r\n"
        "Keep=this\r\n"
        "[Last]\r\n"
        "Omega=9\r\n";
    // This replaces the file made by the first write, so the three writes below start from known
    // text.
    ASSERT_TRUE(TempDir::writeFile(ini, original));
    // The three writes take different paths: replacing a value whose section and key are spelled
    // in another case, adding a key to a section in the middle of the file, and adding a section
    // that does not exist yet.
    ASSERT_TRUE(sys().writeProfileString("talve", "OPTIONS", "6", ini.c_str()));
    ASSERT_TRUE(sys().writeProfileString("TALVE", "NewKey", "new", ini.c_str()));
    ASSERT_TRUE(sys().writeProfileString("Added", "K", "v", ini.c_str()));
    EXPECT_EQ(get("TALVE", "Options"), "6");
    EXPECT_EQ(get("TALVE", "NewKey"), "new");
    EXPECT_EQ(get("TALVE", "Keep"), "this");
    EXPECT_EQ(get("First", "Alpha"), "1");
    EXPECT_EQ(get("Last", "Omega"), "9");
    EXPECT_EQ(get("Added", "K"), "v");

    // Only the untouched pieces are looked for, not the whole file, so the place and spelling of
    // the rewritten lines stay open to each platform's writer.
    const std::string after = TempDir::readAll(ini);
    for (const char* line : {"; kept comment\r\n", "[First]\r\nAlpha=1\r\n", "Keep=this\r\n",
                             "[Last]\r\nOmega=9\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << "lost: " << line << "\nfile:\n" << after;
    // Reading the value back is not enough: if the new line had been put before the old one, the
    // first of two equal keys would win and hide the stale line.
    EXPECT_EQ(after.find("Options=102"), std::string::npos);
}

#ifndef _WIN32
// Our own writer keeps each line's line end; the Windows profile functions
// write every line they rewrite with CR LF, so this holds on POSIX only.
TEST_F(Profile, WritingKeepsTheLineEndsOfOtherLines) {
    // Line ends as editors leave them mixed: LF, CR LF, a CR CR LF whose first
    // CR belongs to the line's text, and a last line cut after a CR.
    struct Case {
        const char* original;
        const char *section, *key, *value;
        // The whole file is compared byte for byte. In the first case A=7 keeps the CR LF of the
        // line it replaces although the header above ends in LF. In the third the value line keeps
        // its LF, and the last line, cut after its CR, is completed to CR LF. In the fourth the
        // same completion comes first, so that the added [U] starts on a line of its own.
        const char* written;
    } cases[] = {
        {"[S]\nA=1\r\nB=2\r\n[T]\r\r\nC=3\n", "S", "A", "7", "[S]\nA=7\r\nB=2\r\n[T]\r\r\nC=3\n"},
        {"[S]\nA=1\r\n[T]\r\r\nC=3\n", "T", "D", "4", "[S]\nA=1\r\n[T]\r\r\nC=3\nD=4\n"},
        {"[S]\r\nA=1\n[T]\r", "S", "A", "2", "[S]\r\nA=2\n[T]\r\n"},
        {"[S]\nA=1\n[T]\r\r", "U", "K", "v", "[S]\nA=1\n[T]\r\r\n[U]\nK=v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        ASSERT_TRUE(TempDir::writeFile(ini, c.original));
        ASSERT_TRUE(sys().writeProfileString(c.section, c.key, c.value, ini.c_str()));
        EXPECT_EQ(TempDir::readAll(ini), c.written);
        EXPECT_EQ(get(c.section, c.key), c.value);
    }
    // A deletion that leaves the cut last line last keeps it as it was.
    ASSERT_TRUE(TempDir::writeFile(ini, "[S]\nA=1\n[T]\r"));
    // A null value removes the key's line alone; the [S] header stays even though its section is
    // now empty.
    ASSERT_TRUE(sys().writeProfileString("S", "A", nullptr, ini.c_str()));
    EXPECT_EQ(TempDir::readAll(ini), "[S]\n[T]\r");
}
#endif

TEST_F(Profile, DeletingKeysAndSections) {
    ASSERT_TRUE(sys().writeProfileString("A", "One", "1", ini.c_str()));
    ASSERT_TRUE(sys().writeProfileString("A", "Two", "2", ini.c_str()));
    ASSERT_TRUE(sys().writeProfileString("B", "Three", "3", ini.c_str()));

    char list[64];
    // A null key asks for the names of the section's keys, each closed by a NUL, with one more NUL
    // after the last.
    unsigned long n = sys().profileString("A", nullptr, "", list, sizeof list, ini.c_str());
    // The count leaves out the final NUL: "One" and "Two" with their own NULs make 8, so n + 1
    // takes in all 9 bytes. The expected string needs its explicit length, or it would end at the
    // first NUL.
    EXPECT_EQ(std::string(list, n + 1), std::string("One\0Two\0\0", 9)) << "the keys of a section";
    n = sys().profileString(nullptr, nullptr, "", list, sizeof list, ini.c_str());
    EXPECT_EQ(std::string(list, n + 1), std::string("A\0B\0\0", 5)) << "the sections";

    ASSERT_TRUE(sys().writeProfileString("A", "One", nullptr, ini.c_str()));
    EXPECT_EQ(get("A", "One"), "<default>");
    EXPECT_EQ(get("A", "Two"), "2");
    // With both key and value null the whole section goes, here named in the other case; section B
    // must survive it.
    ASSERT_TRUE(sys().writeProfileString("a", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(get("A", "Two"), "<default>");
    EXPECT_EQ(get("B", "Three"), "3");
}

TEST_F(Profile, ValuesKeepInnerBlanksAndPunctuation) {
    // Each value holds something that has a meaning elsewhere in an INI file: a semicolon,
    // brackets or an equals sign. All are written to the same key, so every pass after the first
    // also replaces a value.
    const char* values[] = {"0 0 255", "C:\\WORK\\*.*", "a;b", "[not a section]", "x = y"};
    for (const char* v : values) {
        ASSERT_TRUE(sys().writeProfileString("S", "V", v, ini.c_str()));
        EXPECT_EQ(get("S", "V"), v);
    }
}

#ifndef _WIN32
TEST_F(Profile, BareNamesLiveInTheConfigurationDirectory) {
    std::string config = dir.file("config");
    for (char& c : config)
        if (c == '\\') c = '/';
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text getenv pointed to. Afterwards the
    // pointer serves only to tell whether the variable was set at all.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    ASSERT_TRUE(sys().writeProfileString("TALVE", "Options", "6", "bare.ini"));
    // The exact bytes also fix the line ends of a new file: CR LF, on POSIX too.
    EXPECT_EQ(TempDir::readAll(dir.file("config\\bare.ini")), "[TALVE]\r\nOptions=6\r\n")
        << "the directory is made when missing";
    char value[16];
    EXPECT_EQ(sys().profileString("TALVE", "Options", "", value, sizeof value, "bare.ini"), 1u);
    EXPECT_EQ(sys().profileInt("TALVE", "Options", 0, "bare.ini"), 6u);

    // A variable that was unset must be removed again, since an empty one is not the same thing to
    // getenv.
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif

}  // namespace
