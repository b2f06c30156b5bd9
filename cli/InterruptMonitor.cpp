// The console's progress monitor: silent, cancelled by the user's interrupt.
#include "cli/InterruptMonitor.h"

#include "cli/Console.h"

void InterruptMonitor::setCaption(const char*) {
    (void)beginStage();
}

int InterruptMonitor::pollCancel() {
    return interruptRequested() ? 1 : 0;
}

int InterruptMonitor::step(int32_t, int32_t) {
    return pollCancel();
}
