// The line filters and substitution filters of a comparison.
//
// A line filter is a regular expression: a line it matches is ignored when
// the sides are compared. A difference (a run of differing rows between
// equal rows) whose every line, on both sides, matches some enabled line
// filter is not counted as a difference; its rows are shown as filtered.
// A substitution filter is a regular expression and a replacement text
// ($1 .. $99 or ${n} name groups, $0 the whole match, $$ a dollar): each
// line, before it is hashed for the comparison, has every match of every
// enabled substitution replaced, in the order of the list; a substitution
// can apply to the left side or the right side only. Neither changes what
// is shown or saved.
//
// LineFilterSet is the plain list (edited by the Filters dialog, kept in the INI
// file, read from a filter file); FilterMatcher is the compiled form one side
// of a comparison uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Regex.h"

enum class FilterKind : uint8_t { Ignore, Substitute };

// Which sides a substitution applies to (bits).
constexpr uint8_t kFilterLeft = 1;
constexpr uint8_t kFilterRight = 2;
constexpr uint8_t kFilterBoth = kFilterLeft | kFilterRight;

struct Filter {
    FilterKind kind = FilterKind::Ignore;
    bool enabled = true;
    uint8_t sides = kFilterBoth;  // substitutions only; line filters take both sides
    std::string pattern;
    std::string replacement;  // substitutions only

    bool operator==(const Filter& o) const {
        return kind == o.kind && enabled == o.enabled && sides == o.sides && pattern == o.pattern &&
               replacement == o.replacement;
    }
};

class LineFilterSet {
public:
    // Status values of parsing and checking.
    static constexpr int kOk = 0;
    static constexpr int kBad = -1;       // a filter is not acceptable; the message says why
    static constexpr int kReadFailed = -2;

    std::vector<Filter> filters;

    bool empty() const { return filters.empty(); }
    // Some enabled filter of the kind.
    bool hasEnabled(FilterKind kind) const;
    bool hasEnabled() const { return hasEnabled(FilterKind::Ignore) || hasEnabled(FilterKind::Substitute); }
    bool operator==(const LineFilterSet& o) const { return filters == o.filters; }
    bool operator!=(const LineFilterSet& o) const { return !(*this == o); }

    // One filter in its text form, as a filter file and the INI file hold it:
    //   ignore: RE                        a line filter
    //   substitute: RE=>TEXT              a substitution on both sides
    //   substitute-left: RE=>TEXT         ... on the left side only
    //   substitute-right: RE=>TEXT        ... on the right side only
    // "off " in front switches the filter off. A line that starts with none
    // of these words is a line filter, so a file of bare patterns is a list
    // of line filters. One blank follows the word; anything behind it is the
    // pattern's. RE=>TEXT splits at the last "=>".
    static std::string format(const Filter& filter);
    // kOk with filter set; kBad with message set for a substitution without
    // "=>". Checking the expressions is check()'s.
    static int parse(const std::string& line, Filter& filter, std::string& message);
    // Splits "RE=>TEXT" at its last "=>": false when there is none.
    static bool splitSubstitution(const std::string& text, std::string& pattern, std::string& replacement);

    // Reads a filter file: one filter a line (format above); empty lines and
    // lines starting with '#' are skipped; CR LF or LF line ends. The filters
    // are appended. kOk, kReadFailed (message names the file) or kBad
    // (message names the line number and says why).
    int readFile(const char* path, std::string& message);

    // Every filter, enabled or not, compiles, and none is empty, matches
    // the empty string everywhere (a line filter) or anywhere (a
    // substitution), or names a group its pattern lacks. kOk, or kBad with
    // the first problem's message.
    int check(bool caseless, std::string& message) const;
};

// The compiled filters of one side of a comparison. Not shared between
// threads: each side builds its own.
class FilterMatcher {
public:
    // Compiles the enabled filters for side (1 left, 2 right): the line
    // filters and the substitutions of that side. kOk, or LineFilterSet::kBad
    // with message set (the matcher then holds nothing).
    int build(const LineFilterSet& set, int side, bool caseless, std::string& message);

    bool hasLineFilters() const { return !ignores_.empty(); }
    bool hasSubstitutions() const { return !substitutions_.empty(); }
    bool active() const { return hasLineFilters() || hasSubstitutions(); }

    // Results of the two operations.
    static constexpr int kNo = 0;      // not ignored / unchanged
    static constexpr int kYes = 1;     // ignored / changed
    static constexpr int kLimit = -1;  // a search stopped at a limit: take the line unfiltered

    // Whether some line filter matches the line (UTF-8 bytes). A filter
    // whose search stops at a limit counts as not matching; the result is
    // kLimit when that happened and no other filter matched.
    int ignores(const char* text, size_t n);
    // Applies the substitutions in order into out. kNo (out untouched),
    // kYes (out holds the new text) or kLimit (a search stopped at a limit:
    // out untouched, the line is compared as it is).
    int substitute(const char* text, size_t n, std::string& out);

    // Lines whose filtering stopped at a limit since build().
    int32_t limitLines() const { return limitLines_; }
    // A filter that stopped at its limit on this many lines is not tried
    // again for the rest of the comparison, so that a hostile pattern costs
    // a bounded number of limited searches in all.
    static constexpr int32_t kLimitedLinesPerFilter = 64;

private:
    struct Part {
        int group = -1;      // -1: the literal text
        std::string text;
    };
    struct Substitution {
        Regex regex;
        std::vector<Part> parts;
        int32_t limited = 0;
    };
    struct Ignore {
        Regex regex;
        int32_t limited = 0;
    };
    std::vector<Ignore> ignores_;
    std::vector<Substitution> substitutions_;
    int32_t limitLines_ = 0;
    std::string scratch_[2];

    friend class LineFilterSet;
    // Splits a replacement into literal text and group references; false
    // with message set when it names a group beyond `groups` or ends in a
    // bare '$' or an unclosed "${".
    static bool parseReplacement(const std::string& replacement, int groups, const std::string& pattern,
                                 std::vector<Part>& parts, std::string& message);
};
