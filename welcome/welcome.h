#pragma once

#include <string>
#include <string_view>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/text_box.h"
#include "screen/colour.h"

namespace welcome {

// The first screen of the installer, the start-up form of WELCOME: a fixed,
// scrollable introduction; OK hands over to PLACIFY, Quit ends the
// installation.
class Welcome : public runtime::Form {
  public:
    explicit Welcome(runtime::Application& app);

    // The fixed introduction, built afresh from its constant lines.
    static std::string welcome_text();

    void Form_Load() override;

    // The design: the form itself, then its controls in control order, each
    // under the name it was created with, which the event procedures carry.

    // The module WELCOME. The whole screen, blue with black ink and no border,
    // so that the caption is never shown: every setting but the caption is a
    // form's default.
    static constexpr std::string_view kModule = "WELCOME";
    static runtime::FormSettings design() { return {.caption = "Welcome"}; }
    // The introduction, rebuilt after every edit (Text1_Change).
    runtime::TextBox Text1{*this,
                           {.left = 2,
                            .top = 1,
                            .width = 76,
                            .height = 19,
                            .text = "",
                            .back_color = runtime::Colour::BrightWhite,
                            .fore_color = runtime::Colour::Black,
                            .border_style = 1,
                            .tab_index = 0,
                            .tab_stop = true,
                            .multi_line = true,
                            .scroll_bars = 2}};
    // The OK button, which hands over to PLACIFY (OK_Click). It is the Default
    // button: Enter clicks it from every control, Text1 included.
    runtime::CommandButton OK{*this,
                              {.left = 23,
                               .top = 21,
                               .width = 10,
                               .height = 3,
                               .caption = "OK",
                               .back_color = runtime::Colour::LightGrey,
                               .tab_index = 1,
                               .tab_stop = true,
                               .is_default = true}};
    // The Quit button: ends the installation (Command1_Click).
    runtime::CommandButton Command1{*this,
                                    {.left = 45,
                                     .top = 21,
                                     .width = 10,
                                     .height = 3,
                                     .caption = "Quit",
                                     .back_color = runtime::Colour::LightGrey,
                                     .tab_index = 2,
                                     .tab_stop = true}};

  private:
    void Text1_Change();
    void OK_Click();
    void Command1_Click();
};

}  // namespace welcome
