#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control.h"
#include "forms/list_scroll_bar.h"
#include "forms/text_layout.h"

namespace runtime {

struct TextBoxSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string text;
    Colour back_color = Colour::LightGrey;
    Colour fore_color = Colour::Black;
    int border_style = 0;  // 0 none, 1 single
    int tab_index = 0;
    bool tab_stop = true;
    bool multi_line = false;
    int scroll_bars = 0;  // 0 none, 2 vertical
};

// A text box: one line that scrolls sideways, or several lines (MultiLine)
// with a vertical scroll bar (ScrollBars 2) that break at the box width at the
// last blank, at CR LF and at a lone CR.
class TextBox : public Control {
  public:
    TextBox(Container& container, TextBoxSettings settings);

    const TextBoxSettings& settings() const { return settings_; }

    const std::string& text() const { return text_; }
    // Assigning the text it already holds changes nothing and raises no Change.
    // Otherwise the caret and the scroll position stay where they were, as far
    // as the new text allows, and Change runs.
    void set_text(std::string text);

    // The Change event: the text changed, by an assignment or by an edit.
    std::function<void()> on_change;

    void draw(ScreenBuffer& screen) const override;
    bool handle_key(const KeyEvent& key) override;
    bool handle_mouse(const MouseEvent& mouse) override;
    void handle_paste(std::string_view text) override;

    // Where the box stands, for tests and screen pictures.
    std::size_t caret() const { return caret_; }
    // The first display row shown (0 for a one-line box).
    int first_row() const { return static_cast<int>(first_row_); }
    // The display rows of the text (1 for a one-line box).
    int row_count() const { return settings_.multi_line ? static_cast<int>(rows_.size()) : 1; }
    // The first byte shown by a one-line box (0 for a multi-line box).
    std::size_t first_column() const { return first_column_; }

  private:
    TextBoxSettings settings_;
    std::string text_;
    std::size_t caret_ = 0;
    std::size_t first_row_ = 0;     // multi-line: the display row at the top
    std::size_t first_column_ = 0;  // one-line: the byte at the left edge
    std::vector<TextRow> rows_;     // multi-line: the layout of text_
    // The column Up and Down aim for while they move through shorter rows.
    std::optional<std::size_t> goal_column_;
    bool dragging_thumb_ = false;

    bool framed() const;
    bool has_scroll_bar() const;
    Rect inner_area() const;  // inside the border
    Rect text_area() const;   // inside the border, without the scroll bar
    std::size_t page_rows() const;
    std::size_t last_first_row() const;
    ListScrollBar scroll_bar() const;
    std::optional<Point> caret_cell() const;
    void draw_text(ScreenBuffer& screen) const;
    // A left press at p: on the scroll bar, in the text or elsewhere in the box.
    bool press(Point p);

    // Replaces count bytes at pos by insert, puts the caret after the
    // insertion and raises Change once.
    void edit(std::size_t pos, std::size_t count, std::string_view insert);
    void relayout();
    void move_caret(std::size_t position);
    void move_rows(long delta);
    void move_page(long direction);  // -1 up, 1 down
    void scroll_to(std::size_t first_row);
    void keep_caret_visible();
    void keep_caret_row_visible();     // multi-line
    void keep_caret_column_visible();  // one-line
    std::size_t step_back(std::size_t position) const;
    std::size_t step_forward(std::size_t position) const;
    std::size_t position_at(Point p) const;
    std::string filter_paste(std::string_view text) const;
};

}  // namespace runtime
