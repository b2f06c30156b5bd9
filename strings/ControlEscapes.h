// The escapes that reports on a terminal give control characters, so that a
// byte from a file or a name (ESC, BEL, CR, LF, CSI) can neither drive the
// terminal, end a line, nor turn the text around: "\n" and "\r", "\xHH" for
// the other bytes, "\uHHHH" for a decoded character. A tab is no control
// character here: reports expand tabs before.
//
// Two forms of text are escaped. ANSI text (the bytes of an ANSI side) has
// its C0 controls and DEL escaped, and the bytes the ANSI code page reads as
// a C1 control (the five that Windows-1252 leaves undefined read so). UTF-8
// text further has its C1 controls (U+0080 to U+009F), the bidirectional
// controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and
// every byte outside a well-formed sequence (a lone 0x9B, the 8-bit CSI)
// escaped.
#pragma once

#include <cstddef>
#include <string>

// True for the bytes that are always escaped: below 0x20 except the tab, and 0x7F.
inline bool isEscapedControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Writes the escape of control character c to out (room for 4 bytes) and
// returns its length.
size_t escapeControl(unsigned char c, char* out);

// True for a code point that UTF-8 text escapes: a C0 control but the tab,
// DEL, a C1 control or a bidirectional control.
bool isEscapedCodePoint(unsigned long cp);

// True for a byte that ANSI text escapes: isEscapedControl, or a byte the
// ANSI code page reads as a C1 or bidirectional control.
bool isEscapedAnsiByte(unsigned char c);

// The n bytes of ANSI text with every control escaped.
std::string escapedControls(const char* text, size_t n);
// True when some byte of the ANSI text is escaped.
bool holdsControls(const char* text, size_t n);

// The same for UTF-8 text.
std::string escapedControlsUtf8(const char* text, size_t n);
bool holdsControlsUtf8(const char* text, size_t n);

// One step over UTF-8 text for writers that escape as they go: how many
// bytes at p (n > 0 of them) form the next unit, and its escape in out
// (room for 8 bytes) with its length in escapeLength (0: the unit is written
// as it is). With more = true the text goes on after these n bytes, so a
// sequence cut by their end gives 0 ("wait for the rest").
size_t nextUtf8Unit(const unsigned char* p, size_t n, bool more, char* out, size_t& escapeLength);
