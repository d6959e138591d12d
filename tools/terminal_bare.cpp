// The least a program on the terminal does: enter the terminal's modes, draw
// one full 80 x 25 frame and wait for a key. The benchmark sets the programs'
// start-up time and memory beside this one's.

#include <unistd.h>

#include "screen/colour.h"
#include "screen/display_charset.h"
#include "screen/screen_buffer.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_session.h"

int main() {
    using namespace runtime;
    const TerminalCapabilities capabilities = TerminalCapabilities::from_terminfo(STDOUT_FILENO);
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO, capabilities);
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.write(30, 12, "One full frame", Colour::BrightWhite, Colour::Blue);
    TerminalOutput output(DisplayCharset::from_environment(), capabilities.colours);
    write_all(STDOUT_FILENO, output.frame(screen));
    char key = 0;
    return ::read(STDIN_FILENO, &key, 1) < 0 ? 1 : 0;
}
