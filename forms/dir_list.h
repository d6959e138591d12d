#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"
#include "forms/control.h"
#include "forms/list_position.h"

namespace runtime {

// A directory list has no caption, no text and no BorderStyle.
struct DirListSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Colour back_color = Colour::LightGrey;
    Colour fore_color = Colour::Black;
    int tab_index = 0;
    bool tab_stop = true;
};

// The directory list: the chain of directories from the root down to its
// path, then the path's subdirectories. The arrows move the highlight; Enter
// or a double-click opens the highlighted directory.
class DirList : public Control {
  public:
    DirList(Container& container, DirListSettings settings);

    const DirListSettings& settings() const { return settings_; }

    // The full path in capitals: "C:\" for a root, else "C:\A\B".
    const std::string& path() const { return path_; }
    // Blanks and tabs are dropped, letters upper-cased, bracketed text ignored,
    // at most 128 characters count, a trailing backslash is accepted; a drive
    // alone means its current directory. The directory is tested by making it
    // the current directory of its drive and restoring that drive's previous
    // one: 76 when it does not exist, the drive's error (71, 68) when it cannot
    // be read. Then the list shows it and Change runs, also when unchanged.
    void set_path(std::string_view value);

    std::function<void()> on_change;

    void draw(ScreenBuffer& screen) const override;
    bool handle_key(const KeyEvent& key) override;
    bool handle_mouse(const MouseEvent& mouse) override;
    // The full path of the entry at p; nothing on the scroll bar or below
    // the entries.
    std::string item_at(Point p) const override;

    // The shown entries: the chain, then the subdirectories.
    std::size_t entry_count() const { return chain_.size() + subdirectories().size(); }
    // The full path an entry stands for.
    std::string entry_path(std::size_t index) const;
    std::size_t highlighted() const { return position_.highlighted; }

  private:
    struct Listing {
        std::string path;
        dos::Subdirectories subdirectories;
    };
    // Tests the directory (a cleaned path) on its drive and lists it: the
    // services hand out the list read before while the directory is unchanged.
    Listing read(const std::string& directory);
    // Shows a directory read before and runs Change.
    void show(Listing listing);
    // The subdirectories of the path, listed at the first need.
    const dos::FolderNames& subdirectories() const;
    // The user's open: a directory the list cannot read is refused.
    void open_highlighted();
    // Lists the shown directory again, where it still can be.
    void reread();
    void highlight(std::size_t index);
    std::size_t visible_rows() const;
    bool scrolls() const { return entry_count() > visible_rows(); }
    // An entry's row: indented by its level, its triangle, its name.
    std::string entry_text(std::size_t index) const;
    // The entry at a screen row, or entry_count() when none is there.
    std::size_t entry_at(int y) const;

    DirListSettings settings_;
    dos::Services& dos_;
    std::string path_;
    // "C:\", then one name per level down to the path.
    std::vector<std::string> chain_;
    // The start-up directory is listed only when it is first shown: the Load
    // procedure usually moves the list at once, perhaps elsewhere.
    // Shared with the services' cache of folder reads; null until listed.
    mutable dos::Subdirectories listing_;
    ListPosition position_;
    bool dragging_thumb_ = false;
};

}  // namespace runtime
