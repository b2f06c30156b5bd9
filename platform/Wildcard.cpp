// Windows-style wildcard matching. The pattern is first turned into tokens
// that carry the special meanings of '*' before a dot, '?' and '.' before a
// wildcard, then matched by dynamic programming over (token, name position),
// which bounds the cost for hostile patterns such as "*a*a*a*a*b".
#include "platform/Wildcard.h"

#include <cstring>
#include <vector>

namespace platform {

namespace {

enum TokenKind : unsigned char { kLiteral, kStar, kStarToDot, kQuestion, kDotOrEnd };

struct Token {
    TokenKind kind;
    unsigned char ch;  // kLiteral only, folded to upper case
};

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

std::vector<Token> tokenize(const char* pattern) {
    std::vector<Token> tokens;
    for (const char* p = pattern; *p; ++p) {
        const char next = p[1];
        switch (*p) {
        case '*':
            tokens.push_back({next == '.' ? kStarToDot : kStar, 0});
            break;
        case '?':
            tokens.push_back({kQuestion, 0});
            break;
        case '.':
            if (next == 0 || next == '*' || next == '?')
                tokens.push_back({kDotOrEnd, 0});
            else
                tokens.push_back({kLiteral, '.'});
            break;
        default:
            tokens.push_back({kLiteral, fold(static_cast<unsigned char>(*p))});
        }
    }
    return tokens;
}

}  // namespace

bool hasWildcard(const char* text) { return text && std::strpbrk(text, "*?") != nullptr; }

bool matchesWildcard(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    const std::vector<Token> tokens = tokenize(pattern);
    const size_t n = std::strlen(name);
    const char* lastDotPtr = std::strrchr(name, '.');
    const size_t lastDot = lastDotPtr ? static_cast<size_t>(lastDotPtr - name) : n;

    // reach[i] after processing token t: the first t tokens can consume
    // exactly name[0, i).
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& tok = tokens[t];
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t i = 0; i <= n; ++i) {
            if (!reach[i]) continue;
            const unsigned char c = static_cast<unsigned char>(name[i]);
            switch (tok.kind) {
            case kLiteral:
                if (i < n && fold(c) == tok.ch) next[i + 1] = 1;
                break;
            case kStar:
                for (size_t j = i; j <= n; ++j) next[j] = 1;
                i = n;  // every later position is already reachable
                break;
            case kStarToDot: {
                // Any run that does not pass the last dot; with no dot at all
                // the whole rest of the name.
                const size_t limit = lastDot < n ? lastDot : n;
                for (size_t j = i; j <= limit && j <= n; ++j) next[j] = 1;
                if (i > limit) next[i] = 1;
                break;
            }
            case kQuestion:
                if (i == n || c == '.') {
                    // A run of '?' stops at a dot or at the end.
                    next[i] = 1;
                } else {
                    next[i + 1] = 1;
                }
                break;
            case kDotOrEnd:
                if (i == n) next[i] = 1;
                else if (c == '.') next[i + 1] = 1;
                break;
            }
        }
        for (size_t i = 0; i <= n; ++i) any = any || next[i];
        reach.swap(next);
        if (!any) return false;
    }
    return reach[n] != 0;
}

}  // namespace platform
