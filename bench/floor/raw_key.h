#pragma once

// What the hand-over floors do before they are timed: take the terminal raw,
// so that the key is read at once and not echoed, say "ready", and wait for
// one key. False where the terminal cannot be written or read.

#include <termios.h>
#include <unistd.h>

inline bool ready_for_one_key() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    const char ready[] = "ready";
    if (write(STDOUT_FILENO, ready, sizeof ready - 1) != sizeof ready - 1) {
        return false;
    }
    char key = 0;
    return read(STDIN_FILENO, &key, 1) == 1;
}
