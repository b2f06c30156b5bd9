// Exclusion rules of directory comparisons.
//
// A .gitignore rule is first reduced to a pattern and three facts (negated,
// directories only, anchored). An anchored pattern is matched against the
// path relative to the directory of its file; any other against the last
// name of the path only. Within one file the last matching rule decides;
// between files the deepest one with a matching rule decides. A directory
// that is left out is never walked, so nothing inside it can be included
// again, which is also git's rule.
#include "sides/IgnoreRules.h"

#include <cstring>

#include "platform/Platform.h"

namespace {

// One character class "[...]" at p (just past '['); sets end to the
// character after ']' and returns whether c is in it. A class without ']'
// is no class: end is then nullptr.
bool classMatches(const char* p, char c, const char*& end) {
    bool negate = false;
    if (*p == '!' || *p == '^') {
        negate = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    while (*p && (first || *p != ']')) {
        first = false;
        char low = *p;
        if (low == '\\' && p[1]) low = *++p;
        char high = low;
        if (p[1] == '-' && p[2] && p[2] != ']') {
            high = p[2];
            if (high == '\\' && p[3]) {
                high = p[3];
                ++p;
            }
            p += 2;
        }
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(low) &&
            static_cast<unsigned char>(c) <= static_cast<unsigned char>(high))
            found = true;
        ++p;
    }
    if (*p != ']') {
        end = nullptr;
        return false;
    }
    end = p + 1;
    return found != negate;
}

// The matcher proper: whether pattern[p..] matches text[t..]. A star takes
// one step at a time (it matches nothing more, or one more character), and
// what is decided at a star is remembered for each text position, so that
// stars and "**" cost at most the number of stars times the text's length
// times the pattern's, however they combine.
class Matcher {
public:
    Matcher(const char* pattern, const char* text)
        : pattern_(pattern), text_(text), patternLength_(std::strlen(pattern)), textLength_(std::strlen(text)) {}

    bool matches() {
        // Each star of the pattern gets a row of the memory.
        starRow_.assign(patternLength_ + 1, -1);
        int32_t stars = 0;
        for (size_t i = 0; i < patternLength_; ++i)
            if (pattern_[i] == '*') starRow_[i] = stars++;
        if (stars > 0) {
            memo_.assign(size_t(stars) * (textLength_ + 1), kUnknown);
            dirsMemo_.assign(memo_.size(), kUnknown);
        }
        return from(0, 0);
    }

private:
    static constexpr unsigned char kUnknown = 2;

    bool from(size_t pi, size_t ti) {
        const int32_t row = starRow_[pi];
        if (row < 0) return decide(pi, ti);
        unsigned char& known = memo_[size_t(row) * (textLength_ + 1) + ti];
        if (known == kUnknown) known = decide(pi, ti) ? 1 : 0;
        return known == 1;
    }

    // For the "**/" at pi (rest: the pattern behind it): whether the rest
    // matches at some position from ti on that follows a '/'.
    bool laterDirectory(size_t pi, size_t rest, size_t ti) {
        unsigned char& known = dirsMemo_[size_t(starRow_[pi]) * (textLength_ + 1) + ti];
        if (known == kUnknown) {
            const bool here = ti > 0 && text_[ti - 1] == '/' && from(rest, ti);
            known = here || (text_[ti] && laterDirectory(pi, rest, ti + 1)) ? 1 : 0;
        }
        return known == 1;
    }

    bool decide(size_t pi, size_t ti) {
        const char* p = pattern_ + pi;
        const char* t = text_ + ti;
        while (*p) {
            switch (*p) {
            case '*': {
                const size_t at = size_t(p - pattern_), here = size_t(t - text_);
                if (p[1] == '*' && (p[2] == '/' || p[2] == 0) && (p == pattern_ || p[-1] == '/')) {
                    // "**": any number of whole directories, or everything at the end.
                    if (p[2] == 0) return true;
                    const size_t rest = at + 3;
                    return from(rest, here) || (*t && laterDirectory(at, rest, here + 1));
                }
                // A run of stars is one star: it matches nothing more here,
                // or one more character of the name.
                size_t after = at;
                while (pattern_[after] == '*') ++after;
                return from(after, here) || (*t && *t != '/' && from(at, here + 1));
            }
            case '?':
                if (!*t || *t == '/') return false;
                ++p;
                ++t;
                break;
            case '[': {
                if (!*t || *t == '/') return false;
                const char* end = nullptr;
                const bool in = classMatches(p + 1, *t, end);
                if (end) {
                    if (!in) return false;
                    p = end;
                    ++t;
                    break;
                }
                // An unclosed '[' is an ordinary character.
                if (*t != '[') return false;
                ++p;
                ++t;
                break;
            }
            case '\\':
                if (p[1]) ++p;
                // fall through: the escaped character is literal
            default:
                if (*t != *p) return false;
                ++p;
                ++t;
            }
        }
        return *t == 0;
    }

