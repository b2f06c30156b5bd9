// The POSIX console glue: SIGINT, SIGTERM and SIGHUP set the interrupt flag
// (once; the next one acts as usual) and SIGPIPE is ignored, so that a reader
// that goes away shows up as a failed write.
#include "cli/Console.h"

#include <csignal>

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

bool interruptRequested() {
    return interrupted != 0;
}

void setInterruptRequested(bool requested) {
    interrupted = requested ? 1 : 0;
}
