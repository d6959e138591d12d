#include "forms/text_box.h"

#include <algorithm>

#include "screen/box_drawing.h"
#include "screen/clip_scope.h"

namespace runtime {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::size_t kWheelRows = 3;

// Bytes from 0x80 up pass as well; control codes and 0x7F do not.
bool printable(std::uint8_t byte) {
    return byte >= 0x20 && byte != 0x7F;
}

bool is_crlf_at(std::string_view text, std::size_t pos) {
    return pos + 1 < text.size() && text[pos] == kCr && text[pos + 1] == kLf;
}

// The caret never stands between the CR and the LF of a line break.
std::size_t whole_position(std::string_view text, std::size_t pos) {
    // In the four bytes a, CR, LF, b, position 2 lies inside the pair and becomes 3; position 1,
    // before the CR, stays.
    return pos > 0 && is_crlf_at(text, pos - 1) ? pos + 1 : pos;
}

}  // namespace

// The base reads settings before it is moved from. text_ then copies from settings_, so settings_
// must be declared ahead of text_.
TextBox::TextBox(Container& container, TextBoxSettings settings)
    : Control(container, common_settings(settings)),
      settings_(std::move(settings)),
      text_(settings_.text) {
    relayout();
}

// Geometry. Everything derives from the design settings and the box's place
// on the screen, so that a form dragged elsewhere needs no relayout.

bool TextBox::framed() const {
    // Below three rows the two border lines would leave no row for text, so the box goes without
    // them.
    return settings_.border_style == 1 && settings_.height >= 3;
}

bool TextBox::has_scroll_bar() const {
    return settings_.multi_line && settings_.scroll_bars >= 2;
}

Rect TextBox::inner_area() const {
    const Rect outer = bounds();
    if (!framed()) {
        return outer;
    }
    return Rect{outer.left + 1, outer.top + 1, std::max(0, outer.width - 2),
                std::max(0, outer.height - 2)};
}

Rect TextBox::text_area() const {
    Rect area = inner_area();
    if (has_scroll_bar()) {
        area.width = std::max(0, area.width - 1);
    }
    if (!settings_.multi_line) {
        area.height = std::min(area.height, 1);
    }
    return area;
}

std::size_t TextBox::page_rows() const {
    // At least 1 even for an area without height, so that paging still moves and the row
    // arithmetic has a page to work with.
    return static_cast<std::size_t>(std::max(text_area().height, 1));
}

std::size_t TextBox::last_first_row() const {
    return rows_.size() > page_rows() ? rows_.size() - page_rows() : 0;
}

ListScrollBar TextBox::scroll_bar() const {
    const Rect inner = inner_area();
    return ListScrollBar{Rect{inner.right() - 1, inner.top, 1, inner.height}, first_row_,
                         page_rows(), rows_.size()};
}

void TextBox::relayout() {
    if (settings_.multi_line) {
        rows_ = layout_rows(text_, std::max(text_area().width, 1));
    } else {
        // With rows_ empty, code that indexes it may run only when multi_line is set; the callers
        // check that first.
        rows_.clear();
    }
}

// Text.

void TextBox::set_text(std::string text) {
    // Setting the same text again leaves the caret and view alone and does not call on_change.
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    caret_ = whole_position(text_, std::min(caret_, text_.size()));
    goal_column_.reset();
    relayout();
    // Unlike edit(), a multi-line box does not scroll to the caret here; it only pulls the view
    // back if the new text has too few rows.
    if (settings_.multi_line) {
        first_row_ = std::min(first_row_, last_first_row());
    } else {
        keep_caret_visible();
    }
    if (on_change) {
        on_change();
    }
}

