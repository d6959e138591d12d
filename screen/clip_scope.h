#pragma once

#include "screen/screen_buffer.h"

namespace runtime {

// Narrows the screen's clip to an area for the scope's lifetime.
class ClipScope {
  public:
    ClipScope(ScreenBuffer& screen, const Rect& area) : screen_(screen), saved_(screen.clip()) {
        screen_.set_clip(saved_.intersect(area));
    }
    ~ClipScope() { screen_.set_clip(saved_); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    ScreenBuffer& screen_;
    Rect saved_;
};

}  // namespace runtime
