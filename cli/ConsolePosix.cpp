// The POSIX console glue: SIGINT, SIGTERM and SIGHUP set the interrupt flag;
// the next one ends the process at once, after removing the temporary files
// recorded for that moment. SIGPIPE is ignored, so that a reader that goes
// away shows up as a failed write.
#include "cli/Console.h"

#include <unistd.h>

#include <csignal>
#include <string>

#include "engine/TextEncoding.h"
#include "sides/TemporaryFiles.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

// Removes the recorded temporary files and the process's directory with
// calls a signal handler may make: a DOS-form path becomes the system's by
// turning its separators.
void removeRecordedFiles() {
    const TemporaryFiles::Record& record = TemporaryFiles::record();
    char path[TemporaryFiles::Record::kPathSize];
    auto systemForm = [&path](const char* text) {
        size_t i = 0;
        for (; text[i] && i + 1 < sizeof path; ++i) path[i] = text[i] == '\\' ? '/' : text[i];
        path[i] = 0;
        while (i > 1 && path[i - 1] == '/') path[--i] = 0;
        return path;
    };
    for (int i = 0; i < TemporaryFiles::Record::kSlots; ++i)
        if (record.inUse[i]) (void)unlink(systemForm(record.files[i]));
    if (record.directory[0]) (void)rmdir(systemForm(record.directory));
}

void onSignal(int signalNumber) {
    if (!interrupted) {
        interrupted = 1;
        return;
    }
    // The second request: no more waiting for the cancel path.
    removeRecordedFiles();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void catchOnce(int signalNumber) {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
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
