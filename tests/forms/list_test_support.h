#pragma once

// Shared by the drive list and directory list tests: DOS services over an
// in-memory directory tree, for the cases host folders cannot produce (a
// floppy without a disk, a network drive, 100,000 subdirectories), a form
// holding one list of each kind, and a fixture running it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run_error.h"
#include "dos/services.h"
#include "forms/application.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/form.h"
#include "headless/headless_backend.h"
#include "headless/headless_session.h"

namespace lists_test {

class FakeDos : public dos::Services {
  public:
    void add_drive(char letter, dos::DriveKind kind = dos::DriveKind::Fixed, std::string label = "",
                   std::string network_name = "") {
        drives_[letter] = dos::Drive{letter, kind, std::move(label), std::move(network_name), {}};
        const std::string root = std::string(1, letter) + ":\\";
        tree_[root];
        current_[letter] = root;
    }
    // Adds a directory by its full path, with its parents.
    void add_directory(const std::string& path) {
        if (path.size() <= 3) {
            tree_[path];
            return;
        }
        const std::size_t cut = path.rfind('\\');
        const std::string parent = cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
        if (parent != path && !tree_.contains(parent)) {
            add_directory(parent);
        }
        tree_[parent].insert(path.substr(cut + 1));
        tree_[path];
        changed(parent);
    }
    void remove_directory(const std::string& path) {
        const std::size_t cut = path.rfind('\\');
        const std::string parent = cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
        tree_[parent].erase(path.substr(cut + 1));
        tree_.erase(path);
        changed(parent);
    }
    // How often a directory was read.
    int listings(const std::string& path) const {
        const auto it = listings_.find(path);
        return it == listings_.end() ? 0 : it->second;
    }
    void set_not_ready(char letter) { not_ready_.insert(letter); }
    // Listing the directory fails as a folder without read permission does.
    void set_unlistable(const std::string& path) { unlistable_.insert(path); }
    void set_current(const std::string& directory) {
        current_drive_ = directory[0];
        current_[directory[0]] = directory;
    }
    void set_current_directory(const std::string& directory) { current_[directory[0]] = directory; }

    std::vector<dos::Drive> drives() const override {
        std::vector<dos::Drive> all;
        for (const auto& [letter, drive] : drives_) {
            all.push_back(drive);
        }
        return all;
    }
    char current_drive() const override { return current_drive_; }
    std::string current_directory(char drive) override {
        check_drive(drive);
        return current_[drive];
    }
    void change_directory(std::string_view path) override {
        const bool names_drive = path.size() >= 2 && path[1] == ':';
        const char drive = names_drive ? path[0] : current_drive_;
        check_drive(drive);
        std::string rest(names_drive ? path.substr(2) : path);
        std::string full;
        if (rest.empty()) {
            full = current_[drive];
        } else if (rest.front() == '\\') {
            full = std::string(1, drive) + ":" + rest;
        } else {
            const std::string& base = current_[drive];
            full = base + (base.ends_with('\\') ? "" : "\\") + rest;
        }
        if (!tree_.contains(full)) {
            throw dos::RunError(dos::err::kPathNotFound);
        }
        current_[drive] = full;
    }
    // Like the host's services, the list read before while the directory is
    // unchanged.
    dos::Subdirectories subdirectories(std::string_view directory) override {
        const std::string path(directory);
        const auto it = tree_.find(path);
        if (unlistable_.contains(path)) {
            throw dos::RunError(dos::err::kPermissionDenied);
        }
        if (it == tree_.end()) {
            throw dos::RunError(dos::err::kPathNotFound);
        }
        const dos::FolderStamp stamp = folder_stamp(directory);
        dos::Subdirectories& kept = read_[path];
        if (kept && dos::still_holds(kept->stamp(), stamp)) {
            return kept;
        }
        ++listings_[path];
        std::vector<dos::FolderNames::Entry> entries;
        for (const std::string& name : it->second) {
            entries.push_back({dos::ShortName(name), dos::FolderNames::Kind::Folder, false});
        }
        // In no order, as a host folder gives them.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            const auto hash = [](const dos::ShortName& name) {
                return std::hash<std::string_view>{}(name.view());
            };
            return hash(a.name) < hash(b.name);
        });
        kept = std::make_shared<const dos::FolderNames>(stamp, std::move(entries), false);
        return kept;
    }
    // Every change of a directory gives it a new modification time.
    dos::FolderStamp folder_stamp(std::string_view directory) override {
        const std::string path(directory);
        if (!tree_.contains(path)) {
            throw dos::RunError(dos::err::kPathNotFound);
        }
        dos::FolderStamp stamp;
        stamp.inode = std::hash<std::string>{}(path);
        stamp.modified_ns = modified_[path];
        stamp.looked_at_ns = std::int64_t{1} << 62;  // long after any change
        return stamp;
    }
    void make_directory(std::string_view /*path*/) override { unsupported(); }
    std::unique_ptr<dos::TextReader> open_input(std::string_view /*path*/) override {
        unsupported();
    }
    std::unique_ptr<dos::TextWriter> create_output(std::string_view /*path*/) override {
        unsupported();
    }
    int run_command(std::string_view /*line*/) override { unsupported(); }
    dos::ProgramFile open_program(std::string_view /*name*/) override { unsupported(); }

  private:
    void changed(const std::string& directory) { modified_[directory] = ++clock_; }
    void check_drive(char drive) const {
        if (!drives_.contains(drive)) {
            throw dos::RunError(dos::err::kDeviceUnavailable);
        }
        if (not_ready_.contains(drive)) {
            throw dos::RunError(dos::err::kDiskNotReady);
        }
    }
    [[noreturn]] static void unsupported() { throw dos::RunError(dos::err::kIllegalFunctionCall); }

    std::map<char, dos::Drive> drives_;
    std::map<std::string, std::set<std::string>> tree_;  // directory -> subdirectory names
    std::map<char, std::string> current_;
    std::set<char> not_ready_;
    std::set<std::string> unlistable_;
    std::map<std::string, std::int64_t> modified_;
    std::int64_t clock_ = 0;
    std::map<std::string, int> listings_;
    std::map<std::string, dos::Subdirectories> read_;
    char current_drive_ = 'C';
};

