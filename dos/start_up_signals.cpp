/*
 * Samples a fixed pair of signals, keeps those found at their default action in a set that
 * add_handled can widen, and later restores members of that pair only.
 */
#include "dos/start_up_signals.h"

namespace dos {
namespace {

constexpr int kFollowed[] = {SIGPIPE, SIGXFSZ};

}  // namespace

StartUpSignals::StartUpSignals() {
    sigemptyset(&defaulted_);
}

StartUpSignals StartUpSignals::taken_now() {
    StartUpSignals signals;
    for (int signal_number : kFollowed) {
        struct sigaction action {};
        // A failed query leaves the signal out, as if it had been ignored.
        if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
            sigaddset(&signals.defaulted_, signal_number);
        }
    }
    return signals;
}

void StartUpSignals::add_handled(const sigset_t& handled) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        // sigismember returns -1 for a number it rejects, so only 1 counts as membership.
        if (sigismember(&handled, signal_number) == 1) {
            sigaddset(&defaulted_, signal_number);
        }
    }
}

void StartUpSignals::set_defaults() const {
    for (int signal_number : kFollowed) {
        if (sigismember(&defaulted_, signal_number) == 1) {
            struct sigaction action {};
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            sigaction(signal_number, &action, nullptr);
        }
    }
}

}  // namespace dos
