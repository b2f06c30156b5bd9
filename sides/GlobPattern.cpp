// The compiled glob: the chain of steps, the kinds of bytes, and the kept
// table of the sets of steps reached.
#include "sides/GlobPattern.h"

#include <cstring>
#include <map>

namespace {

// One class "[...]" starting at p (just past '['): fills members and
// returns the position after ']', or npos when the class is not closed.
size_t parseClass(const std::string& pattern, size_t p, std::vector<bool>& members) {
    // Members start out empty and become a flag for each of the 256 byte values; p moves through
    // the pattern by value, so the caller's position is untouched when the class turns out to be
    // unclosed.
    members.assign(256, false);
    bool negate = false;
    if (p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^')) {
        negate = true;
        ++p;
    }
    // A ']' in first place, also right after '!' or '^', is a member and does not close the class:
    // "[]a]" holds ']' and 'a'.
    bool first = true;
    const size_t n = pattern.size();
    while (p < n && (first || pattern[p] != ']')) {
        first = false;
        unsigned char low = static_cast<unsigned char>(pattern[p]);
        if (low == '\\' && p + 1 < n) low = static_cast<unsigned char>(pattern[++p]);
        unsigned char high = low;
        // A '-' makes a range only with a byte other than ']' behind it, so "[a-]" holds 'a' and
        // '-'. The upper end may be escaped as well, which takes one more byte of the pattern.
        if (p + 2 < n && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            high = static_cast<unsigned char>(pattern[p + 2]);
            if (high == '\\' && p + 3 < n) {
                high = static_cast<unsigned char>(pattern[p + 3]);
                ++p;
            }
            p += 2;
        }
        // A range written backwards, such as "z-a", adds nothing. The counter is wider than a
        // byte, so a range that ends at 255 still terminates.
        for (unsigned c = low; c <= high; ++c) members[c] = true;
        ++p;
    }
    if (p >= n || pattern[p] != ']') return std::string::npos;
    if (negate)
        for (unsigned c = 0; c < 256; ++c) members[c] = !members[c];
    return p + 1;
}

}  // namespace

