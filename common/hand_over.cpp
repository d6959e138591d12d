/*
 * Shows the backdrop before chaining, because a successful chain never returns.
 */
#include "common/hand_over.h"

#include "common/clsscrn.h"

namespace common {

void hand_over(runtime::Application& app, std::string_view program) {
    app.show<Clsscrn>();
    app.chain(program);
}

}  // namespace common
