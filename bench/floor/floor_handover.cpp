// The two-start floor of a hand-over: on a key it starts a static child,
// waits for its end, then becomes a static program that writes one byte.
// Usage: floor_handover CHILD NEXT.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/floor/raw_key.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    if (!ready_for_one_key()) {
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
