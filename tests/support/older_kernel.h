#pragma once

// What a process other than root meets without /proc on a kernel before
// 6.10, made in a child of the test: /proc hidden in a mount namespace of its
// own, and linkat refusing AT_EMPTY_PATH with ENOENT, as such a kernel does
// without CAP_DAC_READ_SEARCH.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>

#include "tests/support/system_call_filter.h"

namespace testing_support {

// Makes linkat with AT_EMPTY_PATH fail with ENOENT in this process and its
// children; false when the host refuses the filter.
inline bool refuse_linking_by_descriptor() {
    constexpr unsigned kFlagsLow = offsetof(seccomp_data, args) + 4 * sizeof(__u64);
    return install_system_call_filter({
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 1, 0),
        allow(),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsLow),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
        fail_with(ENOENT),
        allow(),
    });
}

// Hides /proc behind an empty tmpfs in a mount namespace of this process's
// own; false when that cannot be made.
inline bool hide_proc() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0 &&
           !std::filesystem::exists("/proc/self/fd");
}

}  // namespace testing_support
