// DynString: the distinction between owning nothing and owning a text, the
// capacity form, the builders, padding and tab expansion, comparisons.
#include "strings/DynString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Maps the two states to different texts, since text() is null for a string that owns nothing and
// std::string must not be built from null.
std::string show(const DynString& s) { return s.ownsNothing() ? "<none>" : std::string(s.text()); }

// A capacity of zero or less means "as long as the text", so null then owns nothing while "" owns
// an empty text. A positive capacity allocates even for null, and it also limits the copy:
// "abcdef" with 3 becomes "abc".
TEST(DynString, ConstructorsTellNoneFromEmpty) {
    struct Case {
        const char* what;
        const char* text;
        int capacity;
        const char* expected;  // nullptr: owns nothing
        int room;
    } cases[] = {
        {"none, capacity 0", nullptr, 0, nullptr, 0},
        {"none, negative capacity", nullptr, -4, nullptr, 0},
        {"empty, capacity 0", "", 0, "", 0},
        {"copy", "abc", 0, "abc", 3},
        {"none, capacity 5: a work buffer", nullptr, 5, "", 5},
        {"empty, capacity 5", "", 5, "", 5},
        {"cut to capacity", "abcdef", 3, "abc", 3},
        {"shorter than capacity", "abc", 5, "abc", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynString s(c.text, c.capacity);
        if (!c.expected) {
            EXPECT_TRUE(s.ownsNothing());
            EXPECT_EQ(s.text(), nullptr);
            EXPECT_EQ(s.length(), 0);
        } else {
            ASSERT_FALSE(s.ownsNothing());
            EXPECT_STREQ(s.text(), c.expected);
            EXPECT_EQ(s.capacity(), c.room);
        }
    }
}

// Capacity counts characters without the NUL, so a capacity of 8 takes nine bytes. length()
// reports 8 after a write through the raw pointer, so it follows the buffer's content.
TEST(DynString, WorkBufferIsWritableUpToCapacity) {
    DynString s(nullptr, 8);
    char* p = s.text();
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "12345678", 9);  // capacity characters plus the NUL
    EXPECT_EQ(s.length(), 8);
    EXPECT_STREQ(s.text(), "12345678");
}

TEST(DynString, ConcatenationAndJoin) {
    EXPECT_EQ(show(DynString("ab", "cd")), "abcd");
    // The cast selects the constructor that joins two texts, not the one that takes a capacity.
    // Joining two nulls gives an empty text, unlike a null text with capacity 0, which owns
    // nothing.
    EXPECT_EQ(show(DynString(nullptr, static_cast<const char*>(nullptr))), "");
    DynString s;
    s.assignJoin(nullptr, "x", nullptr);
    EXPECT_EQ(show(s), "x");
    s.assignJoin("a", nullptr, "c");
    EXPECT_EQ(show(s), "ac");
    s.assignJoin("C:", "\\DIR\\", "X.TXT");
    EXPECT_EQ(show(s), "C:\\DIR\\X.TXT");
}

// The arguments point into the buffer that the call replaces, so the new text must be complete
// before the old one is released. In the first step offset 6 of "hello world" is the start of
// "world"; the last step copies 3 characters of the string onto itself.
TEST(DynString, AssigningFromItsOwnTextIsSafe) {
    DynString s("hello world");
    s.assign(s.text() + 6);
    EXPECT_EQ(show(s), "world");
    s.assignJoin(s.text(), "-", s.text());
    EXPECT_EQ(show(s), "world-world");
    s.append(s.text());
    EXPECT_EQ(show(s), "world-worldworld-world");
    s.assign(s.text(), 3);
    EXPECT_EQ(show(s), "wor");
}

TEST(DynString, AppendAndAdopt) {
    DynString s;
    s.append(nullptr);
    EXPECT_TRUE(s.ownsNothing()) << "appending none to none stays none";
    s.append("");
    EXPECT_FALSE(s.ownsNothing()) << "appending empty text makes a copy";
    s.append("ab");
    s.append(nullptr);
    // Ownership of the appended string moves into the call. A null pointer adds nothing here,
    // whereas adopt() with null drops the text that was held.
    s.appendAdopted(std::make_unique<DynString>("cd"));
    s.appendAdopted(nullptr);
    EXPECT_EQ(show(s), "abcd");

    s.adopt(std::make_unique<DynString>("new"));
    EXPECT_EQ(show(s), "new");
    s.adopt(nullptr);
    EXPECT_TRUE(s.ownsNothing());

    s.assign("x");
    s.assign(nullptr);
    EXPECT_TRUE(s.ownsNothing());
}

TEST(DynString, CopiesAreIndependent) {
    DynString a("abc");
    DynString b(a);
    b.text()[0] = 'X';
    EXPECT_EQ(show(a), "abc");
    EXPECT_EQ(show(b), "Xbc");
    DynString none;
    DynString c(none);
    EXPECT_TRUE(c.ownsNothing());
    a = none;
    EXPECT_TRUE(a.ownsNothing());
}

