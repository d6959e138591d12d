// What the terminal backend sends: bytes for one typed character, for the
// first full frame of an 80 x 25 form and for an unchanged frame.

#include "bench/bench.h"
#include "bench/measure.h"
#include "dos/host_dos.h"
#include "forms/application.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/text_box.h"
#include "headless/headless_session.h"
#include "terminal/terminal_output.h"

namespace {

using runtime::Colour;

// A whole-screen form with a one-line text box and two buttons.
class TypingForm : public runtime::Form {
  public:
    // The form starts at 0,0 and takes the full screen size, so the first frame is a whole screen
    // and not a window on a background.
    explicit TypingForm(runtime::Application& app)
        : Form(app, "TYPING",
               {.caption = "Typing",
                .left = 0,
                .top = 0,
                .width = runtime::kScreenWidth,
                .height = runtime::kScreenHeight,
                .back_color = Colour::Blue,
                .fore_color = Colour::BrightWhite,
                .border_style = 1}) {}

    // The controls are members built from *this, which works because the Form base is complete
    // before them. The text fills 11 of 40 columns, so one more character still fits on the line.
    runtime::TextBox Text1{*this,
                           {.left = 4,
                            .top = 6,
                            .width = 40,
                            .height = 1,
                            .text = "C:\\SENTRIVO",
                            .back_color = Colour::BrightWhite,
                            .fore_color = Colour::Black,
                            .tab_index = 0}};
    // Covers columns 20 to 29 and rows 18 to 20, clear of the text box in row 6 and of Quit, which
    // starts at column 40.
    runtime::CommandButton OK{*this,
                              {.left = 20,
                               .top = 18,
                               .width = 10,
                               .height = 3,
                               .text = "OK",
                               .tab_index = 1,
                               .is_default = true}};
    runtime::CommandButton Quit{*this,
                                {.left = 40,
                                 .top = 18,
                                 .width = 10,
                                 .height = 3,
                                 .text = "Quit",
                                 .tab_index = 2,
                                 .is_cancel = true}};
};

// Takes all three figures from one session and one encoder, each being the size of what frame()
// returns at that moment. The order of the steps therefore decides what a figure means; a frame
// added or left out between them changes the next one.
void frame_bytes() {
    // Declared first and so destroyed last: the folder that serves as drive C outlives the DOS
    // layer and the session using it.
    const bench::TempDir folder("installer-bench-terminal-");
    dos::HostDos dos({bench::drive_c(folder.path())}, folder.path());
    runtime::HeadlessSession session(dos);
    session.start<TypingForm>();
    runtime::TerminalOutput output(runtime::DisplayCharset(runtime::DisplayCharset::Encoding::Utf8),
                                   256);
    bench::report("terminal.first_frame",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
    session.press(runtime::Key::End);
    // The result is dropped on purpose. This frame takes up whatever the End key changed, so that
    // the next figure counts the typed letter alone.
    output.frame(session.screen());
    session.type("X");
    bench::report("terminal.typed_character",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
    // Nothing happens to the session since the frame before, so this is what a frame costs when
    // there is nothing new to show.
    bench::report("terminal.unchanged_frame",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
}

// Nothing here calls frame_bytes directly; constructing this static object hands it over under its
// name.
const bench::Registration frames{"terminal.frames", frame_bytes};

}  // namespace
