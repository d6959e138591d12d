#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"
#include "forms/control.h"
#include "forms/list_position.h"

namespace runtime {

// A drive list has no caption, no text and no BorderStyle.
struct DriveListSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Colour back_color = Colour::LightGrey;
    Colour fore_color = Colour::Black;
    int tab_index = 0;
    bool tab_stop = true;
};

// A one-line drop-down list of the drives that exist, A: to Z:. Each entry is
// the letter and a colon, then " [label]" or " [network name]" where the drive
// has one. At creation the current DOS drive is selected.
class DriveList : public Control {
  public:
    DriveList(Container& container, DriveListSettings settings);

    const DriveListSettings& settings() const { return settings_; }

    // The drive value: the text of the selected entry.
    const std::string& drive() const;
    // Uses only the first character, case-folded: an empty text is refused
    // with 5, a drive that does not exist with 68; the selected drive changes
    // nothing; another drive is selected and Change runs before this returns.
    void set_drive(std::string_view value);

    std::function<void()> on_change;

    void draw(ScreenBuffer& screen) const override;
    bool handle_key(const KeyEvent& key) override;
    bool handle_mouse(const MouseEvent& mouse) override;
    void draw_overlay(ScreenBuffer& screen) const override;
    bool overlay_contains(Point p) const override;
    void close_overlay() override { close_drop_down(); }
    void focus_lost() override;

    bool dropped_down() const override { return open_; }
    // The drive of a drop-down entry; nothing elsewhere.
    std::string item_at(Point p) const override;

  private:
    // The entry of a drive letter, or entries_.size() when it does not exist.
    std::size_t find_letter(char letter) const;
    // Selects an entry as the user does: Change runs when it is another one.
    void choose(std::size_t index);

    void open_drop_down();
    void close_drop_down() { open_ = false; }
    void toggle_drop_down();
    bool handle_drop_down_key(const KeyEvent& key);
    bool handle_closed_key(const KeyEvent& key);
    // Every mouse event inside the drop-down, its border included, is its own.
    void handle_drop_down_mouse(const MouseEvent& mouse);
    // Moves the drop-down's highlight and keeps it in view.
    void highlight(std::size_t index);
    bool opens_below() const;
    // The drop-down's entries, and they with their border.
    Rect overlay_area() const;
    Rect overlay_frame() const;
    std::size_t overlay_rows() const;
    bool overlay_scrolls() const { return entries_.size() > overlay_rows(); }

    DriveListSettings settings_;
    std::vector<std::string> entries_;
    std::size_t selected_ = 0;
    bool open_ = false;
    ListPosition position_;  // of the drop-down
};

}  // namespace runtime
