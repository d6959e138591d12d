#include "location/installd.h"
#include "runtime/terminal_main.h"

int main() {
    return runtime::run_on_terminal<location::Installd>();
}
