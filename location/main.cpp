/*
 * Chooses between the unattended installation and the location screen, and returns the chosen
 * runner's result as exit code.
 */
#include "location/installd.h"
#include "location/unattended.h"
#include "program/terminal_main.h"
#include "program/unattended_main.h"

int main() {
    if (runtime::program::unattended_requested()) {
        return runtime::program::run_unattended(location::install_unattended);
    }
    return runtime::program::run_on_terminal<location::Installd>();
}
