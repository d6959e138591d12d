/*
 * Starts either an unattended run, which goes straight to the hand-over, or the terminal session
 * that shows the form.
 */
#include "common/hand_over.h"
#include "program/terminal_main.h"
#include "program/unattended_main.h"
#include "welcome/welcome.h"

int main() {
    if (runtime::program::unattended_requested()) {
        // OK at once, with nothing shown.
        return runtime::program::run_unattended(
            [](runtime::Application& app) -> int { common::hand_over(app, "PLACIFY"); });
    }
    return runtime::program::run_on_terminal<welcome::Welcome>();
}
