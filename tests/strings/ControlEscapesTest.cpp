#include <gtest/gtest.h>

#include <string>

#include "strings/ControlEscapes.h"

namespace {

// The word-at-a-time scan finds the first escaped byte wherever it lies in
// or across its eight-byte steps, passes tabs and bytes above ASCII, and
// agrees with the byte rule for every byte value.
TEST(ControlEscapes, PlainPrefixFindsTheFirstEscapedByte) {
    const std::string plain = "\tif (x) { return y; } \xC3\xA9\x80\xFF~ tail of the line";
    EXPECT_EQ(plainPrefix(plain.data(), plain.size()), plain.size());
    EXPECT_FALSE(holdsControls(plain.data(), plain.size()));
    EXPECT_EQ(plainPrefix("", 0), 0u);
    for (int c = 0; c < 256; ++c) {
        for (size_t at : {size_t{0}, size_t{3}, size_t{7}, size_t{8}, size_t{15}, size_t{16}, size_t{30}}) {
            std::string text = plain;
            text[at] = static_cast<char>(c);
            const bool escaped = isEscapedControl(static_cast<unsigned char>(c));
            SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
            EXPECT_EQ(plainPrefix(text.data(), text.size()), escaped ? at : text.size());
            EXPECT_EQ(holdsControls(text.data(), text.size()), escaped);
        }
    }
    EXPECT_EQ(escapedControls("a\x1b[0m\x7f\r\n", 8), "a\\x1b[0m\\x7f\\r\\n");
}

}  // namespace
