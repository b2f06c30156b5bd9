// Exclusion rules against hostile patterns: 300 names of 200 characters
// matched against a .gitignore of N lines of 40 stars ("*a*a...*a*b", which
// never matches the names but keeps every star alive), and against the same
// lines given as the user's exclusion list.
//
//   bench_ignore [LINES...]   (default 10 100 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sides/IgnoreRules.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 100, 1000};

    // Names of a's with a few other letters, so that every star has work.
    std::mt19937 random(42);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name(200, 'a');
        for (int k = 0; k < 5; ++k) name[random() % 200] = char('c' + random() % 3);
        names.push_back(name);
    }
    std::printf("%8s %14s %14s %16s\n", "lines", ".gitignore s", "--exclude s", "per name, us");
    for (int lines : sizes) {
        std::string text, list;
        for (int k = 0; k < lines; ++k) {
            std::string line;
            for (int s = 0; s < 40; ++s) line += "*a";
            line += (k % 2 ? "*b" : "*b?");
            text += line + "\n";
            if (!list.empty()) list += ';';
            list += line;
        }
        auto start = std::chrono::steady_clock::now();
        GitIgnoreStack stack;
        stack.enter("", text);
        int excluded = 0;
        for (const std::string& name : names) excluded += stack.excludes(name, false);
        const double gitignore = seconds(start);

        start = std::chrono::steady_clock::now();
        const NamePatterns patterns(list.c_str());
        for (const std::string& name : names) excluded += patterns.excludes(name.c_str(), name.c_str());
        const double exclude = seconds(start);
        if (excluded != 0) std::printf("unexpected match\n");
        std::printf("%8d %14.4f %14.4f %16.1f\n", lines, gitignore, exclude, gitignore / 300 * 1e6);
    }
    return 0;
}
