// The texts of names and paths on Windows, between the program's narrow
// form and the system's wide (UTF-16) one.
//
// A name or path is held as its ANSI code-page text when the code page can
// hold it exactly and that text cannot be taken for UTF-8; otherwise as
// UTF-8. So names that worked before keep their bytes, and every other name
// travels whole instead of with '?' in place of its letters. A text is read
// back the same way: well-formed UTF-8 holding a non-ASCII character is
// UTF-8, anything else is ANSI. This header keeps windows.h out of its users.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The wide form of a narrow text (see above).
std::wstring wideText(const char* text, size_t n);
std::wstring wideText(const char* text);
std::wstring wideText(const std::string& text);

// The narrow form of a wide text (see above); a lone surrogate, which has
// neither form, is read as U+FFFD.
std::string narrowText(const wchar_t* text, size_t n);
std::string narrowText(const wchar_t* text);

// True when the text is read as UTF-8: well-formed, with a non-ASCII
// character.
bool isUtf8Form(const char* text, size_t n);

// Copies a narrow text into a field of size bytes (size > 0), NUL-ended, cut
// between characters so that a UTF-8 text stays well formed. Returns the
// bytes copied, without the NUL.
size_t copyNarrow(char* buffer, size_t size, const std::string& text);

}  // namespace platform
