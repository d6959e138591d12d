#pragma once

#include <chrono>
#include <optional>

#include "screen/event.h"
#include "screen/screen_buffer.h"

namespace runtime::terminal {

// Turns the terminal's mouse reports into mouse events. It remembers the held
// button, because legacy releases and some drags do not name it, and the last
// press, to tell a double-click.
class MouseTracker {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A second press of the same button on the same cell within this time
    // is a double-click.
    static constexpr std::chrono::milliseconds kDoubleClickTime{400};

    // One report: its button code (bit 5 motion, bit 6 wheel, bit 7 buttons
    // 8-11), its 1-based cell, whether it releases, and when it came. No
    // event for what the installer has no use for.
    std::optional<MouseEvent> report(int code, int column, int row, bool release, TimePoint now);
    // Forgets the held button and the last press.
    void reset();
    // The terminal cell (0-based) where the screen's cell (0, 0) stands:
    // reports are taken relative to it, and presses outside the screen are
    // dropped.
    void set_origin(Point origin) { origin_ = origin; }

  private:
    std::optional<MouseEvent> press(int button, int x, int y, TimePoint now);

    Point origin_;
    std::optional<int> held_button_;
    struct LastPress {
        int button = 0;
        int x = 0;
        int y = 0;
        TimePoint at{};
        bool was_double = false;
    };
    std::optional<LastPress> last_press_;
};

// Whether the button code of a legacy (X10 or urxvt 1015) report is a release:
// those say "button 3" for a release and do not name the button released.
bool is_legacy_release(int code);

}  // namespace runtime::terminal