// Turns the pattern into steps_, sorts the 256 byte values into kinds, then builds one set of
// masks per kind. A set of steps has steps_.size() + 1 places; the extra last one means that the
// whole pattern has been used up.
GlobPattern::GlobPattern(const std::string& pattern) {
    const size_t n = pattern.size();
    for (size_t p = 0; p < n;) {
        const char c = pattern[p];
        if (c == '*') {
            const bool atDirectoryStart = p == 0 || pattern[p - 1] == '/';
            if (atDirectoryStart && p + 1 < n && pattern[p + 1] == '*' && (p + 2 == n || pattern[p + 2] == '/')) {
                if (p + 2 == n) {
                    steps_.push_back({kRest, 0});
                    p += 2;
                } else {
                    // kDirsAt stands at the start of a directory name and kDirsIn inside one. Only
                    // kDirsAt may be passed over, so whatever the pair consumes is empty or ends
                    // in '/'. The two must stay adjacent in this order, since the moves between
                    // them are by plus and minus one. The '/' of the pattern is consumed here too.
                    steps_.push_back({kDirsAt, 0});
                    steps_.push_back({kDirsIn, 0});
                    p += 3;
                }
                continue;
            }
            while (p < n && pattern[p] == '*') ++p;
            // A run of stars becomes one step, as further ones would add states without matching
            // more.
            steps_.push_back({kStar, 0});
            continue;
        }
        if (c == '?') {
            steps_.push_back({kAnyOne, 0});
            ++p;
            continue;
        }
        if (c == '[') {
            std::vector<bool> members;
            const size_t end = parseClass(pattern, p + 1, members);
            if (end != std::string::npos) {
                steps_.push_back({kClass, uint32_t(classes_.size())});
                classes_.push_back(std::move(members));
                p = end;
                continue;
            }
            // An unclosed '[' is an ordinary character.
        }
        // A backslash makes the next byte ordinary; as the last byte of the pattern it stands for
        // itself.
        if (c == '\\' && p + 1 < n) ++p;
        steps_.push_back({kChar, static_cast<unsigned char>(pattern[p])});
        ++p;
    }

    // Kinds of bytes: two bytes are of one kind when no step tells them
    // apart, so the table keeps one column per kind rather than 256.
    std::vector<bool> literal(256, false);
    // '/' always gets a kind of its own, even if the pattern has none, because the wildcard steps
    // treat it differently from other bytes.
    literal['/'] = true;
    for (const Step& step : steps_)
        if (step.kind == kChar) literal[step.value] = true;
    std::map<std::vector<bool>, int> distinct;
    for (const auto& members : classes_) distinct.emplace(members, 0);
    std::map<std::vector<bool>, unsigned char> signatures;
    for (unsigned c = 0; c < 256; ++c) {
        std::vector<bool> signature;
        signature.reserve(distinct.size() + 9);
        for (const auto& entry : distinct) signature.push_back(entry.first[c]);
        // A literal byte adds its own eight bits and a flag, which makes its signature unique;
        // other bytes add nine zeros and differ by class membership alone. For "*.c" this gives
        // four kinds: '.', '/', 'c' and all the rest.
        for (int bit = 0; bit < 9; ++bit) signature.push_back(bit == 8 ? literal[c] : literal[c] && ((c >> bit) & 1));
        auto found = signatures.find(signature);
        if (found == signatures.end()) {
            // At most 256 signatures exist, so the numbers 0 to 255 fit a byte. The first byte met
            // of a kind represents it wherever a step is tested.
            const auto kind = static_cast<unsigned char>(signatures.size());
            found = signatures.emplace(std::move(signature), kind).first;
            kindByte_[kind] = static_cast<unsigned char>(c);
        }
        byteKind_[c] = found->second;
    }
    kinds_ = int32_t(signatures.size());

    // The masks of the packed sets, unless they would take more than 1 MiB
    // (a pattern of tens of thousands of steps and many kinds of bytes).
    words_ = (steps_.size() + 1 + 63) / 64;
    // Without packing, the mask vectors stay empty and a set holds one byte per place instead of
    // one bit, so each function that reads a set must check packed_ first.
    packed_ = size_t(kinds_) * words_ * 3 * sizeof(uint64_t) <= (size_t(1) << 20);
    if (!packed_) return;
    move_.assign(size_t(kinds_) * words_, 0);
    stay_.assign(move_.size(), 0);
    back_.assign(move_.size(), 0);
    skipOne_.assign(words_, 0);
    skipTwo_.assign(words_, 0);
    auto set = [](std::vector<uint64_t>& mask, size_t base, size_t i) { mask[base + i / 64] |= uint64_t(1) << (i % 64); };
    for (size_t i = 0; i < steps_.size(); ++i) {
        // These steps can match nothing: a star leads on to the next step, and kDirsAt leads over
        // its kDirsIn to the step after the pair.
        if (steps_[i].kind == kStar || steps_[i].kind == kRest) set(skipOne_, 0, i);
        if (steps_[i].kind == kDirsAt) set(skipTwo_, 0, i);
    }
    for (int32_t kind = 0; kind < kinds_; ++kind) {
        const unsigned char byte = kindByte_[kind];
        const bool slash = byte == '/';
        const size_t base = size_t(kind) * words_;
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step& step = steps_[i];
            switch (step.kind) {
            case kChar: if (byte == step.value) set(move_, base, i); break;
            case kAnyOne: if (!slash) set(move_, base, i); break;
            // A class never matches '/', not even a negated one whose members include it.
            case kClass: if (!slash && classes_[step.value][byte]) set(move_, base, i); break;
            case kStar: if (!slash) set(stay_, base, i); break;
            case kDirsAt: set(slash ? stay_ : move_, base, i); break;
            case kDirsIn: set(slash ? back_ : stay_, base, i); break;
            case kRest: set(stay_, base, i); break;
            }
        }
    }
}

