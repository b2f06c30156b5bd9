// Fuzz target: the first line is a path, the rest the text of a .gitignore
// file. The rules are read, the path and each of its parents are judged as
// file and as directory, and every rule line is also matched as a glob
// against the path; none may take unbounded time. A path that a rule names
// exactly (no wildcard, no '!', no '/') must be excluded. A short rule line
// matched against a short path agrees with the rules read literally, and one
// compiled pattern answers alike for the path, every prefix of it, and the
// path again (its kept table of state sets, also once it started again).
#include <cstddef>
#include <cstdint>
#include <string>

#include "sides/GlobPattern.h"
#include "sides/IgnoreRules.h"
#include "tests/support/GlobReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string path = input.substr(0, newline);
    const std::string rules = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    if (path.find('\0') != std::string::npos || rules.find('\0') != std::string::npos) return 0;

    GitIgnoreStack stack;
    stack.enter("", rules);
    for (size_t slash = 0;; ++slash) {
        slash = path.find('/', slash);
        const std::string prefix = path.substr(0, slash);
        (void)stack.excludes(prefix, true);
        (void)stack.excludes(prefix, false);
        if (slash == std::string::npos) break;
    }
    size_t start = 0;
    while (start < rules.size()) {
        size_t end = rules.find('\n', start);
        if (end == std::string::npos) end = rules.size();
        const std::string line = rules.substr(start, end - start);
        const bool matched = globMatch(line.c_str(), path.c_str());
        if (line.size() <= 10 && path.size() <= 12 && matched != globreference::literal(line, 0, path, 0))
            __builtin_trap();
        const GlobPattern glob(line);
        if (glob.matches(path) != matched) __builtin_trap();
        for (size_t n = 0; n <= path.size() && n < 64; ++n) (void)glob.matches(path.substr(0, n));
        if (glob.matches(path) != matched) __builtin_trap();
        start = end + 1;
    }
    if (!path.empty() && rules == path && path.find_first_of("*?[\\!#/ \r") == std::string::npos) {
        if (!stack.excludes(path, false)) __builtin_trap();
    }
    return 0;
}
