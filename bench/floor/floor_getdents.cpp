// The floor of a start-up in a big folder: it opens the folder and reads it
// once with getdents64 into a large buffer, and ends. Linked statically.
// Usage: floor_getdents FOLDER.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 1;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    for (;;) {
        const long got = syscall(SYS_getdents64, folder, buffer.get(), kBufferBytes);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            return 1;
        }
    }
}
