#include "PlatformSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gQuit = 0;

void OnQuit(int signal) {
    gQuit = signal;
}

} // namespace

namespace PlatformSignals {

void CatchQuit() {
    gQuit = 0;
    struct sigaction action {};
    action.sa_handler = OnQuit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitRequested() {
    return gQuit != 0;
}

int QuitSignal() {
    return int(gQuit);
}

} // namespace PlatformSignals
