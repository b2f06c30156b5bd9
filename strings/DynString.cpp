// DynString and the plain-buffer helpers. Every assigning operation builds
// its new buffer first and releases the old one last, so that arguments may
// point into the string's own text.
#include "strings/DynString.h"

#include <cstring>

namespace {

// Implements a text handle that owns one heap buffer or none. Operations that change the length
// build a finished buffer and pass it to take, which installs it together with its capacity; case
// changes and writes through lastChar happen in place. The length is not stored but counted up to
// the first NUL, so it may be smaller than the capacity.
size_t lengthOf(const char* text) { return text ? std::strlen(text) : 0; }

// A buffer with room for capacity characters plus the NUL, holding the first
// capacity characters of text.
std::unique_ptr<char[]> makeBuffer(const char* text, size_t capacity) {
    std::unique_ptr<char[]> buffer(new char[capacity + 1]);
    size_t n = lengthOf(text);
    if (n > capacity) n = capacity;
    if (n) std::memcpy(buffer.get(), text, n);
    // Clears all the spare room, not just one terminator, so a caller who fills a work buffer
    // piece by piece has a NUL after the last byte written, up to the capacity.
    std::memset(buffer.get() + n, 0, capacity + 1 - n);
    return buffer;
}

}  // namespace

DynString::DynString(const char* text, int capacity) { assign(text, capacity); }

DynString::DynString(const char* first, const char* second) {
    assignJoin(first, second, nullptr);
}

// The copy is sized to the text, not to the source's capacity: a work buffer of capacity 100
// holding "abc" is copied with capacity 3.
DynString::DynString(const DynString& other) { assign(other.text()); }

DynString& DynString::operator=(const DynString& other) {
    if (this != &other) assign(other.text());
    return *this;
}

DynString::DynString(DynString&& other) noexcept
    : buffer_(std::move(other.buffer_)), capacity_(other.capacity_) {
    other.capacity_ = 0;
}

DynString& DynString::operator=(DynString&& other) noexcept {
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        capacity_ = other.capacity_;
        other.capacity_ = 0;
    }
    return *this;
}

void DynString::take(std::unique_ptr<char[]> buffer, int capacity) {
    // The old buffer is freed here, so pointers obtained earlier from text() or str() are invalid
    // afterwards.
    buffer_ = std::move(buffer);
    capacity_ = buffer_ ? capacity : 0;
}

void DynString::adopt(DynStringPtr other) {
    if (!other) {
        clear();
        return;
    }
    if (other.get() == this) {
        other.release();  // adopting oneself: nothing to take, and not ours to free twice
        return;
    }
    take(std::move(other->buffer_), other->capacity_);
}

void DynString::assign(const char* text) { assign(text, 0); }

void DynString::assign(const char* text, int capacity) {
    if (capacity <= 0) {
        if (!text) {
            clear();
            return;
        }
        const size_t n = std::strlen(text);
        take(makeBuffer(text, n), static_cast<int>(n));
        return;
    }
    // Longer text is cut: "abcdef" with capacity 4 becomes "abcd". A null text still yields an
    // owned, empty buffer.
    take(makeBuffer(text, static_cast<size_t>(capacity)), capacity);
}

void DynString::assignJoin(const char* first, const char* second, const char* third) {
    // All lengths are measured and all parts copied before take runs, which is what lets append
    // pass the string's own buffer as first.
    const size_t a = lengthOf(first), b = lengthOf(second), c = lengthOf(third);
    std::unique_ptr<char[]> buffer(new char[a + b + c + 1]);
    if (a) std::memcpy(buffer.get(), first, a);
    if (b) std::memcpy(buffer.get() + a, second, b);
    if (c) std::memcpy(buffer.get() + a + b, third, c);
    buffer[a + b + c] = 0;
    take(std::move(buffer), static_cast<int>(a + b + c));
}

void DynString::append(const char* text) {
    if (!text) return;
    if (!buffer_) {
        assign(text);
        return;
    }
    assignJoin(buffer_.get(), text, nullptr);
}

void DynString::appendAdopted(DynStringPtr other) {
    if (!other) return;
    // The text is copied rather than taken over; other is freed when the parameter goes out of
    // scope.
    append(other->text());
}

void DynString::padRight(int width, char fill) {
    // The length counts trailing blanks, so "ab   " with width 5 stays as it is, while width 6 and
    // '.' give "ab....".
    if (width <= 0 || length() >= width) return;
    std::unique_ptr<char[]> buffer = makeBuffer(buffer_.get(), static_cast<size_t>(width));
    fillTrailing(buffer.get(), width, fill);
    take(std::move(buffer), width);
}

void DynString::expandTabs(int tabWidth) {
    if (!buffer_ || tabWidth < 1) return;
    const size_t n = std::strlen(buffer_.get());
    size_t tabs = 0;
    for (size_t i = 0; i < n; ++i)
        if (buffer_[i] == '\t') ++tabs;
    if (tabs == 0) return;
    // Long lines and many tabs keep their tabs: the expansion is bounded.
    if (tabs * static_cast<size_t>(tabWidth) > 1024 || n > 1024) return;
    // An upper bound: each tab becomes at most tabWidth blanks. The result is usually shorter than
    // this room, yet the room is what gets recorded as capacity.
    const size_t room = n + tabs * static_cast<size_t>(tabWidth);
    std::unique_ptr<char[]> buffer(new char[room + 1]);
    size_t column = 0;
    for (size_t i = 0; i < n; ++i) {
        if (buffer_[i] == '\t') {
            // Writing before testing gives each tab at least one blank. With tabWidth 4, "ab\tc"
            // gets two blanks and puts c at column 4; a tab already at column 4 gets four.
            do {
                buffer[column++] = ' ';
            } while (column % static_cast<size_t>(tabWidth) != 0);
        } else {
            buffer[column++] = buffer_[i];
        }
    }
    buffer[column] = 0;
    take(std::move(buffer), static_cast<int>(room));
}

void DynString::toUpper() {
    if (!buffer_) return;
    for (char* p = buffer_.get(); *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

void DynString::toLower() {
    if (!buffer_) return;
    for (char* p = buffer_.get(); *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

int DynString::length() const { return static_cast<int>(lengthOf(buffer_.get())); }

char& DynString::lastChar() {
    const int n = length();
    if (n > 0) return buffer_[static_cast<size_t>(n - 1)];
    // One shared scratch character, reset on every use: a caller that writes
    // through it changes no string.
    static char scratch;
    scratch = 0;
    return scratch;
}

bool DynString::equals(const char* text) const { return compare(text) == 0; }

int DynString::compare(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    // Testing *a alone is enough: if b ends first, its NUL differs from the nonzero *a and the
    // loop stops.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) return 0;
    return *a < *b ? -1 : 1;
}

void DynString::clear() {
    buffer_.reset();
    capacity_ = 0;
}

void fillTrailing(char* buffer, int width, char fill) {
    if (!buffer || width < 0) return;
    int keep = 0;
    // keep ends just after the last non-space character, so inner blanks survive: "a b  " gives 3.
    for (int i = 0; i < width && buffer[i]; ++i)
        if (buffer[i] != ' ') keep = i + 1;
    for (int i = keep; i < width; ++i) buffer[i] = fill;
    buffer[width] = 0;
}

void trimRight(char* buffer) {
    if (!buffer) return;
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == ' ') --n;
    buffer[n] = 0;
}
