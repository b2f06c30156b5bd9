// CompareOptions: everything that decides whether two lines are the same.
//
// Every path that compares lines takes one of these: the loader's hashing
// (LineHasher, FileLineList / TextContent), the quick compare of two files,
// the unified diff, the three-way merge and its window, the options dialog
// and talve-cli. The Settings record keeps the choices in its INI "Options"
// bits and "Tabsize" and hands them out as a CompareOptions
// (Settings::compareOptions).
//
// Adding a way to make lines equal (a line filter, a substitution) means
// adding it here and in LineHasher, the one place that turns a line's bytes
// into its checksums: every comparison path then sees it. Equality of two
// lines is the equality of their checksums, plus, only while relaxed() is
// false, the equality of their bytes (the merge checks bytes so that a
// checksum collision cannot drop a change).
#pragma once

#include <cstdint>
#include <memory>

// The Options bits (INI key "Options") that change which lines are equal.
// The other Options bits are view settings (Settings.h).
constexpr int32_t kOptIgnoreCase = 0x08;      // case-insensitive comparison
constexpr int32_t kOptIgnoreBlanks = 0x10;    // spaces and tabs ignored
constexpr int32_t kOptIgnoreTrailing = 0x20;  // trailing blanks ignored
constexpr int32_t kOptExpandTabs = 0x40;      // tabs expanded before comparison
// All four: the bits a CompareOptions is made from and written back to.
constexpr int32_t kCompareOptionBits = kOptIgnoreCase | kOptIgnoreBlanks | kOptIgnoreTrailing | kOptExpandTabs;

// The line and substitution filters (patterns whose matching lines are left
// out of the comparison, replacements applied to a line before it is
// compared). Not defined yet: CompareOptions carries a pointer to a set so
// that filters can be added without changing any signature; every path
// passes the record on whole.
class LineFilterSet;

struct CompareOptions {
    bool ignoreCase = false;      // a to z (and Unicode simple case folding) compare as upper case
    bool ignoreBlanks = false;    // spaces, tabs and Unicode blanks are left out
    bool ignoreTrailing = false;  // blanks at the end of a line are left out
    bool expandTabs = false;      // a tab compares as the blanks up to the next tab stop
    int32_t tabSize = 8;          // columns between tab stops; below 1 counts as 1 (stop())
    // The filters of this comparison; none today, and none means no filter.
    std::shared_ptr<const LineFilterSet> filters;

    // Every line compares by its exact bytes, tab stops every 8 columns.
    CompareOptions() = default;
    // From Options bits (any other bits are ignored) and a tab size.
    CompareOptions(uint32_t optionBits, int32_t tabs);

    // The record as Options bits (only kCompareOptionBits can be set).
    uint32_t bits() const;
    // The tab stop distance used: tabSize, at least 1.
    int32_t stop() const { return tabSize < 1 ? 1 : tabSize; }
    // Lines whose bytes differ can be the same: some option or filter is on.
    // False means that two lines are the same exactly when their bytes are.
    bool relaxed() const;
};

bool operator==(const CompareOptions& a, const CompareOptions& b);
inline bool operator!=(const CompareOptions& a, const CompareOptions& b) { return !(a == b); }
