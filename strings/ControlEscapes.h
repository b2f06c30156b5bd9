// The escapes that reports on a terminal give control characters, so that a
// byte from a file or a name (ESC, BEL, CR, LF) can neither drive the
// terminal nor end a line: "\n" and "\r", and "\xHH" for the others. A tab
// is no control character here: reports expand tabs before.
#pragma once

#include <cstddef>
#include <string>

// True for the bytes that are escaped: below 0x20 except the tab, and 0x7F.
inline bool isEscapedControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Writes the escape of control character c to out (room for 4 bytes) and
// returns its length.
size_t escapeControl(unsigned char c, char* out);

// The n bytes of text with every control character escaped.
std::string escapedControls(const char* text, size_t n);

// The number of bytes at the front of the text that are not escaped (the
// index of the first escaped byte, or n).
size_t plainPrefix(const char* text, size_t n);

// True when some byte of the text is escaped.
bool holdsControls(const char* text, size_t n);
