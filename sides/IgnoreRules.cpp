// Exclusion rules of directory comparisons.
//
// A .gitignore rule is first reduced to a pattern and three facts (negated,
// directories only, anchored). An anchored pattern is matched against the
// path relative to the directory of its file; any other against the last
// name of the path only. Within one file the last matching rule decides;
// between files the deepest one with a matching rule decides. A directory
// that is left out is never walked, so nothing inside it can be included
// again, which is also git's rule. Every pattern is compiled once, when its
// list or file is read (GlobPattern).
#include "sides/IgnoreRules.h"

#include <cstring>

#include "platform/Platform.h"

namespace {

std::string lastName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool globMatch(const char* pattern, const char* text) {
    return GlobPattern(pattern ? pattern : "").matches(text ? std::string(text) : std::string());
}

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
        if (b > a) {
            // A pattern with '/' is matched against the relative path, a
            // leading '/' only anchoring it there.
            const std::string text(a, b);
            const bool usesPath = text.find('/') != std::string::npos;
            patterns_.push_back(Pattern{GlobPattern(text[0] == '/' ? text.substr(1) : text), usesPath});
        }
        p = *end ? end + 1 : end;
    }
}

bool NamePatterns::excludes(const char* name, const char* relativePath) const {
    const std::string nameText = name ? name : "";
    const std::string pathText = relativePath ? relativePath : "";
    for (const Pattern& pattern : patterns_)
        if (pattern.glob.matches(pattern.usesPath ? pathText : nameText)) return true;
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
        rule.glob = GlobPattern(line);
        rules_.push_back(std::move(rule));
    }
}

int GitIgnoreFile::match(const std::string& path, bool isDirectory) const {
    const std::string name = lastName(path);
    for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
        if (rule->directoryOnly && !isDirectory) continue;
        const std::string& text = rule->anchored ? path : name;
        if (rule->glob.matches(text)) return rule->negated ? kIncluded : kExcluded;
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
