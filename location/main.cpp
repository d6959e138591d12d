/*
 * Runs the installation screen on the terminal and returns its exit code.
 */
#include "location/installd.h"
#include "program/terminal_main.h"

int main() {
    return runtime::run_on_terminal<location::Installd>();
}
