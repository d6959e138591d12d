#pragma once

#include <string>
#include <string_view>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/text_box.h"
#include "screen/colour.h"

namespace location {

// The installation help window, shown modally from the Help button. Closing
// unloads it, so every opening starts at the design position with the text
// from its first line.
class Helpdir : public runtime::Form {
  public:
    explicit Helpdir(runtime::Application& app);

    // The fixed help text, built afresh from its constant lines.
    static std::string help_text();

    void Form_Load() override;

    // The design: the form itself, then its controls in control order, each
    // under the name it was created with, which the event procedures carry.

    // The module HELPDIR: a cyan window with black ink and a single border
    // that carries the caption as its title; its client area is 65 x 18.
    static constexpr std::string_view kModule = "HELPDIR";
    static runtime::FormSettings design() {
        return {.caption = "Installation Help",
                .left = 6,
                .top = 2,
                .width = 67,
                .height = 20,
                .back_color = runtime::Colour::Cyan,
                .fore_color = runtime::Colour::Black,
                .border_style = 1};
    }
    // The help text, rebuilt after every edit (Text1_Change).
    runtime::TextBox Text1{*this,
                           {.left = 2,
                            .top = 1,
                            .width = 61,
                            .height = 12,
                            .text = "",
                            .back_color = runtime::Colour::LightGrey,
                            .fore_color = runtime::Colour::Black,
                            .border_style = 1,
                            .tab_index = 0,
                            .tab_stop = true,
                            .multi_line = true,
                            .scroll_bars = 2}};
    // The OK button, which closes the window (Command1_Click). Neither Default
    // nor Cancel: Enter closes only while it has the focus.
    runtime::CommandButton Command1{*this,
                                    {.left = 29,
                                     .top = 14,
                                     .width = 10,
                                     .height = 3,
                                     .caption = "OK",
                                     .back_color = runtime::Colour::LightGrey,
                                     .tab_index = 1,
                                     .tab_stop = true}};

  private:
    void Text1_Change();
    void Command1_Click();
};

}  // namespace location