    const char* pattern_;
    const char* text_;
    size_t patternLength_, textLength_;
    std::vector<int32_t> starRow_;         // by pattern position: the star's row, or -1
    std::vector<unsigned char> memo_;      // (star, text position) -> 0, 1 or kUnknown
    std::vector<unsigned char> dirsMemo_;  // the same for laterDirectory
};

std::string lastName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool globMatch(const char* pattern, const char* text) { return Matcher(pattern, text).matches(); }

NamePatterns::NamePatterns(const char* list) {
    if (!list) return;
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, ';');
        if (!end) end = p + std::strlen(p);
        const char* a = p;
        const char* b = end;
        while (a < b && (*a == ' ' || *a == '\t')) ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
        if (b > a) patterns_.emplace_back(a, b);
        p = *end ? end + 1 : end;
    }
}

bool NamePatterns::excludes(const char* name, const char* relativePath) const {
    for (const std::string& pattern : patterns_) {
        const char* text = pattern.find('/') == std::string::npos ? name : relativePath;
        const char* pat = pattern.c_str();
        if (*pat == '/') ++pat;
        if (globMatch(pat, text)) return true;
    }
    return false;
}

void GitIgnoreFile::parse(const std::string& text) {
    rules_.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Trailing blanks go, unless the last one is escaped.
        while (!line.empty() && line.back() == ' ' &&
               !(line.size() >= 2 && line[line.size() - 2] == '\\'))
            line.pop_back();
        if (line.size() >= 2 && line[line.size() - 2] == '\\' && line.back() == ' ') {
            line.erase(line.size() - 2, 1);
        }
        if (line.empty() || line[0] == '#') continue;
        Rule rule;
        if (line[0] == '!') {
            rule.negated = true;
            line.erase(0, 1);
        } else if (line[0] == '\\' && line.size() > 1 && (line[1] == '#' || line[1] == '!')) {
            line.erase(0, 1);
        }
        if (!line.empty() && line.back() == '/') {
            rule.directoryOnly = true;
            line.pop_back();
        }
        if (line.empty()) continue;
        rule.anchored = line.find('/') != std::string::npos;
        if (line[0] == '/') line.erase(0, 1);
        if (line.empty()) continue;
        rule.pattern = line;
        rules_.push_back(std::move(rule));
    }
}

int GitIgnoreFile::match(const std::string& path, bool isDirectory) const {
    const std::string name = lastName(path);
    for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
        if (rule->directoryOnly && !isDirectory) continue;
        const std::string& text = rule->anchored ? path : name;
        if (globMatch(rule->pattern.c_str(), text.c_str())) return rule->negated ? kIncluded : kExcluded;
    }
    return kNoMatch;
}

void GitIgnoreStack::enter(const std::string& directory, const std::string& gitignoreText) {
    // Keep only the levels that are ancestors of (or are) the new directory.
    while (!levels_.empty()) {
        const std::string& top = levels_.back().directory;
        const bool ancestor =
            top.empty() || (directory.size() > top.size() && directory.compare(0, top.size(), top) == 0 &&
                            directory[top.size()] == '/');
        if (ancestor && top != directory) break;
        levels_.pop_back();
    }
    Level level;
    level.directory = directory;
    level.rules.parse(gitignoreText);
    levels_.push_back(std::move(level));
}

bool GitIgnoreStack::excludes(const std::string& path, bool isDirectory) const {
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
        if (level->rules.empty()) continue;
        const std::string& base = level->directory;
        if (!base.empty() && (path.size() <= base.size() || path.compare(0, base.size(), base) != 0 ||
                              path[base.size()] != '/'))
            continue;
        const std::string relative = base.empty() ? path : path.substr(base.size() + 1);
        const int verdict = level->rules.match(relative, isDirectory);
        if (verdict != GitIgnoreFile::kNoMatch) return verdict == GitIgnoreFile::kExcluded;
    }
    return false;
}

namespace {

// At most 1 MiB of a rules file; empty when there is none.
std::string readRulesFile(const std::string& path) {
    constexpr size_t kMaxText = 1 << 20;
    std::string text;
    const int handle = platform::os().openFile(path.c_str(), platform::kOpenRead);
    if (handle <= 0) return text;
    char buffer[4096];
    while (text.size() < kMaxText) {
        const int n = platform::os().readFile(handle, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    (void)platform::os().closeFile(handle);
    if (text.size() > kMaxText) text.resize(kMaxText);
    return text;
}

}  // namespace

std::string readGitignoreText(const std::string& directory) { return readRulesFile(directory + ".gitignore"); }

std::string readRootRulesText(const std::string& directory) {
    // The repository's own exclude file ranks below the root's .gitignore,
    // whose rules, coming later in the same text, win over it.
    std::string text = readRulesFile(directory + ".git\\info\\exclude");
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + readGitignoreText(directory);
}
