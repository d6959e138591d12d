#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "screen/backend.h"

namespace runtime::headless {

// The backend of tests: input comes from a queue the test fills, and the
// screen is a copy of the last frame. The program runs on its own thread; the
// test thread and the program thread take turns, never running at once.
class HeadlessBackend : public Backend {
  public:
    // Program side.
    void present(const ScreenBuffer& screen) override;
    std::optional<Event> wait_event() override;
    bool input_waiting() override;
    void suspend() override;
    void resume() override;
    void release() override;

    // Test side. Queues the events and waits until the program has taken all
    // of them and waits for more, or has ended.
    void send(const std::vector<Event>& events);
    // Waits until the program is idle or has ended.
    void wait_until_idle();
    // The program has ended: no more waiting for it.
    void mark_ended();
    // From now on wait_event() reports the end of input.
    void close_input();

    // The last frame; read it only while the program is idle or ended.
    const ScreenBuffer& last_frame() const { return screen_; }
    bool ended() const;
    int frames() const;
    int suspends() const;
    int resumes() const;
    int releases() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable program_cv_;  // events came, or the input was closed
    std::condition_variable test_cv_;     // the program is idle or ended
    std::deque<Event> queue_;
    ScreenBuffer screen_;
    bool idle_ = false;
    bool ended_ = false;
    bool closed_ = false;
    int frames_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
    int releases_ = 0;
};

}  // namespace runtime::headless
