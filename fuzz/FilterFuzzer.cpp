// Fuzz target: the filters on arbitrary patterns and lines. The input is
// "filter line NUL text"; the filter line is parsed in its text form,
// checked, and, when it passes, built for a side and run on every line of
// the text. A substitution's output must be the same when it runs again on
// the same line (the matcher keeps no state between lines), and no search
// may run past the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/LineFilterSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t n = 0;
    while (n < size && data[n] != 0) ++n;
    const std::string spec(reinterpret_cast<const char*>(data), n);
    const std::string text = n < size ? std::string(reinterpret_cast<const char*>(data) + n + 1, size - n - 1)
                                      : std::string();
    Filter filter;
    std::string message;
    if (LineFilterSet::parse(spec, filter, message) != LineFilterSet::kOk) return 0;
    LineFilterSet set;
    set.filters.push_back(filter);
    const bool caseless = (size & 1) != 0;
    if (set.check(caseless, message) != LineFilterSet::kOk) {
        if (message.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    FilterMatcher matcher;
    if (matcher.build(set, 1, caseless, message) != LineFilterSet::kOk) std::abort();  // it checked
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const char* line = text.data() + at;
        const size_t length = end - at;
        (void)matcher.ignores(line, length);
        std::string first, second;
        const int a = matcher.substitute(line, length, first);
        const int b = matcher.substitute(line, length, second);
        if (a == FilterMatcher::kYes && b == FilterMatcher::kYes && first != second) std::abort();
        at = end + 1;
    }
    return 0;
}
