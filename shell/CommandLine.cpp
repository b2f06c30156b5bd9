// Command-line tokens with double-quoted stretches.
#include "shell/CommandLine.h"

#include <string>

namespace {
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::vector<DynString> splitCommandLine(const char* line) {
    std::vector<DynString> tokens;
    if (!line) return tokens;
    const char* p = line;
    while (*p) {
        while (isSeparator(*p)) ++p;
        if (!*p) break;
        std::string token;
        bool quoted = false;
        for (; *p && (quoted || !isSeparator(*p)); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                token += *p;
        }
        tokens.emplace_back(token.c_str());
    }
    return tokens;
}

CommandLinePaths commandLinePaths(const char* line) {
    CommandLinePaths paths;
    std::vector<DynString> tokens = splitCommandLine(line);
    if (!tokens.empty()) paths.left = std::make_unique<DynString>(std::move(tokens[0]));
    if (tokens.size() > 1) paths.right = std::make_unique<DynString>(std::move(tokens[1]));
    return paths;
}
