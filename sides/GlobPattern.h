// A glob as .gitignore lines and the user's exclusion patterns use it,
// compiled once and then matched against any number of names in one pass
// over each name.
//
// The pattern becomes a chain of steps (a character, any character, a class,
// a star, "any number of whole directories", "everything that is left"), and
// a name is read with the set of steps it may have reached so far. Each set
// met is numbered once and the step from it on each kind of byte is kept, so
// after the first few names a byte costs one table look-up, however many
// stars the pattern holds. The kept table is bounded: when it grows past its
// limit it starts again, and a byte then costs a walk over the pattern's
// steps, still linear in the name (so does every byte of a pattern too long
// for the table to hold a few sets).
//
// A GlobPattern keeps that table as it matches, so one object is used by one
// thread at a time (each walk of a tree makes its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class GlobPattern {
public:
    // Rules: '*' any run of characters and '?' any one character, neither
    // crossing a '/'; "[...]" a class (ranges, '!' or '^' negates, ']' first
    // is a member, '\' escapes; an unclosed '[' is itself), never matching a
    // '/'; '\' takes the next character literally; "**" between slashes (or
    // at either end) matches any number of whole directories, and a
    // trailing "/**" everything inside. A run of stars is one star.
    explicit GlobPattern(const std::string& pattern = std::string());

    bool matches(const char* text, size_t length) const;
    bool matches(const std::string& text) const { return matches(text.data(), text.size()); }

    // Bytes held by the kept table of sets (for the tests of its bound).
    size_t tableBytes() const { return tableBytes_; }
    // The bound of the kept table.
    static constexpr size_t kTableLimit = size_t(1) << 16;

private:
    enum Kind : uint8_t {
        kChar,      // the byte `value`
        kAnyOne,    // any byte but '/'
        kClass,     // a byte of classes_[value], never '/'
        kStar,      // any run of bytes but '/' (repeats; may be passed over)
        kDirsAt,    // "**/" at a directory start: passed over, or a byte is read
        kDirsIn,    // inside a directory that "**/" spans: '/' goes back to kDirsAt
        kRest,      // any run of bytes at all (a trailing "**")
    };
    struct Step {
        Kind kind;
        uint32_t value;
    };

    // The steps reached: one bit per step and one for the end (packed), or,
    // for a pattern whose masks would be too large, one byte per step.
    using StateSet = std::string;

    void closeOver(StateSet& set) const;
    void closeOverPacked(StateSet& set) const;
    bool advancePacked(const StateSet& set, unsigned char kind, StateSet& next) const;
    bool reachedEnd(const StateSet& set) const;
    // The set after one byte, into next; false when it is empty.
    bool advance(const StateSet& set, unsigned char byte, StateSet& next) const;
    // Whether text takes set to the end, walked without the table.
    bool walk(StateSet set, const char* text, size_t length) const;
    StateSet startSet() const;
    int32_t stateOf(StateSet set) const;
    size_t setCost() const;

    std::vector<Step> steps_;
    std::vector<std::vector<bool>> classes_;  // 256 flags each
    unsigned char byteKind_[256] = {};        // bytes no step tells apart share a kind
    unsigned char kindByte_[256] = {};        // a byte of each kind
    int32_t kinds_ = 1;
    // Packed sets: for each kind of byte, the steps it moves on (to the next
    // step), keeps where they are, and moves back (from inside "**/" to its
    // start); the steps passed over to the next one and to the one after.
    bool packed_ = false;
    size_t words_ = 0;
    std::vector<uint64_t> move_, stay_, back_;  // kinds_ * words_ each
    std::vector<uint64_t> skipOne_, skipTwo_;   // words_ each

    // The kept table: the sets met, their ends, and the next set by byte kind.
    mutable std::vector<StateSet> sets_;
    mutable std::unordered_map<StateSet, int32_t> numbers_;
    mutable std::vector<int32_t> next_;     // sets_.size() * kinds_, -1 not yet known
    mutable std::vector<bool> accepting_;
    mutable size_t tableBytes_ = 0;
    mutable int32_t start_ = -1;
};
