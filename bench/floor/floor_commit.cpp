// The floor of PLACIFY's commit and hand-over: on a key it makes the target
// folder, writes the location record, starts a static child that copies the
// record into the folder and waits for it, writes the install marker there,
// then becomes a static program that writes one byte. Each file is made by
// the bare calls (open, write, close), so that this is the least any commit
// of the same files can do. Usage: floor_commit COPY NEXT, in the folder of
// the record; the target folder is SENTRIVO there.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "bench/floor/raw_key.h"

namespace {

bool write_file(const char* path, const char* text) {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        return false;
    }
    const auto size = static_cast<ssize_t>(std::strlen(text));
    const bool written = write(file, text, static_cast<size_t>(size)) == size;
    return close(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    if (!ready_for_one_key()) {
        return 1;
    }
    if (mkdir("SENTRIVO", 0777) != 0 || !write_file("DIR.DAT", "C:\\\r\nC:\\SENTRIVO\r\nC:\r\n")) {
        return 1;
    }
    pid_t child = 0;
    char source[] = "DIR.DAT";
    char target[] = "SENTRIVO/DIR.DAT";
    char* child_argv[] = {argv[1], source, target, nullptr};
    if (posix_spawn(&child, argv[1], nullptr, nullptr, child_argv, environ) != 0) {
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !write_file("SENTRIVO/INSTALL.DAT", "YES\r\n0\r\n")) {
        return 1;
    }
    char* next_argv[] = {argv[2], nullptr};
    execve(argv[2], next_argv, environ);
    return 127;
}