// Padding first strips the trailing blanks and then fills up to the width: "ab  " at width 6
// becomes "ab" and four dots. A text that already has the width is left alone, blanks included,
// and is not cut.
TEST(DynString, PadRight) {
    struct Case {
        const char* text;
        int width;
        char fill;
        const char* expected;
    } cases[] = {
        {"", 3, '-', "---"},
        {nullptr, 3, '-', "---"},
        {"abc", 2, '.', "abc"},
        {"ab  ", 6, '.', "ab...."},
        {"ab  ", 4, '.', "ab  "},   // long enough: trailing blanks stay
        {"ab", 0, '.', "ab"},
        {"ab", -1, '.', "ab"},
        {"a b", 5, ' ', "a b  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "<none>") + " width " + std::to_string(c.width));
        DynString s(c.text);
        s.padRight(c.width, c.fill);
        EXPECT_EQ(show(s), c.expected);
    }
}

// A tab advances to the next multiple of the width: after "a" at width 4 it becomes three blanks,
// and after eight characters at width 8 a full eight. Beyond 128 tabs or 1024 characters nothing
// is expanded and the text stays as it was.
TEST(DynString, ExpandTabs) {
    const std::string tabs129(129, '\t');
    const std::string long1025 = std::string(1025, 'x') + "\t";
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"no tab", "abc", 8, "abc"},
        {"single tab", "\t", 8, "        "},
        {"after a character", "a\tb", 4, "a   b"},
        {"full stop needs a whole stop", "abcdefgh\tx", 8, "abcdefgh        x"},
        {"129 tabs exceed the bound", tabs129, 8, tabs129},
        {"128 tabs are within it", std::string(128, '\t'), 8, std::string(1024, ' ')},
        {"text over 1024 characters keeps its tabs", long1025, 8, long1025},
        {"width 1", "a\tb", 1, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynString s(c.text.c_str());
        s.expandTabs(c.width);
        EXPECT_EQ(show(s), c.expected);
    }
    DynString none;
    none.expandTabs(8);
    EXPECT_TRUE(none.ownsNothing());
}

// Bytes above 0x7F must pass through both conversions unchanged, whatever the locale; the Z behind
// them shows that conversion goes on after them.
TEST(DynString, CaseChangesOnlyAsciiLetters) {
    DynString s("abc.txt\x84\xE4Z");
    s.toUpper();
    EXPECT_EQ(show(s), "ABC.TXT\x84\xE4Z");
    s.toLower();
    EXPECT_EQ(show(s), "abc.txt\x84\xE4z");
    DynString none;
    none.toUpper();
    EXPECT_TRUE(none.ownsNothing());
}

// The result is exactly -1, 0 or 1, and none compares equal to empty. Byte 0x80 counts as 128 and
// sorts after "a" at 97; as a signed char it would be negative and sort before it.
TEST(DynString, CompareIsUnsignedBytewise) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {nullptr, "", 0},     {"", nullptr, 0}, {"a", "b", -1},   {"b", "a", 1},
        {"\x80", "a", 1},     {"ab", "abc", -1}, {"abc", "ab", 1}, {"A", "a", -1},
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "<none>") + " vs " + (c.b ? c.b : "<none>"));
        DynString a(c.a);
        EXPECT_EQ(a.compare(c.b), c.expected);
        EXPECT_EQ(a.compare(DynString(c.b)), c.expected);
        EXPECT_EQ(a.equals(c.b), c.expected == 0);
    }
}

TEST(DynString, LastCharOfEmptyTextIsAScratchNul) {
    DynString s("ab");
    EXPECT_EQ(s.lastChar(), 'b');
    s.lastChar() = 'c';
    EXPECT_EQ(show(s), "ac");
    DynString empty("");
    char& scratch = empty.lastChar();
    EXPECT_EQ(scratch, 0);
    scratch = 'x';  // writing through it changes no string
    EXPECT_EQ(show(empty), "");
    DynString none;
    // This call comes after 'x' was written to the scratch character, so if strings share it, it
    // has to be set back to NUL on each call.
    EXPECT_EQ(none.lastChar(), 0);
}

TEST(DynString, ClearFreesTheText) {
    DynString s("abc", 10);
    s.clear();
    EXPECT_TRUE(s.ownsNothing());
    EXPECT_EQ(s.capacity(), 0);
    // str() gives "" for a string that owns nothing, where text() gives null.
    EXPECT_STREQ(s.str(), "");
}

// Unlike padRight(), this cuts a text longer than the width and replaces trailing blanks even when
// the length already fits: "a b  " at width 5 becomes "a b--". The caller's buffer must hold width
// characters plus the NUL.
TEST(PlainBuffers, FillTrailing) {
    struct Case {
        const char* text;
        int width;
        char fill;
        const char* expected;
    } cases[] = {
        {"ab ", 5, '.', "ab..."},
        {"abcdef", 3, '.', "abc"},  // cut at width
        {"   ", 2, '*', "**"},
        {"", 2, '*', "**"},
        {"a b  ", 5, '-', "a b--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[16];
        std::strcpy(buffer, c.text);
        fillTrailing(buffer, c.width, c.fill);
        EXPECT_STREQ(buffer, c.expected);
    }
}

// Trimming stops at the first character from the end that is not a space, so in "a\t " the tab
// stays. Null is accepted and does nothing.
TEST(PlainBuffers, TrimRightCutsSpacesOnly) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"name   ", "name"}, {"a\t ", "a\t"}, {"   ", ""}, {"", ""}, {" x", " x"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::strcpy(buffer, c.text);
        trimRight(buffer);
        EXPECT_STREQ(buffer, c.expected) << "from '" << c.text << "'";
    }
    trimRight(nullptr);
}

}  // namespace
