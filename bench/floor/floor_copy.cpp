// The floor of the interpreter's COPY of a small file: it starts, copies
// SOURCE to TARGET with one read and one write, and ends. Usage:
// floor_copy SOURCE TARGET.

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    char bytes[4096];
    const int source = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return 1;
    }
    const ssize_t n = read(source, bytes, sizeof bytes);
    close(source);
    const int target = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (n < 0 || target < 0) {
        return 1;
    }
    const bool written = write(target, bytes, static_cast<size_t>(n)) == n;
    return close(target) == 0 && written ? 0 : 1;
}
