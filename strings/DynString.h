// DynString: the one text type of the core. A handle that owns a single heap
// buffer holding a NUL-terminated byte string, or owns nothing ("none"),
// which every operation reads as the empty text unless stated otherwise.
// Also the two helpers that work on plain character buffers.
#pragma once

#include <cstddef>
#include <memory>

class DynString;

// Texts produced by an operation are handed out as a new DynString that the
// caller owns; nullptr means "no text" (for instance an index out of range).
using DynStringPtr = std::unique_ptr<DynString>;

class DynString {
public:
    // Owns nothing.
    DynString() = default;
    // capacity <= 0: owns nothing when text is none, else a copy of text.
    // capacity > 0: a buffer with room for capacity characters plus the NUL,
    // holding the first capacity characters of text (the empty text when text
    // is none or empty). This is how a writable work buffer is obtained.
    explicit DynString(const char* text, int capacity = 0);
    // The concatenation of first and second; none reads as empty. Always owns
    // a buffer.
    DynString(const char* first, const char* second);
    // An independent copy (owns nothing when other owns nothing).
    DynString(const DynString& other);
    DynString& operator=(const DynString& other);
    // Moving hands the buffer over; the source then owns nothing.
    DynString(DynString&& other) noexcept;
    DynString& operator=(DynString&& other) noexcept;
    ~DynString() = default;

    // Takes over other's buffer and destroys other; from nullptr the string
    // owns nothing afterwards.
    void adopt(DynStringPtr other);
    // Replaces the text by a copy of text; none gives a string owning nothing.
    void assign(const char* text);
    // Replaces the text as the capacity constructor builds it.
    void assign(const char* text, int capacity);
    // Replaces the text by first + second + third; any of them may be none
    // (read as empty). Always owns a buffer afterwards.
    void assignJoin(const char* first, const char* second, const char* third);
    // Owning nothing: becomes a copy of text (or stays none for none).
    // Otherwise appends text; none changes nothing.
    void append(const char* text);
    // Appends other's text, then destroys other; nullptr changes nothing.
    void appendAdopted(DynStringPtr other);
    // When the text is shorter than width: the text without its trailing
    // blanks, padded with fill to exactly width characters. Otherwise (or for
    // width <= 0) unchanged.
    void padRight(int width, char fill);
    // Replaces tabs by blanks up to the next multiple of tabWidth (at least
    // one blank per tab). Unchanged when there is no tab, when the tabs times
    // tabWidth exceed 1024, when the text is longer than 1024 characters, or
    // when tabWidth < 1.
    void expandTabs(int tabWidth);
    // ASCII letters only; every other byte (also 128..255) stays.
    void toUpper();
    void toLower();

    // Characters before the first NUL; 0 when owning nothing.
    int length() const;
    // The last character; for an empty text a scratch character holding NUL.
    char& lastChar();
    // Byte-for-byte equality; none reads as empty. Case-sensitive.
    bool equals(const char* text) const;
    bool equals(const DynString& other) const { return equals(other.text()); }
    // -1, 0 or 1 by the first differing byte (unsigned); a prefix is smaller.
    int compare(const char* text) const;
    int compare(const DynString& other) const { return compare(other.text()); }
    // Frees the buffer; the string owns nothing.
    void clear();

    // The buffer, or nullptr when owning nothing.
    char* text() { return buffer_.get(); }
    const char* text() const { return buffer_.get(); }
    // The text, with "" for none: safe to hand to C functions.
    const char* str() const { return buffer_ ? buffer_.get() : ""; }
    bool ownsNothing() const { return !buffer_; }
    // Room of the buffer in characters, without the NUL; 0 when owning nothing.
    int capacity() const { return capacity_; }

private:
    // Installs a freshly built buffer (built before the old one is released,
    // so arguments may point into this string's own text).
    void take(std::unique_ptr<char[]> buffer, int capacity);

    std::unique_ptr<char[]> buffer_;  // NUL-terminated within capacity_ + 1 bytes
    int capacity_ = 0;                // characters the buffer has room for
};

// Scans the first width characters of buffer (stopping at a NUL), then writes
// fill from just after the last non-space character up to width and a NUL at
// width. The buffer must have room for width + 1 bytes.
// Example: "ab " with width 5 and '.' gives "ab...".
void fillTrailing(char* buffer, int width, char fill);

// Cuts trailing spaces (not tabs) by writing a NUL after the last non-space
// character; an all-blank buffer becomes empty. nullptr is ignored.
void trimRight(char* buffer);
