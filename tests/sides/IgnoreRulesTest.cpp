// Exclusion rules: glob patterns, the user's name patterns and .gitignore
// files with git's documented rules (negation, directory-only patterns,
// anchoring, "**", nested files where the deeper file decides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sides/IgnoreRules.h"
#include "tests/support/TempDir.h"

TEST(IgnoreRules, GlobPatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.o", "main.o", true},        {"*.o", "main.c", false},     {"*.o", "dir/main.o", false},
        {"?.c", "a.c", true},           {"?.c", "ab.c", false},       {"?", "/", false},
        {"[abc].c", "b.c", true},       {"[!abc].c", "b.c", false},   {"[a-c]x", "cx", true},
        {"[^a-c]x", "dx", true},        {"[]]x", "]x", true},         {"[x", "[x", true},
        {"\\*.c", "*.c", true},         {"\\*.c", "a.c", false},      {"**/foo", "foo", true},
        {"**/foo", "a/b/foo", true},    {"**/foo", "a/bfoo", false},  {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},    {"a/**", "a/x/y", true},      {"a/**", "b/x", false},
        {"a*b*c*d*e*f*g", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"", "", true},                 {"abc", "abcd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(globMatch(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;

    // Patterns that would backtrack without end: each pair of positions is
    // decided once.
    std::string deep;
    for (int i = 0; i < 400; ++i) deep += "a/";
    deep += "y";
    std::string stars;
    for (int i = 0; i < 40; ++i) stars += "**/";
    EXPECT_FALSE(globMatch((stars + "x").c_str(), deep.c_str()));
    EXPECT_TRUE(globMatch((stars + "y").c_str(), deep.c_str()));
    const std::string many(3000, 'a');
    EXPECT_FALSE(globMatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", many.c_str()));
    EXPECT_TRUE(globMatch("**a", "ba")) << "** not between slashes is a star";
}

// Semicolons separate the patterns, blanks around them are dropped and the empty item between two
// semicolons is ignored. A pattern without slash is held against the name; "build/out" has one and
// is held against the whole path, so "src/build/out" stays in.
TEST(IgnoreRules, NamePatternsMatchNamesAtAnyDepthOrWholePaths) {
    const NamePatterns patterns(" .git ; *.tmp;;build/out ");
    struct Case {
        const char* name;
        const char* path;
        bool excluded;
    } cases[] = {
        {".git", ".git", true},          {".git", "sub/.git", true},    {".gitignore", ".gitignore", false},
        {"x.tmp", "a/b/x.tmp", true},    {"out", "build/out", true},    {"out", "src/build/out", false},
        {"build", "build", false},
    };
    for (const Case& c : cases) EXPECT_EQ(patterns.excludes(c.name, c.path), c.excluded) << c.path;
    // Null and empty text both give a list without patterns, so an unset option needs no special
    // handling by the caller.
    EXPECT_TRUE(NamePatterns("").empty());
    EXPECT_TRUE(NamePatterns(nullptr).empty());
}

// Order within a file decides between rules that both match: "!keep.log" after "*.log" brings the
// file back, and before it has no effect. A slash at the start or in the middle ties a rule to the
// directory of its file, while a trailing one just limits it to directories.
TEST(IgnoreRules, GitignoreRules) {
    struct Case {
        const char* description;
        const char* file;  // the root's .gitignore
        const char* path;
        bool isDirectory;
        bool excluded;
    } cases[] = {
        {"plain name at any depth", "*.log\n", "a/b/x.log", false, true},
        {"comment and blank lines", "# *.c\n\n", "x.c", false, false},
        {"escaped hash", "\\#notes\n", "#notes", false, true},
        {"negation re-includes", "*.log\n!keep.log\n", "keep.log", false, false},
        {"the last rule wins", "!keep.log\n*.log\n", "keep.log", false, true},
        {"escaped bang is a name", "\\!bang\n", "!bang", false, true},
        {"directory-only skips files", "out/\n", "out", false, false},
        {"directory-only takes directories", "out/\n", "a/out", true, true},
        {"leading slash anchors", "/top.txt\n", "sub/top.txt", false, false},
        {"leading slash at the root", "/top.txt\n", "top.txt", false, true},
        {"middle slash anchors", "doc/*.html\n", "doc/a.html", false, true},
        {"middle slash: no deeper match", "doc/*.html\n", "x/doc/a.html", false, false},
        {"star does not cross slashes", "doc/*.html\n", "doc/sub/a.html", false, false},
        {"double star crosses", "doc/**/*.html\n", "doc/sub/a.html", false, true},
        {"trailing blanks dropped", "*.bak   \n", "x.bak", false, true},
        {"escaped trailing blank kept", "name\\ \n", "name ", false, true},
        {"CR LF lines", "*.obj\r\n", "a.obj", false, true},
    };
    // Each case gets a new stack, so rules of an earlier case cannot leak into the next. The empty
    // directory name stands for the root.
    for (const Case& c : cases) {
        GitIgnoreStack stack;
        stack.enter("", c.file);
        EXPECT_EQ(stack.excludes(c.path, c.isDirectory), c.excluded) << c.description;
    }
}

// The deepest .gitignore with a matching rule decides; leaving a directory
// drops its file.
TEST(IgnoreRules, NestedGitignoreFiles) {
    GitIgnoreStack stack;
    stack.enter("", "*.gen\n/build/\n");
    // Rules here are relative to lib, while the paths asked about below stay relative to the root.
    stack.enter("lib", "!keep.gen\nlocal.txt\n/anchored\n");
    // No rule in lib's file matches x.gen, so the decision falls back to the root's "*.gen".
    EXPECT_TRUE(stack.excludes("lib/x.gen", false));
    EXPECT_FALSE(stack.excludes("lib/keep.gen", false)) << "the deeper file re-includes";
    EXPECT_TRUE(stack.excludes("lib/local.txt", false));
    EXPECT_TRUE(stack.excludes("lib/anchored", false)) << "anchored to lib/";
    EXPECT_FALSE(stack.excludes("lib/sub/anchored", false));
    EXPECT_FALSE(stack.excludes("lib/build", true)) << "/build/ is anchored to the root";
    EXPECT_TRUE(stack.excludes("build", true));
    // Entering a directory below lib keeps lib's rules, while entering "other" further down drops
    // them. The calls therefore have to follow the order of a directory walk, parents before their
    // children.
    stack.enter("lib/sub", "");
    EXPECT_TRUE(stack.excludes("lib/sub/local.txt", false)) << "lib's file still applies below it";
    stack.enter("other", "");
    EXPECT_FALSE(stack.excludes("other/local.txt", false)) << "lib's file no longer applies";
    EXPECT_TRUE(stack.excludes("other/keep.gen", false)) << "the root's *.gen does";
}

// At a repository's top, .git\info\exclude applies as well, below the root's
// own .gitignore, which can take its rules back.
TEST(IgnoreRules, TheRepositoryExcludeFileRanksBelowTheRootGitignore) {
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir(".git"));
    ASSERT_TRUE(dir.makeDir(".git\\info"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(".git\\info\\exclude"), "*.log\nsecret.txt"));
    ASSERT_TRUE(testsupport::TempDir::writeFile(dir.file(".gitignore"), "!keep.log\n"));
    GitIgnoreStack stack;
    // The last matching rule wins, so the exclude file's rules have to come before those of
    // .gitignore in this text; the other way round, "*.log" would override "!keep.log". The
    // exclude file lacks a final line end, and joining the texts must not run "secret.txt" and
    // "!keep.log" together into one rule.
    stack.enter("", readRootRulesText(dir.path()));
    EXPECT_TRUE(stack.excludes("build.log", false));
    EXPECT_TRUE(stack.excludes("secret.txt", false)) << "a last line without its line end counts";
    EXPECT_FALSE(stack.excludes("keep.log", false)) << "the root's .gitignore wins";
    EXPECT_EQ(readGitignoreText(dir.path()), "!keep.log\n") << "below the root only .gitignore counts";
}
