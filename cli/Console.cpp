// Line-end conversion of everything talve-cli writes. The engine builds its
// texts with CR LF; the usage text uses LF; both leave in the system's form.
#include "cli/Console.h"

#include <cstring>

namespace {

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

bool put(const char* data, size_t length, std::FILE* out) {
    return length == 0 || std::fwrite(data, 1, length, out) == length;
}

}  // namespace

bool writeText(const char* text, std::FILE* out) {
    if (text == nullptr) {
        return true;
    }
    const char* run = text;  // start of the text not written yet
    const char* p = text;
    while (*p != 0) {
        const char* lineEnd = std::strchr(p, '\n');
        if (lineEnd == nullptr) {
            break;
        }
        const char* cut = (lineEnd > text && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        if (!put(run, static_cast<size_t>(cut - run), out) || !put(kLineEnd, sizeof kLineEnd - 1, out)) {
            return false;
        }
        p = run = lineEnd + 1;
        if (interruptRequested()) {
            return false;
        }
    }
    if (!put(run, std::strlen(run), out)) {
        return false;
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
