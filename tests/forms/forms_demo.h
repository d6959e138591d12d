/*
 * Gives the forms tests a program small enough to trace by hand. A click on a button of Main goes
 * through one shared handler, which appends to log and then runs whatever function the on map
 * holds under the button's caption; Help's entry opens Dialog modally and Quit's ends the
 * application. The DOS services record commands and give fixed or test-set answers. The points at
 * the end repeat the layout in screen cells, so moving a control means changing its point too.
 */
#pragma once

// A small demonstration program for the forms tests: a main form with a
// frame, command buttons (a Default and a Cancel one, one without a tab stop)
// and a dialog shown modally from the Help button.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/run_error.h"
#include "dos/services.h"
#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/frame.h"

namespace forms_demo {

using runtime::Colour;

// DOS services that no form of the demonstration needs beyond chaining and
// running commands.
class FakeDos : public dos::Services {
  public:
    std::vector<dos::Drive> drives() const override { return {dos::Drive{}}; }
    char current_drive() const override { return 'C'; }
    std::string current_directory(char /*drive*/) override { return "C:\\"; }
    void change_directory(std::string_view /*path*/) override {}
    dos::Subdirectories subdirectories(std::string_view /*directory*/) override { return {}; }
    dos::FolderStamp folder_stamp(std::string_view /*directory*/) override { return {}; }
    void make_directory(std::string_view /*path*/) override {}
    std::unique_ptr<dos::TextReader> open_input(std::string_view /*path*/) override {
        throw dos::RunError(dos::err::kFileNotFound);
    }
    std::unique_ptr<dos::TextWriter> create_output(std::string_view /*path*/) override {
        throw dos::RunError(dos::err::kPathNotFound);
    }
    // The command is recorded before the error check, so one that fails also shows up in commands.
    // With command_error at 0 the caller gets command_exit_code instead of an exception.
    int run_command(std::string_view command_line) override {
        commands.emplace_back(command_line);
        if (command_error != 0) {
            throw dos::RunError(command_error);
        }
        return command_exit_code;
    }
    // The name is used as given, with no check for an extension: EDIT yields C:\EDIT.EXE, while
    // EDIT.EXE would yield C:\EDIT.EXE.EXE.
    dos::ProgramFile open_program(std::string_view name) override {
        if (!program_exists) {
            throw dos::RunError(dos::err::kFileNotFound);
        }
        return dos::ProgramFile{.dos_path = "C:\\" + std::string(name) + ".EXE",
                                .host_path = "/nowhere/" + std::string(name) + ".EXE",
                                .file = {},
                                .drive_roots = {}};
    }

    bool program_exists = true;
    int command_exit_code = 0;
    int command_error = 0;
    std::vector<std::string> commands;
};

// Shown modally by the main form's Help button.
class Dialog : public runtime::Form {
  public:
    static constexpr int kLeft = 10;
    static constexpr int kTop = 5;

    // The handlers are set in the body because the buttons, being members, are constructed after
    // the Form base and before the body runs.
    explicit Dialog(runtime::Application& app)
        : Form(app, "DIALOG",
               {.caption = "Dialog",
                .left = kLeft,
                .top = kTop,
                .width = 30,
                .height = 10,
                .back_color = Colour::Cyan,
                .fore_color = Colour::Black,
                .border_style = 1}) {
        Close.on_click = [this] { this->app().unload(*this); };
        Hide.on_click = [this] { this->app().hide(*this); };
        // Raises an error inside the modal loop; nothing here catches it, and the report names
        // DIALOG, the name passed to Form above.
        Fail.on_click = [] { throw dos::RunError(dos::err::kDiskNotReady); };
        Mark.on_click = [this] { marked = true; };
    }

    void Form_Load() override { ++loads; }

