/*
 * Hands the base form its fixed properties: 80 by 25 from the top left corner, foreground and
 * background both blue.
 */
#include "common/clsscrn.h"

namespace common {

using runtime::Colour;

Clsscrn::Clsscrn(runtime::Application& app)
    : Form(app, "CLSSCRN",
           {.caption = "Clsscrn",
            .left = 0,
            .top = 0,
            .width = 80,
            .height = 25,
            .back_color = Colour::Blue,
            .fore_color = Colour::Blue,
            .border_style = 0}) {}

}  // namespace common
