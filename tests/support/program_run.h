/*
 * Starts a program with posix_spawn, waits for it to end and hands back its exit code with what it
 * wrote to standard output and standard error. Both streams go to files in a temporary folder
 * rather than to pipes, so a child that writes much cannot block on a full pipe while the parent
 * waits for it. The files are read after the wait and before the temporary folder goes out of
 * scope.
 */
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace testing_support {

struct ChildResult {
    // Stays -1 when the program could not be started. A child ended by a signal gives 128 plus the
    // signal's number, so SIGKILL (9) reads as 137.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs a program as a real child in a folder, with extra environment
// variables ("NAME=value"; a bare "NAME" takes the variable away), standard
// input from /dev/null and no controlling terminal (a session of its own, as
// a job of cron has), and collects what it writes.
inline ChildResult run_child(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder,
                             const std::vector<std::string>& extra_environment) {
    TempFolder capture;
    std::string out = (capture / "out").string();
    std::string err = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& extra : extra_environment) {
            // Names are compared up to the first '=', or whole where there is none, so both "HOME"
            // and "HOME=/x" displace an inherited HOME.
            replaced =
                replaced || entry.substr(0, entry.find('=')) == extra.substr(0, extra.find('='));
        }
        if (!replaced) {
            environment.push_back(entry);
        }
    }
    for (const auto& extra : extra_environment) {
        if (extra.find('=') != std::string::npos) {
            environment.push_back(extra);
        }
    }
    // The pointers lead into the strings of `environment`, which must not change from here until
    // the spawn.
    std::vector<char*> env_pointers;
    env_pointers.reserve(environment.size() + 1);
    for (auto& entry : environment) {
        env_pointers.push_back(entry.data());
    }
    env_pointers.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    arg_pointers.reserve(args.size() + 1);
    for (auto& arg : args) {
        arg_pointers.push_back(arg.data());
    }
    arg_pointers.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    ChildResult result;
    pid_t child = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path, and argv must not be empty.
    if (posix_spawn(&child, args[0].c_str(), &actions, &attributes, arg_pointers.data(),
                    env_pointers.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

}  // namespace testing_support
