// Tokenizer: splits a text into words at delimiter characters. Each tokenizer
// owns copies of its text and delimiters and keeps its own position, so
// several may be active at once and the tokens one has returned stay valid
// until that tokenizer is destroyed.
#pragma once

#include <memory>

class Tokenizer {
public:
    // Copies text (none: no tokens) and delimiters; delimiters none or empty
    // means blank, tab, CR and LF.
    explicit Tokenizer(const char* text, const char* delimiters = nullptr);
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // The next maximal run of non-delimiter characters, skipping delimiters
    // before it; nullptr when no token is left, and on every later call.
    // Returned tokens live as long as this tokenizer.
    const char* nextToken();

private:
    std::unique_ptr<char[]> text_;   // own copy, split in place by NULs
    std::unique_ptr<char[]> delims_; // own copy of the delimiter set
    char* next_ = nullptr;           // where the search continues; nullptr when done
    const char* last_ = nullptr;     // the token returned last
};
