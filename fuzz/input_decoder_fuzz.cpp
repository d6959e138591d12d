// The terminal input decoder: any bytes, in chunks of any size, at any pace.
// After the last time-out it must wait for nothing and read a plain key again;
// nothing it gives may lie outside the screen.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/input_decoder.h"

namespace {

void check(const runtime::Event& event) {
    using namespace runtime;
    if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
        if (!ScreenBuffer::kBounds.contains({mouse->x, mouse->y}) || mouse->button < 0 ||
            mouse->button > 2 || (mouse->clicks != 1 && mouse->clicks != 2)) {
            std::abort();
        }
    } else if (const auto* paste = std::get_if<PasteEvent>(&event)) {
        // Every LF may have become CR LF, nothing more.
        if (paste->text.empty() || paste->text.size() > 2 * InputDecoder::kMaxPasteBytes) {
            std::abort();
        }
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (key->key == Key::Character && key->ch < 0x20) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    runtime::InputDecoder decoder;
    runtime::InputDecoder::TimePoint now{};
    std::size_t at = 0;
    // Each chunk: a byte of pace (how long since the last one, how many bytes
    // follow), then the bytes.
    while (at < size) {
        const std::uint8_t pace = data[at++];
        now += std::chrono::milliseconds(pace >> 4) * 3;
        const std::size_t length = std::min<std::size_t>(size - at, (pace & 0x0F) + 1);
        for (const auto& event : decoder.feed(
                 std::string_view(reinterpret_cast<const char*>(data + at), length), now)) {
            check(event);
        }
        at += length;
        if (pace & 0x80) {
            for (const auto& event : decoder.flush(now)) {
                check(event);
            }
        }
    }
    now += 10s;
    for (const auto& event : decoder.flush(now)) {
        check(event);
    }
    if (decoder.deadline().has_value()) {
        std::abort();
    }
    const auto events = decoder.feed("k", now);
    if (events.size() != 1 || std::get<runtime::KeyEvent>(events[0]) !=
                                  runtime::KeyEvent{.key = runtime::Key::Character, .ch = 'k'}) {
        std::abort();
    }
    return 0;
}
