/*
 * Keeps one entry per drive and shows the selected one in a single-line field, with a drop-down
 * laid over the rest of the form. Keys and mouse presses go either to the closed field or to the
 * open drop-down, depending on open_. After construction the selection changes only in choose(),
 * which both the user's actions and set_drive() reach and which runs on_change. While the
 * drop-down is open, position_ holds a highlight of its own, so moving through the entries selects
 * nothing until Enter or a press on an entry. Drawing and hit testing share the same overlay
 * rectangles and so agree on where each entry lies.
 */
#include "forms/drive_list.h"

#include <algorithm>
#include <utility>

#include "base/codepage.h"
#include "dos/run_error.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/list_position.h"
#include "screen/glyphs.h"

namespace runtime {

namespace {

// A longer list scrolls: with 11 drives the drop-down shows 8 rows and gets a scroll bar.
constexpr std::size_t kMaxOverlayRows = 8;

char letter_of(const std::string& entry) {
    return entry.empty() ? '\0' : entry.front();
}

// The arrow button stands out from the list in the grey of a button, or in
// dark grey where the list itself is light grey.
Colour arrow_back(const DriveListSettings& settings) {
    return settings.back_color == Colour::LightGrey ? Colour::DarkGrey : Colour::LightGrey;
}
Colour arrow_fore(const DriveListSettings& settings) {
    return settings.back_color == Colour::LightGrey ? Colour::BrightWhite : Colour::Black;
}

}  // namespace

DriveList::DriveList(Container& container, DriveListSettings settings)
    : Control(container, common_settings(settings)), settings_(settings) {
    dos::Services& dos = form().app().dos();
    for (const dos::Drive& d : dos.drives()) {
        entries_.push_back(dos::drive_list_entry(d));
    }
    // find_letter() gives entries_.size() when the current drive is not listed; the first entry is
    // selected then. With no drives at all selected_ is 0 too, which is why drive() checks the
    // range.
    const std::size_t current = find_letter(dos.current_drive());
    selected_ = current < entries_.size() ? current : 0;
}

const std::string& DriveList::drive() const {
    // The function returns a reference, so the empty text needs a static object that outlives the
    // call.
    static const std::string kNoDrive;
    return selected_ < entries_.size() ? entries_[selected_] : kNoDrive;
}

std::size_t DriveList::find_letter(char letter) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [letter](const auto& entry) {
        return letter_of(entry) == letter;
    });
    return static_cast<std::size_t>(it - entries_.begin());
}

void DriveList::set_drive(std::string_view value) {
    if (value.empty()) {
        throw dos::RunError(dos::err::kIllegalFunctionCall);
    }
    // The cast to an unsigned byte keeps characters above 127 from turning negative before the
    // case folding. "d:\dos" looks up 'D'; the rest of the text is ignored.
    const auto letter = static_cast<char>(base::to_upper(static_cast<std::uint8_t>(value.front())));
    const std::size_t index = find_letter(letter);
    if (index == entries_.size()) {
        throw dos::RunError(dos::err::kDeviceUnavailable);
    }
    choose(index);
}

void DriveList::choose(std::size_t index) {
    // Choosing the selected entry again is no change, so on_change stays silent. The range check
    // also covers entries_.size(), the "not found" result of find_letter().
    if (index == selected_ || index >= entries_.size()) {
        return;
    }
    // The new drive stays selected even when Change fails.
    selected_ = index;
    // Keeps the highlight on the selection when the drive is set while the drop-down is open.
    position_.highlighted = index;
    if (on_change) {
        on_change();
    }
}

std::size_t DriveList::overlay_rows() const {
    return std::min(entries_.size(), kMaxOverlayRows);
}

// bottom() is the row just below the field. On a screen of 25 rows, a field with bottom 17 and 8
// entries needs 17 + 8 + 1 = 26 rows, so its list opens above; with bottom 16 it still fits below.
bool DriveList::opens_below() const {
    // The entries and the border line under them must fit on the screen.
    return bounds().bottom() + static_cast<int>(overlay_rows()) + 1 <= kScreenHeight;
}

