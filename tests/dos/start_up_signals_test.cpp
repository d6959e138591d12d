/*
 * Checks which signals a new process gets back at their default action, one table row at a time,
 * each in a child process so that the dispositions set there do not reach the test program. The
 * child takes the start-up state, adds the handled signals and compares the resulting set with the
 * expected one, answering 0 or the first signal number that differs.
 */
#include "dos/start_up_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// What a new process is given at the default action: SIGPIPE and SIGXFSZ as
// they were at the start (nohup's stay ignored), and every signal the program
// handles itself.
TEST(StartUpSignals, TheDefaultedAreTheStartUpOnesAndTheHandledOnes) {
    struct Case {
        bool pipe_ignored_at_start;
        bool size_ignored_at_start;
        std::vector<int> handled;
        std::vector<int> defaulted;
    };
    const std::vector<Case> cases = {
        {false, false, {}, {SIGPIPE, SIGXFSZ}},
        {true, false, {}, {SIGXFSZ}},
        {true, true, {}, {}},
        {false, true, {SIGINT, SIGTERM, SIGRTMAX}, {SIGPIPE, SIGINT, SIGTERM, SIGRTMAX}},
        {true, true, {SIGHUP, SIGWINCH}, {SIGHUP, SIGWINCH}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int code = testing_support::run_in_child([&] {
            // Both dispositions must be in place before taken_now, which goes by what is in force
            // when it is called.
            signal(SIGPIPE, c.pipe_ignored_at_start ? SIG_IGN : SIG_DFL);
            signal(SIGXFSZ, c.size_ignored_at_start ? SIG_IGN : SIG_DFL);
            dos::StartUpSignals signals = dos::StartUpSignals::taken_now();
            sigset_t handled;
            sigemptyset(&handled);
            for (int signal_number : c.handled) {
                sigaddset(&handled, signal_number);
            }
            signals.add_handled(handled);
            sigset_t expected;
            sigemptyset(&expected);
            for (int signal_number : c.defaulted) {
                sigaddset(&expected, signal_number);
            }
            // Signal numbers start at 1 and NSIG is one past the highest, so the loop also reaches
            // the SIGRTMAX of the fourth case.
            for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
                if (sigismember(&signals.defaulted(), signal_number) !=
                    sigismember(&expected, signal_number)) {
                    return signal_number;
                }
            }
            return 0;
        });
        EXPECT_EQ(code, 0) << "case " << i;
    }
}

}  // namespace
