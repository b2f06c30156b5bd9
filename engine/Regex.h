// One regular expression of the line and substitution filters, over PCRE2:
// UTF-8 patterns and texts (ill-formed bytes in a text never match a
// character and never fail a search), optionally caseless, with a match
// limit, a depth limit and a heap limit so that a hostile pattern or line has
// a bounded cost.
//
// The compiled code is shared between copies and never changed after
// compiling; each copy has match data of its own, so the two sides of a
// comparison, loading on two threads, each search with a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct RegexCode;  // the compiled pattern, behind PCRE2's own types

class Regex {
public:
    // Status values of compile and of the searches.
    static constexpr int kOk = 0;
    static constexpr int kInvalid = -1;      // the pattern does not compile
    static constexpr int kEmptyPattern = -2; // no pattern at all
    static constexpr int kNoMemory = -3;
    static constexpr int kLimit = -4;        // a search gave up at a limit
    static constexpr int kNotCompiled = -5;

    // Limits of one search: backtracking steps, nesting depth of
    // backtracking, and kilobytes of heap for the backtracking frames.
    static constexpr uint32_t kMatchLimit = 1000000;
    static constexpr uint32_t kDepthLimit = 10000;
    static constexpr uint32_t kHeapLimitKb = 20000;

    Regex();
    ~Regex();
    Regex(const Regex& other);
    Regex& operator=(const Regex& other);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // Compiles the pattern (UTF-8). kOk; kEmptyPattern; kInvalid with error
    // set to "<pattern> is not a valid regular expression: <reason> at
    // <offset>" (the offset counts bytes of the pattern); kNoMemory. A
    // failure leaves the expression uncompiled. With toMachineCode the
    // library's just-in-time compiler also runs where it has one: faster
    // matching for a cost per pattern (pages of executable memory of its own),
    // worth it for an expression that will match many lines.
    [[nodiscard]] int compile(const std::string& pattern, bool caseless, std::string& error,
                              bool toMachineCode = true);
    bool compiled() const { return code_ != nullptr; }
    const std::string& pattern() const { return pattern_; }
    // Capturing groups of the pattern (0 when not compiled).
    int groupCount() const;

    // Searches text[0, n) from byte `start`. 1 with the match's groups
    // recorded (group(k)), 0 for no match, kLimit when a limit stopped the
    // search, kNoMemory, kNotCompiled.
    [[nodiscard]] int search(const char* text, size_t n, size_t start = 0);
    // After a search that returned 1: the byte range of group k (0 is the
    // whole match); false when the group took no part in the match or k is
    // beyond the pattern's groups.
    bool group(int k, size_t& begin, size_t& end) const;

    // The pattern matches the empty line and every other line it is tried
    // on, so as a line filter it would take every line (`a*`, `^`, `\s*`),
    // while `^$` matches only an empty line: probed on a few texts.
    bool matchesEverywhereEmpty();
    // The pattern can match an empty stretch of some line (probed): a
    // substitution of such a pattern would insert its text between
    // characters.
    bool canMatchEmpty();

private:
    void makeMatchData();

    std::shared_ptr<RegexCode> code_;
    struct MatchData;
    std::unique_ptr<MatchData> match_;
    std::string pattern_;
};
