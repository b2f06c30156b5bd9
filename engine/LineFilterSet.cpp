// The filter list's text form, its checks, and the compiled filters of one
// side: line filters tried in turn on a line, substitutions applied in order.
#include "engine/LineFilterSet.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

namespace {

// Turns lines of text into filters, and filters into regular expressions that run on the text of
// one side. readFile cuts a file into lines and gives them to parse, which splits the text but
// does not look at the expressions; check compiles the expressions as a test and drops the result.
// build copies the enabled filters that concern its side, runs check on the copy and compiles them
// again to keep. ignores and substitute work on the lists build filled, and both count searches
// that hit a limit, so their answer for a line can depend on earlier lines.
constexpr const char* kIgnoreWord = "ignore:";
constexpr const char* kSubstituteWord = "substitute:";
constexpr const char* kSubstituteLeftWord = "substitute-left:";
constexpr const char* kSubstituteRightWord = "substitute-right:";
constexpr const char* kOffWord = "off ";

bool startsWith(const std::string& s, const char* word) { return s.compare(0, std::strlen(word), word) == 0; }

// The rest of s behind word and the one blank that follows it (a pattern
// may begin with blanks of its own).
std::string behind(const std::string& s, const char* word) {
    // s must begin with word. A second blank stays: "ignore:  x" with two blanks gives the pattern
    // " x". Nothing behind the word gives an empty string.
    size_t at = std::strlen(word);
    if (at < s.size() && s[at] == ' ') ++at;
    return s.substr(at);
}

std::string describe(const Filter& f) {
    return f.kind == FilterKind::Ignore ? "\"" + f.pattern + "\"" : "\"" + f.pattern + "=>" + f.replacement + "\"";
}

}  // namespace

bool LineFilterSet::hasEnabled(FilterKind kind) const {
    for (const Filter& f : filters)
        if (f.enabled && f.kind == kind) return true;
    return false;
}

std::string LineFilterSet::format(const Filter& f) {
    std::string s = f.enabled ? "" : kOffWord;
    if (f.kind == FilterKind::Ignore) return s + kIgnoreWord + " " + f.pattern;
    const char* word = f.sides == kFilterLeft ? kSubstituteLeftWord
                       : f.sides == kFilterRight ? kSubstituteRightWord
                                                 : kSubstituteWord;
    return s + word + " " + f.pattern + "=>" + f.replacement;
}

bool LineFilterSet::splitSubstitution(const std::string& text, std::string& pattern, std::string& replacement) {
    // Searching from the end lets the expression contain "=>" but not the replacement: "a=>b=>c"
    // gives the pattern "a=>b" and the replacement "c". Without a "=>" both outputs keep their old
    // values.
    const size_t at = text.rfind("=>");
    if (at == std::string::npos) return false;
    pattern = text.substr(0, at);
    replacement = text.substr(at + 2);
    return true;
}

int LineFilterSet::parse(const std::string& text, Filter& filter, std::string& message) {
    filter = Filter();
    std::string line = text;
    if (startsWith(line, kOffWord)) {
        const std::string rest = behind(line, kOffWord);
        // The switch counts only before a kind word, so the bare pattern "off the wall" stays an
        // enabled line filter with its whole text, while "off ignore: x" is the disabled pattern
        // "x".
        if (startsWith(rest, kIgnoreWord) || startsWith(rest, "substitute")) {
            filter.enabled = false;
            line = rest;
        }
    }
    uint8_t sides = 0;
    const char* word = nullptr;
    if (startsWith(line, kSubstituteLeftWord)) sides = kFilterLeft, word = kSubstituteLeftWord;
    else if (startsWith(line, kSubstituteRightWord)) sides = kFilterRight, word = kSubstituteRightWord;
    else if (startsWith(line, kSubstituteWord)) sides = kFilterBoth, word = kSubstituteWord;
    if (word) {
        filter.kind = FilterKind::Substitute;
        filter.sides = sides;
        if (!splitSubstitution(behind(line, word), filter.pattern, filter.replacement)) {
            message = "The substitution \"" + text + "\" has no \"=>\" between its expression and its text";
            return kBad;
        }
        return kOk;
    }
    filter.kind = FilterKind::Ignore;
    filter.pattern = startsWith(line, kIgnoreWord) ? behind(line, kIgnoreWord) : line;
    return kOk;
}

