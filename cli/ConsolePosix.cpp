// The POSIX console glue: SIGINT, SIGTERM and SIGHUP set the interrupt flag
// (once; the next one acts as usual) and SIGPIPE is ignored, so that a reader
// that goes away shows up as a failed write.
#include "cli/Console.h"

#include <csignal>
#include <string>

#include "engine/TextEncoding.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) {
    interrupted = 1;
}

void catchOnce(int signalNumber) {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void prepareConsole() {
    catchOnce(SIGINT);
    catchOnce(SIGTERM);
    catchOnce(SIGHUP);
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> commandArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool interruptRequested() {
    return interrupted != 0;
}

void setInterruptRequested(bool requested) {
    interrupted = requested ? 1 : 0;
}

bool writeConsoleBytes(std::FILE* out, const char* bytes, size_t n, bool utf8) {
    if (utf8) return std::fwrite(bytes, 1, n, out) == n;
    const std::string text = ansiToUtf8(bytes, n);
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}
