// What a directory comparison leaves out: the user's name patterns (the
// "ExcludePatterns" setting, ';' between patterns) and the rules of the
// .gitignore files of a tree, read with git's documented rules.
//
// Paths given to the matchers are relative, with '/' between names, and are
// the real names of the entries (never the upper-cased 8.3 forms).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sides/GlobPattern.h"

// Glob matching as .gitignore patterns use it: '*' any run of characters
// and '?' any one character, neither crossing a '/'; "[...]" a class (ranges,
// '!' or '^' negates); '\' takes the next character literally; "**" between
// slashes (or at either end) matches any number of whole directories (see
// GlobPattern, which this compiles for the one text: a list of patterns
// keeps its compiled forms).
bool globMatch(const char* pattern, const char* text);

// The user's exclusion list. A pattern without '/' is matched against the
// name of each entry at any depth; one with '/' against the entry's path
// relative to the compared directory. Letter case counts, as in the names.
class NamePatterns {
public:
    NamePatterns() = default;
    // Patterns separated by ';'; blanks around them are dropped, empty ones
    // ignored.
    explicit NamePatterns(const char* list);
    bool empty() const { return patterns_.empty(); }
    // True when name (the last part of relativePath) or relativePath matches.
    bool excludes(const char* name, const char* relativePath) const;

private:
    struct Pattern {
        GlobPattern glob;
        bool usesPath = false;  // matched against the relative path, not the name
    };
    std::vector<Pattern> patterns_;
};

// The rules of one .gitignore file.
class GitIgnoreFile {
public:
    // Verdicts of match.
    static constexpr int kNoMatch = -1;
    static constexpr int kIncluded = 0;  // a negated rule ("!pattern") matched last
    static constexpr int kExcluded = 1;

    // Reads the text of the file: one pattern per line (LF or CR LF); blank
    // lines and lines starting with '#' are skipped; "\#" and "\!" start a
    // literal '#' or '!'; trailing blanks are dropped unless escaped with
    // '\'; a leading '!' negates; a trailing '/' matches directories only; a
    // '/' at the start or in the middle anchors the pattern to this file's
    // directory, otherwise it matches the name at any depth below it.
    void parse(const std::string& text);
    bool empty() const { return rules_.empty(); }
    // The verdict of the last rule that matches path (relative to this
    // file's directory, '/' between names).
    int match(const std::string& path, bool isDirectory) const;

private:
    struct Rule {
        std::string pattern;  // without '!', the trailing '/' and a leading '/'
        GlobPattern glob;     // pattern, compiled
        bool negated = false;
        bool directoryOnly = false;
        bool anchored = false;  // matched against the whole relative path
    };
    std::vector<Rule> rules_;
};

// The .gitignore files that apply inside a walk: one per directory on the
// way from the root down to the directory being listed.
class GitIgnoreStack {
public:
    // Enters a directory (its path relative to the root, "" for the root,
    // '/' between names, no trailing '/') with the text of its .gitignore
    // (empty when it has none). Directories are entered depth first; entering
    // one drops the files of every directory that is not its ancestor.
    void enter(const std::string& directory, const std::string& gitignoreText);
    // True when the entry at path (relative to the root) is left out: the
    // deepest file with a matching rule decides, and within a file the last
    // matching rule.
    bool excludes(const std::string& path, bool isDirectory) const;

private:
    struct Level {
        std::string directory;  // relative to the root, "" for the root
        GitIgnoreFile rules;
    };
    std::vector<Level> levels_;  // ancestors of the current directory, root first
};

// The text of the .gitignore file in a directory (a DOS path ending in '\\'),
// read through the platform; empty when there is none. At most 1 MiB is
// read.
std::string readGitignoreText(const std::string& directory);
// The rules at the root of a walk: the repository's .git\info\exclude, when
// the root is a repository's top, followed by the root's .gitignore.
std::string readRootRulesText(const std::string& directory);
