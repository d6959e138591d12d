#pragma once

#include <string_view>

#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/form.h"
#include "forms/frame.h"
#include "forms/text_box.h"
#include "screen/colour.h"

namespace location {

// The installation-location screen, the start-up form of PLACIFY: the source
// drive and directory, the target directory and the first network drive.
// Its three answers are the text of DirPath, the text of Text3 and the drive
// value of Drive3; the form keeps nothing else.
class Installd : public runtime::Form {
  public:
    // Attaches the handlers in its body, when the controls below have already been built.
    explicit Installd(runtime::Application& app);

    // Runs its steps in order, each trapped on its own. With no record the open fails, the reads
    // on the closed file fail too, and the controls are given C:\, C:\SENTRIVO and F:\. A later
    // failure, such as a recorded drive that is refused, also resets all three answers, so the
    // steps still to come use defaults although the file was read. DirPath is set after Dir1, to
    // replace what Dir1_Change may have put there.
    void Form_Load() override;

    // The design: the form itself, then its controls in control order (a
    // container is declared before what it holds), each under the name it was
    // created with, which the event procedures carry.

    // The module INSTALLD. The whole screen, blue with black ink and no border,
    // so that the caption is never shown: every setting but the caption is a
    // form's default.
    static constexpr std::string_view kModule = "INSTALLD";
    static runtime::FormSettings design() { return {.caption = "VORNIKAST"}; }
    // The first title line, the product's name.
    runtime::TextBox Text1{*this,
                           {.left = 36,
                            .top = 0,
                            .width = 9,
                            .height = 1,
                            .text = "Sentrivox",
                            .back_color = runtime::Colour::Blue,
                            .fore_color = runtime::Colour::BrightWhite,
                            .border_style = 0,
                            .tab_index = 10,
                            .tab_stop = false}};
    // The second title line.
    runtime::TextBox Text2{*this,
                           {.left = 29,
                            .top = 1,
                            .width = 24,
                            .height = 1,
                            .text = "Installation Location",
                            .back_color = runtime::Colour::Blue,
                            .fore_color = runtime::Colour::BrightWhite,
                            .border_style = 0,
                            .tab_index = 0,
                            .tab_stop = false}};
    // The OK button: checks the target and commits the answers (Command1_Click).
    runtime::CommandButton Command1{*this,
                                    {.left = 13,
                                     .top = 21,
                                     .width = 12,
                                     .height = 3,
                                     .caption = "OK",
                                     .back_color = runtime::Colour::LightGrey,
                                     .tab_index = 6,
                                     .tab_stop = true}};
    // The Help button: shows the help window Helpdir modally (Command3_Click).
    runtime::CommandButton Command3{*this,
                                    {.left = 53,
                                     .top = 21,
                                     .width = 12,
                                     .height = 3,
                                     .caption = "Help",
                                     .back_color = runtime::Colour::LightGrey,
                                     .tab_index = 8,
                                     .tab_stop = true}};
    // "Installing From:", around the three controls of the source.
    runtime::Frame Frame1{*this,
                          {.left = 3,
                           .top = 4,
                           .width = 42,
                           .height = 10,
                           .caption = "Installing From:",
                           .back_color = runtime::Colour::LightCyan,
                           .fore_color = runtime::Colour::Black,
                           .tab_index = 11}};
    // The source directory; opening one copies its path into DirPath
    // (Dir1_Change).
    runtime::DirList Dir1{Frame1,
                          {.left = 1,
                           .top = 2,
                           .width = 36,
                           .height = 6,
                           .back_color = runtime::Colour::BrightWhite,
                           .fore_color = runtime::Colour::Black,
                           .tab_index = 3,
                           .tab_stop = true}};
    // "Installing To:", around the target.
    runtime::Frame Frame2{*this,
                          {.left = 3,
                           .top = 15,
                           .width = 42,
                           .height = 3,
                           .caption = "Installing To:",
                           .back_color = runtime::Colour::LightCyan,
                           .fore_color = runtime::Colour::Black,
                           .tab_index = 12}};
    // The target directory, the second answer.
    runtime::TextBox Text3{Frame2,
                           {.left = 1,
                            .top = 0,
                            .width = 36,
                            .height = 1,
                            .text = "",
                            .back_color = runtime::Colour::BrightWhite,
                            .fore_color = runtime::Colour::Black,
                            .border_style = 1,
                            .tab_index = 4,
                            .tab_stop = true}};
    // "Network Drive:", around the network drive.
    runtime::Frame Frame3{*this,
                          {.left = 48,
                           .top = 4,
                           .width = 28,
                           .height = 10,
                           .caption = "Network Drive:",
                           .back_color = runtime::Colour::LightCyan,
                           .fore_color = runtime::Colour::Black,
                           .tab_index = 9}};
    // The source drive; choosing one moves Dir1 there (Drive1_Change).
    runtime::DriveList Drive1{Frame1,
                              {.left = 2,
                               .top = 0,
                               .width = 23,
                               .height = 1,
                               .back_color = runtime::Colour::BrightWhite,
                               .fore_color = runtime::Colour::Black,
                               .tab_index = 1,
                               .tab_stop = true}};
    // The network drive, the third answer.
    runtime::DriveList Drive3{Frame3,
                              {.left = 1,
                               .top = 1,
                               .width = 23,
                               .height = 1,
                               .back_color = runtime::Colour::BrightWhite,
                               .fore_color = runtime::Colour::Black,
                               .tab_index = 5,
                               .tab_stop = true}};
    // The source path, the first answer; leaving it moves Dir1 to what was
    // typed (DirPath_LostFocus).
    runtime::TextBox DirPath{Frame1,
                             {.left = 2,
                              .top = 1,
                              .width = 34,
                              .height = 1,
                              .text = "",
                              .back_color = runtime::Colour::BrightWhite,
                              .fore_color = runtime::Colour::Black,
                              .border_style = 1,
                              .tab_index = 2,
                              .tab_stop = true}};
    // The Quit button: ends the program (Quit_Click).
    runtime::CommandButton Quit{*this,
                                {.left = 33,
                                 .top = 21,
                                 .width = 12,
                                 .height = 3,
                                 .caption = "Quit",
                                 .back_color = runtime::Colour::LightGrey,
                                 .tab_index = 7,
                                 .tab_stop = true}};

  private:
    // A run error from the move, whatever its number, gives the same "Drive Not Ready." message,
    // and the form stays in use.
    void Drive1_Change();
    // Overwrites DirPath, including text typed there.
    void Dir1_Change();
    // A refusal shows the error's own text; DirPath is not set back.
    void DirPath_LostFocus();
    // Stops at an empty target or a single blank. Two blanks get as far as commit(), whose check
    // of the copy command refuses them before anything is written.
    void Command1_Click();
    void Command3_Click();
    // Ends with exit code 0 and leaves an earlier record as it was.
    void Quit_Click();
};

}  // namespace location
