// Matching of file names against wildcard patterns with the rules of the
// Windows directory search, for systems whose own search knows no such
// patterns. Letters match case-insensitively (ASCII).
#pragma once

namespace platform {

// True when name matches pattern:
//   '*'  any run of characters; a '*' followed by '.' stops at the name's
//        last dot, so "*.TXT" matches "A.B.TXT" but "*." only names without
//        an extension;
//   '?'  one character, except that at a '.' or at the end of the name a run
//        of '?' matches nothing ("A?.C" matches "A.C" and "AB.C");
//   '.'  followed by '*', '?' or the pattern's end also matches the end of a
//        name without a dot ("*.*" matches every name, "README.*" matches
//        "README").
// Patterns and names of any length are matched in time proportional to their
// product.
bool matchesWildcard(const char* pattern, const char* name);

// True when text contains '*' or '?'.
bool hasWildcard(const char* text);

}  // namespace platform