int LineFilterSet::readFile(const char* path, std::string& message) {
    platform::Platform& sys = platform::os();
    const int handle = sys.openFile(path, 0);
    if (handle < 0) {
        message = std::string("The filter file ") + path + " cannot be read";
        return kReadFailed;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const int n = sys.readFile(handle, buffer, sizeof buffer);
        if (n < 0) {
            (void)sys.closeFile(handle);
            message = std::string("The filter file ") + path + " cannot be read";
            return kReadFailed;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    (void)sys.closeFile(handle);
    size_t at = 0;
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;  // a UTF-8 byte order mark
    long number = 0;
    // Filters gather here first, and the member list is extended only after the last line has
    // parsed, so a bad line leaves it as it was.
    std::vector<Filter> read;
    while (at < data.size()) {
        // The last line may lack its line feed: end is then the file's size and at becomes size +
        // 1, which ends the loop. A final line feed adds no empty line, since at then equals the
        // size.
        size_t end = data.find('\n', at);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(at, end - at);
        at = end + 1;
        // Skipped lines count too, so the number in a message is the line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Filter f;
        std::string why;
        if (parse(line, f, why) != kOk) {
            char prefix[64];
            std::snprintf(prefix, sizeof prefix, ", line %ld: ", number);
            message = std::string(path) + prefix + why;
            return kBad;
        }
        read.push_back(std::move(f));
    }
    filters.insert(filters.end(), read.begin(), read.end());
    return kOk;
}

int LineFilterSet::check(bool caseless, std::string& message) const {
    for (const Filter& f : filters) {
        if (f.pattern.empty()) {
            message = f.kind == FilterKind::Ignore ? "A line filter has an empty regular expression"
                                                   : "The substitution \"=>" + f.replacement +
                                                         "\" has an empty regular expression";
            return kBad;
        }
        // Checking needs the pattern parsed, not compiled to machine code.
        Regex regex;
        if (regex.compile(f.pattern, caseless, message, false) != Regex::kOk) {
            if (message.empty()) message = "Not enough memory for the regular expression " + describe(f);
            return kBad;
        }
        if (f.kind == FilterKind::Ignore) {
            // The two kinds differ in strictness: a line filter is refused if it matches the empty
            // string everywhere, as "x*" does, a substitution if it can match it at all.
            if (regex.matchesEverywhereEmpty()) {
                message = "The line filter " + describe(f) +
                          " matches the empty string, so it would ignore every line";
                return kBad;
            }
            continue;
        }
        if (regex.canMatchEmpty()) {
            message = "The substitution " + describe(f) + " matches the empty string";
            return kBad;
        }
        // parts is thrown away; the call is made for its checks, with the group count of the
        // expression just compiled.
        std::vector<FilterMatcher::Part> parts;
        if (!FilterMatcher::parseReplacement(f.replacement, regex.groupCount(), f.pattern, parts, message))
            return kBad;
    }
    return kOk;
}

// Walks r once, gathering plain characters in literal and writing them out as one part when a
// group reference or the end comes. "a$1$$b" gives the parts "a", group 1 and "$b". On failure
// parts may hold the pieces found so far.
bool FilterMatcher::parseReplacement(const std::string& r, int groups, const std::string& pattern,
                                     std::vector<Part>& parts, std::string& message) {
    parts.clear();
    std::string literal;
    auto flush = [&]() {
        if (!literal.empty()) parts.push_back({-1, literal});
        literal.clear();
    };
    auto fail = [&](const std::string& why) {
        message = "The replacement \"" + r + "\" of \"" + pattern + "\" " + why;
        return false;
    };
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != '$') {
            literal += r[i];
            continue;
        }
        if (i + 1 < r.size() && r[i + 1] == '$') {
            literal += '$';
            ++i;
            continue;
        }
        size_t j = i + 1;
        const bool braced = j < r.size() && r[j] == '{';
        if (braced) ++j;
        long number = -1;
        size_t digits = 0;
        while (j < r.size() && r[j] >= '0' && r[j] <= '9' && digits < 3) {
            number = (number < 0 ? 0 : number * 10) + (r[j] - '0');
            ++j;
            ++digits;
        }
        if (!braced && digits == 3) {  // $123 is group 12 followed by "3"
            --j;
            number /= 10;
        }
        if (number < 0) return fail("has a '$' that names no group (write $$ for a dollar)");
        if (braced) {
            if (j >= r.size() || r[j] != '}') return fail("has an unclosed \"${\"");
            ++j;
        }
        // A two-digit number is taken as it stands: with one group, $12 is refused and not read as
        // group 1 followed by "2".
        if (number > groups) {
            char why[128];
            if (groups == 0)
                std::snprintf(why, sizeof why, "names group %ld, but the expression has no groups", number);
            else
                std::snprintf(why, sizeof why, "names group %ld, but the expression has only %d group%s", number,
                              groups, groups == 1 ? "" : "s");
            return fail(why);
        }
        flush();
        parts.push_back({static_cast<int>(number), std::string()});
        i = j - 1;
    }
    flush();
    return true;
}

// How many of a set's patterns are compiled to machine code.
constexpr size_t kMachineCodePatterns = 256;

