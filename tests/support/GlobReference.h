// The glob rules of .gitignore lines read literally, for checking the
// compiled matcher (GlobPattern): at a star every length is tried, at "**/"
// every later directory start. Exponential, so only for short texts.
#pragma once

#include <cstddef>
#include <string>

namespace globreference {

// Whether c is in the class at p[i] (just past '['); end is the position
// after ']', or npos for an unclosed class.
inline bool classAt(const std::string& p, size_t i, unsigned char c, size_t& end) {
    bool negate = false;
    if (i < p.size() && (p[i] == '!' || p[i] == '^')) negate = true, ++i;
    bool found = false, first = true;
    while (i < p.size() && (first || p[i] != ']')) {
        first = false;
        unsigned char low = static_cast<unsigned char>(p[i]);
        if (low == '\\' && i + 1 < p.size()) low = static_cast<unsigned char>(p[++i]);
        unsigned char high = low;
        if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
            high = static_cast<unsigned char>(p[i + 2]);
            if (high == '\\' && i + 3 < p.size()) high = static_cast<unsigned char>(p[i + 3]), ++i;
            i += 2;
        }
        if (c >= low && c <= high) found = true;
        ++i;
    }
    if (i >= p.size()) return end = std::string::npos, false;
    end = i + 1;
    return found != negate;
}

// Whether p[pi..] matches t[ti..].
inline bool literal(const std::string& p, size_t pi, const std::string& t, size_t ti) {
    if (pi == p.size()) return ti == t.size();
    const char c = p[pi];
    if (c == '*') {
        const bool start = pi == 0 || p[pi - 1] == '/';
        if (start && pi + 1 < p.size() && p[pi + 1] == '*' && (pi + 2 == p.size() || p[pi + 2] == '/')) {
            if (pi + 2 == p.size()) return true;
            if (literal(p, pi + 3, t, ti)) return true;
            for (size_t k = ti + 1; k <= t.size(); ++k)
                if (t[k - 1] == '/' && literal(p, pi + 3, t, k)) return true;
            return false;
        }
        size_t after = pi;
        while (after < p.size() && p[after] == '*') ++after;
        for (size_t k = ti;; ++k) {
            if (literal(p, after, t, k)) return true;
            if (k == t.size() || t[k] == '/') return false;
        }
    }
    if (ti == t.size()) return false;
    if (c == '?') return t[ti] != '/' && literal(p, pi + 1, t, ti + 1);
    if (c == '[') {
        size_t end = 0;
        const bool in = classAt(p, pi + 1, static_cast<unsigned char>(t[ti]), end);
        if (end != std::string::npos) return t[ti] != '/' && in && literal(p, end, t, ti + 1);
    }
    if (c == '\\' && pi + 1 < p.size()) return t[ti] == p[pi + 1] && literal(p, pi + 2, t, ti + 1);
    return t[ti] == c && literal(p, pi + 1, t, ti + 1);
}

}  // namespace globreference
