/*
 * Turns stop signals into a flag that idle_cb polls, so the exit sequence runs in the main loop
 * and not inside a signal handler.
 */
#include "ofStopSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void setHandler(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    // Lets interrupted system calls such as read resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Only async-signal-safe calls: a flag and sigaction.
void requestStop(int) {
    stopRequested = 1;
    setHandler(SIG_DFL);
}

} // namespace

void ofInstallStopSignals() {
    setHandler(requestStop);
}

bool ofStopRequested() {
    return stopRequested != 0;
}
