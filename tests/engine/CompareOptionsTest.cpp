// CompareOptions: the record made from and written back to the Options bits,
// which options relax a comparison, and the Settings round trip that keeps
// the view bits and the INI values as they were.
#include "engine/CompareOptions.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"

namespace {

TEST(CompareOptions, EveryCombinationOfTheFourBitsRoundTripsAndRelaxesExactlyWhenSet) {
    // Steps of 0x08 up to 0x78 run through all 16 combinations of bits 3 to 6; 0x58, for instance,
    // is case, blanks and tabs without trailing.
    for (uint32_t bits = 0; bits < 0x80; bits += 0x08) {
        const CompareOptions options(bits, 4);
        EXPECT_EQ(options.bits(), bits);
        EXPECT_EQ(options.ignoreCase, (bits & 0x08) != 0) << bits;
        EXPECT_EQ(options.ignoreBlanks, (bits & 0x10) != 0) << bits;
        EXPECT_EQ(options.ignoreTrailing, (bits & 0x20) != 0) << bits;
        EXPECT_EQ(options.expandTabs, (bits & 0x40) != 0) << bits;
        // Expanding tabs alone (0x40) already counts as relaxed, since it too can make unequal
        // bytes compare equal.
        EXPECT_EQ(options.relaxed(), bits != 0) << bits;
        EXPECT_EQ(options.tabSize, 4);
    }
}

TEST(CompareOptions, ViewBitsAreNoComparisonOptions) {
    // Line numbers, hiding and inline differences change nothing compared.
    const CompareOptions options(static_cast<uint32_t>(kOptNoLineNumbers | kOptShowMatching | kOptInlineDiffs), 8);
    EXPECT_EQ(options.bits(), 0u);
    EXPECT_FALSE(options.relaxed());
    EXPECT_EQ(options, CompareOptions());
    // Any view bits among the defaults must drop out, so the record holds just the two comparison
    // bits that the defaults set.
    EXPECT_EQ(CompareOptions(static_cast<uint32_t>(kDefaultOptions), 8).bits(),
              static_cast<uint32_t>(kOptIgnoreTrailing | kOptExpandTabs));
}

TEST(CompareOptions, TabStopIsAtLeastOneAndEqualityUsesIt) {
    struct Case {
        int32_t tabSize;
        int32_t stop;
    };
    // Sizes below 1 are raised to a stop of 1, while larger ones pass unchanged, with no upper
    // limit at 99.
    const Case cases[] = {{8, 8}, {1, 1}, {0, 1}, {-5, 1}, {99, 99}};
    for (const Case& c : cases) EXPECT_EQ(CompareOptions(0, c.tabSize).stop(), c.stop) << c.tabSize;
    // Sizes 0 and 1 both give a stop of 1, so the records are equal although they were made from
    // different numbers.
    EXPECT_EQ(CompareOptions(0x40, 0), CompareOptions(0x40, 1));
    EXPECT_NE(CompareOptions(0x40, 4), CompareOptions(0x40, 8));
    EXPECT_NE(CompareOptions(0x08, 8), CompareOptions(0x10, 8));
}

TEST(CompareOptions, SettingsGiveTheirBitsAndTabSizeAndTakeThemBackKeepingTheViewBits) {
    Settings settings;
    settings.Options = kOptNoLineNumbers | kOptInlineDiffs | kOptIgnoreCase | kOptExpandTabs;
    settings.Tabsize = 3;
    CompareOptions options = settings.compareOptions();
    EXPECT_TRUE(options.ignoreCase);
    EXPECT_TRUE(options.expandTabs);
    EXPECT_FALSE(options.ignoreBlanks);
    EXPECT_FALSE(options.ignoreTrailing);
    EXPECT_EQ(options.tabSize, 3);
    // The settings supply bits and tab size only; a caller that wants filters has to set them on
    // the record itself.
    EXPECT_EQ(options.filters, nullptr);

    options.ignoreCase = false;
    options.ignoreBlanks = true;
    options.tabSize = 6;
    settings.setCompareOptions(options);
    // Only comparison bits are replaced: ignore case goes, ignore blanks comes, and both view bits
    // survive, although the record never carried them.
    EXPECT_EQ(settings.Options, kOptNoLineNumbers | kOptInlineDiffs | kOptIgnoreBlanks | kOptExpandTabs);
    EXPECT_EQ(settings.Tabsize, 6);
    EXPECT_EQ(settings.compareOptions(), options);
}

}  // namespace