    runtime::CommandButton Close{*this,
                                 {.left = 1,
                                  .top = 1,
                                  .width = 8,
                                  .height = 1,
                                  .caption = "Close",
                                  .tab_index = 0,
                                  .is_cancel = true}};
    runtime::CommandButton Hide{
        *this, {.left = 10, .top = 1, .width = 8, .height = 1, .caption = "Hide", .tab_index = 1}};
    runtime::CommandButton Fail{
        *this, {.left = 1, .top = 3, .width = 8, .height = 1, .caption = "Fail", .tab_index = 2}};
    runtime::CommandButton Mark{
        *this, {.left = 10, .top = 3, .width = 8, .height = 1, .caption = "Mark", .tab_index = 3}};
    int loads = 0;
    bool marked = false;
};

// The start-up form. Every event procedure appends to log.
class Main : public runtime::Form {
  public:
    explicit Main(runtime::Application& app)
        : Form(app, "MAIN",
               {.caption = "Demo",
                .left = 0,
                .top = 0,
                .width = 80,
                .height = 25,
                .back_color = Colour::Blue,
                .fore_color = Colour::BrightWhite,
                .border_style = 1}) {
        for (runtime::CommandButton* button : {&A, &B, &OK, &Cancel, &Help, &Quit}) {
            button->on_click = [this, button] {
                // Logged before the extra work, so the entry is there even when that work throws.
                log.push_back(button->caption() + ".Click");
                // The lookup happens at click time, which lets a test add or replace an entry
                // after construction. For a caption without one, such as A, operator[] inserts an
                // empty function, which tests false and is skipped.
                if (on[button->caption()]) {
                    on[button->caption()]();
                }
            };
            button->on_lost_focus = [this, button] {
                log.push_back(button->caption() + ".LostFocus");
            };
        }
        on["Help"] = [this] {
            this->app().show_modal<Dialog>();
            // Reached only once show_modal returns, so its place in log shows that the click
            // handler was held up while the dialog was open.
            log.emplace_back("Help returned");
        };
        on["Quit"] = [this] { this->app().end(3); };
    }

    void Form_Load() override { log.emplace_back("Load"); }

    // Extra work of a button's Click, by caption.
    std::map<std::string, std::function<void()>> on;
    std::vector<std::string> log;

    // Control order: the frame first, then its child, then the others.
    runtime::Frame Frame1{*this,
                          {.left = 2,
                           .top = 2,
                           .width = 30,
                           .height = 7,
                           .caption = "Group",
                           .back_color = Colour::LightGrey}};
    // Frame1 is the container, so it must be declared first, and left and top count from inside
    // its border: screen column 1 + 2 + 1 + 2 = 6, row 1 + 2 + 1 + 1 = 5.
    runtime::CommandButton A{
        Frame1, {.left = 2, .top = 1, .width = 10, .height = 3, .caption = "A", .tab_index = 2}};
    // Lowest tab index but no tab stop, so the first focus goes to OK with index 1. Tab then walks
    // A, Help, Quit and Cancel, which is not the declaration order.
    runtime::CommandButton B{*this,
                             {.left = 40,
                              .top = 2,
                              .width = 10,
                              .height = 3,
                              .caption = "B",
                              .tab_index = 0,
                              .tab_stop = false}};
    runtime::CommandButton OK{*this,
                              {.left = 2,
                               .top = 19,
                               .width = 10,
                               .height = 3,
                               .caption = "OK",
                               .tab_index = 1,
                               .is_default = true}};
    runtime::CommandButton Cancel{*this,
                                  {.left = 14,
                                   .top = 19,
                                   .width = 10,
                                   .height = 3,
                                   .caption = "Cancel",
                                   .tab_index = 5,
                                   .is_cancel = true}};
    runtime::CommandButton Help{
        *this,
        {.left = 26, .top = 19, .width = 10, .height = 3, .caption = "Help", .tab_index = 3}};
    runtime::CommandButton Quit{
        *this,
        {.left = 38, .top = 19, .width = 10, .height = 3, .caption = "Quit", .tab_index = 4}};
};

// Cell positions of the demonstration, for clicks.
inline constexpr runtime::Point kA{7, 6};
// The form's border shifts controls by one cell: B at left 40, top 2 covers columns 41 to 50 and
// rows 3 to 5, so this point lies within it.
inline constexpr runtime::Point kB{45, 4};
inline constexpr runtime::Point kOK{7, 21};
inline constexpr runtime::Point kCancel{19, 21};
inline constexpr runtime::Point kHelp{31, 21};
inline constexpr runtime::Point kQuit{43, 21};
inline constexpr runtime::Point kFrameBorder{3, 8};
// Dialog points add its own position and border: Close starts at column 10 + 1 + 1 = 12, row 5 + 1
// + 1 = 7. Changing kLeft or kTop moves the buttons but not these literals.
inline constexpr runtime::Point kDialogClose{13, 7};
inline constexpr runtime::Point kDialogHide{22, 7};
inline constexpr runtime::Point kDialogFail{13, 9};
inline constexpr runtime::Point kDialogMark{22, 9};

}  // namespace forms_demo
