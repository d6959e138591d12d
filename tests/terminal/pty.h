#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

// A pseudo-terminal: the session runs on its slave side, the test reads the
// master side as the terminal emulator would.
class Pty {
  public:
    Pty() {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            throw std::runtime_error("openpty failed");
        }
        tcgetattr(slave_, &original_);
    }
    ~Pty() {
        if (master_ >= 0) {
            ::close(master_);
        }
        ::close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int slave() const { return slave_; }
    int master() const { return master_; }
    void resize(int columns, int rows) const {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    // The terminal emulator goes away (a hang-up).
    void close_master() {
        ::close(master_);
        master_ = -1;
    }
    // What the user types.
    void type(std::string_view bytes) const {
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }
    const termios& original() const { return original_; }
    termios modes() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    // All the terminal has been sent so far, each of the DEC private modes
    // that a sequence sets or resets written as a sequence of its own, so
    // that a test finds a mode by its one sequence.
    std::string output(int quiet_ms = 50) { return modes_apart(raw_output(quiet_ms)); }
    // The same as sent.
    std::string raw_output(int quiet_ms = 50) {
        std::string out;
        pollfd p{master_, POLLIN, 0};
        char buffer[4096];
        while (poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN) != 0) {
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    static std::string modes_apart(std::string_view text) {
        constexpr std::string_view kPrivate = "\x1b[?";
        std::string apart;
        while (!text.empty()) {
            std::size_t end = kPrivate.size();
            while (end < text.size() &&
                   ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
                ++end;
            }
            if (!text.starts_with(kPrivate) || end == text.size() ||
                (text[end] != 'h' && text[end] != 'l')) {
                apart += text.front();
                text.remove_prefix(1);
                continue;
            }
            std::string_view parameters = text.substr(kPrivate.size(), end - kPrivate.size());
            while (true) {
                const std::size_t gap = parameters.find(';');
                apart += kPrivate;
                apart += parameters.substr(0, gap);
                apart += text[end];
                if (gap == std::string_view::npos) {
                    break;
                }
                parameters.remove_prefix(gap + 1);
            }
            text.remove_prefix(end + 1);
        }
        return apart;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    termios original_{};
};