namespace {

uint64_t wordAt(const std::string& set, size_t w) {
    uint64_t v;
    // The bytes of a string need not be aligned for a 64-bit read, so words are copied in and out.
    std::memcpy(&v, set.data() + w * sizeof v, sizeof v);
    return v;
}

void putWord(std::string& set, size_t w, uint64_t v) { std::memcpy(&set[w * sizeof v], &v, sizeof v); }

}  // namespace

bool GlobPattern::reachedEnd(const StateSet& set) const {
    const size_t end = steps_.size();
    if (!packed_) return set[end] != 0;
    return (wordAt(set, end / 64) >> (end % 64)) & 1;
}

void GlobPattern::closeOverPacked(StateSet& set) const {
    // Passing over leads forward by one or two steps; chains of such steps
    // ("**/**/") take a round each.
    for (;;) {
        bool changed = false;
        uint64_t carryOne = 0, carryTwo = 0;
        for (size_t w = 0; w < words_; ++w) {
            const uint64_t x = wordAt(set, w);
            const uint64_t one = x & skipOne_[w], two = x & skipTwo_[w];
            const uint64_t y = x | (one << 1) | carryOne | (two << 2) | carryTwo;
            // A step in bit 63 leads to bit 0 of the next word, and a double step from bits 62 and
            // 63 leads to its bits 0 and 1. Nothing is lost after the last word, since no step
            // leads beyond the end place. Rounds only add bits, so the loop ends.
            carryOne = one >> 63;
            carryTwo = two >> 62;
            if (y != x) {
                putWord(set, w, y);
                changed = true;
            }
        }
        if (!changed) return;
    }
}

// Moves all steps of the set at once over one byte of the given kind. Returns false, with next all
// zero, when no step survives. set and next must be different objects, because next is cleared
// before set is read.
bool GlobPattern::advancePacked(const StateSet& set, unsigned char kind, StateSet& next) const {
    next.assign(words_ * sizeof(uint64_t), 0);
    const size_t base = size_t(kind) * words_;
    uint64_t any = 0, carry = 0;
    for (size_t w = 0; w < words_; ++w) {
        const uint64_t x = wordAt(set, w);
        const uint64_t moving = x & move_[base + w];
        // The move from kDirsIn back to kDirsAt goes down one bit, so bit 0 of the following word
        // has to arrive in bit 63 of this one.
        const uint64_t backFromNext = w + 1 < words_ ? (wordAt(set, w + 1) & back_[base + w + 1]) << 63 : 0;
        const uint64_t y = (moving << 1) | carry | (x & stay_[base + w]) | ((x & back_[base + w]) >> 1) | backFromNext;
        carry = moving >> 63;
        putWord(next, w, y);
        any |= y;
    }
    if (any == 0) return false;
    closeOverPacked(next);
    return true;
}

void GlobPattern::closeOver(StateSet& set) const {
    // Steps that may be passed over lead forward only, so one pass in order
    // reaches every step they lead to.
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (!set[i]) continue;
        switch (steps_[i].kind) {
        case kStar:
        case kRest: set[i + 1] = 1; break;
        case kDirsAt: set[i + 2] = 1; break;
        default: break;
        }
    }
}

bool GlobPattern::advance(const StateSet& set, unsigned char byte, StateSet& next) const {
    if (packed_) return advancePacked(set, byteKind_[byte], next);
    next.assign(set.size(), 0);
    const bool slash = byte == '/';
    bool any = false;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (!set[i]) continue;
        const Step& step = steps_[i];
        size_t to = SIZE_MAX;
        switch (step.kind) {
        case kChar:
            if (byte == step.value) to = i + 1;
            break;
        case kAnyOne:
            if (!slash) to = i + 1;
            break;
        case kClass:
            if (!slash && classes_[step.value][byte]) to = i + 1;
            break;
        case kStar:
            if (!slash) to = i;
            break;
        case kDirsAt:
            to = slash ? i : i + 1;
            break;
        case kDirsIn:
            // i is at least 1 here, because a kDirsIn is only ever added right behind its kDirsAt.
            to = slash ? i - 1 : i;
            break;
        case kRest:
            to = i;
            break;
        }
        if (to != SIZE_MAX) {
            next[to] = 1;
            any = true;
        }
    }
    closeOver(next);
    return any;
}

