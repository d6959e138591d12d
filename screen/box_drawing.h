#pragma once

#include <string_view>

#include "screen/colour.h"
#include "screen/screen_buffer.h"

namespace runtime {

// A single-line box along the edge of area.
void draw_single_box(ScreenBuffer& screen, const Rect& area, Colour fore, Colour back);

// A title in the top border line of a box, with a blank on each side, centred.
void draw_centred_title(ScreenBuffer& screen, const Rect& area, std::string_view title, Colour fore,
                        Colour back);

}  // namespace runtime
