/*
 * Builds a message form whose size follows its text: the message is split into lines, a box is
 * centred around them, and each line becomes a control above the OK button. The public constructor
 * splits the message once and delegates, so the same lines size the form, place the button and
 * fill the line controls.
 */
#include "forms/message_box.h"

#include <algorithm>

#include "screen/clip_scope.h"

namespace runtime {

namespace {

constexpr Colour kBoxBack = Colour::LightGrey;
constexpr Colour kBoxFore = Colour::Black;
constexpr int kButtonWidth = 10;
constexpr int kButtonHeight = 3;

}  // namespace

// One line of the message, as a control that never takes the focus.
class MessageBoxForm::MessageLine : public Control {
  public:
    // The base is initialised before text_, so the width is read from text before the move takes
    // its contents.
    MessageLine(Container& container, int top, std::string text)
        : Control(container,
                  ControlSettings{
                      .left = 1, .top = top, .width = static_cast<int>(text.size()), .height = 1}),
          text_(std::move(text)) {}
    bool can_take_focus() const override { return false; }
    void draw(ScreenBuffer& screen) const override {
        const ClipScope clip(screen, bounds());
        screen.write(bounds().left, bounds().top, text_, kBoxFore, kBoxBack);
    }

  private:
    std::string text_;
};

std::vector<std::string> MessageBoxForm::split_lines(std::string_view message) {
    // Starting with one line gives an empty message a blank line; a line end at the very end
    // likewise leaves an empty last line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

Rect MessageBoxForm::box_bounds(const std::vector<std::string>& lines, std::string_view title) {
    int longest = 0;
    for (const auto& line : lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
    }
    const int w = std::max({longest, static_cast<int>(title.size()) + 2, kButtonWidth});
    const int count = static_cast<int>(lines.size());
    // A 20-character line under a short title gives w = 20, width 24 and left 40 - 12 = 28. The 7
    // extra rows are two borders, two blank rows and the three of the button.
    return Rect{40 - (w + 4) / 2, (kScreenHeight - 7 - count) / 2, w + 4, count + 7};
}

namespace {

FormSettings box_settings(const Rect& box, std::string_view title) {
    return FormSettings{.caption = std::string(title),
                        .left = box.left,
                        .top = box.top,
                        .width = box.width,
                        .height = box.height,
                        .back_color = kBoxBack,
                        .fore_color = kBoxFore,
                        .border_style = 1};
}

// The final - 1 turns a column of the box into a client column: a box 24 wide puts the button at
// 14 / 2 - 1 = 6.
CommandButtonSettings button_settings(const Rect& box, std::size_t line_count) {
    // In client coordinates, one cell inside the border: a blank row, the
    // lines, a blank row, then the button.
    return CommandButtonSettings{.left = (box.width - kButtonWidth) / 2 - 1,
                                 .top = static_cast<int>(line_count) + 2,
                                 .width = kButtonWidth,
                                 .height = kButtonHeight,
                                 .caption = "OK",
                                 .back_color = Colour::Cyan,
                                 .tab_index = 0,
                                 .is_default = true,
                                 .is_cancel = true};
}

}  // namespace

MessageBoxForm::MessageBoxForm(Application& app, std::string_view message, std::string_view title)
    : MessageBoxForm(app, split_lines(message), title) {}

// The Form base is complete before OK is built, which is why bounds() can be used to place the
// button.
MessageBoxForm::MessageBoxForm(Application& app, const std::vector<std::string>& lines,
                               std::string_view title)
    : Form(app, "MSGBOX", box_settings(box_bounds(lines, title), title)),
      OK(*this, button_settings(bounds(), lines.size())) {
    int top = 1;
    for (const auto& line : lines) {
        line_controls_.push_back(std::make_unique<MessageLine>(*this, top++, line));
    }
    // Nothing may follow the unload in this handler, since the Application owns the form only
    // until then.
    OK.on_click = [this] { this->app().unload(*this); };
}

// Defined where MessageLine is a complete type, which destroying the unique_ptrs requires.
MessageBoxForm::~MessageBoxForm() = default;

}  // namespace runtime
