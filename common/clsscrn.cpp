/*
 * Passes the module name and the fixed design to the base form.
 */
#include "common/clsscrn.h"

#include <string>

namespace common {

Clsscrn::Clsscrn(runtime::Application& app) : Form(app, std::string(kModule), design()) {}

}  // namespace common
