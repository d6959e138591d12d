#include "location/installd.h"
#include "location/unattended.h"
#include "program/terminal_main.h"
#include "program/unattended_main.h"

int main() {
    if (runtime::unattended_requested()) {
        return runtime::run_unattended(location::install_unattended);
    }
    return runtime::run_on_terminal<location::Installd>();
}
