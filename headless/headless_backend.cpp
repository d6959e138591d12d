/*
 * Passes events and frames between a program thread and a test thread, with one mutex guarding the
 * shared state. The program blocks in wait_event() while the queue is empty, which marks it idle
 * and wakes the test. send() fills the queue, wakes the program and blocks until it is idle again
 * or has ended. close_input() releases a blocked program, mark_ended() a blocked test.
 */
#include "headless/headless_backend.h"

#include <chrono>
#include <stdexcept>

namespace runtime::headless {

namespace {

// Far longer than any test step; reaching it means the program is stuck.
constexpr auto kIdleTimeout = std::chrono::seconds(60);

}  // namespace

void HeadlessBackend::present(const ScreenBuffer& screen) {
    const std::lock_guard lock(mutex_);
    screen_ = screen;
    ++frames_;
}

std::optional<Event> HeadlessBackend::wait_event() {
    std::unique_lock lock(mutex_);
    if (queue_.empty()) {
        idle_ = true;
        test_cv_.notify_all();
        program_cv_.wait(lock, [this] { return !queue_.empty() || closed_; });
        idle_ = false;
    }
    // Events still queued are handed out even after the input is closed; the end is reported only
    // once the queue has run dry.
    if (queue_.empty()) {
        return std::nullopt;
    }
    Event event = std::move(queue_.front());
    queue_.pop_front();
    return event;
}

bool HeadlessBackend::input_waiting() {
    const std::lock_guard lock(mutex_);
    return !queue_.empty();
}

void HeadlessBackend::suspend() {
    const std::lock_guard lock(mutex_);
    ++suspends_;
}

void HeadlessBackend::resume() {
    const std::lock_guard lock(mutex_);
    ++resumes_;
}

void HeadlessBackend::release() {
    const std::lock_guard lock(mutex_);
    ++releases_;
}

void HeadlessBackend::send(const std::vector<Event>& events) {
    if (events.empty()) {
        return;  // nothing would wake the program to go idle again
    }
    {
        const std::lock_guard lock(mutex_);
        // Nobody would take the events any more, so they are dropped and the call returns without
        // waiting.
        if (ended_ || closed_) {
            return;
        }
        queue_.insert(queue_.end(), events.begin(), events.end());
        idle_ = false;
    }
    program_cv_.notify_all();
    wait_until_idle();
}

void HeadlessBackend::wait_until_idle() {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first wait, so a program already idle or ended costs no
    // delay and a notification sent earlier is not missed.
    if (!test_cv_.wait_for(lock, kIdleTimeout,
                           [this] { return (idle_ && queue_.empty()) || ended_; })) {
        throw std::runtime_error("the program under test did not come back for input");
    }
}

void HeadlessBackend::mark_ended() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    test_cv_.notify_all();
}

void HeadlessBackend::close_input() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    program_cv_.notify_all();
}

bool HeadlessBackend::ended() const {
    const std::lock_guard lock(mutex_);
    return ended_;
}

int HeadlessBackend::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

int HeadlessBackend::suspends() const {
    const std::lock_guard lock(mutex_);
    return suspends_;
}

int HeadlessBackend::resumes() const {
    const std::lock_guard lock(mutex_);
    return resumes_;
}

int HeadlessBackend::releases() const {
    const std::lock_guard lock(mutex_);
    return releases_;
}

}  // namespace runtime::headless