// The rows touch the field on either side: opened above a field at row 20, five entries take rows
// 15 to 19.
Rect DriveList::overlay_area() const {
    const Rect own = bounds();
    const int rows = static_cast<int>(overlay_rows());
    const int top = opens_below() ? own.bottom() : own.top - rows;
    return Rect{own.left, top, own.width, rows};
}

// One column wider than the entries on each side, but only one row taller, since the side towards
// the field has no border. Entries at left 10 and width 20 give a frame at left 9 and width 22.
// When the list opens above, the extra row lies on top, so the frame starts one row earlier.
Rect DriveList::overlay_frame() const {
    const Rect entries = overlay_area();
    return Rect{entries.left - 1, opens_below() ? entries.top : entries.top - 1, entries.width + 2,
                entries.height + 1};
}

void DriveList::open_drop_down() {
    if (entries_.empty()) {
        return;
    }
    open_ = true;
    // Scrolling starts from the top each time; highlight() then brings the selected entry into
    // view.
    position_.first_shown = 0;
    highlight(selected_);
}

void DriveList::highlight(std::size_t index) {
    position_.highlight(index, entries_.size(), overlay_rows());
}

void DriveList::focus_lost() {
    close_drop_down();
}

void DriveList::draw(ScreenBuffer& screen) const {
    const Rect own = bounds();
    if (own.width <= 0) {
        return;
    }
    const Colour back = settings_.back_color;
    const Colour fore = settings_.fore_color;
    const bool focused = shows_focus();
    // Focus is shown by swapping the two colours. The last column is left out of the row because
    // the arrow goes there.
    write_list_row(screen, own.left, own.top, own.width - 1, drive(), focused ? back : fore,
                   focused ? fore : back);
    screen.put(own.right() - 1, own.top, glyph::kArrowDown, arrow_fore(settings_),
               arrow_back(settings_));
    if (focused) {
        screen.mark_focus(Point{own.left, own.top});
    }
}

void DriveList::draw_overlay(ScreenBuffer& screen) const {
    if (!open_) {
        return;
    }
    const Rect area = overlay_area();
    const Colour back = settings_.back_color;
    const Colour fore = settings_.fore_color;
    draw_list(screen, area, position_, entries_.size(), overlay_rows(), true, fore, back,
              [this](std::size_t index) { return entries_[index]; });
    // With the list open, the focus mark belongs on the highlighted entry instead of the field.
    screen.mark_focus(position_.highlighted_cell(area));
    // A border on three sides, open towards the list itself, so that the
    // entries stand apart from the controls they cover.
    const Rect frame = overlay_frame();
    const int left = frame.left;
    const int right = frame.right() - 1;
    for (int y = area.top; y < area.bottom(); ++y) {
        screen.put(left, y, glyph::kVertical, fore, back);
        screen.put(right, y, glyph::kVertical, fore, back);
    }
    const bool below = opens_below();
    const int edge = below ? frame.bottom() - 1 : frame.top;
    for (int x = left + 1; x < right; ++x) {
        screen.put(x, edge, glyph::kHorizontal, fore, back);
    }
    screen.put(left, edge, below ? glyph::kBottomLeft : glyph::kTopLeft, fore, back);
    screen.put(right, edge, below ? glyph::kBottomRight : glyph::kTopRight, fore, back);
}

bool DriveList::overlay_contains(Point p) const {
    return open_ && overlay_frame().contains(p);
}

std::string DriveList::item_at(Point p) const {
    const Rect area = overlay_area();
    // The scroll bar takes the last column of the entries' area, and only when there are more
    // entries than rows.
    const bool on_bar = overlay_scrolls() && p.x == area.right() - 1;
    if (!open_ || !area.contains(p) || on_bar) {
        return {};
    }
    // Turns a screen row into an entry: with the area's top at row 5 and first_shown 3, a point in
    // row 7 is entry 3 + 2 = 5.
    const std::size_t entry = position_.first_shown + static_cast<std::size_t>(p.y - area.top);
    return entry < entries_.size() ? entries_[entry] : std::string();
}

bool DriveList::handle_key(const KeyEvent& key) {
    // The key handlers below rely on at least one entry: handle_closed_key() computes size() - 1,
    // which would wrap round for an empty list.
    if (entries_.empty()) {
        return false;
    }
    if (key.alt && (key.key == Key::Down || key.key == Key::Up)) {
        toggle_drop_down();
        return true;
    }
    if (key.alt || key.ctrl) {
        return false;
    }
    return open_ ? handle_drop_down_key(key) : handle_closed_key(key);
}

