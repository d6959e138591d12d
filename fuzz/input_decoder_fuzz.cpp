// The terminal input decoder: any bytes, in chunks of any size, at any pace.
// After the last time-out it must wait for nothing and read a plain key again;
// nothing it gives may lie outside the screen. And nothing inside a control
// string is typed: the same bytes as the bodies of strings between marker
// letters give the markers alone.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/input_decoder.h"
#include "terminal/input_sequences.h"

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
        if (paste->text.empty() ||
            paste->text.size() > 2 * terminal::InputDecoder::kMaxPasteBytes) {
            std::abort();
        }
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (key->key == Key::Character && key->ch < 0x20) {
            std::abort();
        }
    }
}

constexpr char kMarker = 'm';

char as_char(char32_t code) {
    return static_cast<char>(static_cast<std::uint8_t>(code));
}

// A control string of `introducer` in one of its forms (ESC and the byte,
// the C1 byte, the C1 control in UTF-8), its body the bytes that do not end
// it, and one of its terminators.
std::string control_string(std::uint8_t form, std::string_view body) {
    using namespace runtime::terminal::input;
    constexpr std::array<std::uint8_t, 5> kIntroducers = {kOsc, kDcs, kApc, kPm, kSos};
    const std::uint8_t introducer = kIntroducers[form % kIntroducers.size()];
    const char c1 = as_char(introducer + kC1Offset);
    const char c1_terminator = as_char(kStringTerminator + kC1Offset);
    const char utf8_lead = as_char(0xC2);
    std::string text;
    switch (form / kIntroducers.size() % 3) {
        case 0:
            text = {as_char(kEscape), as_char(introducer)};
            break;
        case 1:
            text = {c1};
            break;
        default:
            text = {utf8_lead, c1};
            break;
    }
    for (char c : body) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b != kEscape && c != c1_terminator && (b != kBell || introducer != kOsc)) {
            text += c;
        }
    }
    switch (form / (kIntroducers.size() * 3) % 4) {
        case 0:
            text += {as_char(kEscape), as_char(kStringTerminator)};
            break;
        case 1:
            // After a character's lead byte the raw byte would be its last.
            text += {' ', c1_terminator};
            break;
        case 2:
            text += {utf8_lead, c1_terminator};
            break;
        default:
            text += introducer == kOsc ? std::string{as_char(kBell)}
                                       : std::string{as_char(kEscape), as_char(kStringTerminator)};
            break;
    }
    return text;
}

void check_control_strings(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    std::string bytes(1, kMarker);
    std::size_t markers = 1;
    for (std::size_t at = 0; at + 1 < size;) {
        const std::uint8_t form = data[at];
        const std::size_t length = std::min<std::size_t>(size - at - 2, data[at + 1]);
        bytes += control_string(form, {reinterpret_cast<const char*>(data + at + 2), length});
        bytes += kMarker;
        ++markers;
        at += 2 + length;
    }
    // In pieces, each well within a sequence's time-out of the last.
    runtime::terminal::InputDecoder decoder;
    runtime::terminal::InputDecoder::TimePoint now{};
    std::vector<runtime::Event> events;
    for (std::size_t at = 0, piece = 0; at < bytes.size(); ++piece) {
        const std::uint8_t pace = size > 0 ? data[piece % size] : 0;
        const std::size_t length = std::min<std::size_t>(bytes.size() - at, pace % 7 + 1);
        now += std::chrono::milliseconds(pace % 20);
        for (auto& event : decoder.feed(std::string_view(bytes).substr(at, length), now)) {
            events.push_back(event);
        }
        at += length;
    }
    for (auto& event : decoder.flush(now + 10s)) {
        events.push_back(event);
    }
    const runtime::Event marker = runtime::KeyEvent{.key = runtime::Key::Character, .ch = kMarker};
    if (events.size() != markers ||
        !std::ranges::all_of(events, [&](const auto& e) { return e == marker; })) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    runtime::terminal::InputDecoder decoder;
    runtime::terminal::InputDecoder::TimePoint now{};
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
        if ((pace & 0x80) != 0) {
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
    check_control_strings(data, size);
    return 0;
}
