// The second program of the two-start floor: it writes one byte and ends.

#include <unistd.h>

int main() {
    const char byte = '!';
    return write(STDOUT_FILENO, &byte, 1) == 1 ? 0 : 1;
}