// Matches without the table, from any closed set, and stops at the first byte that leaves no step.
// With length 0 the given set alone decides.
bool GlobPattern::walk(StateSet set, const char* text, size_t length) const {
    StateSet next;
    for (size_t k = 0; k < length; ++k) {
        if (!advance(set, static_cast<unsigned char>(text[k]), next)) return false;
        set.swap(next);
    }
    return reachedEnd(set);
}

// The first step together with all that can be reached without a byte; for "*" that includes the
// end place, so empty text matches.
GlobPattern::StateSet GlobPattern::startSet() const {
    if (packed_) {
        StateSet first(words_ * sizeof(uint64_t), 0);
        putWord(first, 0, 1);
        closeOverPacked(first);
        return first;
    }
    StateSet first(steps_.size() + 1, 0);
    first[0] = 1;
    closeOver(first);
    return first;
}

size_t GlobPattern::setCost() const {
    // Each set is stored twice, in sets_ and as a key of numbers_, and owns a row of kinds_
    // entries in next_. For "*.c", with one word and four kinds, the cost is 2 * 8 + 4 * 4 + 64 =
    // 96.
    const size_t setBytes = packed_ ? words_ * sizeof(uint64_t) : steps_.size() + 1;
    return 2 * setBytes + size_t(kinds_) * sizeof(int32_t) + 64;
}

int32_t GlobPattern::stateOf(StateSet set) const {
    auto found = numbers_.find(set);
    if (found != numbers_.end()) return found->second;
    const size_t cost = setCost();
    // The first set is accepted whatever it costs, so start_ always gets a valid number. Later a
    // -1 makes matches finish the text with walk.
    if (tableBytes_ + cost > kTableLimit && !sets_.empty()) return -1;  // the caller starts again
    const auto number = int32_t(sets_.size());
    // accepting_, next_ and sets_ grow together, so state n has its flag at n and its row at n *
    // kinds_. A -1 in a row means that the move has not been worked out yet.
    accepting_.push_back(reachedEnd(set));
    next_.insert(next_.end(), size_t(kinds_), -1);
    numbers_.emplace(set, number);
    sets_.push_back(std::move(set));
    tableBytes_ += cost;
    return number;
}

// Runs over the text by table lookup and fills in missing moves as it meets them. Although const,
// it changes the kept table, so calls on one object must not overlap.
bool GlobPattern::matches(const char* text, size_t length) const {
    // Too long a pattern for the table: the sets are walked as they are.
    if (4 * setCost() > kTableLimit) return walk(startSet(), text, length);
    if (start_ < 0) start_ = stateOf(startSet());
    int32_t state = start_;
    StateSet reached;
    for (size_t k = 0; k < length; ++k) {
        const unsigned char kind = byteKind_[static_cast<unsigned char>(text[k])];
        const int32_t known = next_[size_t(state) * size_t(kinds_) + kind];
        if (known < 0) {
            (void)advance(sets_[size_t(state)], kindByte_[kind], reached);
            // The result of advance can be ignored: an empty set becomes a state like others,
            // which is not accepting and leads only to itself. The set is passed as a copy because
            // walk still needs it when the table is full.
            const int32_t next = stateOf(reached);
            // A full table keeps what it holds; the rest of this name is
            // walked set by set.
            if (next < 0) return walk(std::move(reached), text + k + 1, length - k - 1);
            // The entry is indexed afresh, since stateOf may have reallocated next_.
            next_[size_t(state) * size_t(kinds_) + kind] = next;
            state = next;
            continue;
        }
        state = known;
    }
    return accepting_[size_t(state)];
}
