// The two-start floor of a hand-over: on a key it starts a static child,
// waits for its end, then becomes a static program that writes one byte.
// Usage: floor_handover CHILD NEXT. It takes the terminal raw first and says
// "ready", so that the key is read at once and not echoed.

#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    const char ready[] = "ready";
    if (write(STDOUT_FILENO, ready, sizeof ready - 1) != sizeof ready - 1) {
        return 1;
    }
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) {
        return 1;
    }
    pid_t child = 0;
    char* child_argv[] = {argv[1], nullptr};
    if (posix_spawn(&child, argv[1], nullptr, nullptr, child_argv, environ) != 0) {
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    char* next_argv[] = {argv[2], nullptr};
    execve(argv[2], next_argv, environ);
    return 127;
}
