#include "engine/StopSignals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace engine {

namespace {

// Written by the handler, read by the main loop: nothing else is safe to share
// with a signal handler.
volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t idle = 0;

void OnStopSignal(int signal) {
    if (pending == 0) pending = signal;
    if (idle) ::_exit(128 + pending);
}

void SetAction(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A save under way goes on where the signal found it.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

void StopSignals::Install() {
    SetAction(OnStopSignal);
}

void StopSignals::Uninstall() {
    SetAction(SIG_DFL);
}

int StopSignals::Pending() {
    return pending;
}

int StopSignals::ExitStatus() {
    return pending == 0 ? 0 : 128 + pending;
}

void StopSignals::Clear() {
    pending = 0;
}

StopSignals::Idle::Idle() {
    idle = 1;
    // A signal that came just before the wait began.
    if (pending) ::_exit(128 + pending);
}

StopSignals::Idle::~Idle() {
    idle = 0;
}

}  // namespace engine
