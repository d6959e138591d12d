/*
 * Each guard saves a piece of process-wide state, changes it, and puts it back when destroyed, so
 * guards of the same state must end in the reverse order of their making, as nested scopes do.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class EnvGuard {
  public:
    EnvGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        // The old value is copied before the change, because setenv may invalidate what getenv
        // returned. A variable that was not set leaves old_ empty and is unset again at the end,
        // while one set to an empty string gets that back.
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Makes a folder the process's current folder for one scope.
class CurrentFolderGuard {
  public:
    explicit CurrentFolderGuard(const std::filesystem::path& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolderGuard() {
        // With an error code, a failed return to the old folder cannot throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

  private:
    std::filesystem::path old_;
};

}  // namespace testing_support