bool DriveList::handle_drop_down_key(const KeyEvent& key) {
    switch (key.key) {
        case Key::Enter:
            // Closing first means that Change runs with the drop-down already gone. Closing leaves
            // position_ alone, so the highlight can still be read afterwards.
            close_drop_down();
            choose(position_.highlighted);
            return true;
        case Key::Escape:
            close_drop_down();
            return true;
        case Key::Character:
            if (const std::size_t index = find_letter(static_cast<char>(base::to_upper(key.ch)));
                index < entries_.size()) {
                highlight(index);
            }
            // A letter without a drive is used up as well, so it has no effect elsewhere while the
            // list is open.
            return true;
        default:
            return position_.move_highlight(key.key, entries_.size(), overlay_rows());
    }
}

// Without the drop-down each move selects at once, so Change runs for every step to another drive.
// At either end the index is held, and choose() ignores the repeat.
bool DriveList::handle_closed_key(const KeyEvent& key) {
    const std::size_t last = entries_.size() - 1;
    switch (key.key) {
        case Key::Up:
            choose(selected_ == 0 ? 0 : selected_ - 1);
            return true;
        case Key::Down:
            choose(std::min(selected_ + 1, last));
            return true;
        case Key::Home:
            choose(0);
            return true;
        case Key::End:
            choose(last);
            return true;
        case Key::Character: {
            const std::size_t index = find_letter(static_cast<char>(base::to_upper(key.ch)));
            // The "not found" index is last + 1; the key is then reported as unused.
            if (index > last) {
                return false;
            }
            choose(index);
            return true;
        }
        default:
            return false;
    }
}

bool DriveList::handle_mouse(const MouseEvent& mouse) {
    const Point at{mouse.x, mouse.y};
    // The drop-down is tested before the field because it lies outside bounds().
    if (overlay_contains(at)) {
        handle_drop_down_mouse(mouse);
        return true;
    }
    if (!bounds().contains(at)) {
        // A press anywhere else closes the drop-down, and is not ours.
        if (mouse.action == MouseAction::Press) {
            close_drop_down();
        }
        return false;
    }
    if (mouse.action == MouseAction::Press && mouse.button == 0) {
        toggle_drop_down();
        return true;
    }
    // The release that ends a press on the field is taken without any action; the press has
    // already done the work.
    return mouse.action == MouseAction::Release;
}

void DriveList::handle_drop_down_mouse(const MouseEvent& mouse) {
    const Rect area = overlay_area();
    if (!area.contains({mouse.x, mouse.y})) {
        return;  // the border
    }
    const bool on_bar = overlay_scrolls() && mouse.x == area.right() - 1;
    const ListScrollBar bar = position_.scroll_bar(area, entries_.size(), overlay_rows());
    const std::size_t entry = position_.first_shown + static_cast<std::size_t>(mouse.y - area.top);
    switch (mouse.action) {
        case MouseAction::Press:
            if (mouse.button != 0) {
                return;
            }
            if (on_bar) {
                // The bar scrolls the rows without moving the highlight, which may therefore leave
                // the visible part.
                position_.first_shown = bar.first_after_press(mouse.y);
                return;
            }
            // An entry is chosen on the press, not the release, and the list is closed before
            // Change can run.
            close_drop_down();
            choose(entry);
            return;
        case MouseAction::Drag:
            if (on_bar) {
                position_.first_shown = bar.first_after_drag(mouse.y);
            } else {
                // Since the form sends drags to the control that was pressed, a press on the field
                // can be dragged down into the list to move the highlight.
                highlight(entry);
            }
            return;
        case MouseAction::WheelUp:
        case MouseAction::WheelDown:
            position_.wheel(mouse.action, entries_.size(), overlay_rows());
            return;
        case MouseAction::Release:
            return;
    }
}

void DriveList::toggle_drop_down() {
    if (open_) {
        close_drop_down();
    } else {
        open_drop_down();
    }
}

}  // namespace runtime
