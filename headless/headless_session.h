#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"
#include "forms/application.h"
#include "screen/event.h"
#include "screen/screen_buffer.h"

namespace runtime::headless {

// Runs a real program (its start-up form) on the headless backend, for tests.
// The program runs on its own thread, but never at the same time as the test:
// every call below hands it the events and waits until it asks for input again
// or ends. The screen can then be read.
//
//   HeadlessSession s(dos);
//   s.start<location::Installd>();
//   s.press(Key::Tab);
//   s.type("c:\\sentrivo");
//   EXPECT_EQ(s.row(16).substr(4, 11), "C:\\SENTRIVO");
class HeadlessSession {
  public:
    explicit HeadlessSession(dos::Services& dos);
    ~HeadlessSession();  // ends a program still running
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    template <class StartForm>
    void start() {
        start_program([](Application& app) { return app.run<StartForm>(); });
    }

    // Input, each followed by a wait until the program is idle or ended.
    void send(const Event& event);
    // All queued at once, as input that is already there when the program
    // takes the first of them.
    void send(const std::vector<Event>& events);
    void press(Key key, bool shift = false, bool alt = false, bool ctrl = false);
    void type(std::string_view cp850_text);  // one key event per byte
    void paste(std::string_view cp850_text);
    void click(int x, int y);  // press and release
    void double_click(int x, int y);
    void drag(int from_x, int from_y, int to_x, int to_y);  // press, drag, release

    // The screen as last presented.
    const ScreenBuffer& screen() const;
    std::string row(int y) const;  // code-page bytes
    Cell cell(int x, int y) const;
    // Where the text of the screen contains the given text, if anywhere.
    std::optional<Point> find(std::string_view text) const;

    // The application, for reaching the program's forms (read their
    // controls' values; never for faking events).
    Application& app();

    bool ended() const;
    int exit_code() const;  // valid once ended()
    // The program a successful chain would have started, if it chained.
    std::optional<dos::ProgramFile> chained_to() const;
    // How many frames the program has presented.
    int frames() const;
    // How often the program handed the terminal away, took it back, and
    // restored it for good.
    int suspends() const;
    int resumes() const;
    int releases() const;

  private:
    void start_program(std::function<int(Application&)> run);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace runtime::headless
