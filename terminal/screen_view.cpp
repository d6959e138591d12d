#include "terminal/screen_view.h"

#include <algorithm>

#include "terminal/terminal_session.h"

namespace runtime::terminal {
namespace {

bool is_blank(std::uint8_t ch) {
    return ch == ' ' || ch == 0x00 || ch == 0xFF;
}

bool cursor_on_row(const ScreenBuffer& screen, int y) {
    return screen.cursor && screen.cursor->y == y && ScreenBuffer::kBounds.contains(*screen.cursor);
}

// Screen rows first to last; none when first > last.
struct Band {
    int first = kScreenHeight;
    int last = -1;

    int size() const { return std::max(0, last - first + 1); }
};

// The rows from the first to the last one that holds more than `leavable`
// lets go.
Band band_of(const ScreenBuffer& screen, bool (*leavable)(const ScreenBuffer&, int)) {
    Band band;
    for (int y = 0; y < kScreenHeight; ++y) {
        if (!leavable(screen, y)) {
            band.first = std::min(band.first, y);
            band.last = y;
        }
    }
    return band;
}

Band moved_window_band(const ScreenBuffer& screen) {
    if (!screen.moved_window || screen.moved_window->height <= 0) {
        return {};
    }
    return {.first = screen.moved_window->top, .last = screen.moved_window->bottom() - 1};
}

}  // namespace

bool row_is_background(const ScreenBuffer& screen, int y) {
    if (!row_is_blank(screen, y)) {
        return false;
    }
    const Colour back = screen.at(0, y).back;
    for (int x = 0; x < kScreenWidth; ++x) {
        if (screen.at(x, y).back != back) {
            return false;
        }
    }
    return true;
}

bool row_is_blank(const ScreenBuffer& screen, int y) {
    if (cursor_on_row(screen, y)) {
        return false;
    }
    for (int x = 0; x < kScreenWidth; ++x) {
        if (!is_blank(screen.at(x, y).ch)) {
            return false;
        }
    }
    return true;
}

int rows_needed(const ScreenBuffer& screen) {
    return std::max(1, band_of(screen, row_is_blank).size());
}

std::optional<ScreenView> screen_view(TerminalSize size, const ScreenBuffer& screen) {
    if (size.columns == 0 || size.rows == 0) {
        return ScreenView{};
    }
    if (size.columns < kLeastColumns) {
        return std::nullopt;
    }
    const int left = (size.columns - kScreenWidth) / 2;
    if (size.rows >= kScreenHeight) {
        return ScreenView{.origin = {left, (size.rows - kScreenHeight) / 2}};
    }
    const int rows = size.rows;
    // The first rows of the cuts that may be shown: from `lowest` to `highest`.
    int lowest = 0;
    int highest = kScreenHeight - rows;
    auto hold = [&](Band band) {
        if (band.size() > 0) {
            lowest = std::max(lowest, band.last - rows + 1);
            highest = std::min(highest, band.first);
        }
    };
    const Band to_read = band_of(screen, row_is_blank);
    if (to_read.size() > rows) {
        // A window the user moved stays in sight, cut from what is around it.
        const Band moved = moved_window_band(screen);
        if (moved.size() == 0 || moved.size() > rows) {
            return std::nullopt;
        }
        hold(moved);
    } else if (const Band drawn = band_of(screen, row_is_background); drawn.size() <= rows) {
        hold(drawn);
    } else {
        // Blank rows at its ends left out, and no row of the terminal spent
        // on background beyond them.
        hold(to_read);
        lowest = std::max(lowest, drawn.first);
        highest = std::min(highest, drawn.last - rows + 1);
    }
    const int first_row = std::clamp((kScreenHeight - rows) / 2, lowest, highest);
    return ScreenView{.origin = {left, -first_row}, .first_row = first_row, .rows = rows};
}

}  // namespace runtime::terminal
