// A small form on the real terminal, for trying the run time by hand and for
// the end-to-end test: a text box, a button that shows what was typed in a
// message box, a button that fails with an untrapped run-time error, and
// Quit. With the argument "crash" it dies of SIGSEGV once the form is shown,
// to see the terminal restored after a crash.

#include <csignal>
#include <cstring>

#include "dos/run_error.h"
#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/text_box.h"
#include "program/terminal_main.h"

namespace {

using runtime::Colour;

class Demo : public runtime::Form {
  public:
    explicit Demo(runtime::Application& app)
        : Form(app, "DEMO",
               {.caption = "Terminal Demo",
                .left = 10,
                .top = 4,
                .width = 60,
                .height = 14,
                .back_color = Colour::Cyan,
                .fore_color = Colour::Black,
                .border_style = 1}) {
        Show.on_click = [this] {
            this->app().message_box("You typed: " + Text1.text());
            Text1.set_focus();
        };
        Fail.on_click = [] { throw dos::RunError(dos::err::kPathNotFound); };
        Quit.on_click = [this] { this->app().end(0); };
    }

    runtime::TextBox Text1{*this,
                           {.left = 3,
                            .top = 2,
                            .width = 40,
                            .height = 3,
                            .text = "",
                            .back_color = Colour::BrightWhite,
                            .fore_color = Colour::Blue,
                            .border_style = 1,
                            .tab_index = 0}};
    runtime::CommandButton Show{*this,
                                {.left = 3,
                                 .top = 8,
                                 .width = 12,
                                 .height = 3,
                                 .caption = "Show",
                                 .back_color = Colour::LightGrey,
                                 .tab_index = 1,
                                 .is_default = true}};
    runtime::CommandButton Fail{*this,
                                {.left = 20,
                                 .top = 8,
                                 .width = 12,
                                 .height = 3,
                                 .caption = "Fail",
                                 .back_color = Colour::LightGrey,
                                 .tab_index = 2}};
    runtime::CommandButton Quit{*this,
                                {.left = 37,
                                 .top = 8,
                                 .width = 12,
                                 .height = 3,
                                 .caption = "Quit",
                                 .back_color = Colour::LightRed,
                                 .tab_index = 3,
                                 .is_cancel = true}};
};

class CrashingDemo : public Demo {
  public:
    using Demo::Demo;
    void Form_Load() override {
        app().show(*this);
        app().repaint();
        raise(SIGSEGV);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "crash") == 0) {
        return runtime::program::run_on_terminal<CrashingDemo>();
    }
    return runtime::program::run_on_terminal<Demo>();
}
