#pragma once

namespace dos {

// What the program was doing when the host refused: the same errno means
// different DOS conditions for different services.
enum class HostOperation {
    OpenFile,       // opening an existing file for reading
    CreateFile,     // creating or replacing a file
    MakeDirectory,  // creating one directory level
    Directory,      // walking, listing or changing to a directory
    Transfer,       // reading, writing or closing an open file
    Program,        // opening, checking or starting a program
};

// The run-time error number for a host errno.
int run_error_number(int host_errno, HostOperation operation);

// Throws the RunError for a host errno.
[[noreturn]] void throw_host_error(int host_errno, HostOperation operation);

}  // namespace dos