int FilterMatcher::build(const LineFilterSet& set, int side, bool caseless, std::string& message) {
    // Clearing first makes a failed check leave an empty matcher, and drops the old filters'
    // counts of limited searches with them.
    ignores_.clear();
    substitutions_.clear();
    limitLines_ = 0;
    const uint8_t bit = side == 1 ? kFilterLeft : kFilterRight;
    // Only the filters that take part are copied, so a bad expression that is disabled, or a
    // substitution for the other side, does not stop the build. Line filters are taken whatever
    // their sides field says.
    LineFilterSet enabled;
    for (const Filter& f : set.filters)
        if (f.enabled && (f.kind == FilterKind::Ignore || (f.sides & bit))) enabled.filters.push_back(f);
    // This pass also covers the replacement texts, which is why the result of parseReplacement is
    // not looked at below.
    if (enabled.check(caseless, message) != LineFilterSet::kOk) return LineFilterSet::kBad;
    for (size_t i = 0; i < enabled.filters.size(); ++i) {
        const Filter& f = enabled.filters[i];
        // Machine code pays for itself on the first few hundred patterns; past
        // them each one's own executable pages cost more than they save (a
        // 100,000-line filter file took minutes to load under Wine).
        Regex regex;
        if (regex.compile(f.pattern, caseless, message, i < kMachineCodePatterns) != Regex::kOk) {
            ignores_.clear();
            substitutions_.clear();
            if (message.empty()) message = "Not enough memory for the regular expression " + describe(f);
            return LineFilterSet::kBad;
        }
        if (f.kind == FilterKind::Ignore) {
            ignores_.push_back({std::move(regex), 0});
            continue;
        }
        Substitution s;
        (void)parseReplacement(f.replacement, regex.groupCount(), f.pattern, s.parts, message);
        // Moved only now, because parseReplacement still needed the group count of regex.
        s.regex = std::move(regex);
        substitutions_.push_back(std::move(s));
    }
    return LineFilterSet::kOk;
}

// The first match settles the line, so a limit met before it is not counted in limitLines_, though
// that filter's own count has grown. A line on which several filters hit a limit adds 1.
int FilterMatcher::ignores(const char* text, size_t n) {
    bool limited = false;
    for (Ignore& f : ignores_) {
        // A filter given up on is skipped as if it did not match, without making the answer
        // kLimit.
        if (f.limited >= kLimitedLinesPerFilter) continue;
        const int r = f.regex.search(text, n);
        if (r == 1) return kYes;
        if (r < 0) {
            ++f.limited;
            limited = true;
        }
    }
    if (limited) ++limitLines_;
    return limited ? kLimit : kNo;
}

int FilterMatcher::substitute(const char* text, size_t n, std::string& out) {
    // Each substitution reads the text the one before it wrote; two buffers
    // take turns.
    const char* in = text;
    size_t inLength = n;
    int current = -1;  // the scratch buffer holding `in`, -1 for the caller's text
    bool changed = false;
    for (Substitution& s : substitutions_) {
        if (s.limited >= kLimitedLinesPerFilter) continue;
        // The target is never the buffer that in points into: -1 and 1 give 0, and 0 gives 1.
        const int target = current == 0 ? 1 : 0;
        std::string& result = scratch_[target];
        result.clear();
        size_t at = 0;     // where the next search starts
        size_t copied = 0; // the input copied to result so far
        bool any = false;
        int r = 0;
        // With X replaced by "-", "aXbXc" is built as "a", "-", "b", "-" and, after the loop, the
        // tail "c" behind the last match.
        while (at <= inLength && (r = s.regex.search(in, inLength, at)) == 1) {
            size_t b = 0, e = 0;
            if (!s.regex.group(0, b, e)) break;
            result.append(in + copied, b - copied);
            // A group that took no part in the match adds nothing.
            for (const Part& p : s.parts) {
                size_t gb = 0, ge = 0;
                if (p.group < 0) result += p.text;
                else if (s.regex.group(p.group, gb, ge)) result.append(in + gb, ge - gb);
            }
            copied = e;
            any = true;
            // An empty match (patterns that allow one are refused, but a
            // lookaround can still produce one) moves on by one byte.
            at = e > b ? e : e + 1;
        }
        // One limited search gives up the whole line, results of earlier substitutions included;
        // out is written only at the end.
        if (r < 0) {
            ++s.limited;
            ++limitLines_;
            return kLimit;
        }
        if (!any) continue;
        if (copied < inLength) result.append(in + copied, inLength - copied);
        in = result.data();
        inLength = result.size();
        current = target;
        // A match counts as a change even if the replacement equals the text it replaced.
        changed = true;
    }
    if (!changed) return kNo;
    out.assign(in, inLength);
    return kYes;
}
