/*
 * Shows a directory as a list: its chain of parents from the root down, itself last, then its
 * subdirectories. One index runs through both parts, so an index below chain_.size() means a level
 * of the chain and a higher one a subdirectory. Opening an entry or setting the path goes through
 * read(), which does the DOS calls that can fail and leaves the list alone, and then show(), which
 * replaces path_, chain_ and listing_ together and runs on_change.
 */
#include "forms/dir_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/codepage.h"
#include "dos/run_error.h"
#include "dos/services.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/list_position.h"
#include "screen/glyphs.h"

namespace runtime {

namespace {

constexpr std::size_t kPathCharacters = 128;
constexpr std::uint8_t kOpenDirectory = glyph::kTriangleDown;
constexpr std::uint8_t kClosedDirectory = 0x10;  // the PC's right-pointing triangle

// The path as the list takes it: blanks, tabs and bracketed parts dropped, at
// most 128 characters, capitals, no trailing backslash but at a root.
std::string clean_path(std::string_view value) {
    std::string cleaned;
    int brackets = 0;
    for (const char c : value) {
        if (c == '[') {
            ++brackets;
        } else if (c == ']' && brackets > 0) {
            --brackets;
        } else if (brackets == 0 && c != ' ' && c != '\t') {
            cleaned.push_back(c);
        }
    }
    if (cleaned.size() > kPathCharacters) {
        cleaned.resize(kPathCharacters);
    }
    const bool root = cleaned == "\\" || (cleaned.size() == 3 && cleaned[1] == ':');
    if (!root && cleaned.size() > 1 && cleaned.back() == '\\') {
        cleaned.pop_back();
    }
    return base::to_upper(cleaned);
}

// "C:\A\B" as "C:\", "A", "B".
std::vector<std::string> chain_of(const std::string& path) {
    // A path in another form becomes a single entry, so the chain is never empty and chain_.size()
    // - 1 is a valid index everywhere below.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
        return {path};
    }
    std::vector<std::string> chain{path.substr(0, 3)};
    std::size_t start = 3;
    while (start < path.size()) {
        // In "C:\A\B" the search from 3 ends at 4 and yields "A"; the one from 5 finds no
        // backslash, is cut to the size 6 and yields "B". Doubled backslashes give an empty part,
        // which is skipped.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) {
            chain.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return chain;
}

// Puts a drive's current directory back unless restore() has done it, also
// when the test of another directory fails half-way.
class CurrentDirectoryKeeper {
  public:
    CurrentDirectoryKeeper(dos::Services& dos, std::string previous)
        : dos_(dos), previous_(std::move(previous)) {}
    ~CurrentDirectoryKeeper() {
        if (pending_) {
            try {
                dos_.change_directory(previous_);
            } catch (const dos::RunError&) {
                // The failure that brought us here is the one to report.
            }
        }
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

    void restore() {
        // Cleared first, so that a failure of this change reaches the caller and the destructor
        // does not try it a second time.
        pending_ = false;
        dos_.change_directory(previous_);
    }

  private:
    dos::Services& dos_;
    std::string previous_;
    bool pending_ = true;
};

}  // namespace

DirList::DirList(Container& container, DirListSettings settings)
    : Control(container, common_settings(settings)), settings_(settings), dos_(form().app().dos()) {
    path_ = dos_.current_directory(dos_.current_drive());
    chain_ = chain_of(path_);
    // The highlight needs no listing: the chain comes first.
    position_.highlight(chain_.size() - 1, chain_.size(), visible_rows());
}

const dos::FolderNames& DirList::subdirectories() const {
    // Read on first need. A failure is stored as an empty listing, so later calls, such as those
    // from drawing, do not go to the disk again until show() or reread() replaces it.
    if (!listing_) {
        try {
            listing_ = dos_.subdirectories(path_);
        } catch (const dos::RunError&) {
            // A current directory that cannot be listed still shows its chain;
            // the program must be able to start in it.
            listing_ = std::make_shared<const dos::FolderNames>();
        }
    }
    return *listing_;
}

void DirList::set_path(std::string_view value) {
    // A RunError from read() goes to the caller with the list unchanged, unlike in
    // open_highlighted(), which handles it.
    show(read(clean_path(value)));
}

DirList::Listing DirList::read(const std::string& directory) {
    const bool names_drive = directory.size() >= 2 && directory[1] == ':';
    const char drive = names_drive ? directory[0] : dos_.current_drive();
    std::string previous = dos_.current_directory(drive);
    std::string tested = previous;
    // "D:" or an empty value stands for the drive's current directory, which is already known, so
    // no change of directory is needed.
    const bool drive_alone = names_drive ? directory.size() == 2 : directory.empty();
    if (!drive_alone) {
        CurrentDirectoryKeeper keeper(dos_, std::move(previous));
        dos_.change_directory(directory);
        // Changing there and asking back proves that the directory exists and gives its full path:
        // with C:\A current, "SUB" becomes "C:\A\SUB". The old directory is put back before the
        // listing is read, so the list never moves the program's current directory for good.
        tested = dos_.current_directory(drive);
        keeper.restore();
    }
    dos::Subdirectories subdirectories = dos_.subdirectories(tested);
    return {std::move(tested), std::move(subdirectories)};
}

void DirList::show(Listing listing) {
    path_ = std::move(listing.path);
    chain_ = chain_of(path_);
    listing_ = std::move(listing.subdirectories);
    position_.first_shown = 0;
    // Comes after the new chain and listing are in place, because it works with the new entry
    // count. The opened directory itself gets the highlight.
    highlight(chain_.size() - 1);
    // Last, so that the handler sees the finished state. It also runs when the path is the same as
    // before.
    if (on_change) {
        on_change();
    }
}

std::string DirList::entry_path(std::size_t index) const {
    if (index < chain_.size()) {
        std::string path = chain_.front();
        for (std::size_t level = 1; level <= index; ++level) {
            // The root already ends in a backslash, so the separator starts at the second level:
            // "C:\", "A", "B" with index 2 gives "C:\A\B".
            if (level > 1) {
                path += '\\';
            }
            path += chain_[level];
        }
        return path;
    }
    const std::size_t sub = index - chain_.size();
    const dos::FolderNames& names = subdirectories();
    // An index past the listing falls back to the directory shown.
    if (sub >= names.size()) {
        return path_;
    }
    std::string path = path_;
    if (!path.ends_with('\\')) {
        path += '\\';
    }
    path += names[sub].view();
    return path;
}

void DirList::open_highlighted() {
    Listing listing;
    try {
        // The last entry of the chain is the directory already shown; opening it reads its listing
        // afresh.
        listing = read(entry_path(position_.highlighted));
    } catch (const dos::RunError&) {
        // The directory has gone, or its drive cannot be read now: the open
        // is refused and the list shows what its directory holds now. A user's
        // action must not end the program; an error of the Change procedure
        // below still reaches it.
        reread();
        return;
    }
    show(std::move(listing));
}

void DirList::reread() {
    try {
        listing_ = dos_.subdirectories(path_);
    } catch (const dos::RunError&) {
        // The old listing stays when the directory cannot be read.
        return;
    }
    // With 6 entries left, a first row of 10 becomes 5. The subtraction cannot wrap, as the chain
    // holds at least one entry.
    position_.first_shown = std::min(position_.first_shown, entry_count() - 1);
    highlight(position_.highlighted);
}

std::size_t DirList::visible_rows() const {
    return static_cast<std::size_t>(std::max(settings_.height, 1));
}

void DirList::highlight(std::size_t index) {
    position_.highlight(index, entry_count(), visible_rows());
}

std::size_t DirList::entry_at(int y) const {
    // With the top at 5 and entry 3 shown first, y = 7 is row 2 and so entry 5. entry_count() is
    // the answer for "no entry"; a negative row is caught before the cast would make it huge.
    const int row = y - bounds().top;
    if (row < 0 || static_cast<std::size_t>(row) >= visible_rows()) {
        return entry_count();
    }
    return std::min(position_.first_shown + static_cast<std::size_t>(row), entry_count());
}

std::string DirList::entry_text(std::size_t index) const {
    const bool in_chain = index < chain_.size();
    // Each level of the chain stands one column further in, and the subdirectories share the next
    // one: under "C:\A" the root has no blanks, "A" one and the subdirectories two.
    std::string text(in_chain ? index : chain_.size(), ' ');
    text.push_back(static_cast<char>(in_chain ? kOpenDirectory : kClosedDirectory));
    text.push_back(' ');
    text +=
        in_chain ? std::string_view(chain_[index]) : subdirectories()[index - chain_.size()].view();
    return text;
}

void DirList::draw(ScreenBuffer& screen) const {
    draw_list(screen, bounds(), position_, entry_count(), visible_rows(), shows_focus(),
              settings_.fore_color, settings_.back_color,
              [this](std::size_t index) { return entry_text(index); });
    if (shows_focus()) {
        screen.mark_focus(position_.highlighted_cell(bounds()));
    }
}

std::string DirList::item_at(Point p) const {
    const Rect own = bounds();
    const bool on_bar = scrolls() && p.x == own.right() - 1;
    const std::size_t index = entry_at(p.y);
    if (!own.contains(p) || on_bar || index >= entry_count()) {
        return {};
    }
    // The full path rather than the row, so that two presses on one row do not match when the list
    // has changed to other entries in between.
    return entry_path(index);
}

bool DirList::handle_key(const KeyEvent& key) {
    if (key.alt || key.ctrl) {
        return false;
    }
    if (key.key == Key::Enter) {
        open_highlighted();
        return true;
    }
    // Moving the highlight opens nothing and does not run on_change; that takes Enter or a
    // double-click.
    return position_.move_highlight(key.key, entry_count(), visible_rows());
}

bool DirList::handle_mouse(const MouseEvent& mouse) {
    const Rect own = bounds();
    const ListScrollBar bar = position_.scroll_bar(own, entry_count(), visible_rows());
    // The thumb follows the pointer also outside the list until the release.
    if (mouse.action == MouseAction::Drag || mouse.action == MouseAction::Release) {
        // Must come before the test of the bounds below, or a release outside the list would leave
        // the thumb held.
        if (dragging_thumb_) {
            position_.first_shown = bar.first_after_drag(mouse.y);
        }
        if (mouse.action == MouseAction::Release) {
            dragging_thumb_ = false;
        }
        return true;
    }
    if (!own.contains(Point{mouse.x, mouse.y})) {
        return false;
    }
    if (position_.wheel(mouse.action, entry_count(), visible_rows())) {
        return true;
    }
    if (mouse.button != 0) {
        return true;
    }
    if (scrolls() && mouse.x == own.right() - 1) {
        if (bar.on_thumb(mouse.y)) {
            dragging_thumb_ = true;
        } else {
            // The bar scrolls the view alone; the highlight stays on its entry, even out of sight.
            position_.first_shown = bar.first_after_press(mouse.y);
        }
        return true;
    }
    const std::size_t index = entry_at(mouse.y);
    if (index < entry_count()) {
        // Set directly, without highlight(): the entry pressed is on screen already, so nothing
        // has to scroll. A press below the last entry changes nothing.
        position_.highlighted = index;
        if (mouse.clicks == 2) {
            open_highlighted();
        }
    }
    return true;
}

}  // namespace runtime
