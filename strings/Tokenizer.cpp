// Tokenizer: splits its own copy of the text in place, so every token it has
// returned stays valid until it is destroyed.
#include "strings/Tokenizer.h"

#include <cstring>

namespace {

std::unique_ptr<char[]> copyOf(const char* text) {
    const size_t n = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[n + 1]);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

}  // namespace

Tokenizer::Tokenizer(const char* text, const char* delimiters)
    : delims_(copyOf(delimiters && *delimiters ? delimiters : " \t\r\n")) {
    if (text) {
        text_ = copyOf(text);
        next_ = text_.get();
    }
}

const char* Tokenizer::nextToken() {
    if (!next_) return nullptr;
    char* p = next_ + std::strspn(next_, delims_.get());
    if (!*p) {
        next_ = nullptr;
        last_ = nullptr;
        return nullptr;
    }
    char* end = p + std::strcspn(p, delims_.get());
    if (*end) {
        *end = 0;
        next_ = end + 1;
    } else {
        next_ = end;
    }
    last_ = p;
    return p;
}
