#pragma once

// A file system that cannot reserve room on its disk ahead of a write, made
// in a child of the test: fallocate fails with EOPNOTSUPP, as it does there.

#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

#include "tests/support/system_call_filter.h"

namespace testing_support {

// Makes fallocate fail with EOPNOTSUPP in this process and its children;
// false when the host refuses the filter.
inline bool refuse_room_reservation() {
    return install_system_call_filter({
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fallocate, 0, 1),
        fail_with(EOPNOTSUPP),
        allow(),
    });
}

}  // namespace testing_support
