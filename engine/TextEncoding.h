// Text encodings of files: detecting a side's encoding from its first bytes,
// decoding UTF-8 and UTF-16 to code points and encoding them back, and the
// character properties that comparison and display need (simple case
// folding, blanks, display columns, letters and digits).
//
// Inside the program, decoded text is UTF-8. An ANSI side's bytes stay as
// they are; they are mapped through the ANSI code page (platform layer) only
// where an ANSI side meets a Unicode side or is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TextEncoding : uint8_t {
    Ansi,     // the system's ANSI code page, bytes as they are
    Utf8,
    Utf16Le,
    Utf16Be,
};

struct FileEncoding {
    TextEncoding encoding = TextEncoding::Ansi;
    bool bom = false;  // the file starts with a byte order mark
    bool operator==(const FileEncoding& o) const { return encoding == o.encoding && bom == o.bom; }
    bool operator!=(const FileEncoding& o) const { return !(*this == o); }
    bool isUnicode() const { return encoding != TextEncoding::Ansi; }
    bool isUtf16() const { return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be; }
};

constexpr uint32_t kReplacementChar = 0xFFFD;
// How many bytes of a file's start decide between UTF-8 and ANSI.
constexpr size_t kDetectionWindow = 65536;

// Result of looking at a file's first bytes.
struct Detection {
    FileEncoding encoding;
    size_t bomLength = 0;    // bytes of the byte order mark (0, 2 or 3)
    bool asciiOnly = false;  // no BOM and only bytes below 0x80 were seen: the
                             // file is ANSI so far, and becomes UTF-8 if a valid
                             // multi-byte sequence follows before any invalid byte
};

// Detection over the first bytes of a file (head, n of them; atEnd when they
// are the whole file): a UTF-8 BOM (EF BB BF), a UTF-16 LE (FF FE) or BE
// (FE FF) BOM; otherwise UTF-8 when the bytes are valid UTF-8 and hold a
// multi-byte sequence (a sequence cut by the end of the window counts as
// valid unless atEnd); otherwise ANSI.
Detection detectEncoding(const unsigned char* head, size_t n, bool atEnd);

// The name shown for an encoding: "UTF-8", "UTF-8 BOM", "UTF-16 LE BOM",
// "UTF-16 BE" ...; none (nullptr) for ANSI.
const char* encodingName(FileEncoding encoding);

// Decodes one UTF-8 sequence at p (n > 0 bytes available). Returns the code
// point and sets used to the bytes taken (at least 1). An ill-formed
// sequence gives kReplacementChar for its maximal valid prefix (at least one
// byte), as the Unicode standard recommends; overlong forms, surrogates and
// values above 0x10FFFF are ill-formed. When the bytes end inside a sequence
// that could still be completed, `incomplete` is set (if given) and the
// result is kReplacementChar with used = n.
uint32_t decodeUtf8(const unsigned char* p, size_t n, size_t& used, bool* incomplete = nullptr);
// True when all n bytes are well-formed UTF-8.
bool isValidUtf8(const char* p, size_t n);
// True when the bytes are well-formed UTF-8 holding a non-ASCII character:
// how a name in UTF-8 (an archive member's, a file's on POSIX, one outside
// the ANSI code page on Windows) is told from an ANSI one.
bool isUtf8Name(const char* p, size_t n);
// Appends the UTF-8 form of a code point (a surrogate or a value above
// 0x10FFFF appends U+FFFD).
void appendUtf8(std::string& out, uint32_t cp);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string sanitizeUtf8(const char* p, size_t n);

// UTF-16 code units (host order) of valid UTF-8 text (ill-formed bytes become
// U+FFFD), and back (a lone surrogate becomes U+FFFD).
std::u16string utf8ToUtf16(const char* p, size_t n);
std::string utf16ToUtf8(const char16_t* p, size_t n);

// Bytes of text (UTF-8) in a file encoding. For ANSI, ok is false (and the
// result holds a best effort) when some character is not in the code page.
std::string encodeText(const char* utf8, size_t n, TextEncoding encoding, bool& ok);
// A line end ("\r\n", "\n" or "\r") in a file encoding.
std::string encodeLineEnd(const char* lineEnd, TextEncoding encoding);

// The ANSI code page's text as UTF-8, and UTF-8 as ANSI (ok false when a
// character has no place in the code page), through the platform layer.
// The ASCII front is copied as it is (scanned eight bytes at a time).
std::string ansiToUtf8(const char* p, size_t n);
// The number of bytes at the front of p that are ASCII (below 0x80).
size_t asciiPrefix(const char* p, size_t n);
std::string utf8ToAnsi(const char* p, size_t n, bool& ok);

// Simple case folding (CaseFolding.txt, status C and S), with the folded
// letters a to z then taken to A to Z, so that ASCII text folds exactly as an
// ANSI side folds it.
uint32_t foldCase(uint32_t cp);
// The Unicode space separators (Zs) other than the space itself: blanks for
// the comparison options.
bool isUnicodeBlank(uint32_t cp);
// Columns a character takes on screen: 0 for combining marks and format
// characters, 2 for East Asian wide and fullwidth ones, else 1. Control
// characters count 1, as they do on an ANSI side.
int displayWidth(uint32_t cp);
bool isLetter(uint32_t cp);  // a letter or mark (ASCII a-z, A-Z included)
bool isDigit(uint32_t cp);   // a decimal digit (ASCII 0-9 included)
// Display columns of UTF-8 text without tabs.
size_t displayColumns(const char* utf8, size_t n);
// The characters of UTF-8 text (an ill-formed sequence counts as one):
// where each starts and the display columns it takes.
struct Utf8Character {
    size_t offset;
    int columns;
};
std::vector<Utf8Character> utf8Characters(const char* utf8, size_t n);
