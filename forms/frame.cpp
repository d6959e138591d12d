/*
 * Paints a bordered, captioned box and gives the controls placed in it an area one cell inside
 * that border, which stops at zero width or height when the frame is too small.
 */
#include "forms/frame.h"

#include "screen/box_drawing.h"
#include "screen/clip_scope.h"

namespace runtime {

Frame::Frame(Container& container, FrameSettings settings)
    : Control(container, common_settings(settings)), settings_(std::move(settings)) {}

Rect Frame::client_area() const {
    const Rect outer = bounds();
    return Rect{outer.left + 1, outer.top + 1, outer.width > 2 ? outer.width - 2 : 0,
                outer.height > 2 ? outer.height - 2 : 0};
}

void Frame::draw(ScreenBuffer& screen) const {
    const Rect area = bounds();
    const ClipScope clip(screen, area);
    screen.fill(area, ' ', settings_.fore_color, settings_.back_color);
    draw_single_box(screen, area, settings_.fore_color, settings_.back_color);
    // Written after the box, because the caption overwrites part of its top line.
    screen.write(area.left + 1, area.top, settings_.caption, settings_.fore_color,
                 settings_.back_color);
}

}  // namespace runtime
