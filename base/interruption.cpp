#include "base/interruption.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "base/temporary_files.h"

namespace korvel {
namespace {

// The ending signals to watch: those the program was not started with ignored. One that was
// (nohup leaves SIGHUP ignored, a shell's background job SIGINT) stays ignored, as the user
// asked.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        sigaddset(&signals, signal);
    }
    return signals;
}

[[noreturn]] void endBySignal(int signal) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(signal);
    // Only reached when the signal is ignored by default, which these are not.
    std::_Exit(128 + signal);
}

}  // namespace

void endCleanlyOnSignals(std::function<void(int signal)> whenAsked) {
    const sigset_t signals = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, whenAsked = std::move(whenAsked)] {
        int signal = 0;
        while (::sigwait(&signals, &signal) != 0) {
        }
        removeAllTemporaries();
        if (whenAsked) whenAsked(signal);
        endBySignal(signal);
    }).detach();
}

}  // namespace korvel