// Replaces count bytes at pos and leaves the caret after the inserted part; a deletion passes an
// empty insert. pos must not exceed the text's size, or std::string::replace throws. on_change
// comes last, so that a handler sees text, caret and rows already in agreement.
void TextBox::edit(std::size_t pos, std::size_t count, std::string_view insert) {
    text_.replace(pos, count, insert);
    caret_ = pos + insert.size();
    goal_column_.reset();
    relayout();
    keep_caret_visible();
    if (on_change) {
        on_change();
    }
}

std::string TextBox::filter_paste(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == kCr || byte == kLf) {
            if (!settings_.multi_line) {
                // A single-line box keeps just the part before the first line end.
                break;
            }
            // Every kind of line end becomes CR LF.
            out += "\r\n";
            // The CR LF just added stands for the whole pair; without this skip its LF would add a
            // second line break.
            if (byte == kCr && i + 1 < text.size() && text[i + 1] == kLf) {
                ++i;
            }
        } else if (printable(byte)) {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

void TextBox::handle_paste(std::string_view text) {
    const std::string insert = filter_paste(text);
    // A paste with nothing usable in it is no edit and does not call on_change.
    if (!insert.empty()) {
        edit(caret_, 0, insert);
    }
}

// The caret and the view.

std::size_t TextBox::step_back(std::size_t position) const {
    if (position == 0) {
        return 0;
    }
    // From position 3 in a, CR, LF, b this gives 1, so Backspace removes the whole line break.
    return position >= 2 && is_crlf_at(text_, position - 2) ? position - 2 : position - 1;
}

std::size_t TextBox::step_forward(std::size_t position) const {
    if (position >= text_.size()) {
        return text_.size();
    }
    return is_crlf_at(text_, position) ? position + 2 : position + 1;
}

void TextBox::move_caret(std::size_t position) {
    caret_ = std::min(position, text_.size());
    // Forgets the column kept for vertical moves, so the next Up or Down starts from the new
    // place.
    goal_column_.reset();
    keep_caret_visible();
}

void TextBox::move_rows(long delta) {
    const std::size_t row = row_of(rows_, caret_);
    // The wanted column outlives short rows: going down from column 10 through a row that ends at
    // 4 puts the caret at 4, then back at 10 on the next row that is long enough.
    const std::size_t column = goal_column_.value_or(caret_ - rows_[row].begin);
    const long last = static_cast<long>(rows_.size()) - 1;
    const auto target =
        static_cast<std::size_t>(std::clamp(static_cast<long>(row) + delta, 0L, last));
    const TextRow& to = rows_[target];
    caret_ = to.begin + std::min(column, to.caret_end() - to.begin);
    // Stores the wanted column, not the one reached, after the limit to the row's end.
    goal_column_ = column;
    keep_caret_visible();
}

void TextBox::move_page(long direction) {
    // The view moves by a page first, so that the caret keeps its row in it.
    const long delta = direction * static_cast<long>(page_rows());
    // With pages of 10, first row 5 and the caret on row 8, PageDown shows row 15 first and puts
    // the caret on 18, still three rows below the top, provided the text is long enough.
    scroll_to(static_cast<std::size_t>(std::max(static_cast<long>(first_row_) + delta, 0L)));
    move_rows(delta);
}

void TextBox::scroll_to(std::size_t first_row) {
    // The caret stays where it is, so wheel and scroll bar can move it out of view.
    first_row_ = std::min(first_row, last_first_row());
}

void TextBox::keep_caret_visible() {
    if (settings_.multi_line) {
        keep_caret_row_visible();
    } else {
        keep_caret_column_visible();
    }
}

void TextBox::keep_caret_row_visible() {
    const std::size_t row = row_of(rows_, caret_);
    if (row < first_row_) {
        first_row_ = row;
    } else if (row >= first_row_ + page_rows()) {
        // Makes the caret's row the last one shown: row 9 with a page of 4 gives 6, showing rows 6
        // to 9.
        first_row_ = row + 1 - page_rows();
    }
    // After a deletion there may be fewer rows, and this moves the view back to fill the page.
    first_row_ = std::min(first_row_, last_first_row());
}

void TextBox::keep_caret_column_visible() {
    const auto width = static_cast<std::size_t>(std::max(text_area().width, 1));
    if (caret_ < width) {
        first_column_ = 0;
    } else if (caret_ < first_column_) {
        first_column_ = caret_;
    } else if (caret_ >= first_column_ + width) {
        // Puts the caret in the last column: caret 12 in a width of 10 gives 3.
        first_column_ = caret_ + 1 - width;
    }
    // No blank room right of the caret cell after the end while bytes are
    // scrolled off at the left.
    const std::size_t last_first = text_.size() + 1 > width ? text_.size() + 1 - width : 0;
    // The + 1 in last_first counts the caret's cell after the text, so 12 bytes in a width of 10
    // may scroll to 3.
    first_column_ = std::min(first_column_, last_first);
}

std::optional<Point> TextBox::caret_cell() const {
    const Rect area = text_area();
    if (area.width <= 0 || area.height <= 0) {
        return std::nullopt;
    }
    std::size_t row = 0;
    std::size_t column = caret_ - first_column_;
    if (settings_.multi_line) {
        row = row_of(rows_, caret_);
        // A caret scrolled out of view has no cell, and draw() then sets no cursor.
        if (row < first_row_ || row >= first_row_ + page_rows()) {
            return std::nullopt;
        }
        column = caret_ - rows_[row].begin;
        row -= first_row_;
    }
    // The caret after a row that fills the width stays in its last column.
    column = std::min(column, static_cast<std::size_t>(area.width - 1));
    return Point{area.left + static_cast<int>(column), area.top + static_cast<int>(row)};
}

// A point outside the text takes the nearest place: left or above counts as 0, below as the last
// row, and past a row's end as its last caret position.
std::size_t TextBox::position_at(Point p) const {
    const Rect area = text_area();
    const auto column = static_cast<std::size_t>(std::max(p.x - area.left, 0));
    if (!settings_.multi_line) {
        return whole_position(text_, std::min(first_column_ + column, text_.size()));
    }
    const std::size_t row = std::min(
        first_row_ + static_cast<std::size_t>(std::max(p.y - area.top, 0)), rows_.size() - 1);
    const TextRow& at = rows_[row];
    return at.begin + std::min(column, at.caret_end() - at.begin);
}

// Drawing.

void TextBox::draw(ScreenBuffer& screen) const {
    const Rect outer = bounds();
    const ClipScope clip(screen, outer);
    const Colour fore = settings_.fore_color;
    const Colour back = settings_.back_color;
    screen.fill(outer, ' ', fore, back);
    if (framed()) {
        draw_single_box(screen, outer, fore, back);
    }
    draw_text(screen);
    if (has_scroll_bar() && inner_area().width > 0) {
        scroll_bar().draw(screen, fore, back);
    }
    if (shows_focus()) {
        const auto cell = caret_cell();
        if (cell && screen.clip().contains(*cell)) {
            screen.cursor = cell;
        }
        // With the caret scrolled out of sight, the box's first text cell.
        const Rect area = text_area();
        screen.mark_focus(cell.value_or(Point{area.left, area.top}));
    }
}

void TextBox::draw_text(ScreenBuffer& screen) const {
    const Rect area = text_area();
    if (area.width <= 0) {
        return;
    }
    const Colour fore = settings_.fore_color;
    const Colour back = settings_.back_color;
    const std::string_view text = text_;
    const auto width = static_cast<std::size_t>(area.width);
    if (settings_.multi_line) {
        // Rows after the end of the text need no work, as draw() has already filled the box with
        // blanks.
        for (std::size_t i = 0; i < page_rows() && first_row_ + i < rows_.size(); ++i) {
            const TextRow& row = rows_[first_row_ + i];
            screen.write(area.left, area.top + static_cast<int>(i),
                         text.substr(row.begin, std::min(row.length, width)), fore, back);
        }
    } else if (area.height > 0 && first_column_ < text.size()) {
        screen.write(area.left, area.top, text.substr(first_column_, width), fore, back);
    }
}

// Input.

bool TextBox::handle_key(const KeyEvent& key) {
    if (key.alt) {
        return false;
    }
    const bool multi = settings_.multi_line;
    switch (key.key) {
        case Key::Character:
            if (key.ctrl || !printable(key.ch)) {
                return false;
            }
            edit(caret_, 0, std::string(1, static_cast<char>(key.ch)));
            return true;
        case Key::Enter:
            // A single-line box reports Enter as unused instead of inserting a line break.
            if (!multi) {
                return false;
            }
            edit(caret_, 0, "\r\n");
            return true;
        case Key::Backspace:
            // At the start there is nothing to remove, yet the key still counts as used.
            if (caret_ > 0) {
                const std::size_t from = step_back(caret_);
                edit(from, caret_ - from, {});
            }
            return true;
        case Key::Delete:
            if (caret_ < text_.size()) {
                edit(caret_, step_forward(caret_) - caret_, {});
            }
            return true;
        case Key::Left:
            move_caret(step_back(caret_));
            return true;
        case Key::Right:
            move_caret(step_forward(caret_));
            return true;
        case Key::Home:
            // Ctrl, or a single-line box, goes to the start of the whole text; the multi test also
            // keeps the empty rows_ from being indexed.
            move_caret(multi && !key.ctrl ? rows_[row_of(rows_, caret_)].begin : 0);
            return true;
        case Key::End:
            move_caret(multi && !key.ctrl ? rows_[row_of(rows_, caret_)].caret_end()
                                          : text_.size());
            return true;
        case Key::Up:
        case Key::Down:
            if (!multi) {
                return false;
            }
            move_rows(key.key == Key::Up ? -1 : 1);
            return true;
        case Key::PageUp:
        case Key::PageDown:
            if (!multi) {
                return false;
            }
            move_page(key.key == Key::PageUp ? -1 : 1);
            return true;
        default:
            return false;
    }
}

bool TextBox::handle_mouse(const MouseEvent& mouse) {
    const Point p{mouse.x, mouse.y};
    switch (mouse.action) {
        case MouseAction::WheelUp:
            if (!settings_.multi_line) {
                return false;
            }
            scroll_to(first_row_ > kWheelRows ? first_row_ - kWheelRows : 0);
            return true;
        case MouseAction::WheelDown:
            if (!settings_.multi_line) {
                return false;
            }
            scroll_to(first_row_ + kWheelRows);
            return true;
        case MouseAction::Drag:
            if (!dragging_thumb_) {
                return false;
            }
            // The pointer may leave the bar during a drag, because first_after_drag() limits y to
            // the track.
            scroll_to(scroll_bar().first_after_drag(p.y));
            return true;
        case MouseAction::Release: {
            // Read before it is cleared, so that the release counts as used only when it ends a
            // thumb drag.
            const bool was_dragging = dragging_thumb_;
            dragging_thumb_ = false;
            return was_dragging;
        }
        case MouseAction::Press:
            break;
    }
    return mouse.button == 0 && press(p);
}

bool TextBox::press(Point p) {
    if (!bounds().contains(p)) {
        return false;
    }
    if (has_scroll_bar()) {
        const ListScrollBar bar = scroll_bar();
        // Tested before the text, and a press on the thumb only starts a drag; the view moves with
        // the first Drag event.
        if (bar.column.contains(p)) {
            if (bar.on_thumb(p.y)) {
                dragging_thumb_ = true;
            } else {
                scroll_to(bar.first_after_press(p.y));
            }
            return true;
        }
    }
    if (text_area().contains(p)) {
        move_caret(position_at(p));
    }
    // A press on the border is used too, but leaves the caret in place.
    return true;
}

}  // namespace runtime
