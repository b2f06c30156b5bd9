// Regular expressions through PCRE2's 8-bit library. Patterns are compiled
// with PCRE2_UTF and PCRE2_MATCH_INVALID_UTF: a line of a file is whatever
// bytes it holds, and an ill-formed sequence must neither fail a search nor
// be matched as a character. Searches run with a match context that carries
// the limits, so a pattern that backtracks catastrophically on a long line
// stops at the limit with PCRE2_ERROR_MATCHLIMIT (or, compiled just in
// time, at the end of its stack) instead of running for minutes.
#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include "engine/Regex.h"

#include <pcre2.h>

#include <cstdio>

struct RegexCode {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    int groups = 0;
    ~RegexCode() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

struct Regex::MatchData {
    pcre2_match_data* data = nullptr;
    bool matched = false;
    ~MatchData() { pcre2_match_data_free(data); }
};

Regex::Regex() = default;
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Regex(const Regex& other) : code_(other.code_), pattern_(other.pattern_) { makeMatchData(); }

Regex& Regex::operator=(const Regex& other) {
    if (this != &other) {
        code_ = other.code_;
        pattern_ = other.pattern_;
        makeMatchData();
    }
    return *this;
}

void Regex::makeMatchData() {
    match_.reset();
    if (!code_) return;
    std::unique_ptr<MatchData> m(new (std::nothrow) MatchData);
    if (!m) return;
    m->data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    if (m->data) match_ = std::move(m);
}

int Regex::compile(const std::string& pattern, bool caseless, std::string& error, bool toMachineCode) {
    code_.reset();
    match_.reset();
    pattern_ = pattern;
    error.clear();
    if (pattern.empty()) {
        error = "The regular expression is empty";
        return kEmptyPattern;
    }
    std::shared_ptr<RegexCode> code(new (std::nothrow) RegexCode);
    if (!code) return kNoMemory;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (caseless) options |= PCRE2_CASELESS;
    code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                               &errorCode, &errorOffset, nullptr);
    if (!code->code) {
        if (errorCode == PCRE2_ERROR_NOMEMORY) return kNoMemory;
        PCRE2_UCHAR reason[256];
        if (pcre2_get_error_message(errorCode, reason, sizeof reason) < 0) reason[0] = 0;
        char offset[32];
        std::snprintf(offset, sizeof offset, "%lu", static_cast<unsigned long>(errorOffset));
        error = "\"" + pattern + "\" is not a valid regular expression: " +
                reinterpret_cast<const char*>(reason) + " at " + offset;
        return kInvalid;
    }
    // Where the library has a just-in-time compiler, matching runs
    // compiled; the match limit holds there too. Without one the
    // interpreter runs.
    if (toMachineCode) (void)pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE);
    code->context = pcre2_match_context_create(nullptr);
    if (!code->context) return kNoMemory;
    pcre2_set_match_limit(code->context, kMatchLimit);
    pcre2_set_depth_limit(code->context, kDepthLimit);
    pcre2_set_heap_limit(code->context, kHeapLimitKb);
    uint32_t groups = 0;
    pcre2_pattern_info(code->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    code->groups = static_cast<int>(groups);
    code_ = std::move(code);
    makeMatchData();
    if (!match_) {
        code_.reset();
        return kNoMemory;
    }
    return kOk;
}

int Regex::groupCount() const { return code_ ? code_->groups : 0; }

int Regex::search(const char* text, size_t n, size_t start) {
    if (!code_) return kNotCompiled;
    if (!match_) return kNoMemory;
    match_->matched = false;
    if (start > n) return 0;
    static const char kEmpty[1] = {0};
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text ? text : kEmpty), n, start, 0,
                               match_->data, code_->context);
    if (rc >= 0) {
        match_->matched = true;
        return 1;
    }
    if (rc == PCRE2_ERROR_NOMATCH) return 0;
    if (rc == PCRE2_ERROR_NOMEMORY) return kNoMemory;
    // The match, depth and heap limits, and anything else that stops a
    // search part way: the answer is unknown.
    return kLimit;
}

bool Regex::group(int k, size_t& begin, size_t& end) const {
    if (!match_ || !match_->matched || k < 0 || k > groupCount()) return false;
    if (static_cast<uint32_t>(k) >= pcre2_get_ovector_count(match_->data)) return false;
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(match_->data);
    if (v[2 * k] == PCRE2_UNSET) return false;
    begin = v[2 * k];
    end = v[2 * k + 1];
    return end >= begin;
}

namespace {
// Texts a pattern is tried on to learn whether it matches an empty stretch:
// an empty line, a letter, and a line of assorted characters.
const char* const kProbes[] = {"", "x", "Q 1\t-_/;.\xC3\xA9"};
}  // namespace

bool Regex::matchesEverywhereEmpty() {
    for (const char* probe : kProbes) {
        const size_t n = std::char_traits<char>::length(probe);
        if (search(probe, n) != 1) return false;
    }
    return true;
}

bool Regex::canMatchEmpty() {
    for (const char* probe : kProbes) {
        const size_t n = std::char_traits<char>::length(probe);
        for (size_t at = 0; at <= n; ++at) {
            if (search(probe, n, at) != 1) break;
            size_t b = 0, e = 0;
            if (group(0, b, e) && e == b) return true;
            at = e > at ? e - 1 : at;
        }
    }
    return false;
}