// The settings of a list in white, as the forms have them: a drive list's or
// a directory list's.
template <typename ListSettings>
ListSettings white_list(int left, int top, int width, int height, int tab_index) {
    return ListSettings{.left = left,
                        .top = top,
                        .width = width,
                        .height = height,
                        .back_color = runtime::Colour::BrightWhite,
                        .fore_color = runtime::Colour::Black,
                        .tab_index = tab_index};
}

// Names numbered with a fixed number of digits: numbered("S", 7, 2) is "S07".
inline std::string numbered(const std::string& prefix, int number, std::size_t digits) {
    std::string text = std::to_string(number);
    return prefix + std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
}

// A blue screen with a drive list on row 1 and, below it, a directory list on
// rows 3 to 8 (its scroll bar in column 37). Every Change is logged.
class ListsForm : public runtime::Form {
  public:
    explicit ListsForm(runtime::Application& app) : Form(app, "LISTS", runtime::FormSettings{}) {}

    void Form_Load() override {
        drive1.on_change = [this] { log.push_back("drive " + drive1.drive()); };
        dir1.on_change = [this] { log.push_back("dir " + dir1.path()); };
    }

    runtime::DriveList drive1{*this, white_list<runtime::DriveListSettings>(2, 1, 23, 1, 0)};
    runtime::DirList dir1{*this, white_list<runtime::DirListSettings>(2, 3, 36, 6, 1)};
    std::vector<std::string> log;
};

inline constexpr int kDriveRow = 1;
inline constexpr int kDriveArrowColumn = 24;
inline constexpr int kListLeft = 2;
inline constexpr int kListTop = 3;
inline constexpr int kListWidth = 36;
inline constexpr int kScrollColumn = 37;

// The lists form over a FakeDos that the test fills: loaded outside any event
// loop, for assignments made by code, or started as a program, for the
// user's keys and clicks.
class ListsTest : public ::testing::Test {
  protected:
    ListsForm& loaded_form() {
        app = std::make_unique<runtime::Application>(backend, dos);
        return app->load<ListsForm>();
    }
    ListsForm& started_form() {
        session = std::make_unique<runtime::headless::HeadlessSession>(dos);
        session->start<ListsForm>();
        return *session->app().find<ListsForm>();
    }

    FakeDos dos;
    runtime::headless::HeadlessBackend backend;
    std::unique_ptr<runtime::Application> app;
    std::unique_ptr<runtime::headless::HeadlessSession> session;
};

}  // namespace lists_test
