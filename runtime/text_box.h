#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/control.h"

namespace runtime {

// A text box: one line that scrolls sideways, or several lines (MultiLine)
// with a vertical scroll bar (ScrollBars 2) that break at the box width at the
// last blank, at CR LF and at a lone CR.
class TextBox : public Control {
public:
    TextBox(Container& container, Settings settings);

    const std::string& text() const { return text_; }
    // Assigning the text it already holds changes nothing and raises no Change.
    void set_text(std::string text);

    // The Change event: the text changed, by an assignment or by an edit.
    std::function<void()> on_change;

    void draw(ScreenBuffer& screen) const override;
    bool handle_key(const KeyEvent& key) override;
    bool handle_mouse(const MouseEvent& mouse) override;

private:
    std::string text_;
    // Implementation state (caret, scroll position, line layout) lives below.
};

}  // namespace runtime
