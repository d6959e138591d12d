/*
 * Runs the welcome form as a terminal program and returns its result.
 */
#include "program/terminal_main.h"
#include "welcome/welcome.h"

int main() {
    return runtime::run_on_terminal<welcome::Welcome>();
}
