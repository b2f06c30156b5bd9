// Everything talve-cli prints goes through a ConsoleWriter: it turns each
// line end (CR LF, as the engine writes, or a lone LF) into the system's own
// (LF on POSIX, CR LF on Windows) and writes 64 KB at a time, so a report of
// any size streams through a fixed buffer. A writer made for names and lines
// read from files also escapes the control characters in them, so that no
// file name or line can move the cursor, recolour or split the output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class ConsoleWriter {
public:
    // With convertLineEnds false every byte is written as given: a patch
    // keeps the line ends of the files it holds. With escapeControls (and
    // converted line ends), only CR LF is a line end; every other byte below
    // 0x20 but tab, and 0x7F, is written escaped: "\n" for LF, "\r" for CR,
    // "\xHH" (two lower-case hex digits) for the rest, so ESC [ 3 1 m comes
    // out as the six characters \x1b[31m. Text set to UTF-8 also has its C1
    // and bidirectional controls escaped ("\u009b", "\u202e") and every byte
    // outside a well-formed sequence ("\x9b"); ANSI text the bytes its code
    // page reads as C1 controls (strings/ControlEscapes.h).
    explicit ConsoleWriter(std::FILE* out, bool convertLineEnds = true, bool escapeControls = false);
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Adds count bytes. A CR LF pair may be split between two calls. A lone
    // CR is written as it is. False once a write failed or an interrupt was
    // requested (checked once per buffer); nothing more is written then.
    [[nodiscard]] bool write(const char* bytes, size_t count);
    // Writes what is buffered (and a CR still held back) and flushes the
    // stream; false when anything failed.
    [[nodiscard]] bool finish();
    // True after a write failed or an interrupt stopped the output.
    bool failed() const { return failed_; }
    // The text given is UTF-8, else ANSI; see writeConsoleBytes. Until this
    // is called the bytes go out as given (the program's own texts, names),
    // and a writer without converted line ends writes them as given always.
    void setUtf8(bool utf8) {
        utf8_ = utf8;
        decoded_ = true;
    }

private:
    bool put(const char* bytes, size_t count);
    bool writeEscaped(const char* bytes, size_t count);
    // Writes the buffer; without all, a UTF-8 sequence cut at its end stays.
    bool flush(bool all = false);

    static constexpr size_t kBufferSize = 64 * 1024;
    std::FILE* out_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;          // bytes of buffer_ in use, at most kBufferSize
    bool pendingCr_ = false;   // the last byte given was a CR not written yet
    bool failed_ = false;
    bool utf8_ = false;        // the text is UTF-8: a sequence is never split between writes
    bool decoded_ = false;     // setUtf8 was called: the text goes out in the system's form
    bool convert_ = true;      // convertLineEnds; without it the bytes go out untouched
    bool escape_ = false;      // escapeControls
    std::string held_;         // the start of a UTF-8 sequence the last write cut (escaping only)
};

// text with its control characters escaped as an escaping ConsoleWriter
// writes them (CR LF included: the text is one line), as ANSI text.
std::string escapedControls(const std::string& text);
// The same for text that is UTF-8 with utf8 (C1 and bidirectional controls
// and stray bytes escaped too), else ANSI.
std::string escapedControls(const std::string& text, bool utf8);

// A message in the console's form: one line. The engine's texts are laid out
// for message boxes, with blank lines between a name and its reason; every
// run of line ends inside the text becomes ": ", and line ends at either end
// go.
std::string messageLine(const std::string& text);

// The whole text through a ConsoleWriter; false when writing failed or was
// interrupted. The program's own texts are ASCII.
[[nodiscard]] bool writeText(const char* text, std::FILE* out);
