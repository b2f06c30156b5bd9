// Conversions between the narrow and the wide forms of names and paths.
#include "platform/win32/WideText.h"

#include <cstring>

#include <windows.h>

namespace platform {

namespace {

constexpr size_t kLargest = 0x3FFFFFFF;

std::wstring toWide(UINT codePage, const char* text, size_t n) {
    if (!text || n == 0 || n > kLargest) return std::wstring();
    const int count = MultiByteToWideChar(codePage, 0, text, static_cast<int>(n), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text, static_cast<int>(n), &wide[0], count);
    return wide;
}

// The text in a code page; exact is false when some character had no place
// in it (the code page's default character stands in for it).
std::string toNarrow(UINT codePage, const wchar_t* text, size_t n, bool& exact) {
    exact = true;
    if (!text || n == 0 || n > kLargest) return std::string();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int count = WideCharToMultiByte(codePage, flags, text, static_cast<int>(n), nullptr, 0, nullptr, used);
    if (count <= 0) {
        exact = false;
        return std::string();
    }
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(codePage, flags, text, static_cast<int>(n), &out[0], count, nullptr, used);
    if (usedDefault) exact = false;
    return out;
}

}  // namespace

bool isUtf8Form(const char* text, size_t n) {
    if (!text || n == 0 || n > kLargest) return false;
    bool high = false;
    for (size_t i = 0; i < n && !high; ++i) high = static_cast<unsigned char>(text[i]) >= 0x80;
    return high && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(n), nullptr, 0) > 0;
}

size_t copyNarrow(char* buffer, size_t size, const std::string& text) {
    size_t n = text.size() < size ? text.size() : size - 1;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

std::wstring wideText(const char* text, size_t n) {
    return toWide(isUtf8Form(text, n) ? CP_UTF8 : CP_ACP, text, n);
}

std::wstring wideText(const char* text) { return text ? wideText(text, std::strlen(text)) : std::wstring(); }

std::wstring wideText(const std::string& text) { return wideText(text.data(), text.size()); }

std::string narrowText(const wchar_t* text, size_t n) {
    bool exact = true;
    std::string ansi = toNarrow(CP_ACP, text, n, exact);
    // The ANSI text must also come back as the same characters: a code page
    // without a default-character report would otherwise pass a lossy form.
    if (exact && !isUtf8Form(ansi.data(), ansi.size()) && toWide(CP_ACP, ansi.data(), ansi.size()) == std::wstring(text, n))
        return ansi;
    return toNarrow(CP_UTF8, text, n, exact);
}

std::string narrowText(const wchar_t* text) { return text ? narrowText(text, std::wcslen(text)) : std::string(); }

}  // namespace platform
