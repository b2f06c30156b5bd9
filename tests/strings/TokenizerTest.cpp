// Tokenizer: default and given delimiters, the end state, and tokens that
// outlive later calls and other tokenizers.
#include "strings/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls nextToken until it returns null and copies each token into a std::string, so the result no
// longer depends on the tokenizer's storage. Text without tokens gives an empty vector.
std::vector<std::string> allTokens(Tokenizer& t) {
    std::vector<std::string> out;
    while (const char* token = t.nextToken()) out.push_back(token);
    return out;
}

TEST(Tokenizer, SplitsAtDelimiterRuns) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* text;
        // Null and the empty string both select the default set, which splits at blank, tab, CR
        // and LF. A given set replaces the default instead of adding to it, so "a b" survives a
        // split at commas.
        const char* delimiters;
        V expected;
    } cases[] = {
        {"default set", "  a  b\r\n", nullptr, {"a", "b"}},
        {"empty set means default", "x\ty", "", {"x", "y"}},
        {"given set", "1,234", ".,", {"1", "234"}},
        {"blank is no delimiter in a given set", "a b,c", ",", {"a b", "c"}},
        {"none", nullptr, nullptr, {}},
        {"delimiters only", " \t\r\n ", nullptr, {}},
        {"single token", "word", nullptr, {"word"}},
        {"listing line", "README   TXT      1234 12-05-96  3:04p", nullptr,
         {"README", "TXT", "1234", "12-05-96", "3:04p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tokenizer t(c.text, c.delimiters);
        EXPECT_EQ(allTokens(t), c.expected);
    }
}

TEST(Tokenizer, StaysAtNoneOnceFinished) {
    Tokenizer t("  a  b\r\n");
    EXPECT_STREQ(t.nextToken(), "a");
    EXPECT_STREQ(t.nextToken(), "b");
    // One null would not show that the end state holds, so the call is repeated.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.nextToken(), nullptr);
}

TEST(Tokenizer, TokensStayValidWhileOthersAreSplit) {
    char line[] = "12-05-96 3:04p";
    Tokenizer words(line);
    line[0] = 'X';  // the tokenizer works on its own copy
    const char* date = words.nextToken();
    const char* time = words.nextToken();
    // Splits a token that words still owns. If this tokenizer wrote its terminators into the text
    // it is given, date would read "12" below.
    Tokenizer parts(date, "-");
    const char* day = parts.nextToken();
    const char* month = parts.nextToken();
    Tokenizer clock(time, ":");
    const char* hour = clock.nextToken();
    EXPECT_STREQ(date, "12-05-96");
    EXPECT_STREQ(time, "3:04p");
    EXPECT_STREQ(day, "12");
    EXPECT_STREQ(month, "05");
    EXPECT_STREQ(hour, "3");
    // Goes on with parts after clock has been used, which works only if each object keeps its own
    // position.
    EXPECT_STREQ(parts.nextToken(), "96");
    EXPECT_STREQ(clock.nextToken(), "04p");
}

}  // namespace
